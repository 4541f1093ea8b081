// The stage map record and its file "Bmp\Map\%s.map": a 3149-byte header
// (version tag, chip sheet and object set names, size, the area, backdrop and
// point tables, background names, five block offsets) followed by the chip
// block, the object list and the two attribute layers.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/map/map_internal.h"
#include "platform/bytes.h"
#include "platform/files.h"

// Loads a stage into the one record that the terrain and view code share. Map_Load frees the old
// map, then Map_ReadFile checks the version tag, fills the record from the header and hands byte
// ranges to the decoders. The chip sheet must be loaded and the grid sized before the chips are
// decoded, because chip positions come from the sheet's width and decoding stops at the cell
// count. A failed read can leave the record half filled, and Map_Load then clears it through
// Map_Free.
StageMap g_StageMap;

namespace {

constexpr char kMapVersion[] = "MapVer01";
// Ends the chip block, so this value cannot be used as a chip number.
constexpr uint16_t kChipEnd = 0xFFFF;
constexpr uint8_t kAttrEnd = 0xFF;

int32_t g_lastChipCells = 0;

// Resets the record without releasing anything, so handles must be given back first. They become
// -1 because 0 counts as valid in the >= 0 tests of Map_Free.
void ClearRecord() {
  g_StageMap = StageMap{};
  g_StageMap.chipSheet = -1;
  g_StageMap.objectSet = -1;
}

// A stored picture name with ".grp" in place of its extension; false when the
// name is empty, unsafe to join to the game folder, or too long with ".grp".
bool GrpName(const char* stored, char (&out)[kMapNameSize]) {
  std::string n(stored);
  if (n.empty()) return false;
  // A dot starts an extension when it follows the last slash: "a\b.bmp" becomes "a\b.grp", while
  // "a.b\c" keeps its folder and becomes "a.b\c.grp".
  const size_t dot = n.rfind('.');
  const size_t slash = n.find_last_of("\\/");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) n.resize(dot);
  n += ".grp";
  if (n.size() >= kMapNameSize || !plat::fs::IsSafeDataName(n)) {
    SYS_DebugPrint("Map: picture name %s refused", stored);
    return false;
  }
  std::memcpy(out, n.c_str(), n.size() + 1);
  return true;
}

int32_t CellCount() { return static_cast<int32_t>(g_StageMap.cells.size()); }

// A block [begin, end) of the file, or an empty reader with its error set.
plat::ByteReader Block(const std::vector<uint8_t>& file, uint32_t begin, uint32_t end, const char* what) {
  // begin > end must be refused, or end - begin would wrap to a huge size. begin == end is
  // accepted as an empty block.
  if (begin > end || end > file.size()) {
    SYS_DebugPrint("Map: %s block %u..%u outside the file (%zu bytes)", what, begin, end, file.size());
    plat::ByteReader bad;
    bad.Fail();
    return bad;
  }
  return plat::ByteReader(file.data() + begin, end - begin);
}

int ReadObjects(plat::ByteReader r) {
  uint32_t count = r.U32();
  if (!r.Ok()) return 0;
  if (count > static_cast<uint32_t>(kMapObjectsMax)) {
    SYS_DebugPrint("Map: %u objects, the first %d are placed", count, kMapObjectsMax);
    count = kMapObjectsMax;
  }
  // An entry takes 10 bytes: a 16-bit kind and two 32-bit coordinates. Testing the whole list here
  // means the loop below cannot run out of data.
  if (!r.Has(static_cast<size_t>(count) * 10)) {
    SYS_DebugPrint("Map: object list of %u entries is cut short", count);
    return 0;
  }
  struct Entry {
    uint16_t kind;
    int32_t x, y;
  };
  std::vector<Entry> list(count);
  for (Entry& e : list) {
    e.kind = r.U16();
    e.x = r.I32();
    e.y = r.I32();
  }
  // Doors refer to objects by their index after this exchange sort, so its
  // order on equal keys is kept exactly.
  for (size_t i = 0; i + 1 < list.size(); ++i)
    for (size_t j = i + 1; j < list.size(); ++j)
      if (list[i].y > list[j].y) std::swap(list[i], list[j]);
  // The sort is not stable: entries A, B, C with y 5, 5, 3 end as C, B, A, because swapping A with
  // C carries A past B. A library sort could renumber such objects and break the door references.
  g_StageMap.objectCount = static_cast<int32_t>(count);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].kind >= kMapObjectKinds) {
      SYS_DebugPrint("Map: object %zu has kind %u, not placed", i, list[i].kind);
      continue;
    }
    DOOR_MakeObject(static_cast<int32_t>(i), list[i].kind, list[i].x, list[i].y);
  }
  for (int i = static_cast<int>(count); i < kMapObjectsMax; ++i) g_StageMap.objectTasks[i] = -1;
  return 1;
}

}  // namespace

int Map_Init() {
  ClearRecord();
  return 0;
}

int32_t Map_LastChipCells() { return g_lastChipCells; }

MapCell* Map_CellAt(int32_t cx, int32_t cy) {
  StageMap& m = g_StageMap;
  if (cx < 0 || cy < 0 || cx >= m.columns || cy >= m.rows) return nullptr;
  // Cells lie row by row: with 20 columns, cell (3, 2) is number 2 * 20 + 3 = 43. The pointer is
  // good until the cell vector is reassigned.
  const size_t i = static_cast<size_t>(cy) * static_cast<size_t>(m.columns) + static_cast<size_t>(cx);
  return i < m.cells.size() ? &m.cells[i] : nullptr;
}

// Expands run-length coded 16-bit chip numbers into positions on the sheet. Two equal words in a
// row announce a run and the next word is its full length: 5 5 10 fills ten cells with chip 5.
// Returns 1 even when the data ends early; cells not reached keep their values.
int Map_DecodeChips(const uint8_t* data, size_t size) {
  StageMap& m = g_StageMap;
  int32_t sheetWidth = 0, sheetHeight = 0;
  SPR_GetBitmapSize(m.chipSheet, &sheetWidth, &sheetHeight);
  // Chips per sheet row. With a sheet 320 wide, k is 20 and chip 45 lies at x = 5 * 16 = 80, y = 2
  // * 16 = 32.
  const int32_t k = sheetWidth >> 4;
  int32_t cell = 0;
  // Without a sheet at least one chip wide there are no chip positions to
  // find (the chips are not drawn then).
  if (k > 0) {
    plat::ByteReader r(data, size);
    const int32_t cells = CellCount();
    auto put = [&](uint16_t c) {
      m.cells[static_cast<size_t>(cell)].x = (c % k) * kMapChipSize;
      m.cells[static_cast<size_t>(cell)].y = (c / k) * kMapChipSize;
      ++cell;
    };
    while (cell < cells && r.Has(2)) {
      const uint16_t c = r.U16();
      if (c == kChipEnd) break;
      if (r.Has(2) && plat::le::Get16(r.Here()) == c) {
        r.Skip(2);
        const uint16_t n = r.U16();
        if (!r.Ok()) break;
        for (uint16_t i = 0; i < n && cell < cells; ++i) put(c);
      } else {
        put(c);
      }
    }
  } else {
    SYS_DebugPrint("Map: chip sheet %s narrower than one chip, chips not placed", m.chipSheetName);
  }
  g_lastChipCells = cell;
  SYS_DebugPrint(kTextMapChipCount, cell * static_cast<int32_t>(sizeof(MapCell)), cell);
  return 1;
}

namespace {

// The run scheme of the chips, but in bytes; the member pointer picks the layer to fill.
int DecodeAttr(const uint8_t* data, size_t size, uint8_t MapCell::*field) {
  StageMap& m = g_StageMap;
  plat::ByteReader r(data, size);
  const int32_t cells = CellCount();
  int32_t cell = 0;
  while (cell < cells && r.Has(1)) {
    const uint8_t b = r.U8();
    if (b == kAttrEnd) break;
    if (r.Has(1) && *r.Here() == b) {
      r.Skip(1);
      const uint8_t lo = r.U8(), hi = r.U8();
      if (!r.Ok()) break;
      // The count has its low byte first: the bytes 3 3 44 1 fill 1 * 256 + 44 = 300 cells with 3.
      const int32_t n = hi * 256 + lo;
      for (int32_t i = 0; i < n && cell < cells; ++i) m.cells[static_cast<size_t>(cell++)].*field = b;
    } else {
      m.cells[static_cast<size_t>(cell++)].*field = b;
    }
  }
  return 1;
}

}  // namespace

int Map_DecodeAttrA(const uint8_t* data, size_t size) { return DecodeAttr(data, size, &MapCell::attrA); }
int Map_DecodeAttrB(const uint8_t* data, size_t size) { return DecodeAttr(data, size, &MapCell::attrB); }

int Map_ReadFile(const char* name) {
  StageMap& m = g_StageMap;
  if (!name) name = "";
  char relative[kMaxPath * 2];
  std::snprintf(relative, sizeof relative, "Bmp\\Map\\%s.map", name);
  std::vector<uint8_t> file;
  // The buffer is twice kMaxPath, so an overlong name is still seen as too long here instead of
  // being cut to a different, acceptable path.
  const bool safe = plat::fs::IsSafeDataName(relative) && std::strlen(relative) < kMaxPath;
  const char* path = safe ? SYS_MakePath("%s", relative) : "";
  if (!path[0] || !plat::fs::ReadAll(path, file, kMapFileMax)) {
    if (DebugMode) SYS_DebugPrint(kTextMapOpenError, relative);
    SYS_DebugPrint("Map: %s not read (%s)", relative, path[0] ? plat::fs::LastError() : "bad name");
    return 0;
  }
  plat::ByteReader r(file);
  char tag[10] = {};
  r.Text(tag, sizeof tag, 9);
  if (std::strcmp(tag, kMapVersion) != 0) {
    SYS_Notice(kTextMapVersionNotice, relative, tag);
    SYS_DebugPrint("Map: %s is not a version 1 map", relative);
    return 0;
  }
  // From here on the shared record changes, so a later return of 0 leaves partial data for the
  // caller to clear.
  std::snprintf(m.name, sizeof m.name, "%s", name);

  char stored[kMapNameSize];
  r.Text(stored, sizeof stored, kMapNameSize);
  m.chipSheet = -1;
  if (GrpName(stored, m.chipSheetName)) {
    const char* sheet = SYS_MakePath("%s", m.chipSheetName);
    if (sheet[0]) m.chipSheet = SPR_LoadBitmap(sheet, 0);
  }
  if (m.chipSheet < 0) SYS_DebugPrint("Map: no chip sheet (%s)", stored);

  r.Text(m.objectSetName, sizeof m.objectSetName, kMapNameSize);
  m.objectSet = -1;
  if (m.objectSetName[0]) {
    const char* set = plat::fs::IsSafeDataName(m.objectSetName) ? SYS_MakePath("%s", m.objectSetName) : "";
    const int slot = set[0] ? SPR_FindFreeSet() : -1;
    // The slot is recorded after a successful load, so Map_Free does not free a set that was not
    // loaded. A missing set or sheet does not fail the map.
    if (slot >= 0 && SPR_LoadSet(slot, set, 0)) m.objectSet = slot;
    else SYS_DebugPrint("Map: object set %s not loaded", m.objectSetName);
  }

  const uint32_t width = r.U32(), height = r.U32();
  // Braces fix the order of the four reads as left, top, right, bottom; function arguments in
  // parentheses would leave it open.
  for (RECT& a : m.areas) a = RECT{r.I32(), r.I32(), r.I32(), r.I32()};
  for (RECT& b : m.backdrops) b = RECT{r.I32(), r.I32(), r.I32(), r.I32()};
  for (POINT& p : m.spawnPoints) p = POINT{r.I32(), r.I32()};
  for (POINT& p : m.placementPoints) p = POINT{r.I32(), r.I32()};
  for (auto& b : m.backgrounds) r.Text(b, sizeof b, kMapNameSize);
  uint32_t offsets[5];
  for (uint32_t& o : offsets) o = r.U32();
  if (!r.Ok()) {
    SYS_DebugPrint("Map: %s header cut short (%zu bytes)", relative, file.size());
    return 0;
  }
  // Areas are pixel rectangles of the map: coordinates far beyond any map are
  // damage, and would overflow the camera's and the views' sums.
  constexpr int32_t kMapCoordLimit = 1 << 24;
  for (const RECT& a : m.areas) {
    for (const int32_t c : {a.left, a.top, a.right, a.bottom}) {
      if (c < -kMapCoordLimit || c > kMapCoordLimit) {
        SYS_DebugPrint("Map: %s area (%d, %d, %d, %d) refused", relative, a.left, a.top, a.right, a.bottom);
        return 0;
      }
    }
  }

  // The grid: columns and rows are 16-bit, and the cells are capped.
  const uint32_t columns = width >> 4, rows = height >> 4;
  if (columns > 0x7FFF || rows > 0x7FFF || static_cast<uint64_t>(columns) * rows > kMapCellsMax) {
    SYS_DebugPrint("Map: %s grid of %u x %u cells refused", relative, columns, rows);
    return 0;
  }
  m.cells.assign(static_cast<size_t>(columns) * rows, MapCell{});
  m.columns = static_cast<int16_t>(columns);
  m.rows = static_cast<int16_t>(rows);
  m.width = static_cast<int32_t>(columns * kMapChipSize);
  m.height = static_cast<int32_t>(rows * kMapChipSize);

  plat::ByteReader chips = Block(file, offsets[0], offsets[1], "chip");
  if (!chips.Ok()) return 0;
  Map_DecodeChips(chips.Here(), chips.Size());

  plat::ByteReader objects = Block(file, offsets[1], static_cast<uint32_t>(file.size()), "object");
  if (!objects.Ok() || !ReadObjects(objects)) return 0;

  plat::ByteReader attrA = Block(file, offsets[2], offsets[3], "attribute A");
  if (!attrA.Ok()) return 0;
  Map_DecodeAttrA(attrA.Here(), attrA.Size());
  plat::ByteReader attrB = Block(file, offsets[3], offsets[4], "attribute B");
  if (!attrB.Ok()) return 0;
  Map_DecodeAttrB(attrB.Here(), attrB.Size());
  return 1;
}

void Map_Free() {
  StageMap& m = g_StageMap;
  // Without the flag nothing is released, which is why Map_Load sets it before cleaning up after a
  // failed read.
  if (!m.loaded) return;
  for (int32_t s = 0; s < kMapBackdrops; ++s) RP_FreeLayer(s);
  if (m.chipSheet >= 0) SPR_ReleaseBitmap(&m.chipSheet);
  if (m.objectSet >= 0) SPR_FreeSet(m.objectSet);
  ClearRecord();
}

int Map_Load(const char* name) {
  Map_Free();
  const int read = Map_ReadFile(name);
  StageMap& m = g_StageMap;
  if (!read) {
    SYS_DebugPrint("Map_Load: %s not loaded; the map stays empty", name ? name : "");
    // What a damaged file left half read (areas, sheets, cells) goes too.
    m.loaded = 1;
    Map_Free();
  }
  m.width = m.columns * kMapChipSize;
  m.height = m.rows * kMapChipSize;
  m.loaded = 1;
  for (TASK*& v : m.views) v = nullptr;
  return read;
}
