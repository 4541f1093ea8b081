/*
 * Turns the packed records of ten archive members into arrays of structs that other code reads
 * directly. LoadInfoTables clears all tables, opens each member and passes it to ReadInfoTable,
 * which decodes record by record through DecodeRecord. The layout list drives both the decoding
 * and the choice of member and array, so one loop serves every table. For StandInfo the same pass
 * also feeds StepStandRanges, which splits the rows among characters. FindScenario then searches
 * the loaded ScriptInfo.
 */
#include "adventure/settings/info_tables.h"

#include <cstring>
#include <vector>

#include "adventure/adv_debug.h"
#include "adventure/files/file_stream.h"
#include "platform/bytes.h"
#include "platform/window.h"

BgmInfoRow BGMInfo[kBgmInfoRows];
ScriptInfoRow ScriptInfo[kScriptInfoRows];
CgInfoRow CGInfo[kCgInfoRows];
VisualInfoRow VisualInfo[kVisualInfoRows];
SceneInfoRow SceneInfo[kSceneInfoRows];
StandInfoRow StandInfo[kStandInfoRows];
ChapterFlowInfoRow ChapterFlowInfo[kChapterFlowInfoRows];
FlowInfoRow FlowInfo[kFlowInfoRows];
DatabaseInfoRow DatabaseInfo[kDatabaseInfoRows];
ItemInfoRow ItemInfo[kItemInfoRows];

// The marker pictures are game content and come with the game's data; until
// they are filled in only the closing "end" and "----" entries are named, and
// an empty name never matches, so every row stays in character 0's range.
StandMarker StandMarkers[kStandMarkerCount] = {
    {0, ""},  {1, ""},  {2, ""},  {3, ""},  {4, ""},  {5, ""},  {6, ""},     {7, ""},     {8, ""},
    {9, ""},  {10, ""}, {11, ""}, {12, ""}, {13, ""}, {14, ""}, {15, "end"}, {16, "----"},
};
// Both ends are inclusive row numbers; every StandInfo read rebuilds them.
StandRange StandRanges[kStandCharacters];

namespace {

struct TextField {
  uint16_t offset, size;
};

// The texts must be in ascending order without overlap, with gaps in multiples of 4, because
// DecodeRecord only moves forward.
struct TableLayout {
  InfoTableDesc desc;
  std::vector<TextField> texts;  // every other 4 bytes of a record is a 32-bit word
};

// The entries must follow the order of InfoTableId, since id indexes them directly without a range
// check.
const TableLayout& Layout(int id) {
  static const TableLayout kLayouts[kInfoTableCount] = {
      {{"BGMInfo.dat", sizeof(BgmInfoRow), kBgmInfoRows, BGMInfo}, {{0, 64}}},
      {{"ScriptInfo.dat", sizeof(ScriptInfoRow), kScriptInfoRows, ScriptInfo}, {{0, 32}}},
      {{"CGInfo.dat", sizeof(CgInfoRow), kCgInfoRows, CGInfo}, {}},
      {{"VisualInfo.dat", sizeof(VisualInfoRow), kVisualInfoRows, VisualInfo},
       {{0, 32}, {32, 32}, {72, 32}, {112, 32}, {152, 32}}},
      {{"SceneInfo.dat", sizeof(SceneInfoRow), kSceneInfoRows, SceneInfo}, {{16, 64}}},
      {{"StandInfo.dat", sizeof(StandInfoRow), kStandInfoRows, StandInfo},
       {{0, 32}, {32, 32}, {64, 32}, {96, 32}, {136, 32}, {176, 32}, {216, 32}}},
      {{"ChapterFlowInfo.dat", sizeof(ChapterFlowInfoRow), kChapterFlowInfoRows, ChapterFlowInfo},
       {{4, 32}, {36, 32}, {68, 32}, {100, 32}}},
      {{"FlowInfo.dat", sizeof(FlowInfoRow), kFlowInfoRows, FlowInfo}, {{8, 128}}},
      {{"DatabaseInfo.dat", sizeof(DatabaseInfoRow), kDatabaseInfoRows, DatabaseInfo},
       {{4, 16}, {20, 1024}, {1044, 1024}, {2068, 1024}, {3092, 1024}}},
      {{"ItemInfo.dat", sizeof(ItemInfoRow), kItemInfoRows, ItemInfo}, {{4, 32}, {36, 128}, {164, 128}}},
  };
  return kLayouts[id];
}

// Stops at a NUL both strings share, so bytes behind it don't count; n bounds the comparison when
// there is none.
bool AsciiEqualNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == '\0') return true;
  }
  return true;
}

// Texts are copied as they are, every other 4 bytes read as a little-endian
// word. Returns the number of texts that had to be cut.
int DecodeRecord(const TableLayout& layout, const uint8_t* in, uint8_t* out) {
  const size_t size = layout.desc.recordSize;
  plat::ByteReader r(in, size);
  int cut = 0;
  // Reads words up to the next text. In VisualInfo, two texts fill bytes 0 to 63, words follow at
  // 64 and 68, and the next text starts at 72.
  auto words = [&](size_t end) {
    while (r.Ok() && r.Pos() < end) {
      const size_t at = r.Pos();
      const uint32_t v = r.U32();
      std::memcpy(out + at, &v, 4);
    }
  };
  for (const TextField& t : layout.texts) {
    words(t.offset);
    r.Bytes(out + t.offset, t.size);
    // A full 32-byte field keeps its first 31 bytes, so later strlen calls stay inside it.
    if (std::memchr(out + t.offset, 0, t.size) == nullptr) {
      out[t.offset + t.size - 1] = 0;
      ++cut;
    }
  }
  words(size);
  return cut;
}

// Advances by at most one marker per row, with current carried between calls. If entry i matches
// at row 120, its character ends at 119 and the next entry's begins at 120.
void StepStandRanges(int row, const StandInfoRow& r, const StandMarker* markers, int markerCount, int& current) {
  if (current < 0 || current >= markerCount) return;
  const StandMarker& m = markers[current];
  // An empty name holds current here, so the entries after it are not reached either.
  if (m.name[0] == '\0') return;
  // The extra byte ends a name that fills all 16 characters.
  char name[sizeof m.name + 1] = {};
  std::memcpy(name, m.name, sizeof m.name);
  if (!AsciiEqualNoCase(r.picture, name, sizeof name)) return;
  if (m.character < kStandCharacters) StandRanges[m.character].last = row - 1;
  ++current;
  if (current < markerCount && markers[current].character < kStandCharacters)
    StandRanges[markers[current].character].first = row;
}

}  // namespace

const InfoTableDesc& InfoTable(int id) { return Layout(id).desc; }

int ReadInfoTable(int id, FileStream& stream, const StandMarker* markers, int markerCount) {
  if (id < 0 || id >= kInfoTableCount) return 0;
  const TableLayout& layout = Layout(id);
  const InfoTableDesc& d = layout.desc;
  auto* rows = static_cast<uint8_t*>(d.rows);
  std::memset(rows, 0, d.recordSize * static_cast<size_t>(d.capacity));
  const bool stand = id == kInfoStand;
  int current = 0;
  if (stand) {
    std::memset(StandRanges, 0, sizeof StandRanges);
    // With a count of 0, StepStandRanges returns at once for every row.
    if (markers == nullptr) markerCount = 0;
    // The first character's range opens without a match, as markers only announce the following
    // one.
    if (markerCount > 0 && markers[0].character < kStandCharacters) StandRanges[markers[0].character].first = 0;
  }
  std::vector<uint8_t> record(d.recordSize);
  int count = 0;
  int cut = 0;
  while (count < d.capacity) {
    // Keeps the previous record's bytes out of a short last one.
    std::fill(record.begin(), record.end(), 0);
    const size_t got = stream.Read(record.data(), record.size());
    if (got == 0) break;
    uint8_t* out = rows + d.recordSize * static_cast<size_t>(count);
    cut += DecodeRecord(layout, record.data(), out);
    // Runs after decoding, when the picture text is sure to have its NUL.
    if (stand) StepStandRanges(count, *reinterpret_cast<const StandInfoRow*>(out), markers, markerCount, current);
    ++count;
    // With 68-byte BGMInfo records, 300 bytes give four whole rows and a fifth of 28 bytes, whose
    // loopStart is 0; the count is 5.
    if (got < d.recordSize) {
      AdvDebugReport("%s: last record %d has %zu of %zu bytes; the rest is zero", d.member, count - 1, got,
                     d.recordSize);
      break;
    }
  }
  // Only a full table can leave bytes behind; otherwise the loop ran until the data ended.
  if (count == d.capacity && stream.Remaining() != 0) {
    AdvDebugReport("%s: %llu bytes beyond its %d records left out", d.member,
                   static_cast<unsigned long long>(stream.Remaining()), d.capacity);
  }
  if (cut != 0) AdvDebugReport("%s: %d texts without their NUL, cut at the field's end", d.member, cut);
  return count;
}

// Clearing everything first leaves no old rows after a failure, while tables read before it stay
// loaded. A null group fails at the first table.
int LoadInfoTables(PacArchive* group) {
  for (int id = 0; id < kInfoTableCount; ++id) {
    const InfoTableDesc& d = InfoTable(id);
    std::memset(d.rows, 0, d.recordSize * static_cast<size_t>(d.capacity));
  }
  std::memset(StandRanges, 0, sizeof StandRanges);
  for (int id = 0; id < kInfoTableCount; ++id) {
    FileStream stream;
    if (group == nullptr || !stream.OpenMember(group, InfoTable(id).member)) {
      plat::win::MessageBox(kInfoTableFailedText[id], "", plat::win::mb::Ok);
      return 0;
    }
    ReadInfoTable(id, stream);
  }
  return 1;
}

// Compares lengths first because a string_view need not end in a NUL. The lowest matching row
// wins, and an empty name matches the first unnamed row.
int FindScenario(std::string_view name) {
  for (int i = 0; i < kScriptInfoRows; ++i) {
    const char* row = ScriptInfo[i].name;
    const size_t len = std::strlen(row);
    if (len == name.size() && AsciiEqualNoCase(row, name.data(), len)) return i;
  }
  return -1;
}
