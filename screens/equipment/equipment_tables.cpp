// The equipment screen's places, item states, cursor moves and detail texts.
#include <algorithm>
#include <cstring>

#include "platform/bytes.h"
#include "screens/equipment/equipment.h"

namespace equipment {

namespace {

// First bytes of two-byte CP932 characters; ReadInfo steps over both bytes so that it does not cut
// a character in half.
bool LeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

// Clears each text first, so those past the last whole record stay empty, and returns how many
// records were read. Each text needs room for kInfoSize bytes and the end mark.
int ReadInfo(const uint8_t* data, size_t size, InfoTexts& out) {
  for (InfoText& t : out) t.fill('\0');
  plat::ByteReader in(data, size);
  int whole = 0;
  for (InfoText& t : out) {
    if (!in.Has(kInfoSize)) break;
    uint8_t record[kInfoSize];
    in.Bytes(record, kInfoSize);
    // Up to the end mark; a record without one ends after its last whole
    // character.
    size_t n = 0;
    while (n < kInfoSize && record[n] != 0) {
      const size_t w = LeadByte(record[n]) ? 2 : 1;
      // A lead byte in the last place has no partner, so it is left out.
      if (n + w > kInfoSize) break;
      n += w;
    }
    std::memcpy(t.data(), record, n);
    t[n] = '\0';
    ++whole;
  }
  return whole;
}

Point SlotHome(int i) {
  if (i == 12) return {58, 25};
  // Rows are stacked upward: slot 4 is column 1 of row 1, at {252, 106}.
  return {58 + 194 * (i % 3), 133 - 27 * (i / 3)};
}

Point ListHome(int k) { return {30 + 194 * (k % 3), 291 + 27 * (k / 3)}; }

Point TabHome(int k) { return {64 * k, 0}; }

int32_t SkillState(int k, int32_t playMode, int32_t pending, uint8_t row, int32_t current) {
  if (playMode != 0 && row != kRowObtained) return kLocked;
  if (pending == 3 * k) return kDeveloping;
  if (row == kRowLocked) return kLocked;
  if (row == kRowDevelopable) return kDevelopable;
  return current;
}

int32_t WeaponState(int k, int32_t playMode, int32_t pending, uint8_t row, int32_t flag, int32_t current) {
  if (playMode != 0 && row != kRowObtained) return kLocked;
  if (pending == kWeaponRow + k) return kDeveloping;
  // Comes before the locked test, because a non-zero flag makes even a locked row developable.
  if (row == kRowDevelopable || (row != kRowObtained && flag != 0)) return kDevelopable;
  if (row == kRowLocked) return kLocked;
  return current;
}

int SlotMove(int from, Direction d, int currentSet) {
  const int tab = kTab + currentSet;
  if (from >= kTab) {
    const int set = from - kTab;
    switch (d) {
      case kUp: return 0;
      case kDown: return 12;
      case kLeft: return kTab + (set + kSets - 1) % kSets;
      case kRight: return kTab + (set + 1) % kSets;
    }
  }
  switch (d) {
    case kUp:
      if (from == 12) return tab;
      // Slot rows count upward on the screen, so up adds 3: 4 goes to 7, and the top row, 9 to 11,
      // goes to slot 12.
      return from >= 9 ? 12 : from + 3;
    case kDown:
      if (from == 12) return 9;
      return from <= 2 ? tab : from - 3;
    case kLeft:
      if (from == 12) return 12;
      return from % 3 == 0 ? from + 2 : from - 1;
    case kRight:
      if (from == 12) return 12;
      return from % 3 == 2 ? from - 2 : from + 1;
  }
  return from;
}

int GridMove(int from, Direction d, int n) {
  if (n <= 0) return from;
  const int row = from / 3, col = from % 3;
  switch (d) {
    case kRight:
      return (col < 2 && from + 1 < n) ? from + 1 : row * 3;
    case kLeft:
      return col > 0 ? from - 1 : std::min(row * 3 + 2, n - 1);
    case kUp: {
      if (row > 0) return from - 3;
      // Wraps to the lowest filled cell of the column: with n = 8, column 2 goes from 2 to 5 and
      // stops, as 8 is not below n.
      int last = col;
      while (last + 3 < n) last += 3;
      return last;
    }
    case kDown:
      return from + 3 < n ? from + 3 : col;
  }
  return from;
}

int32_t DragPosition(int32_t start, int32_t dy, int32_t rows) { return start + dy * rows / 133; }

bool PendingPanel(int32_t pending, int listLength, bool* weapon, int* index) {
  if (pending >= kWeaponRow && pending < kWeaponRow + kWeapons) {
    *weapon = true;
    *index = pending - kWeaponRow;
    return true;
  }
  // The weapon range is tested first, so a multiple of 3 inside it is not taken for a list entry.
  // Outside it, 6 gives index 2 if the list is long enough.
  if (pending >= 0 && pending % 3 == 0 && pending / 3 < listLength) {
    *weapon = false;
    *index = pending / 3;
    return true;
  }
  return false;
}

}  // namespace equipment
