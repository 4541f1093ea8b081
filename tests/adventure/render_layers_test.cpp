// A whole headless frame with one object of each side: an adventure screen
// object drawn by the adventure pass and a sprite object drawn by the sprite
// pass after it, over the scene's clear.
#include <gtest/gtest.h>

#include "adventure/objects/object_manager.h"
#include "adventure/services.h"
#include "engine/display/display.h"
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
#include "tests/support/headless_program.h"
#include "tests/support/sprite_files.h"
#include "tests/support/temp_folder.h"

namespace win = plat::win;

namespace {

constexpr uint16_t kBlue = 0x001F, kGreen = 0x07E0;
constexpr RECT kPanel{100, 50, 200, 150};
constexpr int kSpriteX = 150, kSpriteY = 100;

// An adventure element: a blue panel.
class Panel final : public ScreenObject {
 public:
  void Draw() override { DD_FillRect(g_Display.renderTarget, &kPanel, kBlue); }
};

bool g_made = false;

void Hook() {
  plat::fakeclock::Advance(1);
  if (!g_made && TASK_PoolReady()) {
    g_made = true;
    AdvAddObject(new Panel, nullptr);
    ASSERT_TRUE(SPR_LoadSet(0, SYS_MakePath("Bmp\\Test\\Actor.spr"), 0));
    TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
    TaskDisplay* d = TASK_Display_Make(t);
    d->sprite = SPR_FindFreeObject();
    SPR_CreatePatternObject(d->sprite, t->index, 10, kSpriteX, kSpriteY, 0, 0);
  }
  if (FrameCount >= 6) win::headless::Send({win::Msg::Close, 0, 0});
}

class RenderLayersTest : public ::testing::Test {
 protected:
  testsupport::HeadlessProgram program_;

  void SetUp() override {
    win::headless::SetDesktopDepth(16);
    g_made = false;
    SYS_SetIdleHook(Hook);
  }
};

TEST_F(RenderLayersTest, AdventureLayersAreDrawnOverTheSceneAndUnderTheSprites) {
  program_.folder().WriteHostFile("Bmp/Test/sheet.grp", [] {
    const auto v = fixtures::MakeSheet(8, 8, [](int, int) { return kGreen; });
    return std::string(v.begin(), v.end());
  }());
  fixtures::SprSpec spec;
  spec.names = {"sheet"};
  spec.patterns = {fixtures::OnePart({0, 0, 8, 8}, {0, 0, 8, 8})};
  const auto spr = fixtures::MakeSpr(spec);
  program_.folder().WriteHostFile("Bmp/Test/Actor.spr", std::string(spr.begin(), spr.end()));

  EXPECT_EQ(SYS_WinMain(), 0);
  ASSERT_TRUE(g_made);
  ASSERT_FALSE(win::headless::Frames().empty());
  const auto& f = win::headless::Frames().back();
  auto at = [&f](int x, int y) { return f.pixels[static_cast<size_t>(y) * f.width + x]; };
  // The sprite lies inside the panel and is drawn after it.
  EXPECT_EQ(at(kSpriteX, kSpriteY), kGreen);
  EXPECT_EQ(at(kSpriteX + 7, kSpriteY + 7), kGreen);
  // The panel covers the scene's fill around the sprite.
  EXPECT_EQ(at(kPanel.left, kPanel.top), kBlue);
  EXPECT_EQ(at(kSpriteX + 8, kSpriteY), kBlue);
  EXPECT_EQ(at(kPanel.right - 1, kPanel.bottom - 1), kBlue);
  // Outside the panel: the scene's fill.
  EXPECT_NE(at(kPanel.right, kPanel.top), kBlue);
  EXPECT_EQ(at(kPanel.right, kPanel.top), at(10, 10));
}

}  // namespace
