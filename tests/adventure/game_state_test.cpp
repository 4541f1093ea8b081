// The game state image against one built by hand from the format's offsets,
// the new-game state, the ids checked on loading, and the caption rules.
#include "adventure/state/game_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/debug.h"

namespace {

using plat::le::Put16;
using plat::le::Put32;

// "？？？", "…", "【ダイブポイント】", "【3周目クリア】", "【セーブポイント】" in CP932.
const std::string kUnknown = "\x81\x48\x81\x48\x81\x48";
// Two bytes long, so a caption cut to 34 bytes comes out 36 bytes long.
const std::string kEllipsis = "\x81\x63";
const std::string kDive = "\x81\x79\x83\x5F\x83\x43\x83\x75\x83\x7C\x83\x43\x83\x93\x83\x67\x81\x7A";
const std::string kCleared3 = "\x81\x79\x33\x8E\xFC\x96\xDA\x83\x4E\x83\x8A\x83\x41\x81\x7A";
const std::string kSavePoint = "\x81\x79\x83\x5A\x81\x5B\x83\x75\x83\x7C\x83\x43\x83\x93\x83\x67\x81\x7A";

// Stands in for the live message windows: a slot without an entry answers false and leaves the
// output untouched, and the first entry for a slot wins.
class FakeWindows : public MessageWindowSource {
 public:
  bool Window(int slot, MessageWindowRecord& out) const override {
    for (const auto& w : windows)
      if (w.first == slot) {
        out = w.second;
        return true;
      }
    return false;
  }
  std::vector<std::pair<int, MessageWindowRecord>> windows;
};

// The corners are fixed, so records built here differ just in texts, type and speaker, and the
// expected image can repeat the same four numbers.
MessageWindowRecord Window(const std::string& source, const std::string& plain, int32_t type, int32_t speaker) {
  MessageWindowRecord r;
  r.present = true;
  r.sourceText = source;
  r.plainText = plain;
  r.left = 10;
  r.top = 300;
  r.right = 630;
  r.bottom = 470;
  r.type = type;
  r.speaker = speaker;
  return r;
}

// Copies the characters without a terminator and relies on the target bytes being zero already.
// The caller must make sure that the text fits.
void PutText(std::vector<uint8_t>& img, size_t at, const std::string& s) { std::memcpy(&img[at], s.data(), s.size()); }

// Fills fields with distinct values, often the last element of an array, so that a wrong offset or
// array length shows up as a differing byte. The expected image uses literal offsets rather than
// the program's constants, so a changed constant cannot move both sides together.
TEST(GameStateTest, ImageMatchesOneBuiltFromTheOffsets) {
  auto state = std::make_unique<GameState>();
  std::snprintf(state->names[3], kNameSize, "Rei");
  std::snprintf(state->scenario, kStateNameSize, "Story01.bin");
  std::snprintf(state->ambienceA, kStateNameSize, "Rain.wav");
  std::snprintf(state->ambienceB, kStateNameSize, "Wind.wav");
  std::snprintf(state->messageTexts[4], kMessageTextSize, "msg");
  state->storyFlow.reserved[19] = 0x5A;
  state->storyFlow.ChapterFlags[1][2] = 0x01020304;
  state->storyFlow.FlowFlags[325][7] = -2;
  state->storyFlow.options[1067] = 0xEE;
  state->capturePending = 1;
  state->diveFlag = 0;
  state->screenFilled = 1;
  state->warmGrey = 2;
  state->dimTint = 3;
  state->fillColour = 0xF81F;
  state->chapter = 7;
  state->eventCg = 12;
  state->characters[2] = 300;
  state->variables[0] = 11;
  state->variables[231] = -5;
  state->entry = 4;
  state->savedCommandCount = 99;
  state->bgm = 6;
  state->playHours = 1;
  state->playMinutes = 2;
  state->playSeconds = 3;
  state->scenarioIndex = 40;
  state->chapterRow = 5;
  state->flowNode = 77;
  state->shakeAmplitude = 64;
  state->shakeDecay = 2;
  state->resultMarker = 9;
  state->pendingLoadout = 195;

  FakeWindows windows;
  windows.windows.push_back({0, Window("\\n1Hello", "Hello", 0, 3)});
  windows.windows.push_back({2, Window("Current", "Current text", 1, 19)});
  SerializeContext ctx;
  ctx.windows = &windows;
  ctx.currentWindow = 2;
  ctx.lastCommand = 91;  // a message command: the current window keeps its text
  ctx.waitMode = 2;
  const int32_t date[6] = {2026, 12, 19, 8, 30, 15};
  std::memcpy(ctx.date, date, sizeof date);
  ctx.bestCombo = 31;
  ctx.bestDamage = 4000;

  // Filled with 0xCC so that a byte Serialize skips, padding included, differs from the zero
  // expected there.
  std::vector<uint8_t> got(kStateImageSize, 0xCC);
  state->Serialize(got.data(), ctx);

  std::vector<uint8_t> want(21180, 0);
  // There are 16 window records of 280 bytes: text at 0, four corners from 256, type at 272,
  // speaker at 276. An absent window is all zero except for type -1, which marks the slot as
  // empty.
  for (int k = 0; k < 16; ++k) Put32(&want[k * 280 + 272], 0xFFFFFFFF);
  PutText(want, 0, "\\n1Hello");
  Put32(&want[256], 10);
  Put32(&want[260], 300);
  Put32(&want[264], 630);
  Put32(&want[268], 470);
  Put32(&want[272], 0);
  Put32(&want[276], 3);
  PutText(want, 2 * 280, "Current");
  Put32(&want[2 * 280 + 256], 10);
  Put32(&want[2 * 280 + 260], 300);
  Put32(&want[2 * 280 + 264], 630);
  Put32(&want[2 * 280 + 268], 470);
  Put32(&want[2 * 280 + 272], 1);
  Put32(&want[2 * 280 + 276], 19);
  // The story flow block starts at 16 * 280 = 0x1180: 20 reserved bytes, 94 chapter rows and 326
  // flow rows of eight 32-bit words, then 1068 option bytes. 20 + 3008 + 10432 + 1068 = 14528, so
  // its end meets the names at 0x4A40.
  want[0x1180 + 19] = 0x5A;
  Put32(&want[0x1180 + 20 + (1 * 8 + 2) * 4], 0x01020304);
  Put32(&want[0x1180 + 20 + 94 * 32 + (325 * 8 + 7) * 4], 0xFFFFFFFE);
  want[0x1180 + 14528 - 1] = 0xEE;
  for (int i = 0; i < 19; ++i) PutText(want, 0x4A40 + 32 * i, kUnknown);
  // The state's own buffer still has the tail of the six-byte placeholder behind the terminator of
  // "Rei". The image must hold zeros there, so Serialize may not copy the 32 bytes as they are.
  std::memset(&want[0x4A40 + 32 * 3], 0, 32);
  PutText(want, 0x4A40 + 32 * 3, "Rei");
  PutText(want, 0x4CC0, "Story01.bin");
  PutText(want, 0x4CE0, "Rain.wav");
  PutText(want, 0x4D00, "Wind.wav");
  // The current window's plain text is stored here, apart from its source text in the record
  // above.
  PutText(want, 0x4D20, "Current text");
  PutText(want, 0x4D4A + 4 * 64, "msg");
  Put32(&want[0x4E8C], 1);
  Put32(&want[0x4E94], 1);
  Put32(&want[0x4E98], 2);
  Put32(&want[0x4E9C], 3);
  // A 16-bit field; the two bytes after it are padding and stay zero before the chapter at 0x4EA4.
  Put16(&want[0x4EA0], 0xF81F);
  Put32(&want[0x4EA4], 7);
  Put32(&want[0x4EA8], 12);
  Put32(&want[0x4EAC], 0xFFFFFFFF);
  Put32(&want[0x4EB0], 0xFFFFFFFF);
  Put32(&want[0x4EB4], 300);
  Put32(&want[0x4EB8], 0xFFFFFFFF);
  Put32(&want[0x4EBC], 0xFFFFFFFF);
  Put32(&want[0x4EC0], 11);
  // The last of 232 variables: 0x4EC0 + 924 = 0x525C, directly before the entry at 0x5260.
  Put32(&want[0x4EC0 + 231 * 4], 0xFFFFFFFB);
  Put32(&want[0x5260], 4);
  Put32(&want[0x5264], 99);
  Put32(&want[0x5268], 6);
  // Not set by this test: it is the state's newGameWord, which a new game starts at 8.
  Put32(&want[0x526C], 8);
  for (int i = 0; i < 6; ++i) Put32(&want[0x5270 + 4 * i], static_cast<uint32_t>(date[i]));
  Put32(&want[0x5288], 1);
  Put32(&want[0x528C], 2);
  Put32(&want[0x5290], 3);
  Put32(&want[0x5294], 40);
  // The index of the current window, taken from the context; ReadWindowIndex reads it back below.
  Put32(&want[0x5298], 2);
  Put32(&want[0x529C], 5);
  Put32(&want[0x52A0], 77);
  Put32(&want[0x52A4], 64);
  Put32(&want[0x52A8], 2);
  Put32(&want[0x52AC], 9);
  Put32(&want[0x52B0], 31);
  Put32(&want[0x52B4], 4000);
  Put32(&want[0x52B8], 195);

  // An assertion stops at the first wrong byte; its hexadecimal offset can be looked up in the
  // list above.
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "byte " << std::hex << i;

  // And back: every field but the image-only ones.
  auto loaded = std::make_unique<GameState>();
  loaded->Deserialize(got.data());
  std::vector<uint8_t> again(kStateImageSize);
  // The same context is passed again because the windows, date and best results come from it, not
  // from the loaded state. Without it the two images could not be equal.
  loaded->Serialize(again.data(), ctx);
  EXPECT_EQ(again, got);
  EXPECT_EQ(loaded->savedBestCombo, 31u);
  EXPECT_EQ(ReadWindowIndex(got.data()), 2);
  MessageWindowRecord records[kMessageWindowSlots];
  ReadWindowRecords(got.data(), records);
  EXPECT_TRUE(records[0].present);
  EXPECT_EQ(records[0].sourceText, "\\n1Hello");
  EXPECT_EQ(records[0].speaker, 3);
  EXPECT_FALSE(records[1].present);
  EXPECT_EQ(records[2].type, 1);
}

// Commands 88, 91 and 96 keep the current window's text, while 87 and 0 blank it. The rest of the
// record is written either way, so the speaker at offset 276 remains 2.
TEST(GameStateTest, CurrentWindowTextIsKeptOnlyAfterAMessageCommand) {
  GameState state;
  FakeWindows windows;
  windows.windows.push_back({1, Window("Text", "", 0, 2)});
  SerializeContext ctx;
  ctx.windows = &windows;
  ctx.currentWindow = 1;
  for (int32_t command : {88, 91, 96, 87, 0}) {
    ctx.lastCommand = command;
    std::vector<uint8_t> image(kStateImageSize);
    state.Serialize(image.data(), ctx);
    const bool kept = command == 88 || command == 91 || command == 96;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[280])), kept ? "Text" : "") << command;
    EXPECT_EQ(plat::le::Get32(&image[280 + 276]), 2u);
  }
}

TEST(GameStateTest, NewGameAndClearScene) {
  GameState state;
  state.bgm = 3;
  // The music number set just before shows that Reset overwrites old values and does not merely
  // rely on a fresh object.
  state.Reset();
  for (int i = 0; i < 19; ++i) EXPECT_EQ(std::string(state.names[i]), kUnknown) << i;
  EXPECT_EQ(state.names[19][0], '\0');
  EXPECT_EQ(state.bgm, -1);
  EXPECT_EQ(state.eventCg, -1);
  EXPECT_EQ(state.pendingLoadout, -1);
  EXPECT_EQ(state.chapterRow, -1);
  EXPECT_EQ(state.flowNode, -1);
  for (int32_t c : state.characters) EXPECT_EQ(c, -1);
  EXPECT_EQ(state.newGameWord, 8);
  EXPECT_EQ(state.chapter, 0);

  state.storyFlow.FlowFlags[3][2] = 1;
  std::snprintf(state.ambienceA, kStateNameSize, "a.wav");
  state.bgm = 2;
  state.eventCg = 5;
  state.characters[0] = 9;
  state.variables[10] = 4;
  // Clears the story flow, ambience, music, pictures and characters, but must leave the variables
  // alone: variable 10 keeps its 4.
  state.ClearScene();
  EXPECT_EQ(state.storyFlow.FlowFlags[3][2], 0);
  EXPECT_EQ(state.ambienceA[0], '\0');
  EXPECT_EQ(state.bgm, -1);
  EXPECT_EQ(state.eventCg, -1);
  EXPECT_EQ(state.characters[0], -1);
  EXPECT_EQ(state.variables[10], 4);
}

// These accessors return references into the state, so a write through them lands in the saved
// image: StoryWord shares the chapter field and RunOverWord is variable 64, 256 bytes into the
// variable table.
TEST(GameStateTest, BattleSideWordsAreTheImageFields) {
  GameState state;
  state.ScreenFilled() = 1;
  state.StoryWord() = 1;
  state.RunOverWord() = 5;
  std::vector<uint8_t> image(kStateImageSize);
  state.Serialize(image.data(), SerializeContext{});
  EXPECT_EQ(plat::le::Get32(&image[0x4E94]), 1u);
  EXPECT_EQ(plat::le::Get32(&image[0x4EA4]), 1u);
  EXPECT_EQ(plat::le::Get32(&image[0x4EC0 + 64 * 4]), 5u);
}

TEST(GameStateTest, StoredIdsOutsideTheirTablesBecomeNone) {
  plat::debugcapture::Enable(true);
  GameState state;
  std::vector<uint8_t> image(kStateImageSize);
  state.Serialize(image.data(), SerializeContext{});
  // Each table index is set to the first value past its table, for example 30 where the valid rows
  // are 0 to 29. Most fall back to -1, but the chapter and the scenario fall back to 0.
  Put32(&image[0x5268], 30);          // music: 30 rows
  Put32(&image[0x4EA8], 927);         // event picture: 927 rows
  Put32(&image[0x4EAC], 3010);        // character: 3010 rows
  Put32(&image[0x4EB0], 0xFFFFFFF0);  // any negative character is empty
  Put32(&image[0x4EA4], 62);          // chapter: 62 rows
  Put32(&image[0x529C], 94);          // chapter row: 94
  Put32(&image[0x52A0], 326);         // flow node: 326
  Put32(&image[0x5294], 261);         // scenario: 261
  Put32(&image[0x5288], 0xFFFFFFFB);  // play clock: hours -5,
  Put32(&image[0x528C], 60);          // minutes 60,
  Put32(&image[0x5290], 0x7FFFFFFF);  // seconds at the largest value
  state.Deserialize(image.data());
  EXPECT_EQ(state.bgm, -1);
  EXPECT_EQ(state.eventCg, -1);
  EXPECT_EQ(state.characters[0], -1);
  EXPECT_EQ(state.characters[1], -1);
  EXPECT_EQ(state.chapter, 0);
  EXPECT_EQ(state.chapterRow, -1);
  EXPECT_EQ(state.flowNode, -1);
  EXPECT_EQ(state.scenarioIndex, 0);
  EXPECT_EQ(state.playHours, 0);
  EXPECT_EQ(state.playMinutes, 0);
  EXPECT_EQ(state.playSeconds, 0);
  EXPECT_NE(plat::debugcapture::Take().find("music 30"), std::string::npos);
  // There are 16 window slots, 0 to 15, so 16 is the first bad index and reads as 0.
  Put32(&image[0x5298], 16);
  EXPECT_EQ(ReadWindowIndex(image.data()), 0);

  // In range they stay.
  Put32(&image[0x5268], 29);
  Put32(&image[0x4EA8], 926);
  Put32(&image[0x4EAC], 3009);
  // Hours have no upper limit here, whereas minutes and seconds stop at 59.
  Put32(&image[0x5288], 100000);
  Put32(&image[0x528C], 59);
  Put32(&image[0x5290], 59);
  state.Deserialize(image.data());
  EXPECT_EQ(state.playHours, 100000);
  EXPECT_EQ(state.playMinutes, 59);
  EXPECT_EQ(state.playSeconds, 59);
  EXPECT_EQ(state.bgm, 29);
  EXPECT_EQ(state.eventCg, 926);
  EXPECT_EQ(state.characters[0], 3009);
  // Without a fixture the test must switch the capture off itself; failed EXPECT checks do not
  // return early, so this line is still reached.
  plat::debugcapture::Enable(false);
}

// Up to 30 bytes pass unchanged. Longer text keeps at most 34 bytes and gains the ellipsis, so 31
// bytes are kept whole and still marked as cut.
TEST(GameStateTest, CaptionCutsAtCharacterBoundaries) {
  struct Case {
    std::string text, want;
  };
  // Looking at byte 33 alone cannot tell a first byte from a second one; the cut has to step
  // through the characters from the start of the text.
  const std::string dbl = "\x81\x81";  // a double-byte character whose bytes both look like lead bytes
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += dbl;
  const Case cases[] = {
      {std::string(30, 'a'), std::string(30, 'a')},
      {std::string(40, 'a'), std::string(34, 'a') + kEllipsis},
      {std::string(31, 'a'), std::string(31, 'a') + kEllipsis},
      // Characters from byte 0: byte 33 is the second byte of a character; the
      // cut keeps 34 bytes (17 whole characters).
      {twenty, twenty.substr(0, 34) + kEllipsis},
      // One byte ahead: a character starts at byte 33, so 33 bytes are kept.
      {"a" + twenty, ("a" + twenty).substr(0, 33) + kEllipsis},
      // Half-width katakana are single bytes.
      {std::string(40, '\xB1'), std::string(34, '\xB1') + kEllipsis},
  };
  for (const Case& c : cases) EXPECT_EQ(CutCaption(c.text), c.want) << c.text.size();
}

// Conditions are added from the weakest to the strongest while the earlier ones stay set, so each
// check shows the newer one winning: save point, cleared game, dive flag, then the current
// window's text.
TEST(GameStateTest, CaptionRulesInOrder) {
  GameState state;
  FakeWindows windows;
  SerializeContext ctx;
  ctx.windows = &windows;
  EXPECT_EQ(state.Caption(ctx), "");
  ctx.waitMode = kWaitSavePoint;
  EXPECT_EQ(state.Caption(ctx), kSavePoint);
  state.variables[kVarCleared] = 1;
  // The count becomes the digit in the caption, which is why the expected text contains a 3.
  state.variables[kVarClearedCount] = 3;
  EXPECT_EQ(state.Caption(ctx), kCleared3);
  state.diveFlag = 1;
  EXPECT_EQ(state.Caption(ctx), kDive);
  windows.windows.push_back({0, Window("src", "plain", 0, 0)});
  EXPECT_EQ(state.Caption(ctx), "plain");
  // The window of another slot does not count.
  ctx.currentWindow = 1;
  // Slot 1 has no window, so the caption falls back to the next rule that still holds, the dive
  // flag.
  EXPECT_EQ(state.Caption(ctx), kDive);
}

}  // namespace
