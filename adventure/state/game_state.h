// The adventure's saveable state and its 21,180-byte state image (block 1 of
// every save file).
//
// State image, little-endian; every byte not listed is zero:
//   0x0000  16 x 280  message-window records: text[256] (source text with its
//                     control codes), i32 left, top, right, bottom, i32 type,
//                     i32 speaker (19: no text); a slot without a window has
//                     only its type word, -1
//   0x1180  14,528    the story-flow region of the settings block (its bytes
//                     80..14607): 20 reserved bytes, chapter flags, flow flags,
//                     1,068 bytes of option and item tables
//   0x4A40  20 x 32   name entries
//   0x4CC0  32        scenario file name
//   0x4CE0  32 x 2    ambience loop members A and B
//   0x4D20  42        caption of the save list (image only)
//   0x4D4A  5 x 64    texts of the message commands
//   0x4E8C  i32       capture pending      0x4E90 i32 dive flag
//   0x4E94  i32       screen filled        0x4E98 i32 warm grey
//   0x4E9C  i32       dim tint             0x4EA0 u16 fill colour
//   0x4EA4  i32       chapter number       0x4EA8 i32 event CG id (-1 none)
//   0x4EAC  5 x i32   standing-character rows of slots 0..4 (-1 empty)
//   0x4EC0  232 x i32 script variables
//   0x5260  i32 entry, 0x5264 i32 saved command count, 0x5268 i32 BGM id,
//   0x526C  i32 new-game word (8), 0x5270 6 x i32 save date (image only),
//   0x5288  3 x i32 play clock h, m, s, 0x5294 i32 scenario index,
//   0x5298  i32 current message window (image only), 0x529C i32 chapter row,
//   0x52A0  i32 flow node, 0x52A4 i32 shake amplitude, 0x52A8 i32 shake decay,
//   0x52AC  i32 result marker, 0x52B0 2 x u32 best combo hits and damage of
//           skill block 0, 0x52B8 i32 pending loadout entry (-1 none)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "adventure/settings/system_block.h"

constexpr size_t kStateImageSize = 21180;

// Offsets of the state image.
namespace state_image {
constexpr size_t kWindowRecords = 0x0000;
constexpr size_t kWindowRecordSize = 280;
constexpr size_t kWindowTextSize = 256;
constexpr size_t kStoryFlow = 0x1180;
constexpr size_t kStoryFlowSize = 14528;
constexpr size_t kNames = 0x4A40;
constexpr size_t kScenario = 0x4CC0;
constexpr size_t kAmbienceA = 0x4CE0;
constexpr size_t kAmbienceB = 0x4D00;
constexpr size_t kCaption = 0x4D20;
constexpr size_t kCaptionSize = 42;
constexpr size_t kMessageTexts = 0x4D4A;
constexpr size_t kCapturePending = 0x4E8C;
constexpr size_t kDiveFlag = 0x4E90;
constexpr size_t kScreenFilled = 0x4E94;
constexpr size_t kWarmGrey = 0x4E98;
constexpr size_t kDimTint = 0x4E9C;
constexpr size_t kFillColour = 0x4EA0;
constexpr size_t kChapter = 0x4EA4;
constexpr size_t kEventCg = 0x4EA8;
constexpr size_t kCharacters = 0x4EAC;
constexpr size_t kVariables = 0x4EC0;
constexpr size_t kEntry = 0x5260;
constexpr size_t kSavedCommandCount = 0x5264;
constexpr size_t kBgm = 0x5268;
constexpr size_t kNewGameWord = 0x526C;
constexpr size_t kSaveDate = 0x5270;
constexpr size_t kPlayClock = 0x5288;
constexpr size_t kScenarioIndex = 0x5294;
constexpr size_t kWindowIndex = 0x5298;
constexpr size_t kChapterRow = 0x529C;
constexpr size_t kFlowNode = 0x52A0;
constexpr size_t kShakeAmplitude = 0x52A4;
constexpr size_t kShakeDecay = 0x52A8;
constexpr size_t kResultMarker = 0x52AC;
constexpr size_t kBestCombo = 0x52B0;
constexpr size_t kPendingLoadout = 0x52B8;
}  // namespace state_image

constexpr int kMessageWindowSlots = 16;
constexpr int kNameEntries = 20;
constexpr size_t kNameSize = 32;
constexpr size_t kStateNameSize = 32;  // scenario and ambience member names
constexpr int kMessageTextStrings = 5;
constexpr size_t kMessageTextSize = 64;
constexpr int kCharacterSlots = 5;
constexpr int kStateVariables = 232;
constexpr int32_t kNoSpeaker = 19;

// Script variables with a meaning of their own.
constexpr int kVarConfirmResult = 63;    // the answer of a confirmation or choice
constexpr int kVarRunOver = 64;          // set when a continuous run has ended
constexpr int kVarKeepMessages = 65;     // keep the message windows across transitions
constexpr int kVarCleared = 66;          // the game has been cleared
constexpr int kVarClearedCount = 67;     // how many times

// AdvWaitMode while the script stands at a save point.
constexpr uint32_t kWaitSavePoint = 37;

// What the save reads of one message window.
struct MessageWindowRecord {
  bool present = false;
  std::string sourceText;  // with control codes, as the image stores it
  std::string plainText;   // without control codes (the caption)
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t type = 0;
  int32_t speaker = kNoSpeaker;
  bool textFinished = false;  // the whole text is laid out
};

// The windows on screen, as the message-window code reports them.
class MessageWindowSource {
 public:
  virtual ~MessageWindowSource() = default;
  // False when slot has no window.
  virtual bool Window(int slot, MessageWindowRecord& out) const = 0;
};

// What Serialize takes from outside the game state.
struct SerializeContext {
  const MessageWindowSource* windows = nullptr;  // null: no window on screen
  int32_t currentWindow = 0;
  int32_t lastCommand = 0;
  uint32_t waitMode = 0;
  int32_t date[6] = {0, 0, 0, 0, 0, 0};  // year, month, day, hour, minute, second
  uint32_t bestCombo = 0, bestDamage = 0;
};

// The story-flow region of the settings block (its bytes 80..14607).
struct StoryFlow {
  uint8_t reserved[20];
  int32_t ChapterFlags[kChapterRows][kFlagWordsPerRow];
  int32_t FlowFlags[kFlowRows][kFlagWordsPerRow];
  uint8_t options[1068];
};
static_assert(sizeof(StoryFlow) == state_image::kStoryFlowSize);

class GameState {
 public:
  GameState();
  virtual ~GameState();
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  // A new game: every field zero, the new-game word 8, no music, picture,
  // loadout, chapter row, flow node or characters, names 0..18 "？？？".
  void Reset();
  // Clears the copied story flow, the ambience, music, picture and characters.
  void ClearScene();

  // The image of this state and of the context (date, windows, caption).
  void Serialize(uint8_t* image /* kStateImageSize */, const SerializeContext& context) const;
  // Copies the image's fields back; caption, date and window index are not
  // kept. Stored ids outside their tables are put back to none (reported).
  void Deserialize(const uint8_t* image /* kStateImageSize */);

  // The caption the save list shows for this state (rules in the .cpp).
  std::string Caption(const SerializeContext& context) const;

  // Fields the battle side reads and writes by name.
  int32_t& ScreenFilled() { return screenFilled; }
  int32_t& StoryWord() { return chapter; }
  int32_t& RunOverWord() { return variables[kVarRunOver]; }

  char names[kNameEntries][kNameSize];
  char scenario[kStateNameSize];
  char ambienceA[kStateNameSize];
  char ambienceB[kStateNameSize];
  char messageTexts[kMessageTextStrings][kMessageTextSize];
  StoryFlow storyFlow;
  int32_t capturePending;
  int32_t diveFlag;
  int32_t screenFilled;
  int32_t warmGrey;
  int32_t dimTint;
  uint16_t fillColour;
  int32_t chapter;
  int32_t eventCg;
  int32_t characters[kCharacterSlots];
  int32_t variables[kStateVariables];
  int32_t entry;
  int32_t savedCommandCount;
  int32_t bgm;
  int32_t newGameWord;
  int32_t playHours, playMinutes, playSeconds;
  int32_t scenarioIndex;
  int32_t chapterRow;
  int32_t flowNode;
  int32_t shakeAmplitude;
  int32_t shakeDecay;
  int32_t resultMarker;
  uint32_t savedBestCombo, savedBestDamage;  // kept from the image, read by nothing
  int32_t pendingLoadout;

 private:
  void Zero();
};

// The message-window records and the current window index of an image (the
// adventure state machine rebuilds the windows of a loaded game from them).
void ReadWindowRecords(const uint8_t* image, MessageWindowRecord (&records)[kMessageWindowSlots]);
int32_t ReadWindowIndex(const uint8_t* image);

// The caption's length rule over Shift-JIS text: a text longer than 30 bytes
// keeps its first 34 bytes, or 33 when a double-byte character would be cut,
// and gets "…". Character boundaries are found from the text's start.
std::string CutCaption(const std::string& text);
// True for a Shift-JIS lead byte (0x81..0x9F, 0xE0..0xFC).
inline bool IsSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The game state texts (CP932).
extern const char kStateUnknownName[];     // "？？？"
extern const char kCaptionEllipsis[];      // "…"
extern const char kCaptionDivePoint[];     // "【ダイブポイント】"
extern const char kCaptionClearedFormat[]; // "【%d周目クリア】"
extern const char kCaptionSavePoint[];     // "【セーブポイント】"
