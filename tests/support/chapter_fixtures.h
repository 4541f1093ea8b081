// Fixtures of the chapter presentations and the flow chart: the card
// animation, "Hex2.ani" and "Flow.ani" with the frames their users draw, and
// the test world that holds them beside the message world's members.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/message_world.h"

class PacArchive;

namespace testsupport {

// A card animation of `frames` keys in sequence 0 (frame 0 the label, 96 x 16
// with its hot spot at (48, 8), at y 32 of the sheet; frames 1.. the title
// pieces, 40 x 32 side by side from x 0 with their hot spots at (10, 16)).
std::vector<uint8_t> CardAniBytes(const std::string& sheet, int32_t frames);
// The sheet size the card animation's frames need.
int32_t CardSheetWidth(int32_t frames);
constexpr int32_t kCardSheetHeight = 48;
// "Hex2.ani": one 12 x 16 cell with its hot spot at its centre.
std::vector<uint8_t> HexAniBytes(const std::string& sheet);
// "Flow.ani": sequence 0 the current node's markers (8 x 16, hot spot at the
// centre) at ticks 0 and 1, sequence 1 the four scene icons (12 x 12,
// centred) at ticks 0..3; sheet 64 x 16.
std::vector<uint8_t> FlowAniBytes(const std::string& sheet);

// ChapterFlowInfo and FlowInfo records.
struct ChapterFlowRecord {
  std::string stem, heading, title, subtitle;
  int32_t column = 0, row = 0, colour = 0;
  int32_t next[3] = {-1, -1, -1};
};
std::vector<uint8_t> ChapterFlowInfoRecordBytes(const ChapterFlowRecord& r);
struct FlowRecord {
  int32_t kind = 0;
  std::string text;
  int32_t column = 0, row = 0, chapter = 0;
  int32_t next[5] = {-1, -1, -1, -1, -1};
};
std::vector<uint8_t> FlowInfoRecordBytes(const FlowRecord& r);

// The message world with a chapter group ("Card.ani" of 4 frames, its sheet
// and "Card_end.bmp", 64 x 32), and in the main group "Hex2.ani", "Flow.ani",
// their sheets and "Chapter03.wav". Members can be left out by name. The chapter-flow and flow tables are emptied and filled by Load.
class ChapterWorld {
 public:
  explicit ChapterWorld(const std::vector<std::string>& leaveOut = {}, int32_t cardFrames = 4);
  ~ChapterWorld();
  ChapterWorld(const ChapterWorld&) = delete;
  ChapterWorld& operator=(const ChapterWorld&) = delete;

  // Both tables read from the records; the rows after them are zero but for
  // their followers (none).
  void Load(const std::vector<ChapterFlowRecord>& chapters, const std::vector<FlowRecord>& scenes);

  MessageWorld world;
  bool ok = false;

 private:
  std::unique_ptr<PacArchive> chapter_;
};

}  // namespace testsupport
