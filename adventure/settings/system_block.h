// The settings block: everything that belongs to the installation rather than
// to one saved game (settings, key and button tables, message colours, the
// seen, heard, read, flow and item flags). One program-wide block, filled with
// defaults at start-up and replaced by "Save\Config.dat" when that file is good.
//
// The struct mirrors the stored 688,640-byte image word for word; the offsets
// below are those of the image.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kKeyMapEntries = 20;
constexpr int kChapterRows = 94;
constexpr int kFlowRows = 326;
constexpr int kFlagWordsPerRow = 8;
constexpr int kItemWords = 58;
constexpr int kCgRows = 180;
constexpr int kCgColumns = 40;
constexpr int kSceneWords = 41;
constexpr int kBgmWords = 30;
constexpr int kVoiceSpeakers = 16;
constexpr int kUnlockWords = 4;
constexpr int kTextPaletteEntries = 17;
constexpr int kReadMarkScenarios = 277;
constexpr int kReadMarkEntries = 576;
constexpr int kBackLogMaxEntries = 256;

struct SystemBlock {
  uint16_t KeyMap[kKeyMapEntries];  // scan codes (set 1) of the 20 pad entries, 0xFFFF none
  uint16_t PadMap[kKeyMapEntries];  // joystick: 0 for the eight directions, then button masks
  uint8_t reserved80[20];
  int32_t ChapterFlags[kChapterRows][kFlagWordsPerRow];
  int32_t FlowFlags[kFlowRows][kFlagWordsPerRow];
  uint8_t reserved13540[1068];
  int32_t ItemGot[kItemWords];
  int32_t ItemOn[kItemWords];  // entries 28 and 29 exclude each other
  int32_t ItemMark[kItemWords];
  uint32_t CgSeenFlags[kCgRows][kCgColumns];
  uint8_t reserved44104[5760];
  int32_t SceneFlags[kSceneWords];
  uint8_t reserved50028[68];
  int32_t BgmHeardFlags[kBgmWords];
  int32_t VoiceEnable[kVoiceSpeakers];
  int32_t VoiceEnableOthers;  // speakers 16 and above
  int32_t ScreenMode;         // 1 full screen, 0 window
  int32_t MenuShortcut;
  uint32_t MapTransparency;
  uint32_t BattleVoices;
  int32_t UnlockFlags[kUnlockWords];
  int32_t PunctuationWait;
  int32_t HelpChips;
  uint16_t TextPalette[kTextPaletteEntries];  // display pixel format
  uint16_t reserved50358;
  int32_t ReadMarks[kReadMarkScenarios][kReadMarkEntries];
  int32_t ConfigChoice;  // frame-skip mode 0..3, unused
  int32_t SaveMenuPage;  // 0..9
  int32_t SaveMenuRow;   // 0..9
  int32_t ReplayMenuPage;  // 0..9
  int32_t ReplayMenuRow;   // 0..9
  int32_t MovieQuality;    // 1 high, 0 low
  int32_t MiddleButtonAction;  // 0 skip while held, 1 right button, 2 button C
  int32_t SkipMode;            // 0 all messages, 1 read messages only
  int32_t TextSpeed;           // 1..4
  int32_t FadeSpeed;           // 1..3
  int32_t BackLogSize;         // 64, 128 or 256
  int32_t BgmVolume;           // 0..128
  int32_t VoiceVolume;         // 0..128
  int32_t SeVolume;            // 0..128
  int32_t BattleDifficulty;    // -1..2
  int32_t ConfigScroll;
  int32_t ConfigCursor;        // -1 none
  int32_t ExclusiveItem;       // 0 none, 1..6: item - 12
};

constexpr uint32_t kSystemBlockSize = 688640;
static_assert(sizeof(SystemBlock) == kSystemBlockSize);
static_assert(offsetof(SystemBlock, KeyMap) == 0);
static_assert(offsetof(SystemBlock, PadMap) == 40);
static_assert(offsetof(SystemBlock, reserved80) == 80);
static_assert(offsetof(SystemBlock, ChapterFlags) == 100);
static_assert(offsetof(SystemBlock, FlowFlags) == 3108);
static_assert(offsetof(SystemBlock, reserved13540) == 13540);
static_assert(offsetof(SystemBlock, ItemGot) == 14608);
static_assert(offsetof(SystemBlock, ItemOn) == 14840);
static_assert(offsetof(SystemBlock, ItemOn[28]) == 14952);
static_assert(offsetof(SystemBlock, ItemOn[29]) == 14956);
static_assert(offsetof(SystemBlock, ItemMark) == 15072);
static_assert(offsetof(SystemBlock, CgSeenFlags) == 15304);
static_assert(offsetof(SystemBlock, reserved44104) == 44104);
static_assert(offsetof(SystemBlock, SceneFlags) == 49864);
static_assert(offsetof(SystemBlock, reserved50028) == 50028);
static_assert(offsetof(SystemBlock, BgmHeardFlags) == 50096);
static_assert(offsetof(SystemBlock, VoiceEnable) == 50216);
static_assert(offsetof(SystemBlock, VoiceEnableOthers) == 50280);
static_assert(offsetof(SystemBlock, ScreenMode) == 50284);
static_assert(offsetof(SystemBlock, MenuShortcut) == 50288);
static_assert(offsetof(SystemBlock, MapTransparency) == 50292);
static_assert(offsetof(SystemBlock, BattleVoices) == 50296);
static_assert(offsetof(SystemBlock, UnlockFlags) == 50300);
static_assert(offsetof(SystemBlock, PunctuationWait) == 50316);
static_assert(offsetof(SystemBlock, HelpChips) == 50320);
static_assert(offsetof(SystemBlock, TextPalette) == 50324);
static_assert(offsetof(SystemBlock, reserved50358) == 50358);
static_assert(offsetof(SystemBlock, ReadMarks) == 50360);
static_assert(offsetof(SystemBlock, ConfigChoice) == 688568);
static_assert(offsetof(SystemBlock, SaveMenuPage) == 688572);
static_assert(offsetof(SystemBlock, SaveMenuRow) == 688576);
static_assert(offsetof(SystemBlock, ReplayMenuPage) == 688580);
static_assert(offsetof(SystemBlock, ReplayMenuRow) == 688584);
static_assert(offsetof(SystemBlock, MovieQuality) == 688588);
static_assert(offsetof(SystemBlock, MiddleButtonAction) == 688592);
static_assert(offsetof(SystemBlock, SkipMode) == 688596);
static_assert(offsetof(SystemBlock, TextSpeed) == 688600);
static_assert(offsetof(SystemBlock, FadeSpeed) == 688604);
static_assert(offsetof(SystemBlock, BackLogSize) == 688608);
static_assert(offsetof(SystemBlock, BgmVolume) == 688612);
static_assert(offsetof(SystemBlock, VoiceVolume) == 688616);
static_assert(offsetof(SystemBlock, SeVolume) == 688620);
static_assert(offsetof(SystemBlock, BattleDifficulty) == 688624);
static_assert(offsetof(SystemBlock, ConfigScroll) == 688628);
static_assert(offsetof(SystemBlock, ConfigCursor) == 688632);
static_assert(offsetof(SystemBlock, ExclusiveItem) == 688636);

// The program's one block.
extern SystemBlock g_SystemBlock;

// Default key and joystick tables of the block (the virtual pad keeps its own
// until a file is loaded).
extern const uint16_t kSystemDefaultKeyMap[kKeyMapEntries];
extern const uint16_t kSystemDefaultPadMap[kKeyMapEntries];

// Every field at its default: zero, with the tables, switches, volumes and
// speeds of a fresh installation and the text colours of the current pixel
// format.
void SystemBlockDefaults(SystemBlock& block);
// The default message colours for the current pixel format.
void AdvBuildTextPalette();
void BuildTextPalette(uint16_t (&palette)[kTextPaletteEntries]);

// The stored image: little-endian words (16-bit in the key, pad and palette
// tables, 32-bit elsewhere), every byte kept, reserved ones included.
void SystemBlockToBytes(const SystemBlock& block, uint8_t* out /* kSystemBlockSize */);
void SystemBlockFromBytes(const uint8_t* in /* kSystemBlockSize */, SystemBlock& block);

// Puts fields that later code uses as indices or sizes back to their default
// when they hold a value outside their range (key codes, back-log size, menu
// pages and rows, the exclusive item, difficulty, volumes). Each correction is
// reported; the result is the number of fields corrected.
int ValidateSystemBlock(SystemBlock& block);
