// The two presentations that frame a chapter: the chapter card (the frozen
// scene under a band of flickering hexagon cells, the title pieces traced and
// flashed, the label and two closing lines) and the chapter end (grey noise
// pulsing with a jingle under the chapter's end picture). Both hold
// ActiveChapterCard while they live; the script waits for it to empty.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "adventure/services.h"

class SoundBuffer;

namespace chapter {

constexpr int32_t kMaxPieces = 16;
constexpr int32_t kCardFrames = 128;  // the card closes by itself after these
constexpr int32_t kHexStep = 26;      // rows of the hexagon field
constexpr int32_t kHexColumn = 9;     // columns of the hexagon field

// The decide input of the presentations: any newly pressed mouse button, or
// pad bit 0x10, 0x20 or 0x40.
bool DecidePressed();
// The chapter's row of the chapter-flow table, or null (reported, naming the
// screen) for a number outside 0..61.
const ChapterFlowInfoRow* ChapterRow(int32_t number, const char* screen);

// Fills the whole render target with the chapter end's grey noise: every
// pixel level + d (capped at 255), d = rand() mod (level + 1) - level / 2,
// and one pixel in 256 runs on as a streak of 16 to 23.
void DrawChapterNoise(ImageSurface* target, int32_t level);

// One hexagon cell: (x, y) on the screen, positions in the field as made.
struct HexCell {
  int32_t x, y;
};
// The hexagon band across the screen's middle, drawn from the generator.
std::vector<HexCell> BuildHexField();

}  // namespace chapter

class ChapterCardHex : public ScreenObject {
 public:
  enum Phase : int32_t { kDelay, kFlash, kPlain, kWaitClose, kFadeOut };
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override { closing = true; }

  int32_t phase = kDelay;
  int32_t timer = 0;  // frames left of the delay, the plain spell or the wait
  int32_t level = 0;
  bool closing = false;
};

// Title piece k (1..16): creation words 2, 3 its place (the frame's hot
// spot), 8 k - 1, 17 the card animation's name.
class ChapterCardPartC : public ScreenObject {
 public:
  // 0 waiting, 1 traced, 2 flashing, 3 shown, 4 closing.
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t piece = 0;  // k - 1
  int32_t timer = 0;
  int32_t level = 256;
  RECT bounds{};  // the frame's screen bounds
  ScreenObject* trace = nullptr;  // not owned: closed after its 7 frames
};

// The chapter label: creation words 2, 3 its place, 8 the delay, 17 the
// card animation's name. 0 waiting, 1 coming in, 2 shown, 3 closing.
class ChapterCardPartB : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  int32_t timer = 0;
  int32_t level = 256;
};

// The two white lines closing in on the middle. 0 coming in, 1 shown, 2 going.
class ChapterCardPartA : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;
};

class ChapterCardScreen : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override {}

  int32_t chapterNumber = 0;
  bool valid = false;  // a chapter of the table: otherwise it goes on its first update
  int32_t pieceCount = 0;
  int32_t level = 0;
  std::unique_ptr<ImageSurface> capture;
  ChapterCardPartC* pieces[chapter::kMaxPieces] = {};
  ChapterCardPartA* lines = nullptr;
  ChapterCardPartB* label = nullptr;
  std::vector<ChapterCardHex*> cells;  // taken out as they are closed
};

// The end picture: lower right at (624, 464), shaking and torn while it
// settles (0) and as it leaves (1).
class ChapterEndPicture : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  ImageSurface* picture = nullptr;  // from the image cache
  int32_t homeX = 0, homeY = 0;
  int32_t level = 256;
};

class ChapterEndScreen : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override {}

  // The jingle's volume in hundredths of a decibel for the sound-effect
  // volume setting (0..128) and the noise level.
  static int32_t JingleVolume(int32_t setting, int32_t level);

  bool valid = false;
  int32_t level = 0;
  int32_t beats = 0;
  int32_t beatTimer = 0;
  ChapterEndPicture* picture = nullptr;  // not owned
  SoundBuffer* jingle = nullptr;         // from the sound cache
};
