#include "tests/support/message_fixtures.h"

#include "tests/support/ani_files.h"
#include "tests/support/font_files.h"
#include "tests/support/image_files.h"
#include "tests/support/sound_files.h"

namespace testsupport {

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
  for (uint32_t f = 0; f < 9; ++f) seq.push_back({f, 1});
  ani.sequences.push_back(seq);
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> MenuTitleAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "MenuTitleSheet.bmp";
  ani.frames.push_back({0, 0, 64, 32, 0, 0});
  ani.frames.push_back({0, 32, 64, 32, 0, 0});
  ani.sequences.push_back({{0, 1}, {1, 1}});
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> SheetBmpBytes(int32_t width, int32_t height) {
  fixtures::BmpLayout b;
  b.width = width;
  b.height = height;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      b.pixels.push_back(200);
      b.pixels.push_back(static_cast<uint8_t>(y * 4));
      b.pixels.push_back(static_cast<uint8_t>(x * 4));
    }
  return fixtures::MakeBmp(b);
}

std::vector<uint8_t> VoiceWavBytes(uint32_t frames) {
  const PcmSpec ani;
  return MakeWav(ani, ConstantPcm(ani, frames, 1000));
}

}  // namespace testsupport
