// Writers of the battle world's data files: the mech roster, ".waz" skill
// files (records built as stored images, poked at their stored offsets) and
// mech sprite sets whose sequences draw from chosen sheets.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/sprite_files.h"

namespace fixtures {

// One roster row (532 bytes).
struct RosterRow {
  std::string name, stem;
  uint16_t face = 1023;
  int8_t mechClass = 0;
  int16_t reward = 0, hoverHeight = 0;
  uint8_t lightBody = 0, range = 1, databaseStep = 0;
};
std::vector<uint8_t> MakeRoster(const std::vector<RosterRow>& rows);

// Stored images at their default values; Put* write little-endian at an
// offset of the image.
struct Image {
  std::vector<uint8_t> bytes;
  void Put8(size_t at, int v) { bytes.at(at) = static_cast<uint8_t>(v); }
  void Put16(size_t at, int v) {
    Put8(at, v & 0xFF);
    Put8(at + 1, (v >> 8) & 0xFF);
  }
  void Put32(size_t at, int64_t v) {
    for (int i = 0; i < 4; ++i) Put8(at + static_cast<size_t>(i), static_cast<int>((v >> (8 * i)) & 0xFF));
  }
};

struct WazFrame : Image {
  WazFrame();  // the default frame (48 bytes)
  // Frame fields most tests set.
  WazFrame& Wait(int min, int max) {
    Put16(0, min);
    Put16(2, max);
    return *this;
  }
  WazFrame& Action(int ground, int dash = -1) {
    Put16(4, ground);
    Put16(6, dash);
    return *this;
  }
};

struct WazPhase : Image {
  WazPhase();  // the default phase's 396 bytes; frames below
  std::vector<WazFrame> frames;
  int frameCountOverride = -1000;  // stored instead of frames.size() when set
  WazPhase& Slot(int field, int slot) {  // transition byte 10 + field
    Put8(10 + static_cast<size_t>(field), slot);
    return *this;
  }
};

struct WazRecord : Image {
  explicit WazRecord(const std::string& name = "");  // the default record's 108 bytes
  std::vector<WazPhase> phases;
  int phaseCountOverride = -1000;
  WazRecord& Order(std::initializer_list<int> phases);  // phase order from slot 0; the rest 99
};

// i16 count, then each record, its phases and their frames. countOverride
// replaces the stored count when set.
std::vector<uint8_t> MakeWaz(const std::vector<WazRecord>& records, int countOverride = -1000);

// "Tama.dat": the bullet table, the same list as a ".waz" file (i16 count,
// then each record with its phases and frames).
std::vector<uint8_t> MakeTama(const std::vector<WazRecord>& records, int countOverride = -1000);

// A battle voice list: 12 categories x 4 lines of 32-byte name fields; the
// names given by (category, line), every other field empty. A name of 32
// bytes or more fills its field without an end.
std::vector<uint8_t> MakeVoiceList(const std::map<std::pair<int, int>, std::string>& names);

// A mech sprite set: sequence a shows one pattern whose parts draw from the
// sheets listed for it (sheet indices into names).
SprSpec MechSprite(const std::vector<std::string>& names, const std::map<int, std::vector<uint16_t>>& actionSheets);

}  // namespace fixtures
