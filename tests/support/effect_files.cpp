/*
 * Builds small animation files and the sheets they cut from, sized so that the frames lie inside
 * their sheet. The Ani functions fill a frame list and sequences of keys whose first value indexes
 * that list, and MakeAni turns them into bytes. EffectSheets repeats the sheet names and sizes, so
 * a new name or layout has to be entered in both places.
 */
#include "tests/support/effect_files.h"

#include "tests/support/ani_files.h"
#include "tests/support/message_fixtures.h"

namespace testsupport {

namespace {

// Halves round down: a 3 x 3 frame gets the hot spot (1, 1), its middle pixel.
fixtures::AniFrame Centred(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, w, h, w / 2, h / 2}; }

std::vector<uint8_t> OneFrame(const char* sheet, int32_t w, int32_t h) {
  fixtures::AniSpec ani;
  ani.sheet = sheet;
  ani.frames = {Centred(0, 0, w, h)};
  ani.sequences.push_back({{0, 1}});
  return fixtures::MakeAni(ani);
}

}  // namespace

std::vector<uint8_t> PushStartAniBytes() { return OneFrame("PushStartSheet.bmp", 192, 24); }

std::vector<uint8_t> CardiacBeatAniBytes() { return OneFrame("CardiacBeatSheet.bmp", 3, 3); }

std::vector<uint8_t> GameOverAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "GameOverSheet.bmp";
  std::vector<fixtures::AniKey> parts;
  for (uint32_t i = 0; i < 8; ++i) {
    parts.push_back({i, 1});
    ani.frames.push_back(Centred(kGameOverPartSize * static_cast<int32_t>(i), 0, kGameOverPartSize, kGameOverPartSize));
  }
  // Must follow the eight parts to be frame 8, which sequence 1 names. It starts at y 64, hence
  // the sheet height of 64 + 8 = 72.
  ani.frames.push_back(Centred(0, kGameOverPartSize, kGameOverCaptionWidth, kGameOverCaptionHeight));
  ani.sequences = {parts, {{8, 1}}};
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> EmblemAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "EmblemSheet.bmp";
  ani.frames = {Centred(0, 0, 48, 32), Centred(48, 0, 48, 32)};
  ani.sequences.push_back({{0, 1}, {1, 1}});
  return fixtures::MakeAni(ani);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> EffectSheets() {
  return {{"PushStartSheet.bmp", SheetBmpBytes(192, 24)},
          {"CardiacBeatSheet.bmp", SheetBmpBytes(3, 3)},
          {"GameOverSheet.bmp", SheetBmpBytes(512, 72)},
          {"EmblemSheet.bmp", SheetBmpBytes(96, 32)}};
}

}  // namespace testsupport
