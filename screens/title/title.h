// The screens the title scenario drives: the title with its logo, maker
// picture and menu (host command 2), the attract card with its jingle (1)
// and the opening movie (0).
#pragma once
#include <cstdint>
#include <memory>

#include "adventure/services.h"

class MoviePlayer;

class TitleLogo : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  void Term() override;

 private:
  AniFile* ani_ = nullptr;
};

// The maker picture, torn sideways while it settles or leaves.
class MakerLogoPicture : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  void Term() override;
};

// One menu item. Record: word 1 the item number (its frame), words 2, 3 its
// place. States: 0 delay, 1 sliding in, 2 shown, 3 sliding out.
class TitleMenu : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
  void Term() override;

  void StartHighlight();
  void StopHighlight() { highlighted = 0; }
  bool Contains(int32_t px, int32_t py) const;

  int32_t kind = 0;
  int32_t highlighted = 0;
  int32_t enabled = 1;
  int32_t total = 36;

 private:
  AniFile* ani_ = nullptr;
};

// States: 0 waiting for the fade-in, 1 items arriving, 2 choosing, 3
// leaving, 4 load menu open, 5 waiting for a transition, 6 options open.
class TitleScreen : public ScreenObject {
 public:
  static constexpr int32_t kItems = 9;
  static constexpr int32_t kBackground = 914;

  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void BeginClose() override;

  // Whether an item is enabled by the unlock words.
  static bool ItemEnabled(int32_t item);
  void Choose(int32_t item);

  TitleLogo* logo = nullptr;
  MakerLogoPicture* maker = nullptr;
  TitleMenu* items[kItems] = {};
  int32_t current = 0;

 private:
  void MoveTo(int32_t item);
  void Choosing();
};

// The attract card's clock: 40 frames, registered in ActiveDemo.
class DemoController : public ScreenObject {
 public:
  static constexpr int32_t kFrames = 40;
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Term() override;
};

// The card opening from a flat line, then a bright flash fading out.
class DemoScreen : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Term() override;

 private:
  AniFile* ani_ = nullptr;
  SoundBuffer* sound_ = nullptr;
};

// The opening movie of host command 0, stretched over the screen; registered
// in ActiveOpeningMovie while it exists. States: 0 playing, 1 fading out
// after a skip.
class OpeningMovieScreen : public ScreenObject {
 public:
  static constexpr int32_t kSkipFadeStep = 20;

  OpeningMovieScreen();
  ~OpeningMovieScreen() override;
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Term() override;

  // Chooses ("Opening2.mpg" for the high quality when it is there, else
  // "Opening.mpg") and starts the movie; Kill when it does not open.
  void Open();
  MoviePlayer* Player() const { return player_.get(); }

 private:
  std::unique_ptr<MoviePlayer> player_;
};
