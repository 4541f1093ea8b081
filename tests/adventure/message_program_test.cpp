// The adventure start-up in a folder of test-built data runs a title script
// that opens a message window and shows a two-page message with a name
// plate, a face and a voice; scripted clicks take it through both pages to
// the script's end.
#include <gtest/gtest.h>

#include <string>

#include "adventure/message/message_text.h"
#include "adventure/message/message_window.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/services.h"
#include "adventure/state/game_state.h"
#include "engine/display/display.h"
#include "engine/services.h"
#include "engine/sound/sound.h"
#include "platform/sound.h"
#include "tests/support/adventure_data.h"
#include "tests/support/headless_program.h"
#include "tests/support/message_fixtures.h"
#include "tests/support/sound_files.h"

namespace {

// Writes a script, fonts, pictures and a voice file into the headless program's folder, then
// starts the display and the adventure and steps input and drawing by hand. The sound device and
// all files are in place before AdvInit. The loop notes what the global window, text, face and
// voice slots hold in each frame, and the checks follow once it has ended.
TEST(MessageProgram, TitleScriptShowsATwoPageMessageAndEndsOnTheClicks) {
  testsupport::HeadlessProgram program;
  plat::snd::Device* device = plat::snd::OpenDevice();
  ASSERT_NE(device, nullptr);
  SYS_SetSoundDevice(device);
  testsupport::AdventureData data;
  // The second number of each host line matches the pushes before it. The message sits outside the
  // raw literals because its \x escapes must become Shift-JIS bytes, and a raw string would keep
  // them as text.
  data.titleScript = std::string(R"(
@0:
  push 1
  push "Ann"
  host 87 2            ; speaker 1 is named
  push 0
  push 0
  push 40
  push 320
  push 600
  push 440
  host 77 6            ; window 0, framed: waits for it to open
  push 0
  push 1
  push ")") + "@fA12B34@v0001\x82\xa0\x82\xa2\x82\xa4@p\x82\xa9\x82\xa9" + R"("
  host 83 3            ; the message: waits for the click
  push 50
  push 7
  host 97 2
  host 11 0
)";
  const std::string folder = program.folder().path();
  ASSERT_TRUE(testsupport::WriteAdventureData(folder, data));
  std::vector<uint32_t> codes;
  for (uint32_t b = 0x21; b < 0x7F; ++b) codes.push_back(b);
  for (uint32_t c : {0x82a0u, 0x82a2u, 0x82a4u, 0x82a9u}) codes.push_back(c);
  for (int i = 0; i < 4; ++i)
    testsupport::WriteFileBytes(folder, std::string("Font/") + testsupport::MessageFontName(i),
                                testsupport::MessageFontBytes(i, codes));
  testsupport::WriteFileBytes(folder, "Bmp_adv/Message.ani", testsupport::MessageAniBytes());
  testsupport::WriteFileBytes(folder, "Bmp_adv/MessageSheet.bmp", testsupport::SheetBmpBytes(64, 32));
  // The face code A12B34 selects A34.bmp: its first letter and last two digits.
  testsupport::WriteFileBytes(folder, "Face/A34.bmp", testsupport::SheetBmpBytes(48, 48));
  testsupport::WriteFileBytes(folder, "Voice1/0001.wav", testsupport::VoiceWavBytes());

  int32_t fullScreen = 0;
  ASSERT_EQ(DD_Init(640, 480, 16, fullScreen), 1);
  ASSERT_EQ(AdvInit(), 1);
  AdvWaitMode = 1;  // the game's first frame
  bool plate = false, face = false, voice = false;
  int32_t pages = 0, lastCount = 0;
  int frames = 0;
  // The cap keeps a script that never ends from hanging the test; the GameMode check then fails.
  for (; frames < 400 && GameMode != 12; ++frames) {
    // Pressed for one frame in twenty (19, 39, 59 and so on), released in between, so each click
    // is separate.
    MouseRecord.buttons = frames % 20 == 19 ? mousebits::PrimaryPressed : 0;
    AdvUpdateInput();
    AdvDrawCursorMarks();
    auto* window = dynamic_cast<MessageWindow*>(MessageWindows[0]);
    auto* text = dynamic_cast<MessageText*>(TextAreas[0]);
    if (window != nullptr && window->NamePlate() != nullptr) plate = window->NamePlate()->PlainText() == "Ann";
    if (FaceIcons[0] != nullptr) face = dynamic_cast<MessageIcon*>(FaceIcons[0])->placeholder == 0;
    if (AdvVoice != nullptr && AdvVoice->buffer != nullptr) voice = true;
    // Glyphs add up across pages: the count goes from 0 to 3, then to 5, which makes two changes.
    if (text != nullptr && text->GlyphCount() != lastCount) {
      lastCount = text->GlyphCount();
      ++pages;
    }
  }
  MouseRecord.buttons = 0;
  EXPECT_EQ(GameMode, 12);
  EXPECT_TRUE(plate);
  EXPECT_TRUE(face);
  EXPECT_TRUE(voice);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(lastCount, 5);
  // This store comes after the message call in the script, so it shows that the script resumed.
  EXPECT_EQ(g_GameState->variables[50], 7);
  AdvExit();
  DD_ReleaseAll();
  // Unregistered before closing, so the global never refers to a closed device.
  SYS_SetSoundDevice(nullptr);
  plat::snd::CloseDevice(device);
}

}  // namespace
