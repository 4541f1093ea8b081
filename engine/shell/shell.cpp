#include "engine/shell/shell.h"

#include <cstring>
#include <string>
#include <vector>

#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "editor/services.h"
#include "engine/input/cursor.h"
#include "engine/shell/debug_monitor.h"
#include "engine/display/display.h"
#include "engine/tasks/event_range.h"
#include "engine/text/font.h"
#include "engine/input/input.h"
#include "engine/input/pad.h"
#include "engine/display/render_pass.h"
#include "engine/tasks/skill_block.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_effect.h"
#include "engine/sprites/sprite.h"
#include "engine/tasks/task.h"
#include "engine/shell/text_cp932.h"
#include "engine/shell/utility.h"
#include "platform/clock.h"
#include "platform/dialogs/dialogs.h"
#include "platform/random.h"
#include "screens/services.h"

namespace win = plat::win;

// ---------------------------------------------------------------------------
// Program-wide state
// ---------------------------------------------------------------------------

int32_t GameMode;
int32_t PrevGameMode;
const uint32_t FrameIntervalTable[4] = {66, 50, 33, 16};
uint32_t FrameInterval = FrameIntervalTable[2];
uint32_t LastFrameTime;
uint32_t FrameCount;
uint8_t DrawSkip;
int8_t DrawSkipRequest;
int8_t MaxDrawSkip;
uint8_t RunMask = 0xFF;
uint32_t DebugMode;
uint32_t Paused;
int8_t FastForwardFrames = 8;

namespace {

constexpr char kWindowTitle[] = "VELTRANE ULX";
constexpr char kRegKey[] = "Software\\ZEFA\\VT_T01";
constexpr char kDebugSequence[] = "twepladokix";
constexpr int kScreenW = 640, kScreenH = 480;

// While paused only messages can change anything; the wait is still bounded
// so that the idle hook runs now and then.
constexpr uint32_t kPausedWaitMs = 100;

// Keys of the shell's hot keys (keyboard scan codes).
constexpr int kKeyF5 = 0x3F, kKeyF6 = 0x40, kKeyF7 = 0x41, kKeyF9 = 0x43, kKeyF10 = 0x44;

struct ShellState {
  bool displayReady = false;  // the first display set-up has been made
  bool switching = false;     // a display-mode switch is under way
  int32_t fullScreen = 1;
  int32_t width = kScreenW, height = kScreenH, depth = 16;
  int8_t typedCount = 0;
  char typed[13] = {};
  uint32_t unlocks = 0;
  int32_t hotKeyLockout = 0;
  ShellIdleHook idleHook = nullptr;
};
ShellState g_shell;

// The adventure start-up has run (whatever its result): only then does
// shutdown run AdvExit, which writes the settings file. A start-up that
// failed before it must not overwrite the player's settings with a block that
// was never read.
bool g_advStarted = false;

// A font of start-up; a missing or damaged one is reported (by FNT_Load) and
// the program goes on without it.
void LoadFont(int32_t slot, const char* name) { FNT_Load(slot, SYS_MakePath("%s", name)); }

// A key of the shell's hot keys is down.
bool HotKeyDown(int scanCode) { return INP_IsKeyDown(scanCode) != 0; }

// Handles every message that waits, leaving a quit message for the message loop.
void PumpMessages() {
  win::Message m;
  while (win::PeekMessage(&m, false)) {
    if (m.msg == win::Msg::Quit || !win::GetMessage(&m)) break;
    win::DispatchMessage(m);
  }
}

void SaveWndRect() {
  const win::Rect r = win::GetWindowRect();
  uint8_t buf[16];
  const int32_t v[4] = {r.left, r.top, r.right, r.bottom};
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) buf[i * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(v[i]) >> (8 * b));
  SYS_RegWrite("Data", "WndRect", plat::reg::Type::Binary, buf, sizeof buf);
}

// The remembered window rectangle; false when there is none of 16 bytes.
bool ReadWndRect(int32_t out[4]) {
  uint8_t buf[16];
  size_t size = 0;
  if (!SYS_RegRead("Data", "WndRect", buf, sizeof buf, &size) || size != sizeof buf) return false;
  for (int i = 0; i < 4; ++i) {
    uint32_t u = 0;
    for (int b = 0; b < 4; ++b) u |= static_cast<uint32_t>(buf[i * 4 + b]) << (8 * b);
    out[i] = static_cast<int32_t>(u);
  }
  return true;
}

// The window's origin from a remembered rectangle: a negative edge keeps 0, an
// edge beyond the screen is pulled in so that the window fits (taken in 64 bits,
// so no stored value can wrap).
int32_t PlaceAxis(int32_t stored, int32_t size, int64_t limit) {
  if (stored < 0) return 0;
  int64_t v = stored;
  if (v + size > limit) v = limit - size;
  return v < 0 ? 0 : static_cast<int32_t>(v);
}

void PlaceFullScreen() {
  win::SetFullscreen(true);
  win::SetTopmost(true);
  win::ShowAndActivate();
}

void ActivationStep(bool active) {
  // Focus moving to an editor dialog does not pause the game.
  if (!active && plat::dlg::AnyShown()) return;
  Paused = active ? 0 : 1;
  if (active) {
    INP_Acquire();
    AdvResumeBgm();
  } else {
    INP_Unacquire();
    AdvPauseBgm();
  }
}

void DebugKey(char c) {
  if (g_shell.typedCount >= 12) g_shell.typedCount = 0;  // cannot happen: a difference empties it first
  g_shell.typed[g_shell.typedCount++] = c;
  g_shell.typed[g_shell.typedCount] = '\0';
  if (std::strcmp(g_shell.typed, kDebugSequence) == 0) {
    SND_PlayFileOnce("Wav\\Ganbare.wav");
    DebugMode = 1;
    ++g_shell.unlocks;
  }
  for (int i = 0; i < g_shell.typedCount; ++i) {
    if (g_shell.typed[i] != kDebugSequence[i]) {
      g_shell.typedCount = 0;
      g_shell.typed[0] = '\0';
      break;
    }
  }
}

void LowerBars(int side, bool floorAtZero) {
  for (int id = 0; id < kMekaSlotCount; ++id) {
    TASK* m = MEKA_GetLive(id);
    int16_t* bars = MEKA_BarsLeftOf(m);
    if (!bars || MEKA_SideOf(m) != side) continue;
    --*bars;
    if (floorAtZero && *bars < 0) {
      *bars = 0;
      if (int16_t* health = MEKA_HealthOf(m)) *health = 0;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings store
// ---------------------------------------------------------------------------

const char* SYS_RegKey() { return kRegKey; }

namespace {
std::string KeyOf(const char* subkey) {
  std::string key = kRegKey;
  if (subkey && *subkey) {
    key += '\\';
    key += subkey;
  }
  return key;
}
}  // namespace

int SYS_RegRead(const char* subkey, const char* name, void* buf, size_t cap, size_t* size) {
  size_t stored = 0;
  if (!plat::reg::Read(KeyOf(subkey), name, buf, cap, &stored)) return 0;
  if (size) *size = stored;
  return 1;
}

uint32_t SYS_RegReadDword(const char* subkey, const char* name) {
  uint8_t b[4] = {};
  size_t size = 0;
  if (!SYS_RegRead(subkey, name, b, sizeof b, &size) || size != sizeof b) return 0;
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

int SYS_RegWrite(const char* subkey, const char* name, plat::reg::Type type, const void* data, size_t size) {
  if (size == 0 && data) {
    const char* s = static_cast<const char*>(data);
    switch (type) {
      case plat::reg::Type::String:
        size = std::strlen(s) + 1;
        break;
      case plat::reg::Type::Dword:
        size = 4;
        break;
      case plat::reg::Type::MultiString:
        while (s[size] != '\0' || s[size + 1] != '\0') ++size;
        size += 2;
        break;
      default:
        break;
    }
  }
  return plat::reg::Write(KeyOf(subkey), name, type, data, size) ? 1 : 0;
}

int SYS_RegWriteDword(const char* subkey, const char* name, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return SYS_RegWrite(subkey, name, plat::reg::Type::Dword, b, sizeof b);
}

// ---------------------------------------------------------------------------
// Entry, window and display mode
// ---------------------------------------------------------------------------

int SYS_WinMain() {
  // A start-up that cannot go on (its message has been shown) ends with
  // status 1, so that a scripted run can tell it from a clean end.
  if (!SYS_CreateWindow()) return 1;
  if (!SYS_Init()) {
    // Release what was made and end without running the loop.
    if (win::HasWindow()) win::DestroyMainWindow();
    SYS_Shutdown();
    return 1;
  }
  const int code = SYS_MessageLoop();
  SYS_Shutdown();
  return code;
}

int SYS_CreateWindow() {
  if (!win::CreateMainWindow(kWindowTitle, SYS_WndProc)) return 0;
  int32_t full = SYS_RegReadDword("Data", "WndMode") != 0 ? 0 : 1;
  if (win::IsKeyDownAsync(win::vk::NonConvert)) full = 1;
  return SYS_SetDisplayMode(kScreenW, kScreenH, 16, full);
}

int32_t SYS_IsFullScreen() { return g_shell.fullScreen; }

int SYS_SetDisplayMode(int32_t width, int32_t height, int32_t depth, int32_t fullScreen) {
  g_shell.switching = true;
  if (!g_shell.displayReady) {
    // The device may turn a window request into full screen.
    if (!DD_Init(width, height, depth, fullScreen)) {
      g_shell.switching = false;
      win::DestroyMainWindow();
      return 0;
    }
    g_shell.displayReady = true;
  } else {
    if (!g_shell.fullScreen && !win::IsMinimized()) SaveWndRect();
    SPR_SaveAllBitmaps();
    const int recreated = DD_Recreate(width, height, depth, fullScreen);
    if (!recreated) {
      win::MessageBox(kTextDisplayInitFailed, "", win::mb::TaskModal);
      g_shell.switching = false;
      win::DestroyMainWindow();
      return 0;
    }
    SPR_RestoreAllBitmaps();
  }
  g_shell.width = width;
  g_shell.height = height;
  g_shell.depth = depth;
  g_shell.fullScreen = fullScreen ? 1 : 0;

  if (g_shell.fullScreen) {
    win::SetTopmost(false);
    PumpMessages();
    PlaceFullScreen();
    PumpMessages();
  } else {
    int32_t x = 0, y = 0;
    int32_t r[4];
    if (ReadWndRect(r)) {
      x = PlaceAxis(r[0], width, static_cast<int64_t>(win::ScreenWidth()) - 2 * win::FrameWidth());
      y = PlaceAxis(r[1], height,
                    static_cast<int64_t>(win::ScreenHeight()) - 2 * win::FrameHeight() - win::CaptionHeight());
    }
    win::SetFullscreen(false);
    win::SetTopmost(false);
    win::SetClientSize(width, height);
    win::MoveWindow(x, y, width + 2 * win::FrameWidth(), height + win::CaptionHeight() + 2 * win::FrameHeight());
    PumpMessages();
    win::ShowAndActivate();
    PumpMessages();
  }
  g_shell.switching = false;
  return win::HasWindow() ? 1 : 0;
}

intptr_t SYS_WndProc(win::Msg msg, uintptr_t wParam, intptr_t /*lParam*/) {
  switch (msg) {
    case win::Msg::Create:
      return 0;
    case win::Msg::Destroy:
      if (!g_shell.fullScreen && !win::IsMinimized()) SaveWndRect();
      SYS_RegWriteDword("Data", "WndMode", g_shell.fullScreen ? 0 : 1);
      win::PostQuitMessage(0);
      return 0;
    case win::Msg::Activate:
      if (g_shell.fullScreen) {
        if (!DD_Recreate(g_shell.width, g_shell.height, g_shell.depth, 1)) {
          win::DestroyMainWindow();
          return 0;
        }
        SPR_RestoreAllBitmaps();
        win::SetTopmost(false);
        PlaceFullScreen();
      }
      ActivationStep((wParam & 0xFFFF) != 0);
      return 0;
    case win::Msg::NcActivate:
      if (!g_shell.fullScreen) ActivationStep(wParam != 0);
      return 0;
    case win::Msg::ActivateApp:
      if (wParam == 0 && g_shell.fullScreen && !plat::dlg::AnyShown()) {
        Paused = 1;
        SPR_SaveAllBitmaps();
      }
      return 0;
    case win::Msg::Paint:
      if (g_Display.primary || g_Display.renderTarget) DD_Present();
      return 0;
    case win::Msg::Close:
      win::DestroyMainWindow();
      return 0;
    case win::Msg::KeyDown:
      if (wParam == win::vk::F4 && !g_shell.switching && ActiveOpeningMovie == nullptr &&
          !(g_shell.fullScreen && g_shell.depth != win::DesktopDepth())) {
        SYS_SetDisplayMode(g_shell.width, g_shell.height, g_shell.depth, g_shell.fullScreen ? 0 : 1);
      }
      return 0;
    case win::Msg::Char:
      DebugKey(static_cast<char>(wParam));
      return 0;
    case win::Msg::Command:
      return 0;
    default:
      return 0;
  }
}

int SYS_MessageLoop() {
  for (;;) {
    win::Message m;
    if (win::PeekMessage(&m, false)) {
      if (!win::GetMessage(&m)) return static_cast<int>(m.wParam);
      win::DispatchMessage(m);
      continue;
    }
    plat::dlg::Pump();
    // Idle: run a frame when one is due; otherwise sleep until the next one
    // is (or a message or a timer comes first). The frame function keeps its
    // own test, so a wait that ends early only waits again.
    const bool ran = !Paused && SYS_FrameDispatch();
    if (!ran) {
      win::WaitForMessage(Paused ? kPausedWaitMs : SYS_MsUntilNextFrame());
      if (g_shell.idleHook) g_shell.idleHook();
    }
  }
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

int SYS_Init() {
  SYS_ResetOptions();
  SYS_ResetLoadouts();
  SYS_InitDataPath();
  plat::Srand(plat::TimeMs());
  plat::BeginTimerPeriod(1);
  SYS_SetFrameRate(2);
  if (!DebugMode) win::SetImeEnabled(false);
  SYS_InitSound();
  INP_Init();  // without an input layer the program runs without devices
  MTH_SetShift(16);
  if (!TASK_InitPool()) return 0;  // its message has been shown
  SPR_Init();
  RP_CreateWithPasses();
  CUR_Start("Bmp\\Cursor\\Cursor.spr");  // CUR_Create, its update step, shape 0
  DBG_Init();
  EVT_Init();
  PAD_Init(&GamePad, nullptr, nullptr);
  FNT_Init();
  LoadFont(0, "Dat\\Fnt10x10.fnt");
  LoadFont(2, "Dat\\Fnt12x12.fnt");
  g_advStarted = true;
  if (!AdvInit()) return 0;  // it has shown its own message
  EFT_Init();
  ED_Init();
  BMENU_Init();
  MEKA_ClearSlots();
  MEKA_Roster_Load();
  WAZA_Init();
  Map_Init();
  HELL_Init();
  return 1;
}

void SYS_Shutdown() {
  if (g_advStarted) AdvExit();
  g_advStarted = false;
  BAT_End();
  EFT_Exit();
  DBG_Shutdown();
  SPR_Shutdown();
  FNT_Reset();
  TASK_FreePool();
  SPR_ReleaseAllBitmaps();
  SYS_ShutdownSound();
  INP_Shutdown();
  DD_ReleaseAll();
}

void SYS_ResetOptions() {
  ListEasing = ListEasingOptions{};
  FastForwardFrames = 8;
  GaugeDisplaySwitch = 1;
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------

bool SYS_FrameDispatch() {
  const uint32_t now = plat::TimeMs();
  if (DrawSkipRequest > 0) {
    DrawSkip = static_cast<uint8_t>(DrawSkipRequest);
    DrawSkipRequest = 0;
  }
  if (now - LastFrameTime <= FrameInterval) return false;
  LastFrameTime = now;
  switch (GameMode) {
    case GM_START:
      mSCR_Data_Clear();
      SYS_SetGameMode(GM_NORMAL);
      AdvWaitMode = 1;
      break;
    case GM_BATTLE_MENU:
      SYS_FrameBattleMenu();
      break;
    case GM_NORMAL:
      SYS_FrameNormal();
      break;
    case GM_BATTLE:
      SYS_FrameBattle();
      break;
    case GM_RESULTS:
      SYS_FrameResults();
      break;
    case GM_CONTINUOUS:
      if (CONT_Run() == 2) {
        mSCR_Script_Resume();
        SYS_SetGameMode(GM_NORMAL);
      }
      break;
    case GM_EXTRA:
      if (HELL_Run() == 2) {
        mSCR_Script_Resume();
        SYS_SetGameMode(GM_NORMAL);
      }
      break;
    case GM_QUIT:
      SYS_Quit();
      SYS_SetGameMode(GM_START);
      return true;  // not counted
    default:
      break;
  }
  DrawSkip = 0;
  ++FrameCount;
  return true;
}

uint32_t SYS_MsUntilNextFrame() {
  // A frame is due once more than the interval has passed: at LastFrameTime +
  // FrameInterval + 1 (unsigned arithmetic, like the frame function's test).
  const uint32_t elapsed = plat::TimeMs() - LastFrameTime;
  return elapsed > FrameInterval ? 0 : FrameInterval + 1 - elapsed;
}

void SYS_SetGameMode(int32_t mode) {
  PrevGameMode = GameMode;
  GameMode = mode;
}

void SYS_SetFrameRate(int32_t index) {
  if (index < 0 || index > 3) {
    SYS_DebugPrint("SYS_SetFrameRate: index %d refused", index);
    return;
  }
  FrameInterval = FrameIntervalTable[index];
}

int32_t SYS_GetFrameRate() {
  for (int32_t i = 0; i < 4; ++i)
    if (FrameIntervalTable[i] == FrameInterval) return i;
  return -1;
}

void SYS_Quit() {
  SYS_DebugPrint("%s", kTextQuit);
  if (win::HasWindow()) win::DestroyMainWindow();
}

void SYS_UpdateInput() {
  INP_ReadMouse();
  PAD_Poll(&GamePad, 1, kPadLiveInput);
  INP_GetMouse(&MouseRecord.x, &MouseRecord.y, &MouseRecord.buttons);
  TASK_Click_Pick(MouseRecord.x, MouseRecord.y);
}

void SYS_RunGameFrame() {
  int mechAnim = 1, effectAnim = 1;
  if (RunMask & TASK_GROUP_BATTLE) {
    Map_StepHitStop(&mechAnim, &effectAnim);
    MEKA_UpdateDistances();
  }
  TASK_RunAll();
  SPR_UpdateAnims(mechAnim, effectAnim);
  SE_ReapChannels();
  SYS_HotKeys();
  DBG_HotKeys();
}

void SYS_FrameNormal() {
  SYS_UpdateInput();
  AdvUpdateInput();
  if (DrawSkip) {
    SYS_RunGameFrame();
    mSCR_Wait_Check();
    return;
  }
  // While messages are skipped, several logic frames run per tick and only
  // the last is drawn.
  SYS_RunLogicFrames(AdvSkipping ? FastForwardFrames : 1);
}

void SYS_RunLogicFrames(int n) {
  for (int i = 0; i < n; ++i) {
    DrawSkip = (i == n - 1) ? 0 : 1;
    SYS_RunGameFrame();
    mSCR_Wait_Check();
  }
}

void SYS_FrameBattle() {
  SYS_UpdateInput();
  AdvUpdateInput();
  SYS_RunGameFrame();
  if (BAT_Clock_Proc()) {
    RP_CaptureLayer(kSceneCaptureSlot);
    DrawSkipRequest = 1;
    BAT_Exit();
  }
}

void SYS_FrameBattleMenu() {
  SYS_UpdateInput();
  EVT_HitTest(MouseRecord.x, MouseRecord.y);
  EVT_CallStateHandlers();
  EVT_DispatchButtons(GamePad, MouseRecord);
  BMENU_Run();
  SYS_RunGameFrame();
}

void SYS_FrameResults() {
  SYS_UpdateInput();
  AdvUpdateInput();
  BAT_EndPhase_Proc();
  SYS_RunGameFrame();
}

void SYS_HotKeys() {
  if (g_shell.hotKeyLockout > 0 && --g_shell.hotKeyLockout > 0) return;
  if (HotKeyDown(kKeyF5)) {
    if (TASK* m = MEKA_GetLive(0)) {
      int16_t* bars = MEKA_BarsLeftOf(m);
      if (bars && *bars >= 0) --*bars;
      SND_PlayFileOnce("Se\\Ganbare.wav");
    }
    g_shell.hotKeyLockout = 5;
  }
  if (!DebugMode) return;
  if (HotKeyDown(kKeyF6)) {
    LowerBars(0, false);
    g_shell.hotKeyLockout = 3;
  }
  if (HotKeyDown(kKeyF7)) {
    LowerBars(1, true);
    g_shell.hotKeyLockout = 3;
  }
  if (HotKeyDown(kKeyF9)) ED_MekaList_Open();
  if (HotKeyDown(kKeyF10)) ED_TamaEditor_Open();
}

// ---------------------------------------------------------------------------
// Testing and embedding
// ---------------------------------------------------------------------------

void SYS_SetIdleHook(ShellIdleHook hook) { g_shell.idleHook = hook; }

void SYS_ResetShellState() {
  GameMode = 0;
  PrevGameMode = 0;
  FrameInterval = FrameIntervalTable[2];
  LastFrameTime = 0;
  FrameCount = 0;
  DrawSkip = 0;
  DrawSkipRequest = 0;
  MaxDrawSkip = 0;
  RunMask = 0xFF;
  DebugMode = 0;
  Paused = 0;
  FastForwardFrames = 8;
  g_shell = ShellState{};
}

const char* SYS_TypedKeys() { return g_shell.typed; }

uint32_t SYS_DebugUnlockCount() { return g_shell.unlocks; }
