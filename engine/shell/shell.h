// The application shell: the main window and its procedure, the choice
// between full screen and a window (remembered in the settings store),
// start-up and shutdown in their fixed order, and the message loop with the
// paced frame function that dispatches on GameMode.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/registry.h"
#include "platform/window.h"

// ---------------------------------------------------------------------------
// Program-wide state
// ---------------------------------------------------------------------------

extern int32_t GameMode;       // the mode the frame function dispatches on
extern int32_t PrevGameMode;   // the mode before the last SYS_SetGameMode
extern uint32_t FrameInterval; // ms; a frame runs when more than this has passed
extern const uint32_t FrameIntervalTable[4];  // {66, 50, 33, 16}
extern uint32_t LastFrameTime; // clock at the start of the last frame that ran
extern uint32_t FrameCount;    // frames run since start
extern uint8_t DrawSkip;       // non-zero: this frame draws nothing
extern int8_t DrawSkipRequest; // the next frame that runs is not drawn
extern int8_t MaxDrawSkip;     // 0; shown by the debug monitor
extern uint8_t RunMask;        // group bits the scheduler runs; bit 4 = battle tasks
extern uint32_t DebugMode;     // 1 once the debug key sequence has been typed
extern uint32_t Paused;        // 1 while the window is inactive
extern int8_t FastForwardFrames;  // logic frames per tick while messages are skipped

// Game modes.
enum : int32_t {
  GM_START = 0,
  GM_BATTLE_MENU = 3,
  GM_NORMAL = 4,
  GM_BATTLE = 5,
  GM_RESULTS = 6,
  GM_CONTINUOUS = 7,
  GM_EXTRA = 8,
  GM_QUIT = 12,
};

// ---------------------------------------------------------------------------
// Entry, window and display mode
// ---------------------------------------------------------------------------

// The program: window, start-up, message loop, shutdown. Result: the quit
// message's code, 0 when the window or start-up failed.
int SYS_WinMain();
// Creates the main window and sets up the display (full screen unless the
// store says the last run ended in a window; the non-conversion key held at
// start forces full screen). 1 or 0.
int SYS_CreateWindow();
// Switches the display to a size, depth and mode (1 full screen, 0 window). 1 or 0.
int SYS_SetDisplayMode(int32_t width, int32_t height, int32_t depth, int32_t fullScreen);
// 1 while the program runs in full screen.
int32_t SYS_IsFullScreen();
intptr_t SYS_WndProc(plat::win::Msg msg, uintptr_t wParam, intptr_t lParam);
// Runs the message loop until the quit message; result its code.
int SYS_MessageLoop();

// ---------------------------------------------------------------------------
// Settings store (key "Software\ZEFA\VT_T01", sub-keys below it)
// ---------------------------------------------------------------------------

// Reads a value into buf (at most cap bytes); 0 when missing.
int SYS_RegRead(const char* subkey, const char* name, void* buf, size_t cap, size_t* size = nullptr);
uint32_t SYS_RegReadDword(const char* subkey, const char* name);
// A size of 0 is taken from the type (string length + 1, 4, multi-string up to
// its double NUL).
int SYS_RegWrite(const char* subkey, const char* name, plat::reg::Type type, const void* data, size_t size);
int SYS_RegWriteDword(const char* subkey, const char* name, uint32_t value);
// The store's key of a sub-key.
const char* SYS_RegKey();

// ---------------------------------------------------------------------------
// Life cycle and frames
// ---------------------------------------------------------------------------

// Start-up in its fixed order; 0 when start-up cannot go on (the message has
// been shown), and the program then ends.
int SYS_Init();
void SYS_Shutdown();
// The paced frame function; true when a frame ran.
bool SYS_FrameDispatch();
// Milliseconds until the frame function will next run a frame (0: now).
uint32_t SYS_MsUntilNextFrame();
void SYS_SetGameMode(int32_t mode);
void SYS_SetFrameRate(int32_t index);
int32_t SYS_GetFrameRate();
void SYS_Quit();
void SYS_UpdateInput();
void SYS_RunGameFrame();
void SYS_FrameBattleMenu();
void SYS_FrameNormal();
// The logic frames of one mode-4 tick: n game frames, only the last drawn.
void SYS_RunLogicFrames(int n);
void SYS_FrameBattle();
void SYS_FrameResults();
void SYS_HotKeys();
void SYS_ResetOptions();

// ---------------------------------------------------------------------------
// Testing and embedding
// ---------------------------------------------------------------------------

// Called each time the message loop finds nothing to do (after its idle wait).
using ShellIdleHook = void (*)();
void SYS_SetIdleHook(ShellIdleHook hook);
// Every piece of shell state back to its start values.
void SYS_ResetShellState();
// The characters typed so far towards the debug key sequence.
const char* SYS_TypedKeys();
// How often the debug key sequence has been completed.
uint32_t SYS_DebugUnlockCount();
