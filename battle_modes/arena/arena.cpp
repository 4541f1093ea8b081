// The demo arena: the battle menu's field (stage map "09_01_00", the player's
// mech 0 against mech 14) kept loaded in game mode 4 for the adventure side:
// the equipment screen's looping skill demonstration, the free practice
// screen of the dive-point hub and the hub's mech database.
#include <algorithm>

#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/hud/hud.h"
#include "battle_modes/menu/menu.h"
#include "battle_modes/services.h"

namespace {

// Keeps two mech kinds, a stage map and the HUD sheets loaded from Open to Close and stages either
// a repeating skill or a practice fight with them. Open loads but places no mechs. Setup places
// them for the demonstration, Play chooses the record, and repeated Step calls start it, wait for
// it to finish and restart it; Stop removes the mechs again. Build and Clear enclose the practice
// fight in the same way. The chosen mechs, skill, countdown and layout live in BMenu, while
// g_Arena remembers what Close must release.
constexpr const char* kArenaMap = "09_01_00";
constexpr int kPlayerRow = 0, kOpponentRow = 14;
constexpr int kSlotControl = 1;
constexpr int kCtrlPlayer = 1, kCtrlNone = 2, kCtrlStand = 6;
constexpr int kSeStopIds = 182;
constexpr int kRepeatDelay = 20;
constexpr int kPlaceDistance = 200;
constexpr int32_t kViewLowY = 176, kGaugeLowY = 436, kGaugeTopY = 244;

struct ArenaState {
  bool open = false;
  // The rows Open loaded, released by Close whatever the list chose since.
  int32_t playerRow = kPlayerRow, opponentRow = kOpponentRow;
  HudTaskRef panel;
};
ArenaState g_Arena;

TASK* MainView() { return Map_GetView(0); }

void Control(int id, int mode) {
  if (TASK* t = MEKA_GetLive(id)) TASK_Func_Change(t, kSlotControl, mode);
}

void StopSounds() {
  for (int id = 0; id < kSeStopIds; ++id) SE_Stop(id, 2);
}

void Centre(int32_t* cx, int32_t* cy) { BMENU_FieldCentre(cx, cy); }

void OpponentBars() {
  if (MekaDataBlock* m = MEKA_Block(MEKA_GetLive(1))) m->barsLeft = m->barCount = 7;
}

// Skill record j of the player's kind, or null when the kind has no such
// record.
const WazaRecord* Record(int32_t j) {
  // A mech number outside the roster falls back to row 0, so the row is a valid index.
  const int row = BMenu.playerMech >= 0 && BMenu.playerMech < kMekaRosterRows ? BMenu.playerMech : 0;
  const MekaData& kind = MekaDataRows[row];
  if (j >= 0 && j < kind.wazaCount && kind.waza != nullptr) return &kind.waza[j];
  return nullptr;
}

// Puts the mechs 200 to either side of the field's centre, facing and locked on each other: with
// cx = 1000 they stand at 800 and 1200.
void Place() {
  int32_t cx, cy;
  Centre(&cx, &cy);
  mSCR_Mech_Put(0, 0, BMenu.playerMech, 3, 2, cx - kPlaceDistance, cy, 50);
  mSCR_Mech_Put(1, 1, BMenu.opponentMech, 3, 4, cx + kPlaceDistance, cy, 50);
  mSCR_Mech_Lock(0, 1);
  mSCR_Mech_Lock(1, 0);
  mSCR_Mech_View(0);
  mSCR_Mech_Angle(0, 0);
  mSCR_Mech_Angle(1, 180);
  mSCR_Mech_Dir(0, 6);
  mSCR_Mech_Dir(1, 2);
  OpponentBars();
}

// Both mechs back to their marks for skill record j, the skill's distance
// apart (a record the kind lacks: the placement distance, nothing loaded).
void Restart(int32_t j) {
  const WazaRecord* rec = Record(j);
  // The skill's data is loaded before the mechs are reset, so it is there when Step starts the
  // skill.
  if (rec != nullptr) mSCR_Weapon_Load(BMenu.playerMech, j);
  // The distance counts from the centre to each mech, so a record with 100 leaves 200 between
  // them.
  const int32_t d = rec != nullptr ? rec->distance : kPlaceDistance;
  if (MapViewData* v = Map_ViewData(MainView())) v->screenY = BMenu.arenaLayout == 1 ? 0 : kViewLowY;
  BattleClockStop = 0;
  Map_Scroll_Zoom(256, 256, 0, 0);
  Map_ResetViewQuake(MainView());
  StopSounds();
  // Left-over effects must go: Idle waits for their count to reach 0, and they belong to the
  // previous showing.
  TASK_Del_Effects();
  for (int id = 0; id < 2; ++id)
    if (TASK* t = MEKA_GetLive(id)) MEKA_ResetState(t, 1);
  int32_t cx, cy;
  Centre(&cx, &cy);
  mSCR_Mech_Pos(0, cx - d, cy, 0);
  mSCR_Mech_Pos(1, cx + d, cy, 0);
  mSCR_Mech_Angle(0, 0);
  mSCR_Mech_Angle(1, 180);
  mSCR_Mech_Dir(0, 6);
  mSCR_Mech_Dir(1, 2);
  mSCR_Mech_Lock(0, 1);
  Map_SetViewSpread(MainView(), 320, 320);
  Map_Scroll_Fix(cx, cy);
  Map_Scroll_Jump(-999, -999);
  if (MekaDataBlock* m = MEKA_Block(MEKA_GetLive(1))) m->comboBonus = 0;
  OpponentBars();
  const int32_t gy = BMenu.arenaLayout == 1 ? kGaugeTopY : kGaugeLowY;
  for (int id = 0; id < 2; ++id) {
    TASK* t = MEKA_GetLive(id);
    if (t == nullptr) continue;
    GAUGE_Damage_Clear(t);
    GAUGE_SetPos(t, id == 0 ? 4 : 452, gy);
  }
  // With -1 here Step returns at once, so the mechs just stand.
  BMenu.arenaSkill = rec != nullptr ? j : -1;
}

// Takes the scene down but leaves the loaded data. Each gauge goes before its mech, because
// GAUGE_Del needs the mech's task.
void Reset() {
  StopSounds();
  Map_Scroll_Zoom(256, 256, 0, 0);
  Map_ResetViewQuake(MainView());
  TASK_Del_Effects();
  BattleClockStop = 0;
  for (int id = 0; id < 2; ++id) {
    TASK* t = MEKA_GetLive(id);
    if (t == nullptr) continue;
    GAUGE_Del(t);
    mSCR_Mech_Del(id);
  }
}

// The showing is over when the player's skill has ended, the opponent has no down recoil left and
// no effects remain; a missing mech does not hold it up.
bool Idle() {
  const BattleBlock* b = WAZA_Block(MEKA_GetLive(0));
  if (b != nullptr && b->running != 0) return false;
  if (TASK* opponent = MEKA_GetLive(1); opponent != nullptr && HIT_DownRecoil(opponent) != nullptr) return false;
  return TASK_Count_Effects() == 0;
}

void DeletePanel() {
  if (TASK* t = HUD_Deref(g_Arena.panel)) TASK_Del(t);
  g_Arena.panel = HudTaskRef{};
  BMenu.arenaPanel = nullptr;
}

// A mech-list window that still exists goes at once, with what it held.
void DropMechList() {
  // The window's contents are closed and deleted while its task still exists, since both calls
  // take that task; the task goes last.
  if (BMENU_Win(BMenu.mechList) != nullptr) {
    BMENU_List_CloseInit(BMenu.mechList, 0, 0);
    BMENU_Window_DeleteParts(BMenu.mechList);
    TASK_Del(BMenu.mechList);
  }
  BMenu.mechList = nullptr;
  BMenu.mechBackdrop = nullptr;
  BMENU_Panel_Close();
  if (BMenu.mechListState >= 2) BMENU_FreeListGraphics();
  BMenu.mechListState = 0;
}

}  // namespace

// Resets the record without releasing anything; what Open loaded must be gone by other means.
void BMENU_Arena_Forget() { g_Arena = ArenaState{}; }

int BMENU_Arena_IsOpen() { return g_Arena.open ? 1 : 0; }

int BMENU_Arena_Open() {
  // A second Open loads nothing, so one Close still balances the loads.
  if (g_Arena.open) {
    SYS_DebugPrint("BMENU_Arena_Open: the arena is open already; nothing is loaded again");
    return 1;
  }
  BMENU_LoadGraphics();
  BAT_Res_Load();
  HUD_Bitmaps_Load();
  BMenu.playerMech = g_Arena.playerRow = kPlayerRow;
  BMenu.opponentMech = g_Arena.opponentRow = kOpponentRow;
  BMenu.arenaSkill = -1;
  BMenu.arenaCountdown = 0;
  BMenu.arenaLayout = 0;
  mSCR_Mech_Load(kPlayerRow, -4, 1);
  mSCR_Mech_Load(kOpponentRow, -4, 1);
  Map_Scroll_Make(kArenaMap, 0);
  // The view starts at the middle of the map's area and 640 further down: an area from 0 to 1280
  // both ways gives 640, 1280.
  if (const RECT* a = g_StageMap.area)
    Map_Scroll_Jump(a->left + (a->right - a->left) / 2, a->top + (a->bottom - a->top) / 2 + 640);
  BAT_Kind_Set(2);
  g_Arena.open = true;
  return 1;
}

int BMENU_Arena_Close() {
  if (!g_Arena.open) {
    SYS_DebugPrint("BMENU_Arena_Close: the arena is not open; nothing to release");
    return 2;
  }
  // The panel, list, gauges and mechs are removed before the data and sheets they draw from are
  // freed.
  DeletePanel();
  DropMechList();
  Reset();
  mSCR_Mech_Free(g_Arena.playerRow, -1);
  mSCR_Mech_Free(g_Arena.opponentRow, -4);
  BMenu.playerMech = kPlayerRow;
  BMenu.opponentMech = kOpponentRow;
  Map_Scroll_Del();
  HUD_Bitmaps_Free();
  BAT_Res_Free();
  BMENU_FreeGraphics();
  g_Arena.open = false;
  return 2;
}

int BMENU_Arena_Setup() {
  Map_SetViewLayout(MainView(), 0, 0, 640, 304, 0);
  Place();
  // The gauges must exist before Restart, which clears and positions them.
  for (int id = 0; id < 2; ++id)
    if (TASK* t = MEKA_GetLive(id)) DamageGauge(t);
  Control(0, kCtrlNone);
  Control(1, kCtrlNone);
  Restart(0);
  return 0;
}

void BMENU_Arena_Play(int record) {
  int32_t grade = 0;
  if (record >= 0 && record < kSkillRows) grade = std::clamp<int32_t>(PilotSkills[0].progress[record].grade, 0, 2);
  // Grades of a skill are consecutive records: skill 10 at grade 2 plays record 12. A negative
  // number passes unchanged and finds no record.
  const int32_t j = record >= 0 ? record + grade : record;
  if (Record(j) == nullptr)
    SYS_DebugPrint("BMENU_Arena_Play: mech %d has no skill record %d (skill %d); the mechs only stand",
                   BMenu.playerMech, j, record);
  Restart(j);
  BMenu.arenaCountdown = BMenu.arenaSkill >= 0 ? 1 : 0;
}

// Counts down, starts the skill when the count reaches 0, then waits for Idle. After Restart the
// count is 20, so the twentieth following call starts the skill again.
void BMENU_Arena_Step() {
  if (BMenu.arenaSkill < 0) return;
  if (BMenu.arenaCountdown > 0) {
    if (--BMenu.arenaCountdown != 0) return;
    const WazaRecord* rec = Record(BMenu.arenaSkill);
    if (rec == nullptr) return;
    const int32_t h = rec->height;
    // The opponent is prepared just before the skill starts: a positive height is its knock value,
    // a negative one also gives it speed at angle 90, and 0 leaves it standing.
    if (h > 0) {
      mSCR_Mech_Knock(1, h, 0);
    } else if (h < 0) {
      mSCR_Mech_Knock(1, -h, -32);
      mSCR_Mech_Speed(1, 12, 128);
      mSCR_Mech_Angle(1, 90);
    }
    if (TASK* t = MEKA_GetLive(0)) WAZA_Start(t, BMenu.arenaSkill);
    return;
  }
  if (!Idle()) return;
  Restart(BMenu.arenaSkill);
  BMenu.arenaCountdown = kRepeatDelay;
}

// Restart reads the layout for the view and gauge heights, so the layout is set first. The
// countdown keeps its value.
void BMENU_Arena_LayoutTop() {
  BMenu.arenaLayout = 1;
  Restart(BMenu.arenaSkill);
}

void BMENU_Arena_LayoutLow() {
  BMenu.arenaLayout = 0;
  Restart(BMenu.arenaSkill);
}

int BMENU_Arena_Stop() {
  Reset();
  return 0;
}

int BMENU_Arena_Build() {
  Map_SetViewLayout(MainView(), 0, 0, 640, 480, 0);
  Place();
  mSCR_Mech_Speed(0, 12, 128);
  mSCR_Mech_Speed(1, 12, 128);
  mSCR_Mech_Angle(0, 270);
  mSCR_Mech_Angle(1, 90);
  mSCR_Mech_Dir(0, 6);
  mSCR_Mech_Dir(1, 2);
  mSCR_Mech_Knock(0, 3, 0);
  mSCR_Mech_Knock(1, 3, 0);
  // Clear frees this load by the same mech number, so BMenu.playerMech must not change in between.
  mSCR_Weapon_Load(BMenu.playerMech, -3);
  Map_Scroll_Search(0, 1, 80);
  Map_Scroll_Jump(-999, -999);
  Control(0, kCtrlPlayer);
  Control(1, kCtrlStand);
  for (TASK* v : g_StageMap.views)
    if (v != nullptr) Map_SetViewSpeed(v, 16, 32, 2);
  BAT_Counters_Reset();
  BAT_Hud_Make(1, 1, 0, 0);
  BAT_Kind_Set(3);
  DeletePanel();
  const RECT src{0, 384, 208, 412};
  if (TASK* t = HudSheets[kSheetParts] >= 0 ? HUD_BitmapTask_Make(HudSheets[kSheetParts], 64, 432, 4, &src) : nullptr) {
    HUD_SlotReset(t, 0);
    HUD_Anim_Additive(t, 0, 0, 0, 32, 1000);
    HUD_SlotStart(t, 0);
    g_Arena.panel = HUD_Ref(t);
    BMenu.arenaPanel = t;
  }
  return 1;
}

int BMENU_Arena_Clear() {
  DeletePanel();
  mSCR_Weapon_Free(BMenu.playerMech, -3);
  BAT_Exit_Cleanup();
  // The battle's cleanup takes the HUD sheets with its HUD; the arena keeps
  // them until Close, for the gauges of its next demonstration.
  HUD_Bitmaps_Load();
  Reset();
  return 1;
}

int BMENU_List_IsClosed() {
  if (BMENU_Win(BMenu.mechList) != nullptr) return 0;
  // The hub stops stepping the list on its cancel frame, before the closed
  // window's release: that release runs here.
  if (BMenu.mechListState >= 2) {
    // State 2 or more means the list graphics are still held; setting the state to 1 below keeps
    // them from being freed twice.
    BMenu.mechBackdrop = nullptr;
    BMENU_FreeListGraphics();
  }
  BMenu.mechList = nullptr;
  BMenu.mechListState = 1;
  return 1;
}

int BMENU_Arena_ListStep() {
  EVT_HitTest(MouseRecord.x, MouseRecord.y);
  EVT_CallStateHandlers();
  // Copied after the state handlers have run, so the buttons are dispatched with the input as they
  // left it.
  const VirtualPad pad = GamePad;
  const MouseState mouse = MouseRecord;
  EVT_DispatchButtons(pad, mouse);
  return BMENU_MechList_Run(0);
}
