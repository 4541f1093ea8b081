/*
 * Builds the animation files, sheets and table records that chapter cards and the flow chart draw
 * from, and packs them into a test world. The byte builders turn plain structs into stored images;
 * ChapterWorld puts them into two archives, one joined to the main group and one serving as the
 * chapter group. Load then replaces both global tables by sending the records through the real
 * table reader. The chapter group is a raw pointer to an archive this world owns, so teardown has
 * to clear it in time.
 */
#include "tests/support/chapter_fixtures.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "adventure/files/file_stream.h"
#include "adventure/files/pac_archive.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/settings/info_tables.h"
#include "tests/support/ani_files.h"
#include "tests/support/info_table_writer.h"
#include "tests/support/message_fixtures.h"
#include "tests/support/pac_writer.h"

namespace testsupport {

// The label needs 96 pixels and each title piece 40. Four frames give 3 * 40 = 120, three give 80
// and so stay at 96; zero or one frame also yields 96.
int32_t CardSheetWidth(int32_t frames) { return std::max(96, 40 * std::max(frames - 1, 1)); }

std::vector<uint8_t> CardAniBytes(const std::string& sheet, int32_t frames) {
  fixtures::AniSpec ani;
  ani.sheet = sheet;
  std::vector<fixtures::AniKey> seq;
  for (int32_t f = 0; f < frames; ++f) {
    // The label lies below the pieces, at y 32 to 48, which fills kCardSheetHeight exactly. Piece
    // f starts at 40 * (f - 1), so frame 2 is at x 40.
    if (f == 0)
      ani.frames.push_back({0, 32, 96, 16, 48, 8});
    else
      ani.frames.push_back({40 * (f - 1), 0, 40, 32, 10, 16});
    // Each key lasts one tick, so the tick number equals the frame shown.
    seq.push_back({static_cast<uint32_t>(f), 1});
  }
  ani.sequences.push_back(seq);
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> HexAniBytes(const std::string& sheet) {
  fixtures::AniSpec ani;
  ani.sheet = sheet;
  ani.frames.push_back({0, 0, 12, 16, 6, 8});
  ani.sequences.push_back({{0, 1}});
  return fixtures::MakeAni(ani);
}

std::vector<uint8_t> FlowAniBytes(const std::string& sheet) {
  fixtures::AniSpec ani;
  ani.sheet = sheet;
  ani.frames.push_back({0, 0, 8, 16, 4, 8});
  ani.frames.push_back({8, 0, 8, 16, 4, 8});
  // Icons start at x 16, 28, 40 and 52, right after the two markers, and end at the sheet's width
  // of 64. They become frames 2 to 5, the numbers the second sequence uses.
  for (int32_t i = 0; i < 4; ++i) ani.frames.push_back({16 + 12 * i, 0, 12, 12, 6, 6});
  ani.sequences.push_back({{0, 1}, {1, 1}});
  ani.sequences.push_back({{2, 1}, {3, 1}, {4, 1}, {5, 1}});
  return fixtures::MakeAni(ani);
}

// Offsets come from the row struct itself, so the bytes follow its layout if fields move. The
// follower entries are written as 32-bit values, 4 bytes apart.
std::vector<uint8_t> ChapterFlowInfoRecordBytes(const ChapterFlowRecord& r) {
  InfoRecord rec(sizeof(ChapterFlowInfoRow));
  rec.Text(offsetof(ChapterFlowInfoRow, stem), r.stem)
      .Text(offsetof(ChapterFlowInfoRow, heading), r.heading)
      .Text(offsetof(ChapterFlowInfoRow, title), r.title)
      .Text(offsetof(ChapterFlowInfoRow, subtitle), r.subtitle)
      .I32(offsetof(ChapterFlowInfoRow, column), r.column)
      .I32(offsetof(ChapterFlowInfoRow, row), r.row)
      .I32(offsetof(ChapterFlowInfoRow, colour), r.colour);
  for (size_t i = 0; i < 3; ++i) rec.I32(offsetof(ChapterFlowInfoRow, next) + 4 * i, r.next[i]);
  return rec.bytes();
}

std::vector<uint8_t> FlowInfoRecordBytes(const FlowRecord& r) {
  InfoRecord rec(sizeof(FlowInfoRow));
  rec.I32(offsetof(FlowInfoRow, kind), r.kind)
      .Text(offsetof(FlowInfoRow, text), r.text)
      .I32(offsetof(FlowInfoRow, column), r.column)
      .I32(offsetof(FlowInfoRow, row), r.row)
      .I32(offsetof(FlowInfoRow, chapter), r.chapter);
  for (size_t i = 0; i < 5; ++i) rec.I32(offsetof(FlowInfoRow, next) + 4 * i, r.next[i]);
  return rec.bytes();
}

ChapterWorld::ChapterWorld(const std::vector<std::string>& leaveOut, int32_t cardFrames) {
  if (!world.ok) return;
  // Only the members tested with this can be left out; the sheets are added regardless, so a
  // missing animation does not also remove its picture.
  auto kept = [&](const std::string& name) {
    return std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end();
  };
  PacWriter main, chapter;
  if (kept("Hex2.ani")) main.Add("Hex2.ani", HexAniBytes("Hex2Sheet.bmp"));
  main.Add("Hex2Sheet.bmp", SheetBmpBytes(16, 16));
  if (kept("Flow.ani")) main.Add("Flow.ani", FlowAniBytes("FlowSheet.bmp"));
  main.Add("FlowSheet.bmp", SheetBmpBytes(64, 16));
  if (kept("Chapter03.wav")) main.Add("Chapter03.wav", VoiceWavBytes(22050));
  if (kept("Card.ani")) chapter.Add("Card.ani", CardAniBytes("CardSheet.bmp", cardFrames));
  chapter.Add("CardSheet.bmp", SheetBmpBytes(CardSheetWidth(cardFrames), kCardSheetHeight));
  if (kept("Card_end.bmp")) chapter.Add("Card_end.bmp", SheetBmpBytes(64, 32));
  if (!main.WriteTo("extra.pac") || !chapter.WriteTo("chapter.pac")) return;
  chapter_ = std::make_unique<PacArchive>();
  if (AdvGroups[kGroupMain] == nullptr || !AdvGroups[kGroupMain]->AddPac("extra.pac") ||
      !chapter_->AddPac("chapter.pac"))
    return;
  // Published only after both archives opened; chapter_ keeps the ownership.
  AdvGroups[kGroupChapter] = chapter_.get();
  Load({}, {});
  ok = true;
}

ChapterWorld::~ChapterWorld() {
  // The objects go first, while the chapter group they read is still there.
  AdvDestroyObjectManager();
  // The world member is destroyed after this body and finds a fresh, empty manager in place.
  AdvCreateObjectManager();
  // chapter_ is freed before world, so the group must not point at it any longer when world is
  // torn down.
  AdvGroups[kGroupChapter] = nullptr;
}

void ChapterWorld::Load(const std::vector<ChapterFlowRecord>& chapters, const std::vector<FlowRecord>& scenes) {
  std::vector<uint8_t> a, b;
  // The rows after the given ones: no followers.
  std::vector<ChapterFlowRecord> allChapters = chapters;
  // Padding uses default records, whose followers are -1; a row of plain zeros would name row 0 as
  // its follower. The maximum keeps a longer list from being cut.
  allChapters.resize(std::max<size_t>(chapters.size(), kChapterFlowInfoRows));
  std::vector<FlowRecord> allScenes = scenes;
  allScenes.resize(std::max<size_t>(scenes.size(), kFlowInfoRows));
  for (const ChapterFlowRecord& r : allChapters) {
    const std::vector<uint8_t> bytes = ChapterFlowInfoRecordBytes(r);
    a.insert(a.end(), bytes.begin(), bytes.end());
  }
  for (const FlowRecord& r : allScenes) {
    const std::vector<uint8_t> bytes = FlowInfoRecordBytes(r);
    b.insert(b.end(), bytes.begin(), bytes.end());
  }
  // Cleared first, so rows from an earlier Load cannot remain if a stream fails to open.
  std::fill(std::begin(ChapterFlowInfo), std::end(ChapterFlowInfo), ChapterFlowInfoRow{});
  std::fill(std::begin(FlowInfo), std::end(FlowInfo), FlowInfoRow{});
  // A memory stream of size 0 has no end: empty tables are only cleared.
  FileStream sa, sb;
  // The buffers are declared before the streams and therefore outlive them.
  if (!a.empty() && sa.OpenMemory(a.data(), static_cast<uint32_t>(a.size()))) ReadInfoTable(kInfoChapterFlow, sa);
  if (!b.empty() && sb.OpenMemory(b.data(), static_cast<uint32_t>(b.size()))) ReadInfoTable(kInfoFlow, sb);
}

}  // namespace testsupport
