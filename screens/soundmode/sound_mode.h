// The music room: the 30 background tracks in two columns of 15 rows (number,
// and the title once the track has been heard) under three tabs that play the
// chosen track, stop the music and leave.
#pragma once
#include <cstdint>

#include "adventure/services.h"

class SoundModeTab : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  void Highlight();
  void Unhighlight() { highlighted = 0; }
  bool Contains(int32_t px, int32_t py) const;

  int32_t kind = 0;  // 0 play, 1 stop, 2 leave
  int32_t highlighted = 0;
  int32_t shown = 1;
  int32_t level = 0;
};

class SoundModeTrack : public ScreenObject {
 public:
  static constexpr int32_t kWidth = 298, kHeight = 26;

  ~SoundModeTrack() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  void Highlight();
  void Unhighlight() { highlighted = 0; }
  bool Contains(int32_t px, int32_t py) const;

  int32_t track = 0;
  int32_t heard = 0;
  int32_t highlighted = 0;
  int32_t shown = 1;
  int32_t level = 0;
  int32_t total = 36;
  ImageSurface* row = nullptr;  // number and plate (and title)
  ImageSurface* bar = nullptr;  // the highlight bar
};

class SoundModeScreen : public ScreenObject {
 public:
  static constexpr int kTracks = 30;
  static constexpr int kTabs = 3;

  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override {}

  SoundModeTab* tabs[kTabs] = {};
  SoundModeTrack* rows[kTracks] = {};
  int32_t hoveredTab = -1;  // at most one of these two is set
  int32_t hoveredRow = -1;
  int32_t chosen = -1;
  int32_t lastTab = 0;
  int32_t rowCounter = 0;

 private:
  void Choose();
  void HoverTab(int32_t kind);
  void HoverRow(int32_t track);
  void Leave(int system);
};

// Row position of a track: two columns of 15.
inline int32_t SoundModeRowX(int32_t track) { return 20 + 300 * (track / 15); }
inline int32_t SoundModeRowY(int32_t track) { return 34 + 29 * (track % 15); }
