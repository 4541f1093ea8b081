/*
 * Builds table rows, animations, pictures and sounds in memory as byte vectors. Rows are written
 * at fixed offsets, with text cut to fit its field. Most animations pass their frame sizes through
 * SheetPacker, which assigns sheet positions in call order, and their keys refer to frames by
 * index. An animation holds only the name of its sheet, so the names and sizes in ScreenSheets
 * must agree with the names, packer widths and packed heights used here.
 */
#include "tests/support/screen_fixtures.h"

#include <algorithm>
#include <cstdio>

#include "tests/support/ani_files.h"
#include "tests/support/image_files.h"
#include "tests/support/info_table_writer.h"
#include "tests/support/message_fixtures.h"
#include "tests/support/sound_files.h"

namespace testsupport {

std::vector<uint8_t> DatabaseInfoRowBytes(int32_t face, const std::string& name, const std::array<std::string, 4>& pages) {
  // The row is 4 + 16 + 4 * 1024 = 4116 bytes. Each text is cut one short of its field, which
  // leaves room for a closing zero.
  InfoRecord r(4116);
  r.I32(0, face).Text(4, name.substr(0, 15));
  for (size_t p = 0; p < 4; ++p) r.Text(20 + 1024 * p, pages[p].substr(0, 1023));
  return r.bytes();
}

std::vector<uint8_t> ItemInfoRowBytes(uint32_t kind, const std::string& name, const std::string& description,
                                      const std::string& hint) {
  // Fields start at 0, 4, 36 and 164; the last one is 128 bytes long and ends the row at 292.
  InfoRecord r(292);
  r.I32(0, static_cast<int32_t>(kind)).Text(4, name.substr(0, 31));
  r.Text(36, description.substr(0, 127)).Text(164, hint.substr(0, 127));
  return r.bytes();
}

std::vector<uint8_t> CgInfoRowBytes(const std::vector<int32_t>& ids) {
  InfoRecord r(164);
  // All 40 columns are written, so a short list leaves no column at 0, which could pass for an id.
  // Ids past the fortieth are ignored.
  for (size_t c = 0; c < 40; ++c) r.I32(4 + 4 * c, c < ids.size() ? ids[c] : -1);
  return r.bytes();
}

std::vector<uint8_t> SceneInfoRowBytes(const std::array<uint32_t, 4>& flowRows, const std::string& title,
                        const std::vector<int32_t>& thumbs) {
  InfoRecord r(272);
  for (size_t i = 0; i < 4; ++i) r.I32(4 * i, static_cast<int32_t>(flowRows[i]));
  r.Text(16, title.substr(0, 63));
  // The thumbnail columns follow the 64-byte title and fill the row exactly: 80 + 48 * 4 = 272.
  // Numbers past the forty-eighth are ignored.
  for (size_t i = 0; i < 48; ++i) r.I32(80 + 4 * i, i < thumbs.size() ? thumbs[i] : -1);
  return r.bytes();
}

std::vector<uint8_t> BgmInfoRowBytes(const std::string& member, int32_t loopStart) {
  InfoRecord r(68);
  r.Text(0, member.substr(0, 63)).I32(64, loopStart);
  return r.bytes();
}

std::vector<uint8_t> VisualInfoRowBytes(const std::string& base) {
  InfoRecord r(192);
  r.Text(0, base.substr(0, 31));
  return r.bytes();
}

const char* GalleryBackgroundName(int32_t row) {
  switch (row) {
    case 916: return "CgBack916.bmp";
    case 917: return "CgBack917.bmp";
    // Row 918 and any row outside the three share this name.
    default: return "CgBack918.bmp";
  }
}

namespace {

// Frames laid out left to right on a sheet, a new band when a row is full.
class SheetPacker {
 public:
  explicit SheetPacker(int32_t width) : width_(width) {}
  fixtures::AniFrame Place(int32_t w, int32_t h, bool centred = false) {
    // A frame that ends exactly at the sheet's edge stays in the row. The next band starts below
    // the tallest frame of this one, so frames of mixed heights cannot overlap. A frame wider than
    // the sheet is still placed, at x 0, and sticks out.
    if (x_ + w > width_) {
      x_ = 0;
      y_ += band_;
      band_ = 0;
    }
    // The last two values are the hot spot relative to the frame: 0, 0 for its top left corner, or
    // half of each side, so 32 x 16 centred gives 16, 8.
    fixtures::AniFrame f{x_, y_, w, h, centred ? w / 2 : 0, centred ? h / 2 : 0};
    x_ += w;
    band_ = std::max(band_, h);
    return f;
  }

 private:
  int32_t width_, x_ = 0, y_ = 0, band_ = 0;
};

// Sequences of frames, each frame shown for one tick.
struct SequenceSpec {
  int32_t count, w, h;
  bool centred = false;
};
std::vector<uint8_t> SequencesAni(const char* sheet, int32_t sheetWidth, const std::vector<SequenceSpec>& specs) {
  fixtures::AniSpec ani;
  ani.sheet = sheet;
  SheetPacker packer(sheetWidth);
  for (const SequenceSpec& s : specs) {
    std::vector<fixtures::AniKey> keys;
    for (int32_t i = 0; i < s.count; ++i) {
      // The key takes the frame count before the frame is added, which is that frame's index.
      // Indexes run on across sequences: with two sequences of 12, the second starts at frame 12.
      // As each key lasts one tick, tick t shows the sequence's frame t.
      keys.push_back({static_cast<uint32_t>(ani.frames.size()), 1});
      ani.frames.push_back(packer.Place(s.w, s.h, s.centred));
    }
    ani.sequences.push_back(keys);
  }
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> SolidBmp(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
  fixtures::BmpLayout l;
  l.width = w;
  l.height = h;
  for (int32_t i = 0; i < w * h; ++i) {
    // Bytes go in as blue, green, red, the order of a 24-bit BMP.
    l.pixels.push_back(b);
    l.pixels.push_back(g);
    l.pixels.push_back(r);
  }
  return fixtures::MakeBmp(l);
}

}  // namespace

std::vector<uint8_t> DatabaseAniBytes() {
  return SequencesAni("DatabaseSheet.bmp", 256,
                      {{7, 16, 8}, {12, 16, 8}, {7, 16, 8}, {9, 16, 8}, {8, 16, 8}, {4, 16, 8}, {2, 16, 8},
                       {1, 16, 8}, {8, 16, 16}, {1, 12, 8}, {6, 16, 16}, {3, 32, 16, true}, {38, 8, 8},
                       {1, 64, 32, true}, {10, 16, 16, true}});
}

std::vector<uint8_t> DatabaseFaceAniBytes() { return SequencesAni("DatabaseFaceSheet.bmp", 384, {{8, 48, 48}}); }

std::vector<uint8_t> CgModeAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "CGModeSheet.bmp";
  SheetPacker packer(256);
  // The calls in a braced list run left to right, so the packer's positions follow the frame
  // order.
  ani.frames = {packer.Place(64, 16), packer.Place(64, 16), packer.Place(48, 16)};
  for (int i = 0; i < 12; ++i) ani.frames.push_back(packer.Place(8, 12));  // digits 0..11, then the slash
  ani.sequences.push_back({{0, 1}});
  ani.sequences.push_back({{1, 1}});
  std::vector<fixtures::AniKey> counter = {{2, 1}};
  // Tick 0 is the exit tab, so tick d shows digit d: d = 1 uses frame 3 and d = 11 uses frame 13.
  // Frame 14 is left for the slash.
  for (uint32_t d = 1; d <= 11; ++d) counter.push_back({3 + d - 1, 1});
  ani.sequences.push_back(counter);
  ani.sequences.push_back({{14, 1}});
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> SoundModeAniBytes() {
  return SequencesAni("SoundModeSheet.bmp", 512,
                      {{3, 32, 16}, {1, 120, 26}, {30, 40, 26}, {30, 100, 8}, {1, 298, 26}});
}

std::vector<uint8_t> ConfigAniBytes() {
  using Sizes = std::vector<std::pair<int32_t, int32_t>>;
  std::vector<Sizes> sequences = {
      {{160, 24}},
      {{80, 24}, {518, 22}, {512, 16}},
      {{66, 24}, {16, 24}},
      {{11, 29}, {16, 29}, {3, 29}, {16, 3}},
      {{64, 48}, {130, 16}, {130, 16}, {130, 16}, {120, 10}, {120, 10}, {120, 10}},
      {{8, 8}},
      {{600, 4}},
      {{24, 24}, {14, 14}},
  };
  // Repeated pieces are added before packing, because both frame indexes and sheet positions
  // depend on the final order. Sequence 0 ends with 8 frames and sequence 4 with 14.
  for (int k = 1; k <= 7; ++k) sequences[0].push_back({96, 16});
  for (int c = 0; c < 7; ++c) sequences[4].push_back({16, 16});
  fixtures::AniSpec ani;
  ani.sheet = "ConfigSheet.bmp";
  SheetPacker packer(1024);
  for (const Sizes& seq : sequences) {
    std::vector<fixtures::AniKey> keys;
    for (const auto& [w, h] : seq) {
      keys.push_back({static_cast<uint32_t>(ani.frames.size()), 1});
      ani.frames.push_back(packer.Place(w, h));
    }
    ani.sequences.push_back(keys);
  }
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> VoiceMessageAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "VoiceMessageSheet.bmp";
  // One sequence fills a band exactly, 64 + 128 + 128 = 320, so each of the six starts a new band
  // 64 lower and the sheet is 384 high.
  SheetPacker packer(320);
  for (int32_t k = 0; k < 6; ++k) {
    std::vector<fixtures::AniKey> keys;
    for (int32_t t = 0; t < 3; ++t) {
      keys.push_back({static_cast<uint32_t>(ani.frames.size()), 1});
      ani.frames.push_back(t == 0 ? packer.Place(64, 64, true) : packer.Place(128, 16, true));
    }
    ani.sequences.push_back(keys);
  }
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> DownloadAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "DownloadSheet.bmp";
  SheetPacker packer(352);
  ani.frames = {packer.Place(128, 32, true), packer.Place(128, 32, true), packer.Place(96, 16, true)};
  ani.sequences.push_back({{0, 1}, {1, 1}, {2, 1}});
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> RestTimeAniBytes() { return SequencesAni("RestTimeSheet.bmp", 192, {{12, 16, 16}, {12, 16, 16}}); }

std::vector<uint8_t> RankingAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "RankingSheet.bmp";
  SheetPacker packer(160);
  ani.frames = {packer.Place(32, 8), packer.Place(64, 16), packer.Place(64, 16)};
  ani.sequences.push_back({{0, 1}, {1, 1}, {2, 1}});
  std::vector<fixtures::AniKey> digits;
  for (uint32_t d = 0; d < 10; ++d) {
    // Three frames are already in the list, so digit d is frame 3 + d.
    digits.push_back({static_cast<uint32_t>(ani.frames.size()), 1});
    ani.frames.push_back(packer.Place(8, 8));
  }
  ani.sequences.push_back(digits);
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> StaffRollAniBytes(int32_t number) {
  // Any number other than 1 gives the second sheet.
  return SequencesAni(number == 1 ? "Staffroll1Sheet.bmp" : "Staffroll2Sheet.bmp", 256, {{4, 128, 16}});
}

std::vector<uint8_t> EndingTitleAniBytes() {
  return SequencesAni("ENDING2_01Sheet.bmp", 128, {{4, 32, 32}, {4, 32, 32}, {4, 32, 32}, {4, 32, 32}});
}

std::vector<uint8_t> HexCellAniBytes() { return SequencesAni("HexSheet.bmp", 16, {{1, 16, 16}}); }

// Eight digits fit across 64 pixels, so the 24 take three bands and a sheet 24 high.
std::vector<uint8_t> BinaryDigitsAniBytes() { return SequencesAni("0101Sheet.bmp", 64, {{24, 8, 8}}); }

std::vector<uint8_t> EndingPictureBmpBytes(int32_t width, int32_t height) {
  fixtures::BmpLayout l;
  l.width = width;
  l.height = height;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Blue follows y, green x + y and red x, so a shift along either axis changes two channels.
      // The pixel at 0, 0 is blue 64, green 32, red 64, and the highest value is 223, so no
      // channel overflows its byte.
      l.pixels.push_back(static_cast<uint8_t>(64 + y % 128));
      l.pixels.push_back(static_cast<uint8_t>(32 + (x + y) % 192));
      l.pixels.push_back(static_cast<uint8_t>(64 + x % 160));
    }
  return fixtures::MakeBmp(l);
}

std::vector<uint8_t> DiagnosisAniBytes(int32_t number) {
  switch (number) {
    case 1:
      // Eight frames fit in a row, so 69 need nine bands of 32, the 288 of the sheet's height. The
      // second kind fits four to a row and needs 18 bands of 16, again 288.
      return SequencesAni("Shindan1Sheet.bmp", 1024, {{69, 128, 32, true}});
    case 2:
      return SequencesAni("Shindan2Sheet.bmp", 1024, {{69, 256, 16, true}});
    default:
      return SequencesAni("Shindan3Sheet.bmp", 512,
                          {{2, 128, 16}, {11, 96, 16}, {2, 8, 8}, {10, 16, 16}, {6, 24, 16}, {1, 160, 16, true},
                           {6, 64, 32, true}});
  }
}

std::vector<uint8_t> DiagnosisGuideAniBytes() {
  fixtures::AniSpec ani;
  ani.sheet = "DiagnosisGuideSheet.bmp";
  // Written by hand because SheetPacker offers only a top left or a centred hot spot; this one is
  // at 32, 128, the middle of the bottom edge.
  ani.frames = {fixtures::AniFrame{0, 0, 64, 128, 32, 128}};
  ani.sequences.push_back({{0, 1}});
  return fixtures::MakeAni(ani);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> ScreenSheets() {
  // When a frame is added or enlarged above, check that the packed bands still fit the height
  // given here. Ranking, for example, uses a band of 16 and one of 8, within its 32.
  return {{"Staffroll1Sheet.bmp", SheetBmpBytes(256, 32)},
          {"Staffroll2Sheet.bmp", SheetBmpBytes(256, 32)},
          {"ENDING2_01Sheet.bmp", SheetBmpBytes(128, 128)},
          {"HexSheet.bmp", SheetBmpBytes(16, 16)},
          {"0101Sheet.bmp", SheetBmpBytes(64, 24)},
          {"Shindan1Sheet.bmp", SheetBmpBytes(1024, 288)},
          {"Shindan2Sheet.bmp", SheetBmpBytes(1024, 288)},
          {"Shindan3Sheet.bmp", SheetBmpBytes(512, 128)},
          {"DiagnosisGuideSheet.bmp", SheetBmpBytes(64, 128)},
{"RankingSheet.bmp", SheetBmpBytes(160, 32)},
          {"RestTimeSheet.bmp", SheetBmpBytes(192, 32)},
          {"VoiceMessageSheet.bmp", SheetBmpBytes(320, 384)},
          {"DownloadSheet.bmp", SheetBmpBytes(352, 32)},
          {"DatabaseSheet.bmp", SheetBmpBytes(256, 192)},
          {"DatabaseFaceSheet.bmp", SheetBmpBytes(384, 48)},
          {"CGModeSheet.bmp", SheetBmpBytes(256, 64)},
          {"SoundModeSheet.bmp", SheetBmpBytes(512, 256)},
          {"ConfigSheet.bmp", SheetBmpBytes(1024, 256)}};
}

std::vector<uint8_t> ThumbnailBmpBytes(int32_t number) {
  // Unsigned arithmetic keeps the remainders from going negative. Each channel lies between 40 and
  // 239; number 1 gives 77, 111, 153.
  const uint32_t n = static_cast<uint32_t>(number);
  return SolidBmp(128, 96, static_cast<uint8_t>(40 + n * 37 % 200), static_cast<uint8_t>(40 + n * 71 % 200),
                  static_cast<uint8_t>(40 + n * 113 % 200));
}

std::vector<uint8_t> NoDataThumbnailBmpBytes() { return SolidBmp(128, 96, 128, 128, 128); }

std::vector<uint8_t> ChimeWavBytes(uint32_t frames) {
  // The same spec goes to both calls, so the header describes the samples that follow it.
  const PcmSpec spec;
  return MakeWav(spec, ConstantPcm(spec, frames, 800));
}

}  // namespace testsupport
