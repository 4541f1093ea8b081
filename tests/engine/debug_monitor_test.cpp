// The debug monitor: the text printer on its font, the colours, the switches
// and their windows, the hot keys in debug mode only (fake clock, scripted
// keyboard), and the overlays.
#include "engine/shell/debug_monitor.h"

#include <cstdio>
#include <string>

#include "engine/tasks/event_range.h"
#include "engine/input/input.h"
#include "engine/display/render_pass.h"
#include "engine/shell/shell.h"
#include "engine/sound/sound.h"
#include "engine/tasks/step.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "tests/engine/sprite_fixture.h"
#include "tests/support/sound_files.h"

namespace {

namespace hl = plat::input::headless;
namespace dik = plat::input::dik;

// Glyph of character c: every pixel c + 1000. The sheet goes on past "~" with
// pixels 7, which no character may ever show.
uint16_t FontPixel(int x, int) {
  // Cells are 8 pixels wide and start at code 33: x 256 gives 33 + 32 = 65, so "A" has pixels
  // 1065.
  const int c = 33 + x / 8;
  return static_cast<uint16_t>(c <= 126 ? c + 1000 : 7);
}
uint16_t Glyph(char c) { return static_cast<uint16_t>(c + 1000); }

std::vector<std::pair<int32_t, int32_t>> g_cpu;
int g_gradeSteps = 0;

class DebugMonitor : public SpriteEnv {
 protected:
  void SetUp() override {
    SpriteEnv::SetUp();
    plat::fakeclock::Enable(true);
    plat::fakeclock::Set(10000);
    hl::Reset();
    ASSERT_EQ(INP_Init(), 1);
    Write("Bmp\\DebugEft.grp", fixtures::MakeSheet(1024, 8, FontPixel));
    const testsupport::PcmSpec spec{22050, 16, 1};
    // 2205 samples at 22050 Hz last 100 ms, and a constant 8000 has no silent sample, so
    // SoundHeard can go by any value other than 0.
    Write("Se\\Ganbare.wav", testsupport::MakeWav(spec, testsupport::ConstantPcm(spec, 2205, 8000)));
    SYS_InitSound();
    SYS_ResetShellState();
    g_cpu.clear();
    g_gradeSteps = 0;
    DbgHooks hooks;
    hooks.cpuDebugSet = [](int32_t a, int32_t b) { g_cpu.emplace_back(a, b); };
    hooks.stepWazaGrade = [] { ++g_gradeSteps; };
    DBG_SetHooks(hooks);
  }
  void TearDown() override {
    // The monitor goes first, while sound, input and sprites still exist. Some tests have already
    // shut it down, so a second call must do no harm.
    DBG_Shutdown();
    DBG_SetHooks({});
    SYS_ShutdownSound();
    INP_Shutdown();
    SYS_ResetShellState();
    plat::fakeclock::Enable(false);
    SpriteEnv::TearDown();
  }
  // DebugMode has to be set before DBG_Init, which decides there whether the windows are made; a
  // later change does not make up for it.
  static void Init(bool debug) {
    DebugMode = debug ? 1 : 0;
    DBG_Init();
  }
  // One frame of 16 ms with the keys held.
  static void Frame(std::initializer_list<int> keys) {
    // The clock moves only here and where a test advances it, so lock-outs can be counted exactly.
    // Old keys are cleared before the new ones are set, and the keyboard is read before the hot
    // keys run, so they act on this frame's keys.
    plat::fakeclock::Advance(16);
    hl::ClearKeys();
    for (int k : keys) hl::SetKey(k, true);
    INP_ReadKeyboard();
    DBG_HotKeys();
  }
  static int WindowCount() { return TASK_DATA.count[TT_DEBUG_MAIN]; }
  static SpriteObject* WindowSprite(int w) {
    TASK* t = TASK_Get(DBG_WindowTask(w));
    return t ? SPR_GetObject(t->disp->sprite) : nullptr;
  }
  // Captures 5 ms of output and reports whether any sample is not 0. Each call moves the fake
  // clock by those 5 ms, which count towards a running lock-out.
  static bool SoundHeard() {
    plat::snd::headless::Capture(true);
    plat::fakeclock::Advance(5);
    plat::snd::headless::Pump();
    bool heard = false;
    for (int16_t s : plat::snd::headless::Captured()) heard = heard || s != 0;
    plat::snd::headless::Capture(false);
    return heard;
  }
};

TEST_F(DebugMonitor, PrintDrawsEightPixelGlyphsSevenApartAndSkipsCharactersOutsideTheFont) {
  Init(false);
  ASSERT_GE(DBG_FontBitmap(), 0);
  int32_t bmp = SPR_CreateBitmap(120, 10, 0);
  // 0x7F and 0xE9 lie above the font's 33 to 126 and 0x01 below it; 0xE9 turns negative where char
  // is signed. Each still takes up its 7 columns.
  DBG_Print(bmp, 2, 1, "A%c B%c%c~%d", 0x7F, 0xE9, 0x01, 7);
  DDSurface* s = SPR_GetBitmapSurface(bmp);
  // Characters at 2 + 7 i: A(0) 0x7F(1) ' '(2) B(3) 0xE9(4) 0x01(5) ~(6) 7(7).
  EXPECT_EQ(Px(s, 2, 1), Glyph('A'));
  EXPECT_EQ(Px(s, 2 + 7, 1), Glyph('A'));  // the eighth column is not overdrawn by a skipped character
  // Column 12 lies past the "A", which covers 2 to 9, and inside the cell of the skipped 0x7F.
  EXPECT_EQ(Px(s, 2 + 10, 4), 0);
  EXPECT_EQ(Px(s, 2 + 14 + 3, 4), 0);  // the space
  EXPECT_EQ(Px(s, 2 + 21, 8), Glyph('B'));
  EXPECT_EQ(Px(s, 2 + 30, 4), 0);
  EXPECT_EQ(Px(s, 2 + 37, 4), 0);
  EXPECT_EQ(Px(s, 2 + 42, 1), Glyph('~'));
  EXPECT_EQ(Px(s, 2 + 49, 1), Glyph('7'));
  EXPECT_EQ(Px(s, 2, 0), 0);  // 8 rows from y
  // Without a range check 0x7F would read cell 127 - 33 = 94 of the sheet, from x 752 on, and
  // leave pixels of 7 here.
  for (int x = 0; x < 120; ++x)
    for (int y = 0; y < 10; ++y) ASSERT_NE(Px(s, x, y), 7) << x << "," << y;
  SPR_ReleaseBitmap(&bmp);
}

TEST_F(DebugMonitor, ColoursFollowThePulseExceptFullRed) {
  Init(true);
  EXPECT_EQ(DBG_GetColor(7), DD_PackColor(255, 0, 0));
  EXPECT_EQ(DBG_GetColor(4), DD_PackColor(128, 0, 0));
  EXPECT_EQ(DBG_GetColor(10), DD_PackColor(128, 128, 128));
  for (int32_t none : {-1, 0, 3, 8, 13}) EXPECT_EQ(DBG_GetColor(none), 0) << none;
  // One frame adds 16 to the pulse, which starts at 128.
  Frame({});
  EXPECT_EQ(DebugPulse[4], 144);
  EXPECT_EQ(DBG_GetColor(5), DD_PackColor(144, 144, 0));
  EXPECT_EQ(DBG_GetColor(7), DD_PackColor(255, 0, 0));
  // Six of these frames bring 144 to 240; the seventh would reach 256 and falls back to 128
  // instead.
  for (int i = 0; i < 7; ++i) Frame({});
  EXPECT_EQ(DebugPulse[12], 128);  // 240 + 16 reaches 256
}

TEST_F(DebugMonitor, WithoutDebugModeAtStartUpNoWindowExistsAndTheHotKeysNeverAct) {
  Init(false);
  EXPECT_EQ(WindowCount(), 0);
  DebugMode = 1;  // typed later
  // 40 frames of 16 ms make 640 ms, more than two lock-outs, so a lock-out cannot be what keeps
  // the keys from acting.
  for (int i = 0; i < 40; ++i) Frame({dik::Q, dik::Key1, dik::F8});
  EXPECT_EQ(DBG_GetSwitch(4), 0);
  EXPECT_EQ(DBG_GetSwitch(0), 0);
  EXPECT_TRUE(g_cpu.empty());
  // Even the pulse stands still, so the whole hot key step is off and not just its switches.
  EXPECT_EQ(DebugPulse[4], 128);
}

TEST_F(DebugMonitor, HoldingAKeyTogglesItsSwitchOncePerLockOutWithTheSound) {
  Init(true);
  std::vector<uint32_t> toggles;
  uint8_t last = DBG_GetSwitch(4);
  const uint32_t start = plat::TimeMs();
  while (plat::TimeMs() - start < 1000) {
    Frame({dik::Q});
    if (DBG_GetSwitch(4) != last) {
      last = DBG_GetSwitch(4);
      toggles.push_back(plat::TimeMs());
      EXPECT_TRUE(SoundHeard());
    }
  }
  // The first toggle comes at 10016. SoundHeard moves the clock to 10021, and 19 frames later, at
  // 10325, the 300 ms are over. With 309 ms between them the others follow at 10634 and 10943, and
  // a fifth at 11252 would fall outside the second.
  ASSERT_EQ(toggles.size(), 4u);
  for (size_t i = 1; i < toggles.size(); ++i) {
    EXPECT_GE(toggles[i] - toggles[i - 1], 300u);
    // The lock-out can be overrun by up to a frame of 16 ms, plus the 5 ms of SoundHeard; 340
    // leaves some room above that.
    EXPECT_LT(toggles[i] - toggles[i - 1], 340u);
  }
  // Without a key nothing acts and nothing plays.
  plat::fakeclock::Advance(400);
  // The 400 ms outlast both the lock-out and the 100 ms sound, so silence here means that a frame
  // without keys starts nothing.
  Frame({});
  EXPECT_FALSE(SoundHeard());
}

TEST_F(DebugMonitor, EachHotKeyReachesItsSwitchOrHook) {
  Init(true);
  // The letter keys do not map in a straight run: after T for 7 come Y to O for 9 to 12, and P
  // takes 8.
  struct Case {
    int key, sw;
  } cases[] = {{dik::Key1, 0}, {dik::Key2, 1}, {dik::Key3, 2}, {dik::Key4, 3}, {dik::Q, 4},  {dik::W, 5}, {dik::E, 6},
               {dik::T, 7},    {dik::Y, 9},    {dik::U, 10},   {dik::I, 11},   {dik::O, 12}, {dik::P, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Compared with the value before, so the check holds whether a switch starts on or off.
    const uint8_t before = DBG_GetSwitch(c.sw);
    // Waits out the lock-out left by the key before; otherwise this one could be ignored.
    plat::fakeclock::Advance(300);
    Frame({c.key});
    EXPECT_NE(DBG_GetSwitch(c.sw), before);
  }
  plat::fakeclock::Advance(300);
  Frame({dik::F8, dik::Yen});
  plat::fakeclock::Advance(300);
  Frame({dik::F11});
  // Over both frames the hooks must have had just these two calls, in this order, and one grade
  // step.
  EXPECT_EQ(g_cpu, (std::vector<std::pair<int32_t, int32_t>>{{2, -999}, {-999, 2}}));
  EXPECT_EQ(g_gradeSteps, 1);
}

TEST_F(DebugMonitor, SwitchesShowTheirWindows) {
  Init(true);
  ASSERT_EQ(WindowCount(), 4);
  const int32_t places[4][2] = {{8, 8}, {480, 8}, {8, 300}, {8, 200}};
  for (int w = 0; w < 4; ++w) {
    ASSERT_NE(WindowSprite(w), nullptr) << w;
    EXPECT_EQ(WindowSprite(w)->visible, 0);
    EXPECT_EQ(WindowSprite(w)->x, places[w][0]);
    EXPECT_EQ(WindowSprite(w)->y, places[w][1]);
    EXPECT_EQ(TASK_Get(DBG_WindowTask(w))->group, TASK_GROUP_SYSTEM);
  }
  // The value 2 flips a switch, so two calls end at off. The value 1 sets it, so a repeat leaves
  // it on.
  DBG_SetSwitch(3, 2);
  EXPECT_EQ(WindowSprite(3)->visible, 1);
  DBG_SetSwitch(3, 2);
  EXPECT_EQ(WindowSprite(3)->visible, 0);
  EXPECT_EQ(DBG_GetSwitch(3), 0);
  DBG_SetSwitch(1, 1);
  DBG_SetSwitch(1, 1);
  EXPECT_EQ(WindowSprite(1)->visible, 1);
  DBG_SetSwitch(16, 1);  // no such switch
  DBG_SetSwitch(-1, 1);
  EXPECT_EQ(DBG_GetSwitch(16), 0);
}

TEST_F(DebugMonitor, TaskCountWindowShowsLiveCountsOfEachType) {
  Init(true);
  TASK_Make(TT_MEKA, TASK_GROUP_BATTLE, 0);
  TASK_Make(TT_MEKA, TASK_GROUP_BATTLE, 0);
  DBG_SetSwitch(1, 1);
  TASK_RunAll();
  TASK* w = TASK_Get(DBG_WindowTask(1));
  DDSurface* s = SPR_GetBitmapSurface(w->disp->bitmap);
  int32_t width = 0, height = 0;
  SPR_GetBitmapSize(w->disp->bitmap, &width, &height);
  // 154 pixels hold 22 columns of 7, enough for the 16 of the label and the 4 of the count.
  EXPECT_EQ(width, 7 * 14 + 56);  // "MENU_MEKA_DATA"
  EXPECT_EQ(height, 29 * 9);
  // Row r at y = 9 r: the label right-aligned in 16 characters, then "%4d".
  const auto cell = [&](int row, int ch) { return Px(s, 7 * ch + 1, 9 * row + 1); };
  // The count fills columns 16 to 19, so a single digit stands in 19. The four windows count
  // themselves.
  EXPECT_EQ(cell(TT_DEBUG_MAIN, 19), Glyph('4'));
  EXPECT_EQ(cell(TT_MEKA, 19), Glyph('2'));
  EXPECT_EQ(cell(TT_MEKA, 15), Glyph('A'));  // "MEKA" ends in column 15
  EXPECT_EQ(cell(TT_MAP, 19), 1);            // no task: blanks on the background
  // The row after the last type holds the sum: 4 windows and 2 TT_MEKA tasks.
  EXPECT_EQ(cell(kTaskTypeCount, 19), Glyph('6'));
  EXPECT_EQ(cell(kTaskTypeCount, 14), Glyph('L'));  // "ALL"
  // A glyph fills rows 0 to 7 of the 9, which leaves row 8 for the line.
  EXPECT_EQ(Px(s, 3, 8), DD_PackColor(32, 32, 32));  // the line under row 0
}

TEST_F(DebugMonitor, ValueAndMechWindowsShowWhatTheBattleWorldGives) {
  DbgHooks hooks;
  hooks.mapRows = [](int32_t mx, int32_t my, char name[32], char left[32], char centre[32], char mouse[32]) {
    std::snprintf(name, 32, "Stage01");
    std::snprintf(left, 32, "0:0");
    std::snprintf(centre, 32, "320:240");
    std::snprintf(mouse, 32, "%d:%d", mx / 16, my / 16);
    return true;
  };
  hooks.wazaGrade = [] { return -1; };
  hooks.mechRow = [](int32_t id, int32_t side, DbgMechRow* out) {
    if (side != 0 || id != 5) return false;
    std::snprintf(out->name, sizeof out->name, "Gamma");
    out->hp = 2080;
    return true;
  };
  // Replaces the fixture's hooks as a whole, so g_cpu and g_gradeSteps record nothing in this
  // test.
  DBG_SetHooks(hooks);
  Init(true);
  MouseRecord.x = 48;
  MouseRecord.y = 160;
  DBG_SetSwitch(0, 1);
  DBG_SetSwitch(2, 1);
  TASK_RunAll();
  const auto row = [&](int w, int r, int chars) {
    TASK* t = TASK_Get(DBG_WindowTask(w));
    DDSurface* s = SPR_GetBitmapSurface(t->disp->bitmap);
    std::string text;
    for (int c = 0; c < chars; ++c) {
      // Reads each character back from one pixel of its cell, as code + 1000. Background and other
      // values become a space, so a blank cell and an undrawn one look alike here.
      const uint16_t v = Px(s, 7 * c + 1, 9 * r + 1);
      text += (v > 1000 && v < 1127) ? static_cast<char>(v - 1000) : ' ';
    }
    return text;
  };
  // Labels are right-aligned in 10 columns, with a space before the value.
  EXPECT_EQ(row(0, 2, 18), "     MOUSE 48:160 ");
  EXPECT_EQ(row(0, 6, 18), "  MAP_NAME Stage01");
  // The hook divides by 16: 48 / 16 = 3 and 160 / 16 = 10.
  EXPECT_EQ(row(0, 9, 15), " MAP_MOUSE 3:10");
  // A grade of -1 is shown as the word DEFAULT instead of a number.
  EXPECT_EQ(row(0, 10, 21), "   WAZA_LV LV.DEFAULT");
  EXPECT_EQ(row(2, 0, 7), "ID NAME");
  EXPECT_EQ(row(2, 1, 13), " 5 Gamma     ");
  EXPECT_EQ(row(2, 2, 5), "     ");  // one live mech of the side
  EXPECT_EQ(row(3, 1, 5), "     ");  // the other side's table is hidden and empty
}

TEST_F(DebugMonitor, HiddenWindowsDoNotRedraw) {
  Init(true);
  DBG_SetSwitch(1, 0);
  TASK_RunAll();
  TASK* w = TASK_Get(DBG_WindowTask(1));
  // A redraw would leave at least the background value 1 here; 0 shows that the bitmap was never
  // painted.
  EXPECT_EQ(Px(SPR_GetBitmapSurface(w->disp->bitmap), 7 * 19 + 1, 9 * TT_DEBUG_MAIN + 1), 0);
}

TEST_F(DebugMonitor, ShutdownFreesWindowsAndFont) {
  Init(true);
  // Kept because DBG_FontBitmap gives -1 after the shutdown, while the check of the table needs
  // the old index.
  const int32_t font = DBG_FontBitmap();
  ASSERT_GE(font, 0);
  DBG_Shutdown();
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(DBG_FontBitmap(), -1);
  EXPECT_EQ(SPR_BitmapTable[font].refs, 0);
  for (int w = 0; w < 4; ++w) EXPECT_EQ(DBG_WindowTask(w), -1);
}

TEST_F(DebugMonitor, OverlaysDrawRangeBoxesAndFollowLinesUnderTheirSwitches) {
  Init(true);
  EVT_Init();
  DDSurface* target = Surface(640, 480, 1);
  const int32_t rect[4] = {10, 10, 50, 40};
  ASSERT_GE(EVT_Alloc(EVT_RECT, -1, 0, rect), 0);
  TASK* leader = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
  TASK* follower = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
  for (TASK* t : {leader, follower}) {
    // The display record must exist before it can hold a sprite index, and the object is created
    // at that index.
    TASK_Display_Make(t)->sprite = SPR_FindFreeObject();
    SPR_CreateCallbackObject(t->disp->sprite, t->index, 10, nullptr);
  }
  SPR_GetObject(leader->disp->sprite)->x = 100;
  SPR_GetObject(leader->disp->sprite)->y = 200;
  follower->work[0] = leader->index;
  TASK_Exec_Make(follower, 0);
  // The offset of 100 in x puts the follower at 200 beside the leader at 100, so the line between
  // them passes through 150, 200.
  STEP_SetTimedFollow(follower, 0, 0, 0, 100, 0);
  TASK_Func_Set(follower, 0, 0, STEP_RunTimed, nullptr);
  TASK_RunAll();  // the follower now stands at 200, 200

  // With both switches still off the overlays must leave the target at its fill value of 1.
  DBG_DrawOverlays(target);
  EXPECT_EQ(Px(target, 10, 10), 1);
  EXPECT_EQ(Px(target, 150, 200), 1);
  DBG_SetSwitch(11, 1);
  DBG_SetSwitch(12, 1);
  DBG_DrawOverlays(target);
  EXPECT_EQ(Px(target, 10, 10), DD_PackColor(0, 255, 0));  // idle range: green
  EXPECT_EQ(Px(target, 150, 200), DD_PackColor(255, 0, 0));
  // Ranges are global, so the table is cleared again for whatever runs next.
  EVT_Init();
}

TEST_F(DebugMonitor, SpriteBoxesOnlyWithSwitchFourAndTheOverlaysInstalledUntilShutdown) {
  Init(true);
  ASSERT_NE(SPR_DebugBox, nullptr);
  DDSurface* target = Surface(64, 64, 1);
  // The box function is installed all the time but checks switch 4 on each call, so this one draws
  // nothing.
  SPR_DebugBox(target, RECT{4, 4, 20, 20});
  EXPECT_EQ(Px(target, 4, 4), 1);
  DBG_SetSwitch(4, 1);
  SPR_DebugBox(target, RECT{4, 4, 20, 20});
  EXPECT_EQ(Px(target, 4, 4), DBG_GetColor(4));
  EXPECT_EQ(RP_DebugOverlay, DBG_DrawOverlays);
  DBG_Shutdown();
  EXPECT_EQ(SPR_DebugBox, nullptr);
  EXPECT_EQ(RP_DebugOverlay, nullptr);
}

}  // namespace
