// What the battle modes offer their neighbours (the shell, the battle world,
// the adventure side and the screens). Sections follow the modules; each
// module adds its declarations to its own section.
#pragma once
#include <cstdint>

// ---------------------------------------------------------------------------
// Battle control
// ---------------------------------------------------------------------------

// Battle clock of game mode 5, after the game frame; non-zero when the battle
// is over.
int BAT_Clock_Proc();
// Leaves the battle scene (script resumes, game mode 4).
void BAT_Exit();
// Frees everything of a battle (also at shutdown).
void BAT_End();

// ---------------------------------------------------------------------------
// Battle director, waits and script events
// ---------------------------------------------------------------------------

// Clears the director's state (game mode 0).
void mSCR_Data_Clear();
// The battle wait check after every logic frame of game mode 4: the checker's
// result minus 1 (0 when met), or 0 when no wait is set.
int mSCR_Wait_Check();
// Lets the script run again (AdvWaitMode 1).
void mSCR_Script_Resume();

// ---------------------------------------------------------------------------
// Battle end and skill experience
// ---------------------------------------------------------------------------

// The result phases of game mode 6: 1 go on, 0 wait, 2 finished.
int BAT_EndPhase_Proc();

// ---------------------------------------------------------------------------
// Battle menu
// ---------------------------------------------------------------------------

void BMENU_Init();
// One frame of game mode 3.
int BMENU_Run();

// ---------------------------------------------------------------------------
// List-window kit
// ---------------------------------------------------------------------------

// Ease modes of the list windows; 0 at start-up and never changed.
struct ListEasingOptions {
  uint8_t open, close, cursor, resize, scroll;
};
extern ListEasingOptions ListEasing;

// ---------------------------------------------------------------------------
// Damage gauges
// ---------------------------------------------------------------------------

// 1: the gauges are drawn; 0: they exist and animate but draw nothing.
extern uint8_t GaugeDisplaySwitch;

// ---------------------------------------------------------------------------
// Continuous battle mode
// ---------------------------------------------------------------------------

// One frame of game mode 7; 2 = leave the mode.
int CONT_Run();

// ---------------------------------------------------------------------------
// Extra battle mode
// ---------------------------------------------------------------------------

void HELL_Init();
// One frame of game mode 8; 2 = leave the mode.
int HELL_Run();
