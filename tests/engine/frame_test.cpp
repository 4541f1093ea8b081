// Whole frames of the running program, headless: the shell's loop in-process
// with the render-pass task composing a sprite object and a line of text,
// checked by probing the presented pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/text/font.h"
#include "engine/display/render_pass.h"
#include "engine/shell/shell.h"
#include "engine/sprites/sprite.h"
#include "engine/tasks/task.h"
#include "engine/shell/utility.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "screens/services.h"
#include "tests/support/font_files.h"
#include "tests/support/headless_program.h"
#include "tests/support/sprite_files.h"
#include "tests/support/temp_folder.h"

namespace win = plat::win;

namespace {

constexpr uint16_t kGreen = 0x07E0, kRed = 0xF800;
constexpr int kSpriteX = 100, kSpriteY = 50, kTextX = 200, kTextY = 300;

bool g_made = false;
uint32_t g_closeAt = 0;

// The line of text, drawn by a callback object of the sprite pass.
void DrawLine(int32_t) {
  FNT_Select(2, FNT_PLAIN, 0);
  FNT_SetColours(kRed, kRed, -1);
  FNT_DrawText(SPR_GetRenderTarget(), kTextX, kTextY, "A%c", 'A');
}

// Runs between frames: once start-up is done, puts a sprite object and the
// text on the screen; closes the window after the frames asked for.
void Hook() {
  plat::fakeclock::Advance(1);
  if (!g_made && TASK_PoolReady()) {
    g_made = true;
    if (SPR_LoadSet(0, SYS_MakePath("Bmp\\Test\\Actor.spr"), 0)) {
      TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
      TaskDisplay* d = TASK_Display_Make(t);
      d->sprite = SPR_FindFreeObject();
      SPR_CreatePatternObject(d->sprite, t->index, 10, kSpriteX, kSpriteY, 0, 0);
    }
    TASK* text = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
    TaskDisplay* td = TASK_Display_Make(text);
    td->sprite = SPR_FindFreeObject();
    SPR_CreateCallbackObject(td->sprite, text->index, 5, DrawLine);
  }
  if (g_closeAt && FrameCount >= g_closeAt) {
    win::headless::Send({win::Msg::Close, 0, 0});
    g_closeAt = 0;
  }
}

class RunningFrameTest : public ::testing::Test {
 protected:
  testsupport::HeadlessProgram program_;

  void SetUp() override {
    win::headless::SetScreenSize(1920, 1080);
    win::headless::SetDesktopDepth(16);
    g_made = false;
    g_closeAt = 10;
    SYS_SetIdleHook(Hook);
  }
  void Write(const std::string& rel, const std::vector<uint8_t>& data) {
    program_.folder().WriteHostFile(rel, std::string(data.begin(), data.end()));
  }
  static uint16_t Probe(int x, int y) {
    const auto& f = win::headless::Frames().back();
    return f.pixels[static_cast<size_t>(y) * f.width + x];
  }
};

TEST_F(RunningFrameTest, SpriteAndTextAppearWhereTheyWerePut) {
  Write("Dat/Fnt10x10.fnt", fixtures::MakeFnt(10, 10, fixtures::SolidGlyph));
  Write("Dat/Fnt12x12.fnt", fixtures::MakeFnt(12, 12, fixtures::SolidGlyph));
  Write("Bmp/Test/sheet.grp", fixtures::MakeSheet(8, 8, [](int, int) { return kGreen; }));
  fixtures::SprSpec spec;
  spec.names = {"sheet"};
  spec.patterns = {fixtures::OnePart({0, 0, 8, 8}, {0, 0, 8, 8})};
  Write("Bmp/Test/Actor.spr", fixtures::MakeSpr(spec));

  EXPECT_EQ(SYS_WinMain(), 0);
  ASSERT_TRUE(g_made);
  ASSERT_GE(win::headless::PresentCount(), 9u);
  const auto& f = win::headless::Frames().back();
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 480);
  // The sprite: 8 x 8 at its position.
  EXPECT_EQ(Probe(kSpriteX, kSpriteY), kGreen);
  EXPECT_EQ(Probe(kSpriteX + 7, kSpriteY + 7), kGreen);
  EXPECT_NE(Probe(kSpriteX + 8, kSpriteY), kGreen);
  EXPECT_NE(Probe(kSpriteX - 1, kSpriteY), kGreen);
  // "AA" in the 12 x 12 font of slot 2: two half-width glyphs of 6 x 12.
  EXPECT_EQ(Probe(kTextX, kTextY), kRed);
  EXPECT_EQ(Probe(kTextX + 11, kTextY + 11), kRed);
  EXPECT_NE(Probe(kTextX + 12, kTextY), kRed);
  EXPECT_NE(Probe(kTextX, kTextY + 12), kRed);
  EXPECT_NE(Probe(kTextX - 1, kTextY), kRed);
  // Elsewhere the frame is the scene's fill.
  EXPECT_EQ(Probe(400, 100), Probe(10, 10));
  EXPECT_EQ(RP_Task, nullptr);  // destroyed with the pool at shutdown
}

TEST_F(RunningFrameTest, MissingFontsAreReportedAndTheProgramGoesOn) {
  EXPECT_EQ(SYS_WinMain(), 0);
  EXPECT_GE(FrameCount, 10u);
  const std::string log = plat::debugcapture::Take();
  EXPECT_NE(log.find("Fnt10x10.fnt was not loaded"), std::string::npos);
  EXPECT_NE(log.find("Fnt12x12.fnt was not loaded"), std::string::npos);
  // Once each.
  EXPECT_EQ(log.find("Fnt10x10.fnt"), log.rfind("Fnt10x10.fnt"));
  EXPECT_EQ(log.find("Fnt12x12.fnt"), log.rfind("Fnt12x12.fnt"));
  EXPECT_GE(win::headless::PresentCount(), 9u);
}

}  // namespace
