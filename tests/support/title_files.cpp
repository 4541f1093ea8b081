/*
 * Builds the files of a title screen in memory: animations, their sheets, plain pictures and short
 * tones. Each animation function lays its frames out with a Strip, groups them into sequences with
 * Keys and names the sheet it draws from. TitleSheets makes the bitmaps under those same names,
 * and TitleMembers collects everything as pairs of name and bytes.
 */
#include "tests/support/title_files.h"

#include <algorithm>

#include "tests/support/ani_files.h"
#include "tests/support/image_files.h"
#include "tests/support/message_fixtures.h"
#include "tests/support/sound_files.h"

namespace testsupport {

namespace {

// Frames of one size side by side in rows of a sheet of the given width.
struct Strip {
  int32_t width;
  int32_t x = 0, y = 0, band = 0;
  // A frame that would cross the right edge starts a new row, below the tallest frame of the
  // current one; reaching the edge exactly still fits. In a 400 wide strip, 200 by 24 frames go to
  // (0, 0), (200, 0) and then (0, 24).
  fixtures::AniFrame Place(int32_t w, int32_t h, int32_t hotX, int32_t hotY) {
    if (x + w > width) {
      x = 0;
      y += band;
      band = 0;
    }
    fixtures::AniFrame f{x, y, w, h, hotX, hotY};
    x += w;
    band = std::max(band, h);
    return f;
  }
};

// Keys for consecutive frames: Keys(1, 2) gives {1, 1} and {2, 1}.
std::vector<fixtures::AniKey> Keys(uint32_t first, uint32_t count) {
  std::vector<fixtures::AniKey> keys;
  for (uint32_t i = 0; i < count; ++i) keys.push_back({first + i, 1});
  return keys;
}

// A square wave of 20 frames up and 20 down, about 551 Hz at the default rate of 22050.
std::vector<uint8_t> Tone(uint32_t frames) {
  PcmSpec spec;
  return MakeWav(spec, MakePcm(spec, frames, [](uint32_t k, int) {
                             return (k / 20) % 2 == 0 ? 6000 : -6000;
                           }));
}

}  // namespace

std::vector<uint8_t> TitleMenuAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "TitleMenuSheet.bmp";
  Strip strip{400};
  for (int i = 0; i < 9; ++i) ani.frames.push_back(strip.Place(200, 24, 0, 12));
  ani.sequences = {Keys(0, 9), Keys(0, 9)};
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> TitleLogoAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "TitleLogoSheet.bmp";
  Strip strip{320};
  for (int i = 0; i < 2; ++i) ani.frames.push_back(strip.Place(320, 96, 160, 48));
  ani.sequences = {Keys(0, 2)};
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> DemoAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "DemoSheet.bmp";
  Strip strip{320};
  ani.frames.push_back(strip.Place(16, 16, 8, 8));
  ani.frames.push_back(strip.Place(320, 120, 160, 60));
  ani.sequences = {Keys(0, 1), Keys(1, 1)};
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> DigitsAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "DigitsSheet.bmp";
  Strip strip{16};
  for (int i = 0; i < 2; ++i) ani.frames.push_back(strip.Place(8, 12, 4, 6));
  ani.sequences = {Keys(0, 2)};
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> DiveSparksAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "DiveSparksSheet.bmp";
  Strip strip{16};
  ani.frames.push_back(strip.Place(16, 16, 0, 0));
  ani.sequences = {Keys(0, 1)};
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> DiveAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "DiveSheet.bmp";
  Strip strip{128};
  ani.frames.push_back(strip.Place(16, 16, 8, 8));
  for (int i = 0; i < 2; ++i) ani.frames.push_back(strip.Place(64, 64, 32, 32));
  ani.sequences = {Keys(0, 1), Keys(1, 2)};
  return fixtures::MakeAni(ani);
}

// The names must match the sheet fields set above. The menu, logo and demo heights follow from
// their frames: nine menu frames, two a row, need 5 * 24 = 120, the logo needs 2 * 96 = 192, and
// the demo 16 + 120 = 136. Changing those frames means changing the sizes here.
std::vector<std::pair<std::string, std::vector<uint8_t>>> TitleSheets() {
  return {{"TitleMenuSheet.bmp", SheetBmpBytes(400, 120)}, {"TitleLogoSheet.bmp", SheetBmpBytes(320, 192)},
          {"DemoSheet.bmp", SheetBmpBytes(320, 136)},      {"DigitsSheet.bmp", SheetBmpBytes(16, 12)},
          {"DiveSparksSheet.bmp", SheetBmpBytes(16, 16)},  {"DiveSheet.bmp", SheetBmpBytes(128, 80)}};
}

std::vector<uint8_t> SolidPictureBytes(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
  fixtures::BmpLayout layout;
  layout.width = width;
  layout.height = height;
  // Pixels are three bytes in the order blue, green, red, with no row padding added here.
  for (int32_t i = 0; i < width * height; ++i) {
    layout.pixels.push_back(b);
    layout.pixels.push_back(g);
    layout.pixels.push_back(r);
  }
  return fixtures::MakeBmp(layout);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> TitleMembers(int32_t makerRows) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out = {
      {"TITLE_MENU.ani", TitleMenuAniBytes()},
      {"TITLE_LOGO.ani", TitleLogoAniBytes()},
      {"Demo.ani", DemoAniBytes()},
      {"01.ani", DigitsAniBytes()},
      {"Dive3.ani", DiveSparksAniBytes()},
      {"Dive.ani", DiveAniBytes()},
      {"TITLE_ZEFA2002.bmp", SolidPictureBytes(96, makerRows, 200, 220, 255)},
      {"Dive2.bmp", SolidPictureBytes(64, 64, 40, 40, 40)},
  };
  // The six sounds are identical: 2205 frames, a tenth of a second.
  for (const char* name : {"Title03.wav", "Logout.wav", "Abort.wav", "Dive01.wav", "Dive02.wav", "Database02.wav"})
    out.push_back({name, Tone(2205)});
  // The returned list lives until the loop ends, so its pairs can be moved from without copying
  // the bitmaps.
  for (auto& sheet : TitleSheets()) out.push_back(std::move(sheet));
  return out;
}

}  // namespace testsupport
