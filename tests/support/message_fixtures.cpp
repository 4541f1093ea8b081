/*
 * Builds the bytes of fonts, animations, sheet pictures and a voice in memory, without touching
 * the disk. The animation builders share one pattern: they list frames as sheet rectangle and hot
 * spot, then sequences of keys that each name a frame by its index and last one tick. Frame
 * indices run through the whole animation, while ticks start again at 0 in each sequence.
 */
#include "tests/support/message_fixtures.h"

#include "tests/support/ani_files.h"
#include "tests/support/font_files.h"
#include "tests/support/image_files.h"
#include "tests/support/sound_files.h"

namespace testsupport {

// An index outside 0..3 falls back to the smallest font, as in MessageFontName, so size and name
// still agree.
std::vector<uint8_t> MessageFontBytes(int index, const std::vector<uint32_t>& codes) {
  static const uint32_t kSizes[4][2] = {{6, 12}, {8, 16}, {12, 24}, {16, 32}};
  const uint32_t* s = kSizes[index < 0 || index > 3 ? 0 : index];
  return fixtures::MakeAdvFnt(s[0], s[1], codes, [](uint32_t, int, int) { return 3; });
}

const char* MessageFontName(int index) {
  static const char* const kNames[4] = {"g0612.fnt", "g0816.fnt", "g1224.fnt", "g1632.fnt"};
  return kNames[index < 0 || index > 3 ? 0 : index];
}

std::vector<uint8_t> MessageAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "MessageSheet.bmp";
  ani.frames.push_back({0, 0, 16, 8, 0, 0});   // 0, 1: the name tab
  ani.frames.push_back({16, 0, 16, 8, 0, 0});
  for (int i = 0; i < 6; ++i) ani.frames.push_back({8 * i, 8, 8, 8, 0, 0});  // 2..7: corners
  ani.frames.push_back({0, 16, 8, 8, 0, 0});   // 8: the read mark
  std::vector<fixtures::AniKey> seq;
  // The count must equal the frames pushed above: 2 + 6 + 1 = 9.
  for (uint32_t f = 0; f < 9; ++f) seq.push_back({f, 1});
  ani.sequences.push_back(seq);
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> MenuTitleAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "MenuTitleSheet.bmp";
  ani.frames.push_back({0, 0, 64, 32, 0, 0});
  ani.frames.push_back({0, 32, 64, 32, 0, 0});
  // This rectangle is the top half of frame 0, so the two show the same sheet pixels there. Frame
  // 3 likewise lies on the right half of frame 1.
  ani.frames.push_back({0, 0, 64, 16, 0, 0});    // the back log's caption
  ani.frames.push_back({32, 32, 32, 32, 0, 0});  // the close button
  ani.sequences.push_back({{0, 1}, {1, 1}, {2, 1}});
  ani.sequences.push_back({{3, 1}});
  return fixtures::MakeAni(ani);
}

namespace {

// One sequence whose tick t shows frame t.
std::vector<uint8_t> SteppedAni(const char* sheet, const std::vector<fixtures::AniFrame>& frames) {
  fixtures::AniSpec ani;
  ani.sheet = sheet;
  ani.frames = frames;
  std::vector<fixtures::AniKey> seq;
  for (uint32_t f = 0; f < frames.size(); ++f) seq.push_back({f, 1});
  ani.sequences.push_back(seq);
  return fixtures::MakeAni(ani);
}

}  // namespace

std::vector<uint8_t> GameMenuAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "GameMenuSheet.bmp";
  std::vector<std::vector<fixtures::AniKey>> seqs(8);
  // The key is pushed before the frame, so the current frame count is the index the new frame will
  // get. In the reverse order every key would point one too far. Sequence 0 takes frames 0 and 1,
  // so tick 0 of sequence 1 is frame 2.
  auto add = [&](int seq, fixtures::AniFrame f) {
    seqs[static_cast<size_t>(seq)].push_back({static_cast<uint32_t>(ani.frames.size()), 1});
    ani.frames.push_back(f);
  };
  add(0, {0, 16, 240, 30, 0, 0});  // the plate
  add(0, {0, 48, 240, 30, 0, 0});  // its glow
  for (int32_t i = 0; i < 21; ++i) add(1, {8 * i, 80, 8, 8, 0, 0});  // icons
  for (int32_t i = 0; i < 20; ++i) add(2, {8 * i, 96, 8, 12, 0, 0});  // labels
  // Three sequences share the row at y 8 without overlap: sequence 7 covers x 0..15, sequence 3 x
  // 16..31 and sequence 4 x 32..47.
  for (int32_t i = 0; i < 4; ++i) add(3, {16 + 4 * i, 8, 4, 4, 0, 0});
  for (int32_t i = 0; i < 4; ++i) add(4, {32 + 4 * i, 8, 4, 4, 0, 0});
  for (int32_t i = 0; i < 3; ++i) add(5, {40 + 4 * i, 0, 4, 8, 0, 0});
  for (int32_t i = 0; i < 10; ++i) add(6, {4 * i, 0, 4, 8, 0, 0});  // digits
  for (int32_t i = 0; i < 4; ++i) add(7, {4 * i, 8, 4, 4, 180, 0});  // drawn at x 180
  // Only sequences 0..7 exist so far; the ninth must be there before add indexes it.
  seqs.emplace_back();
  add(8, {0, 112, 40, 12, 0, 0});   // the stage label
  add(8, {40, 112, 16, 8, 8, 4});   // the arrows: up, down
  add(8, {56, 112, 16, 8, 8, 4});
  ani.sequences = seqs;
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> SkillUpAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "SkillUpSheet.bmp";
  // Frames per sequence, 55 in all. Without the gauge and the 11 digit frames, 43 plain pieces
  // remain.
  static constexpr int kFrames[10] = {23, 4, 7, 4, 1, 1, 11, 2, 1, 1};
  ani.sequences.resize(10);
  int32_t piece = 0;
  for (int seq = 0; seq < 10; ++seq) {
    for (int k = 0; k < kFrames[seq]; ++k) {
      fixtures::AniFrame f;
      if (seq == 4) {
        f = {0, 40, 129, 24, 0, 0};
      } else if (seq == 6) {
        f = {8 * k, 24, 8, 9, 0, 0};
      } else {
        // Plain pieces fill rows of 32 across the 256-pixel sheet, numbered on through the
        // sequences: piece 35 lies at (24, 8). The 43 pieces end above y 16, clear of the digits
        // at y 24 and the gauge at y 40.
        f = {8 * (piece % 32), 8 * (piece / 32), 8, 8, 0, 0};
        ++piece;
      }
      ani.sequences[static_cast<size_t>(seq)].push_back({static_cast<uint32_t>(ani.frames.size()), 1});
      ani.frames.push_back(f);
    }
  }
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> SaveMenuAniBytes() {
  // The rectangles do not overlap, and their rows end at y 126, within the 128-high sheet.
  return SteppedAni("SaveMenuSheet.bmp", {{0, 0, 600, 36, 0, 0},
                                          {0, 36, 600, 36, 0, 0},
                                          {0, 72, 640, 30, 0, 0},
                                          {0, 102, 64, 24, 0, 0},
                                          {64, 102, 64, 24, 0, 0},
                                          {128, 102, 40, 24, 0, 0}});
}

std::vector<uint8_t> BackLogAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "BackLogSheet.bmp";
  for (int32_t i = 0; i < 3; ++i) ani.frames.push_back({16 * i, 0, 16, 16, 0, 0});
  ani.frames.push_back({0, 16, 16, 16, 0, 0});
  ani.frames.push_back({16, 16, 16, 16, 16, 16});
  // The second sequence goes on at frame 3, since the frame list is shared.
  ani.sequences.push_back({{0, 1}, {1, 1}, {2, 1}});
  ani.sequences.push_back({{3, 1}, {4, 1}});
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> DetailAniBytes() {
  return SteppedAni("DetailSheet.bmp", {{0, 0, 8, 8, 0, 0}, {8, 0, 8, 8, 0, 0}, {16, 0, 8, 8, 0, 0}, {24, 0, 8, 8, 0, 0}});
}

std::vector<uint8_t> ScrollBarAniBytes() {
  return SteppedAni("ScrollBarSheet.bmp", {{0, 0, 28, 28, 0, 0}, {28, 0, 28, 28, 0, 28}, {0, 28, 16, 40, 0, 0}});
}

std::vector<uint8_t> SelectMenuAniBytes() {
  std::vector<fixtures::AniFrame> f = {{0, 0, 82, 32, 0, 0},  {0, 32, 82, 32, 0, 0},  {82, 0, 3, 32, 0, 0},
                                       {82, 32, 3, 32, 0, 0}, {85, 0, 16, 32, 0, 0},  {85, 32, 16, 32, 0, 0},
                                       {101, 0, 3, 32, 0, 0}, {101, 32, 3, 32, 0, 0}};
  // Stacked from y 0 to 60, to the right of the pieces above, which end at x 104.
  for (int32_t i = 0; i < 5; ++i) f.push_back({104, 12 * i, 12, 12, 6, 6});
  return SteppedAni("SelectMenuSheet.bmp", f);
}

std::vector<uint8_t> ConfirmationAniBytes() {
  return SteppedAni("ConfirmationSheet.bmp",
                    {{0, 0, 64, 8, 0, 0}, {0, 8, 32, 8, 0, 0}, {0, 16, 64, 24, 0, 0}, {64, 16, 64, 24, 0, 0}});
}

std::vector<uint8_t> SheetBmpBytes(int32_t width, int32_t height) {
  fixtures::BmpLayout b;
  b.width = width;
  b.height = height;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Bytes go in as blue, green, red. The constant blue keeps pixels from being black even
      // where the other two are 0. Red and green wrap after 64 pixels, so on wider sheets x 0 and
      // x 64 have the same colour.
      b.pixels.push_back(200);
      b.pixels.push_back(static_cast<uint8_t>(y * 4));
      b.pixels.push_back(static_cast<uint8_t>(x * 4));
    }
  return fixtures::MakeBmp(b);
}

std::vector<uint8_t> VoiceWavBytes(uint32_t frames) {
  // The samples are constant, so the sound has a known level throughout; the default 2205 frames
  // last 0.1 seconds.
  const PcmSpec ani;
  return MakeWav(ani, ConstantPcm(ani, frames, 1000));
}

}  // namespace testsupport
