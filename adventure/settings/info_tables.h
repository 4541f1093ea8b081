// The ten info tables: fixed program-wide arrays read once at start-up from
// members of the main archive group and never written.
//
// Each member is a run of fixed-size little-endian records. Rows past the
// member's end stay zero; a last record cut short keeps what was read; rows
// beyond a table's capacity are left out (with a report). Every text field is
// NUL-terminated within its field: one that fills its field without a NUL is
// cut at the field's end (with a report).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

class FileStream;
class PacArchive;

struct BgmInfoRow {
  char name[64];      // WAV member of the BGM archive
  int32_t loopStart;  // hundredths of a second; negative: play once
};
static_assert(sizeof(BgmInfoRow) == 68);
static_assert(offsetof(BgmInfoRow, loopStart) == 64);

struct ScriptInfoRow {
  char name[32];  // scenario file; the row is the scenario number
};
static_assert(sizeof(ScriptInfoRow) == 32);

struct CgInfoRow {
  uint32_t head;
  int32_t cg[40];  // event CG ids (rows of VisualInfo), the variants; negative none
};
static_assert(sizeof(CgInfoRow) == 164);
static_assert(offsetof(CgInfoRow, cg) == 4);

struct VisualPart {
  char name[32];  // empty: no part
  int32_t x, y;
};
struct VisualInfoRow {
  char base[32];
  VisualPart parts[4];
};
static_assert(sizeof(VisualInfoRow) == 192);
static_assert(offsetof(VisualInfoRow, parts) == 32);
static_assert(offsetof(VisualInfoRow, parts[1]) == 72);
using EventCgEntry = VisualInfoRow;

struct SceneInfoRow {
  uint32_t flowRows[4];  // rows of FlowFlags
  char title[64];
  int32_t thumbs[48];  // "Thum_%03d.bmp" numbers; negative none
};
static_assert(sizeof(SceneInfoRow) == 272);
static_assert(offsetof(SceneInfoRow, title) == 16);
static_assert(offsetof(SceneInfoRow, thumbs) == 80);

struct StandPart {
  char name[32];  // bitmap member of the standing-picture group; empty: none
  int32_t x, y;
};
struct StandInfoRow {
  char expression[32];  // the code that selects the row
  char picture[32];     // key of the character ranges
  char body[32];        // ".ani" member of the standing-picture group
  StandPart parts[4];
};
static_assert(sizeof(StandInfoRow) == 256);
static_assert(offsetof(StandInfoRow, picture) == 32);
static_assert(offsetof(StandInfoRow, body) == 64);
static_assert(offsetof(StandInfoRow, parts) == 96);

struct ChapterFlowInfoRow {
  uint32_t head;
  char stem[32];     // "%s.ani" card, "%s_end.bmp" end picture
  char heading[32];
  char title[32];
  char subtitle[32];
  int32_t column, row;
  int32_t colour;    // 0..7
  int32_t next[3];   // rows of this table, -1 none
};
static_assert(sizeof(ChapterFlowInfoRow) == 156);
static_assert(offsetof(ChapterFlowInfoRow, stem) == 4);
static_assert(offsetof(ChapterFlowInfoRow, heading) == 36);
static_assert(offsetof(ChapterFlowInfoRow, title) == 68);
static_assert(offsetof(ChapterFlowInfoRow, subtitle) == 100);
static_assert(offsetof(ChapterFlowInfoRow, column) == 132);
static_assert(offsetof(ChapterFlowInfoRow, colour) == 140);
static_assert(offsetof(ChapterFlowInfoRow, next) == 144);

struct FlowInfoRow {
  uint32_t head;
  int32_t kind;  // 0..4
  char text[128];
  int32_t column, row;
  int32_t chapter;  // row of ChapterFlowInfo
  int32_t next[5];  // rows of this table, -1 none
};
static_assert(sizeof(FlowInfoRow) == 168);
static_assert(offsetof(FlowInfoRow, kind) == 4);
static_assert(offsetof(FlowInfoRow, text) == 8);
static_assert(offsetof(FlowInfoRow, column) == 136);
static_assert(offsetof(FlowInfoRow, chapter) == 144);
static_assert(offsetof(FlowInfoRow, next) == 148);

struct DatabaseInfoRow {
  int32_t face;  // tick of "DatabaseFace.ani", -1 none
  char name[16];
  char pages[4][1024];
};
static_assert(sizeof(DatabaseInfoRow) == 4116);
static_assert(offsetof(DatabaseInfoRow, name) == 4);
static_assert(offsetof(DatabaseInfoRow, pages) == 20);

struct ItemInfoRow {
  uint32_t kind;  // 0..4
  char name[32];
  char description[128];
  char hint[128];
};
static_assert(sizeof(ItemInfoRow) == 292);
static_assert(offsetof(ItemInfoRow, name) == 4);
static_assert(offsetof(ItemInfoRow, description) == 36);
static_assert(offsetof(ItemInfoRow, hint) == 164);

constexpr int kBgmInfoRows = 30;
constexpr int kScriptInfoRows = 261;
constexpr int kCgInfoRows = 180;
constexpr int kVisualInfoRows = 927;
constexpr int kSceneInfoRows = 41;
constexpr int kStandInfoRows = 3010;
constexpr int kChapterFlowInfoRows = 62;
constexpr int kFlowInfoRows = 326;
constexpr int kDatabaseInfoRows = 100;
constexpr int kItemInfoRows = 50;

extern BgmInfoRow BGMInfo[kBgmInfoRows];
extern ScriptInfoRow ScriptInfo[kScriptInfoRows];
extern CgInfoRow CGInfo[kCgInfoRows];
extern VisualInfoRow VisualInfo[kVisualInfoRows];
extern SceneInfoRow SceneInfo[kSceneInfoRows];
extern StandInfoRow StandInfo[kStandInfoRows];
extern ChapterFlowInfoRow ChapterFlowInfo[kChapterFlowInfoRows];
extern FlowInfoRow FlowInfo[kFlowInfoRows];
extern DatabaseInfoRow DatabaseInfo[kDatabaseInfoRows];
extern ItemInfoRow ItemInfo[kItemInfoRows];

// Character ranges of StandInfo: per character number the first and last row.
// The marker list names, in order, the picture that begins each next
// character's rows; a match of entry i's name at row r ends entry i's
// character at r - 1 and begins entry i + 1's at r.
constexpr int kStandCharacters = 20;
constexpr int kStandMarkerCount = 17;
struct StandMarker {
  uint32_t character;  // 0..19
  char name[16];       // compared ignoring ASCII case; empty never matches
};
struct StandRange {
  int32_t first, last;
};
// The game's marker list: 15 marker pictures, then "end" and "----".
extern StandMarker StandMarkers[kStandMarkerCount];
extern StandRange StandRanges[kStandCharacters];

// The tables in load order.
enum InfoTableId : int {
  kInfoBgm,
  kInfoScript,
  kInfoCg,
  kInfoVisual,
  kInfoScene,
  kInfoStand,
  kInfoChapterFlow,
  kInfoFlow,
  kInfoDatabase,
  kInfoItem,
  kInfoTableCount
};

struct InfoTableDesc {
  const char* member;
  size_t recordSize;
  int capacity;
  void* rows;
};
const InfoTableDesc& InfoTable(int id);
// The message box text (CP932) shown when the table's member cannot be opened.
extern const char* const kInfoTableFailedText[kInfoTableCount];

// Clears the table and reads it from an open stream; the StandInfo table also
// computes StandRanges from the marker list. Returns the rows read (a short
// last one counts).
int ReadInfoTable(int id, FileStream& stream, const StandMarker* markers = StandMarkers,
                  int markerCount = kStandMarkerCount);
// Loads all ten tables from the main archive group in order; 1, or 0 after
// the failing table's message box (later tables stay empty).
int LoadInfoTables(PacArchive* group);

// Scenario number of a script name (ScriptInfo row, ignoring ASCII case); -1
// when no row has it.
int FindScenario(std::string_view name);
