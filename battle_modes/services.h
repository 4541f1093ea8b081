// What the battle modes offer their neighbours (the shell, the battle world,
// the adventure side and the screens). Sections follow the modules; each
// module adds its declarations to its own section.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/services.h"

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

// Program-wide battle state the battle world tests: the kind of battle (1 =
// the battle menu's demo arena), the practice flag, and the clock stop a
// special skill raises (it stops the battle clock and hides the map).
extern int32_t BattleKind;
extern int32_t BattlePractice;
extern int32_t BattleClockStop;
// Sets a mech's status effect and its sprite's tint; -1 clears the tint.
struct TASK;
void BAT_Status_Toggle(TASK* mech, int32_t status);
// 1 when the straight line from the actor to its move target (lock point 2)
// crosses no solid cell, 0 when blocked; cached in the battle block for the
// frame.
int BAT_LineClear_Get(TASK* task);
// Effects to spawn for a frequency code (below 64: 64 - code; else 0 or 1 by
// a random draw).
int BAT_Chance_Get(int code);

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

// The result phases of game mode 6: 1 go on, 0 wait, 2 finished. The
// fight's experience is granted and the result board shown; once it has
// closed the script resumes in game mode 4, or, after a continuous-mode
// stage (BattleKind 5), game mode 7 follows. In the continuous mode's replay
// playback (BattleKind 6) no board is shown and game mode 7 follows at once.
// A run ended from the board sets the game state's run-over word
// (AdvGetRunOverWord) for the continuous mode to read.
int BAT_EndPhase_Proc();

// ---------------------------------------------------------------------------
// Battle menu
// ---------------------------------------------------------------------------

// The battle menu's one record (zero at program start); the demo arena
// shares it. List states: 0 closed, 1 open requested, 2 open and taking
// input, 3 closing (the mech list: description view), then the values at
// which a closed window's resources go (4 for the command and skill lists;
// the mech list closes at 4 and releases at 5).
struct BMenuState {
  int32_t portraitSheet;   // "Bmp\BatParts\MekaPnl.grp", -1 none
  int32_t pilotSheet;      // "Bmp\BatParts\PilotPnl.grp", -1 none
  uint8_t listGraphics;    // use count of the two sheets
  int32_t mechFirstRow;    // roster row in the mech list's first row
  TASK* mechBackdrop;
  TASK* panel;             // the open description panel, or null
  TASK* mechList;
  int32_t mechListState;
  TASK* skillList;
  int32_t skillListState;
  int32_t skillFirstRow;
  TASK* commandList;
  int32_t commandListState;
  int32_t chosenCommand;   // 0..6
  uint8_t menuGraphics;    // use count of the menu pictures
  int32_t menuSheet;       // "Bmp\Menu\Menu.grp", -1 none
  int32_t partsSheet;      // "Bmp\BatParts\Parts.grp", -1 none
  int8_t state;            // 0..24
  int32_t playerMech;      // roster row of the player side (default 0)
  int32_t opponentMech;    // roster row of the opponent side (default 14)
  int32_t chosenSkill;     // the skill control mode 3 fires
  TASK* arenaPanel;
  uint8_t arenaLayout;     // 1 view at the top, 0 lower
  int32_t arenaSkill;
  int32_t arenaCountdown;
};
extern BMenuState BMenu;

void BMENU_Init();
// One frame of game mode 3 (2 once the menu has left the mode).
int BMENU_Run();

// What the menu and the demo arena share: the field shown (1: the stage
// views with the battle tasks running) or the menu's background (0); the
// counted menu pictures; the practice layout of mech IDs 0 and 1 and their
// removal.
void BMENU_ShowField(int on);
void BMENU_LoadGraphics();
void BMENU_FreeGraphics();
void BMENU_PlaceMechs();
void BMENU_RemoveMechs();
// The mech list dispatcher: the handler of the list state, with the side;
// 1 on the frame the player cancels the list and on the frame the closed
// list releases its pictures.
int BMENU_MechList_Run(int side);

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

// ===========================================================================
// Services the adventure side and the screens use: battle start and end, the
// director's functions behind host commands 132 to 208, the battle snapshot,
// the demo arena, replays, the continuous and extra modes, battle results.
// ===========================================================================

// ---------------------------------------------------------------------------
// Battle start, run and end
// ---------------------------------------------------------------------------

// Starts a battle (render passes on, bullet table and collision manager
// loaded, battle state 1, battle running).
void BAT_Start();
// Non-zero runs the battle task group, 0 freezes every battle task.
void BAT_Run_Set(int on);
// Begins the fight: view and camera on mech 0, mechs start, script held,
// game mode 5.
void BAT_Begin();

// The battle state saved raw as block 2 of every save file.
struct BattleSnapshot {
  static constexpr std::size_t kSize = 48844;
  uint8_t bytes[kSize];
};
extern BattleSnapshot g_BattleSnapshot;
// Fills the snapshot from the running battle; rebuilds the battle from it.
void BAT_Snap_Save();
void BAT_Snap_Load();

// AdvWaitMode 0 (wait for a battle condition) and 16 (held).
void mSCR_Script_Wait();
void mSCR_Script_Hold();
// 1 when no scripted character move runs.
int mSCR_Chk_MovEnd();
// Frames left: selector non-zero max(9000 - battle clock, 0); 0 the first free
// script-event slot's frame minus the frame counter (at least 0), -999 none free.
int32_t mSCR_TimeLeft_Get(int selector);

// ---------------------------------------------------------------------------
// Battle director functions of the host commands
// ---------------------------------------------------------------------------

int32_t mSCR_Difficulty_Get();
void mSCR_MechDb_Set(int row);
void mSCR_Mode_Menu();
void mSCR_Mode_Result();
// Start kind 0 new, 1 resume, 2 replay.
void mSCR_Mode_Cont(int startKind);
void mSCR_Eft_Set(int kind, int x, int y, int z);
void mSCR_EftStream_Start(int slot, int kind, int count, int interval);
void mSCR_EftStream_Stop(int slot);
void mSCR_EftStream_Pos(int slot, int x, int y, int z);
void mSCR_EftStream_Attach(int slot, int mech);
void mSCR_EftStream_Jitter(int slot, int value);
void mSCR_Clock_Reset();
// which non-zero: the battle clock; 0: the frame counter.
int32_t mSCR_Clock_Get(int which);
int32_t mSCR_HitCount_Get();
void mSCR_Item_Set(int item);
// 1 when the map was read and its view made.
int Map_Scroll_Make(const char* map, int area);
void Map_Scroll_Del();
void Map_Scroll_Jump(int x, int y);
void Map_Scroll_Zoom(int now, int target, int step1, int step2);
void Map_Scroll_Quake(int amplitude, int decay, int rate);
void Map_Scroll_Speed(int factor, int target, int step);
void Map_Scroll_Spread(int value);
void Map_Scroll_Search(int mechA, int mechB, int spread);
void Map_Scroll_Fix(int x, int y);
void Map_Scroll_Stop();
void mSCR_AnmObj_Play(int object, int animation);
void mSCR_AnmObj_Stop(int object);
void mSCR_Mech_Load(int number, int a, int b);
void mSCR_Mech_Free(int number, int a);
void mSCR_Mech_Put(int team, int id, int rosterRow, int level, int type, int x, int y, int z);
void mSCR_Mech_Del(int id);
void mSCR_Mech_Pos(int id, int x, int y, int height);
void mSCR_Mech_Angle(int id, int degrees);
void mSCR_Mech_Dir(int id, int direction);
void mSCR_Mech_Speed(int id, int speed, int step);
void mSCR_Mech_Knock(int id, int value, int duration);
void mSCR_Mech_Lock(int id, int other);
void mSCR_Mech_View(int id);
void mSCR_Mech_WazaGrade(int id, int grade);
void mSCR_Mech_Reset(int id, int p);
void mSCR_Mech_Visible(int id, int flag);
void mSCR_Mech_Unlisted(int id, int flag);
void mSCR_Mech_Param(int id, int value);
void mSCR_Mech_GaugeAdd(int id, int percent);
// HP in percent, -1 when the mech is absent.
int32_t mSCR_Mech_HpRate(int id);
void mSCR_Weapon_Load(int mechNumber, int selector);
void mSCR_Weapon_Free(int mechNumber, int selector);
// Scripted moves queued for a placed mech (gait 0 stand, 1 walk, 2 dash, 3
// rush; loop and frames of an animation, 999 frames until it ends), and the
// start of every filled queue.
void mSCR_Chr_Mov_Walk(int id, int x, int y, int gait, int speedClass);
void mSCR_Chr_Mov_Turn(int id, int direction, int frames);
void mSCR_Chr_Mov_Waza(int id, int skill, int frames);
void mSCR_Chr_Mov_Anim(int id, int animation, int loop, int frames);
void mSCR_Chr_Mov_Flag(int id);
void mSCR_Chr_Mov_Act8(int id);
void mSCR_Chr_Mov_Act9(int id);
void mSCR_Chr_Mov_Act10(int id);
void mSCR_Chr_Mov_Start();
// Hold the script until the condition holds, then let it run.
void mSCR_Wait_MovEnd();
void mSCR_Wait_Land(int id);
void mSCR_Wait_Zoom(int z);
void mSCR_Wait_Camera();
void mSCR_Wait_AnmObj(int object);
void mSCR_Wait_Time(int n, int m);
void mSCR_Wait_Waza(int id);
void mSCR_Enm_Make(int mode);
void mSCR_Enm_Del();
void mSCR_Enm_Reset();
void mSCR_Enm_Set(int a, int b, int c, int d, int e, int f, int g);
void mSCR_Event_Clear();
void mSCR_Event_Set(int slot, int kind, int value1, int value2);
// The index of the event that fired, -1 none.
int32_t mSCR_Event_Get();

// ---------------------------------------------------------------------------
// Demo arena
// ---------------------------------------------------------------------------

// Open while open and Close while closed report and change nothing.
int BMENU_Arena_Open();   // 1
int BMENU_Arena_Close();  // 2
// 1 between Open and Close.
int BMENU_Arena_IsOpen();
int BMENU_Arena_Build();  // 1
int BMENU_Arena_Clear();  // 1
// Non-zero once the arena's mech list has been closed.
int BMENU_Arena_ListStep();
int BMENU_Arena_Setup();  // 0
int BMENU_Arena_Stop();   // 0
void BMENU_Arena_Step();
void BMENU_Arena_Play(int record);
void BMENU_Arena_LayoutTop();
void BMENU_Arena_LayoutLow();
// 1 when the battle menu's mech-list window is gone or inactive.
int BMENU_List_IsClosed();

// ---------------------------------------------------------------------------
// Replays and the continuous and extra modes
// ---------------------------------------------------------------------------

// Stored replays 1 to 100, and the working copy of the current continuous run.
inline constexpr const char* kReplayFileFormat = "Replay\\Replay%03d.dat";
inline constexpr const char* kReplayWorkFileFormat = "Replay\\_Replay%03d.dat";

// flag non-zero reads a stored replay, 0 the working copy; 0 when the file
// cannot be read.
int RPL_Load(int number, int flag);
int32_t RPL_Stage_Get();
int RPL_Clear();  // 1

// The continuous mode's stage record (written into its suspend file); word 0
// is the stage.
struct ContStageRecord {
  static constexpr std::size_t kSize = 328;
  uint32_t stage = 0;
  uint8_t rest[kSize - 4] = {};
};
static_assert(sizeof(ContStageRecord) == ContStageRecord::kSize);
extern ContStageRecord ContModeRecord;

void CONT_SetSlot(int n);
void CONT_SetReplayNo(int stage);
// Enters the extra battle mode (script held; the caller sets game mode 8).
void HELL_Start();

// ---------------------------------------------------------------------------
// Battle results
// ---------------------------------------------------------------------------

// One of the 13 rows the battle end fills for the result screen, one per
// equipment slot.
struct BattleResultSlot {
  char name[260];
  int8_t grade;
  uint8_t reserved261[3];
  uint32_t startExperience;
  uint32_t gainedExperience;
  uint8_t experienceCapped;
  uint8_t reserved273;
  int16_t cost;
  int16_t costBefore;
  int16_t costGained;
  uint8_t costCapped;
  uint8_t reserved281[3];
};
static_assert(sizeof(BattleResultSlot) == 284);
static_assert(offsetof(BattleResultSlot, startExperience) == 264 && offsetof(BattleResultSlot, cost) == 274 &&
              offsetof(BattleResultSlot, costCapped) == 280);
using BattleResultRow = BattleResultSlot;
constexpr int kBattleResultSlots = 13;
extern BattleResultSlot BattleResultSlots[kBattleResultSlots];

// ---------------------------------------------------------------------------
// Battle HUD and skill list panel
// ---------------------------------------------------------------------------

// Clears rows 0..13 of the skill list panel (a new combo).
void HUD_SkillPanel_ClearAll();
// Fades out a mech's counter (0 hits, 1 damage).
void HUD_Counter_Clear(TASK* mech, int kind);
// The number banner of the continuous mode (n = 0 shows the letters alone).
TASK* HUD_Number_Make(int n);
// Sprite tasks (type 11, group 1) the extra mode and the demonstration screen
// build their screens from: a rect of a bitmap the caller keeps; a bitmap
// loaded by name (owned by the task); a new blank bitmap (owned); a pattern
// sprite playing an animation from its start.
TASK* HUD_BitmapTask_Make(int32_t bitmap, int priority, int32_t x, int32_t y, const RECT* src);
TASK* HUD_BitmapTask_Load(const char* name, const RECT* src, int32_t x, int32_t y, int priority);
TASK* HUD_BlankTask_Make(int32_t width, int32_t height, int32_t x, int32_t y, int priority);
TASK* HUD_PatternTask_Make(int32_t set, int32_t animation, int32_t loop, int32_t x, int32_t y, int priority);
// Timed animators of a sprite task's main sprite: each fills step n (and
// n + 1) of exec slot e and returns the step after the last one it filled. A
// negative level or scale stands for the sprite's current one.
int32_t HUD_Anim_Fade(TASK* t, int e, int n, int32_t from, int32_t to, int32_t ms);
int32_t HUD_Anim_Additive(TASK* t, int e, int n, int32_t from, int32_t to, int32_t ms);
int32_t HUD_Anim_Scale(TASK* t, int e, int n, int32_t from, int32_t to, int32_t ms);
int32_t HUD_Anim_Shake(TASK* t, int e, int n, int32_t amplitude, int32_t ms);
// Moves a mech's damage gauge panel (the demo arena).
void GAUGE_SetPos(TASK* mech, int32_t x, int32_t y);

// ---------------------------------------------------------------------------
// What the mech task, the hit code and the defeat sequence call
// ---------------------------------------------------------------------------

// Frames of the current fight.
extern uint32_t BattleFrame;
// The battle-end countdown (frames), started by the defeat of the player or
// of the last enemy.
void BAT_EndCountdown_Set(int frames);
// Script events of a kind for a mech ID: 1 when an event holds (kind 3) or
// fired.
int mSCR_Event_Check(int kind, int id, int fire);
// The fired script event (-1 none).
void mSCR_Event_SetFired(int event);
// A mech leaves its team's count; enemies of the player left.
void mSCR_Team_Leave(int team);
int mSCR_Enemy_Count();
// The spawner's check whether every enemy is down: 1 when the field is clear
// and entries wait (its clock then jumps to the earliest of them), else 0.
int sECNT_AllDead_Check();
// The extra mode's scaling of gauge amounts for computer mechs.
int HELL_Gauge_Reduce(TASK* mech, int amount);
int HELL_Gauge_Scale(TASK* mech, int amount);
// The extra mode's scaling of a motion vector's running speed and third value.
void HELL_Vec_ScaleSpeed(TASK* t, int vector, int32_t* value);
void HELL_Vec_ScaleComp2(TASK* t, int vector, int32_t* value);
// The continuous mode's replay and suspend file at the player's fall.
void CONT_Replay_Save();
void CONT_Reopen_Del(int slot);
// Damage gauges, lock sight and HUD counters of a mech.
void GAUGE_Del(TASK* mech);
void GAUGE_Damage_Add(TASK* mech, int oldHealth, int oldBars, int damage);
void GAUGE_Damage_Clear(TASK* mech);
void GAUGE_Delay_Set(TASK* mech, int frames);
void GAUGE_Popup_Make(TASK* mech, int oldValue, int newValue);
void HUD_LockSight_Del(TASK* mech);
void HUD_Counter_Del(TASK* mech, int kind);
void HUD_SkillPanel_DrawRow(int row, int highlight);
void HUD_SkillPanel_ClearRow(int row);
void HUD_SkillPanel_DrawNums(int row);
// The scripted-move runner of control modes 5 and 6: the task's next index,
// or TASK_KILL when the mech's delayed defeat starts.
int32_t mSCR_Chr_Mov_Main(TASK* mech, int slot);

// ---------------------------------------------------------------------------
// What battle control and the battle commands call of the later modules
// ---------------------------------------------------------------------------

// The four HUD sheets; a mech's damage gauge; the skill panel of the
// player's mech; HUD counter kind 0 (hits) or 1 (damage) at (x, y); the
// lock-on sight; the combat-opening banner shown for a number of frames.
void HUD_Bitmaps_Load();
void HUD_Bitmaps_Free();
TASK* DamageGauge(TASK* mech);
TASK* HUD_SkillPanel_Make(TASK* mech);
void HUD_SkillPanel_Del();
TASK* HUD_Counter_Make(TASK* mech, int kind, int x, int y);
TASK* HUD_LockSight_Make(TASK* mech);
TASK* HUD_OpenCombat_Make(int frames);
// Destroys the enemy spawner.
void sECNT_Del();
// Empties a mech ID's scripted-move record (its count of running moves too).
void mSCR_Chr_Mov_Clear(int id);
// The extra mode's loaded flags of mech numbers 75..79: 1 when set (cleared),
// 0 when it already was (was not).
int HELL_MechFlag_Set(int n);
int HELL_MechFlag_Clear(int n);
// The continuous mode's start kind: 0 new run, 1 resume, 2 replay playback.
void CONT_SetStartKind(int kind);
