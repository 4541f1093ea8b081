// The battle menu, game mode 3: one state machine of 25 states over its own
// background picture and a real battle field (stage map "09_01_00"), from
// which the player views the mech database, practises against an opponent,
// watches skill demonstrations and leaves again.
#include <cstdio>

#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/menu/menu.h"

// Runs the menu as a table of state functions driven by BMENU_Run, with state 23 as the hub. There
// StateIdle runs the three lists, and a decision in one of them changes BMenu.state, whose
// function then loads, places or removes mechs and usually returns to the hub. BMenu holds the
// lists and the choices, BMenuRoad the flags that must outlive a single state. Data loaded on the
// way into a view is freed on the way out with the same arguments, after the mechs using it are
// removed.
BMenuState BMenu;
BMenuRoads BMenuRoad;

namespace {

// Must equal the number of entries in kStateTable, as BMENU_Run checks the state against it.
constexpr int kStates = 25;
// The position of StateIdle in kStateTable; the two have to move together.
constexpr int kIdle = 23;
constexpr int kSlotControl = 1;
constexpr int kCtrlPlayer = 1, kCtrlTest = 3, kCtrlAuto = 4, kCtrlStand = 6;
constexpr int kSeStopIds = 182;
constexpr int kBattleBit = TASK_GROUP_BATTLE;
constexpr int kMenuPicture = 8;
constexpr const char* kMenuMap = "09_01_00";
constexpr const char* kMenuSheetFile = "Bmp\\Menu\\Menu.grp";
constexpr const char* kPartsSheetFile = "Bmp\\BatParts\\Parts.grp";
constexpr const char* kBackgroundFile = "Bmp\\Menu\\BatMenu_Bg.grp";

// A failed load is reported and gives -1; the menu carries on without the sheet.
int32_t LoadSheet(const char* name) {
  const char* path = SYS_MakePath("%s", name);
  const int32_t id = path[0] ? SPR_LoadBitmap(path, 0) : -1;
  if (id < 0) {
    SYS_DebugPrint("BMENU_LoadGraphics: %s cannot be loaded", name);
    SYS_Notice("BMENU_LoadGraphics: %s cannot be loaded", name);
  }
  return id;
}

// A mech's control mode; an empty slot is left alone.
void Control(int id, int mode) {
  if (TASK* t = MEKA_GetLive(id)) TASK_Func_Change(t, kSlotControl, mode);
}

void StopSounds() {
  for (int id = 0; id < kSeStopIds; ++id) SE_Stop(id, 2);
}

// The state is set to closing even when the window is already gone. The list is not closed yet
// after this call, so a reopening has to go through RequestOpen.
void CloseList(TASK* window, int step, int32_t* state, int32_t closing) {
  if (BMENU_Win(window) != nullptr) TASK_Func_Change(window, 0, step);
  *state = closing;
}

void CloseCommands() { CloseList(BMenu.commandList, 1, &BMenu.commandListState, 3); }

// A list opens at once when it is closed, else as soon as its closing
// window has released what it held.
uint8_t g_pending[3];
enum { kPendingCommands, kPendingMechs, kPendingSkills };
int32_t* PendingState(int which) {
  switch (which) {
    case kPendingCommands: return &BMenu.commandListState;
    case kPendingMechs: return &BMenu.mechListState;
    default: return &BMenu.skillListState;
  }
}
// State 0 is closed and 1 asks the list to build itself. A request made in another state is only
// remembered, as building now would replace a window that is still held.
void RequestOpen(int which) {
  int32_t* s = PendingState(which);
  if (*s == 0) {
    *s = 1;
    g_pending[which] = 0;
  } else {
    g_pending[which] = 1;
  }
}
// Called after the lists have run, so one that reached state 0 in this frame is asked to open at
// once and gets built in the next.
void OpenPending() {
  for (int i = 0; i < 3; ++i)
    if (g_pending[i] && *PendingState(i) == 0) RequestOpen(i);
}

// The result steers BMENU_Run: 1 runs the new state in the same frame, while 0 and 2 end the
// frame's work.
int Go(int state, int result) {
  BMenu.state = static_cast<int8_t>(state);
  return result;
}

// States -----------------------------------------------------------------------------------

int StateInit() {
  BAT_Res_Load();
  BMenu.playerMech = 0;
  // The opponent's row stays the same for the menu's whole life; its data is loaded below and
  // freed in StateExit.
  BMenu.opponentMech = 14;
  // Flags and requests left from an earlier visit would otherwise open lists or free data that
  // this visit never loaded.
  BMenuRoad = BMenuRoads{};
  for (uint8_t& p : g_pending) p = 0;
  BMENU_LoadGraphics();
  mSCR_Mech_Load(BMenu.opponentMech, -4, 1);
  Map_Scroll_Make(kMenuMap, 0);
  // Starts the view at the middle of the stage area, with 640 added to y.
  if (const RECT* a = g_StageMap.area)
    Map_Scroll_Jump(a->left + (a->right - a->left) / 2, a->top + (a->bottom - a->top) / 2 + 640);
  const char* bg = SYS_MakePath("%s", kBackgroundFile);
  if (!RP_LoadLayer(kMenuPicture, bg)) {
    SYS_DebugPrint("BMENU: %s cannot be loaded", kBackgroundFile);
    SYS_Notice("BMENU: %s cannot be loaded", kBackgroundFile);
  }
  BMENU_ShowField(0);
  if (RP_Task != nullptr) TASK_Func_Change(RP_Task, 3, 0);
  RequestOpen(kPendingCommands);
  // Continues in the same frame, so the requested command list is built without an empty frame.
  return Go(kIdle, 1);
}

int StateEquipment() {
  CloseCommands();
  BMENU_PlayerLoad();
  BMENU_PlaceMechs();
  // Lets StateIdle watch for the cancel that ends this view, since the menu goes back to the hub
  // with both mechs still standing.
  BMenuRoad.equipmentShown = 1;
  return Go(kIdle, 0);
}

int StatePractice() {
  CloseCommands();
  BMENU_PlayerLoad();
  // The weapon data is freed in StatePracticeEnd with the same rows and the same -3 and -1, so
  // playerMech must not change during practice.
  mSCR_Weapon_Load(BMenu.playerMech, -3);
  mSCR_Weapon_Load(BMenu.opponentMech, -1);
  BMENU_PlaceMechs();
  Control(0, kCtrlPlayer);
  Control(1, kCtrlAuto);
  BAT_Begin_Setup();
  BAT_Kind_Set(3);
  return Go(4, 1);
}

int StatePractising() {
  if (INP_IsKeyDown(1) || (MouseRecord.buttons & mousebits::MiddlePressed)) return Go(5, 1);
  return 0;
}

// Mechs are removed before the weapon and mech data they use is freed.
int StatePracticeEnd() {
  StopSounds();
  BAT_Exit_Cleanup();
  BMENU_RemoveMechs();
  mSCR_Weapon_Free(BMenu.playerMech, -3);
  mSCR_Weapon_Free(BMenu.opponentMech, -1);
  BMENU_PlayerFree();
  RequestOpen(kPendingCommands);
  return Go(kIdle, 1);
}

// For table entries without an action. A command leading here falls back to the hub, which has
// already run in this frame and so waits for the next.
int StateNothing() { return Go(kIdle, 1); }

int StateInformation() {
  RequestOpen(kPendingMechs);
  CloseCommands();
  return Go(kIdle, 0);
}

int StateCloseMechList() {
  CloseList(BMenu.mechList, 2, &BMenu.mechListState, 4);
  RequestOpen(kPendingCommands);
  return Go(kIdle, 0);
}

int StateOpenPanel() {
  if (BMenu.mechList != nullptr && BMenu.panel == nullptr)
    BMenu.panel = BMENU_Panel_Make(BMenu.mechList, BMenu.playerMech, 16, 16, 15);
  BMENU_ShowField(1);
  BMenu.skillFirstRow = 0;
  return Go(kIdle, 0);
}

int StateClosePanel() {
  BMENU_RemoveMechs();
  BMENU_Panel_Close();
  // The list stayed alive behind the panel, so its state is set directly instead of asking for a
  // rebuild through state 1.
  BMenu.mechListState = 2;
  return Go(kIdle, 0);
}

// The mech's skills: its data is loaded for the list when it is not the
// opponent's, and mech ID 0 stands on the field for the demonstrations.
int StateSkills() {
  BMENU_PlayerLoad();
  const int row = BMenu.playerMech;
  // A mech without waza is refused with a sound and its data freed again; the lists and the panel
  // stay as they were.
  if (row >= 0 && row < kMekaRosterRows && MekaDataRows[row].wazaCount > 0) {
    RequestOpen(kPendingSkills);
    BMENU_Panel_Close();
    CloseList(BMenu.mechList, 2, &BMenu.mechListState, 4);
    BMENU_ShowField(1);
    int32_t cx, cy;
    BMENU_FieldCentre(&cx, &cy);
    // Stands 150 left of the centre; StateSkillChosen puts the opponent 150 right of it.
    mSCR_Mech_Put(0, 0, row, 3, 2, cx - 150, cy, 0);
    Control(0, kCtrlStand);
  } else {
    SE_Play(kSeRefused, 0);
    BMENU_PlayerFree();
  }
  return Go(kIdle, 0);
}

int StateSkillsCancelled() {
  BMENU_RemoveMechs();
  CloseList(BMenu.skillList, 2, &BMenu.skillListState, 3);
  BMENU_PlayerFree();
  RequestOpen(kPendingMechs);
  return Go(kIdle, 0);
}

int StateSkillChosen() {
  CloseList(BMenu.skillList, 2, &BMenu.skillListState, 3);
  int32_t cx, cy;
  BMENU_FieldCentre(&cx, &cy);
  mSCR_Mech_Put(1, 1, BMenu.opponentMech, 3, 4, cx + 150, cy, 0);
  mSCR_Mech_Lock(0, 1);
  mSCR_Mech_Lock(1, 0);
  mSCR_Mech_Dir(1, 2);
  Map_Scroll_Search(0, 1, 80);
  Control(0, kCtrlTest);
  Control(1, kCtrlStand);
  // Freed in StateDemonstrationEnd by the same pair, so neither the mech nor the chosen skill may
  // change while the demonstration runs.
  WAZA_Res_Load(BMenu.playerMech, BMenu.chosenSkill);
  BAT_Begin_Setup();
  return Go(15, 0);
}

int StateDemonstrating() {
  if (BMENU_Button(1)) return Go(16, 1);
  return 0;
}

// The mech is set back to standing before the skill's data is freed. Only the opponent is deleted;
// mech 0 returns to its starting place for the next choice, and its data stays loaded.
int StateDemonstrationEnd() {
  RequestOpen(kPendingSkills);
  Control(0, kCtrlStand);
  WAZA_Res_Free(BMenu.playerMech, BMenu.chosenSkill);
  StopSounds();
  BAT_Exit_Cleanup();
  if (MEKA_GetLive(1) != nullptr) mSCR_Mech_Del(1);
  int32_t cx, cy;
  BMENU_FieldCentre(&cx, &cy);
  if (TASK* m = MEKA_GetLive(0)) {
    mSCR_Mech_Pos(0, cx - 150, cy, 0);
    if (m->motion != nullptr && m->motion->table[0] != nullptr) m->motion->table[0]->on = 1;
    mSCR_Mech_Dir(0, 6);
  }
  Map_Scroll_Jump(-999, -999);
  return Go(kIdle, 0);
}

// Starts no fight itself: it closes the list and passes on to StateExit in the same frame.
int StateStartBattle() {
  CloseCommands();
  return Go(24, 1);
}

// The lists run here once a frame: a state that comes back to the idle state
// in the same frame waits for the next one instead of deciding again on the
// same input.
int StateIdle() {
  if (BMenuRoad.dispatched) return 0;
  BMenuRoad.dispatched = 1;
  const int mech = BMENU_MechList_Run(0);
  // The commands return only when the list has fully closed and the close came from a cancel;
  // after a decision they stay away.
  if (mech == 1 && BMenu.mechListState == 0 && BMenuRoad.mechListCancelled) {
    BMenuRoad.mechListCancelled = 0;
    RequestOpen(kPendingCommands);
  }
  BMENU_SkillList_Run();
  const int commands = BMENU_CommandList_Run();
  // A result of 2 comes in the one frame the command list finishes closing. Cancelling it thus
  // only closes and reopens it, while a list closed by a command stays closed.
  if (commands == 2 && BMenuRoad.commandCancelled) {
    BMenuRoad.commandCancelled = 0;
    RequestOpen(kPendingCommands);
  }
  // The weapon-equipment field stays until a cancel takes the mechs away.
  if (BMenu.state == kIdle && BMenuRoad.equipmentShown && BMenu.commandListState == 0 &&
      (BMENU_Button(1) || BMENU_Button(3))) {
    // Reached only with the command list fully closed and no other state chosen in this frame, so
    // one press can't both close a list and end this view.
    SE_Play(kSeCancel, 0);
    BMENU_RemoveMechs();
    BMENU_PlayerFree();
    BMenuRoad.equipmentShown = 0;
    RequestOpen(kPendingCommands);
  }
  OpenPending();
  // A state chosen by a list runs in this same frame.
  return BMenu.state != kIdle ? 1 : 0;
}

// Undoes StateInit and returns the 2 that tells the caller of BMENU_Run the menu is over. State 0
// is left behind, so the next visit sets everything up again.
int StateExit() {
  BMENU_FreeGraphics();
  mSCR_Mech_Free(BMenu.opponentMech, -4);
  BMENU_PlayerFree();
  Map_Scroll_Del();
  RP_FreeLayer(kMenuPicture);
  BMENU_ShowField(1);
  if (RP_Task != nullptr) TASK_Func_Change(RP_Task, 3, 1);
  BAT_Res_Free();
  mSCR_Script_Resume();
  SYS_SetGameMode(GM_NORMAL);
  return Go(0, 2);
}

using StateFn = int (*)();
// The index is the state number, and the numbers passed to Go and listed in kCommandStates rely on
// it, so entries can't be inserted or reordered alone.
constexpr StateFn kStateTable[kStates] = {
    StateInit,          StateEquipment,        StateNothing,         StatePractice,       StatePractising,
    StatePracticeEnd,   StateNothing,          StateNothing,         StateInformation,    StateCloseMechList,
    StateOpenPanel,     StateClosePanel,       StateSkills,          StateSkillsCancelled, StateSkillChosen,
    StateDemonstrating, StateDemonstrationEnd, StateNothing,         StateNothing,        StateNothing,
    StateNothing,       StateStartBattle,      StateNothing,         StateIdle,           StateExit,
};

}  // namespace

// At start-up: the whole record (the command list's fields are zero then as
// well), no sheets.
void BMENU_Init() {
  BMenu = BMenuState{};
  // Sheet numbers from 0 up count as loaded, so the zeroed record would make BMENU_FreeGraphics
  // release bitmaps that were never loaded.
  BMenu.portraitSheet = BMenu.pilotSheet = BMenu.menuSheet = BMenu.partsSheet = -1;
  BMenuRoad = BMenuRoads{};
  for (uint8_t& p : g_pending) p = 0;
  BMENU_Arena_Forget();
}

// Runs states until one returns something other than 1. Choosing practice goes through states 23,
// 3 and 4 in one frame. Clearing the dispatched flag first gives the lists exactly one turn per
// call.
int BMENU_Run() {
  BMenuRoad.dispatched = 0;
  int result = 0;
  for (;;) {
    const int s = BMenu.state;
    if (s < 0 || s >= kStates || kStateTable[s] == nullptr) return result;
    result = kStateTable[s]();
    if (result != 1) return result;
  }
}

void BMENU_ShowField(int on) {
  if (RP_Task != nullptr) {
    TASK_Func_Change(RP_Task, 1, on ? 1 : 2);
    TASK_Func_Change(RP_Task, 2, on ? 1 : 0);
  }
  RP_SetCurrentLayer(on ? 0 : kMenuPicture);
  // Only the battle group's bit changes, so the other groups keep their setting while the menu
  // picture covers the field.
  RunMask = static_cast<uint8_t>(on ? (RunMask | kBattleBit) : (RunMask & ~kBattleBit));
}

void BMENU_LoadGraphics() {
  // Uses are counted: the first one loads the sheets, and BMENU_FreeGraphics releases them with
  // the last.
  if (++BMenu.menuGraphics != 1) return;
  BMenu.menuSheet = LoadSheet(kMenuSheetFile);
  BMenu.partsSheet = LoadSheet(kPartsSheetFile);
}

void BMENU_FreeGraphics() {
  if (BMenu.menuGraphics > 0) --BMenu.menuGraphics;
  if (BMenu.menuGraphics >= 1) return;
  if (BMenu.menuSheet >= 0) SPR_ReleaseBitmap(&BMenu.menuSheet);
  if (BMenu.partsSheet >= 0) SPR_ReleaseBitmap(&BMenu.partsSheet);
  BMenu.menuSheet = BMenu.partsSheet = -1;
}

void BMENU_FieldCentre(int32_t* cx, int32_t* cy) {
  *cx = g_StageMap.placementPoints[0].x;
  *cy = g_StageMap.placementPoints[0].y;
}

void BMENU_PlaceMechs() {
  // The field is switched on first, then both mechs are set 250 either side of its centre, 500
  // apart and locked on each other.
  BMENU_ShowField(1);
  int32_t cx, cy;
  BMENU_FieldCentre(&cx, &cy);
  mSCR_Mech_Put(0, 0, BMenu.playerMech, 3, 2, cx - 250, cy, 300);
  mSCR_Mech_Put(1, 1, BMenu.opponentMech, 3, 4, cx + 250, cy, 300);
  mSCR_Mech_Lock(0, 1);
  mSCR_Mech_Lock(1, 0);
  mSCR_Mech_View(0);
  mSCR_Mech_Speed(0, 12, 128);
  mSCR_Mech_Speed(1, 12, 128);
  mSCR_Mech_Angle(0, 270);
  mSCR_Mech_Angle(1, 90);
  mSCR_Mech_Dir(0, 6);
  mSCR_Mech_Dir(1, 2);
  mSCR_Mech_Knock(0, 4, 0);
  mSCR_Mech_Knock(1, 4, 0);
  Map_Scroll_Search(0, 1, 80);
  Map_Scroll_Zoom(256, 460, 8, 8);
  Map_Scroll_Jump(-999, -999);
}

// Each mech is checked on its own, so this also serves when only mech 0 stands there, as in the
// skill list, or neither.
void BMENU_RemoveMechs() {
  BMENU_ShowField(0);
  if (MEKA_GetLive(0) != nullptr) mSCR_Mech_Del(0);
  if (MEKA_GetLive(1) != nullptr) mSCR_Mech_Del(1);
}

// Does nothing when the player picked the opponent's row, whose data is already loaded, or when a
// load is still held. Another mech's data therefore needs BMENU_PlayerFree first.
void BMENU_PlayerLoad() {
  if (BMenuRoad.playerLoaded || BMenu.playerMech == BMenu.opponentMech) return;
  mSCR_Mech_Load(BMenu.playerMech, -4, 1);
  BMenuRoad.playerLoaded = 1;
  BMenuRoad.loadedRow = BMenu.playerMech;
}

void BMENU_PlayerFree() {
  if (!BMenuRoad.playerLoaded) return;
  // Frees the row that was loaded, not playerMech, which may have changed since; a second call
  // does nothing.
  mSCR_Mech_Free(BMenuRoad.loadedRow, -4);
  BMenuRoad.playerLoaded = 0;
}
