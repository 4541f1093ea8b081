// The extra mode's frame: entering, the stage menu, the fight of the chosen
// stage with its points, the results, and back to the menu until the player
// leaves; and the loaded flags of the mode's own mech numbers 75..79.
#include <cstring>

#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/extra/extra.h"
#include "engine/services.h"

namespace {

constexpr int kKindSetup = 1;
constexpr int kKindExtraFight = 7;
constexpr int kSeStopIds = 182;  // sound effects 0..181
constexpr int kFirstModeMech = 75;

constexpr char kTextRefused[] = "HELL_Battle_Prepare: stage %d is not fought (%s %s cannot be loaded)";

using Handler = int (*)();

// Runs the handler of the current state while it returns 1; an empty entry
// (or a state outside the table) waits.
template <size_t N>
int RunStates(int32_t& state, Handler const (&table)[N]) {
  for (;;) {
    if (state < 0 || state >= static_cast<int32_t>(N) || table[state] == nullptr) return 0;
    const int r = table[state]();
    if (r != 1) return r;
  }
}

HellBattle& B() { return g_HellBattle; }
const HellStage& Row() { return HELL_Stage(g_HellMode.stage); }

bool MechDataLoaded(int number) {
  const MekaData& d = MekaDataRows[number];
  return d.spriteCount > 0 && d.spriteSet < static_cast<uint32_t>(kSpriteSetCount) && SPR_Sets[d.spriteSet].loaded;
}

// Stage set-up --------------------------------------------------------------------

// The map, the player's mech, the spawner, the music, the stage's mech data
// and its spawn list; false (reported) when the map or a mech's data did not
// load, and nothing of the fight is started.
bool Populate() {
  const HellStage& row = Row();
  std::memcpy(B().factor, row.factor, sizeof B().factor);
  Map_Scroll_Make(row.map, 0);
  if (g_StageMap.columns <= 0 || g_StageMap.rows <= 0) {
    SYS_DebugPrint(kTextRefused, g_HellMode.stage, "map", row.map);
    SYS_Notice(kTextRefused, g_HellMode.stage, "map", row.map);
    return false;
  }
  if (!MechDataLoaded(0)) {
    SYS_DebugPrint(kTextRefused, g_HellMode.stage, "mech", MekaRoster[0].stem);
    SYS_Notice(kTextRefused, g_HellMode.stage, "mech", MekaRoster[0].stem);
    return false;
  }
  for (int j = 0; j < kHellStageMechs; ++j) {
    const int n = row.mech[j];
    if (n < 0 || row.count[j] < 1) break;
    mSCR_Mech_Load(n, kSelAll, 1);
    if (!MechDataLoaded(n)) {
      SYS_DebugPrint(kTextRefused, g_HellMode.stage, "mech", MekaRoster[n].stem);
      SYS_Notice(kTextRefused, g_HellMode.stage, "mech", MekaRoster[n].stem);
      return false;
    }
  }
  const POINT p = g_StageMap.placementPoints[0];
  mSCR_Mech_Put(0, 0, 0, 3, 0, p.x - 15, p.y, 600);
  mSCR_Enm_Make(0);
  AdvPlayBgm(row.music, 0);
  for (const HellSpawn& e : HELL_Stage_Spawns(g_HellMode.stage)) mSCR_Enm_Set(e.time, 10, 1, e.row, 300, e.level, e.hp);
  return true;
}

bool StageSetup() {
  BAT_Counters_Reset();
  if (!Populate()) return false;
  // The player warps in.
  mSCR_Mech_Visible(0, 0);
  if (TASK* player = MEKA_GetLive(0)) MEKA_SetMotion(player, 8);
  mSCR_Mech_View(0);
  mSCR_Mech_Speed(0, 8, 48);
  mSCR_Mech_Angle(0, 90);
  mSCR_Mech_Dir(0, 6);
  mSCR_Mech_Knock(0, 3, 0);
  Map_Scroll_Zoom(512, 256, 6, 16);
  Map_Scroll_Search(0, -1, 0);
  Map_Scroll_Jump(-999, -999);
  AdvSetScreenFilled(0);
  return true;
}

// The battle sub-machine -----------------------------------------------------------

int BattleStart() {
  std::memset(&g_HellBattle, 0, sizeof g_HellBattle);
  BAT_Start();
  CUR_Show(0);
  mSCR_Mech_Load(0, kSelFirst, 1);
  BAT_Kind_Set(kKindSetup);
  B().subState = 1;
  return 1;
}

int BattlePrepare() {
  if (!StageSetup()) {
    // Nothing was fought: everything the set-up took goes, back to the menu.
    BAT_End();
    AdvStopBgm();
    B().subState = 0;
    return kHellRefused;
  }
  EventDelay = 50;
  B().subState = 2;
  return 1;
}

int BattleCountdown() {
  if (EventDelay == 30) HUD_OpenCombat_Make(30);
  if (--EventDelay > 0) return 0;
  FrameCount = 0;
  BAT_Mechs_Start();
  BAT_Hud_Make(1, 0, 1, 1);
  Map_Scroll_Search(0, -1, 80);
  Map_Scroll_Speed(16, 32, 2);
  B().subState = 3;
  BAT_Kind_Set(kKindExtraFight);
  return 0;
}

int BattleFight() {
  if (BAT_Clock_Proc() == 0) return 0;
  BAT_Mechs_Stop();
  for (int id = 0; id < kSeStopIds; ++id) SE_Stop(id, 2);
  RP_CaptureLayer(10);
  BAT_Exit_Cleanup();
  B().points = static_cast<uint8_t>(HELL_Points(Row().grade, MEKA_GetLive(0) != nullptr));
  if (MEKA_GetLive(0) != nullptr) {
    uint8_t& status = g_HellProgress.status[g_HellMode.stage];
    status = HELL_StatusWon(status);
  }
  B().subState = 4;
  return 1;
}

int BattleClose() {
  BAT_End();
  AdvStopBgm();
  B().subState = 0;
  return 2;
}

constexpr Handler kBattle[] = {BattleStart, BattlePrepare, BattleCountdown, BattleFight, BattleClose};

// The mode's states ------------------------------------------------------------------

int ModeEnter() {
  g_HellMode.state = 2;
  return 1;
}

int ModeMenu() {
  if (HELL_Menu_Run() != 2) return 0;
  if (g_HellMode.stage < 0) return 2;
  g_HellMode.state = 3;
  return 1;
}

bool AllGaugesFull() {
  for (int8_t g : g_HellProgress.gauge)
    if (g < 100) return false;
  return true;
}

int ModeBattle() {
  const int r = HELL_Battle_Run();
  if (r == kHellRefused) {
    g_HellMode.state = 2;
    return 1;
  }
  if (r != 2) return 0;
  ++g_HellProgress.plays;
  if (AllGaugesFull()) {
    HELL_Progress_Save();
    g_HellMode.state = 2;
  } else {
    g_HellMode.state = 4;
  }
  return 1;
}

int ModeResults() {
  if (HELL_Result_Run() != 2) return 0;
  HELL_Progress_Save();
  g_HellMode.state = 5;
  return 1;
}

int ModeBack() {
  g_HellMode.state = 2;
  return 1;
}

constexpr Handler kMode[] = {nullptr, ModeEnter, ModeMenu, ModeBattle, ModeResults, ModeBack};

}  // namespace

int HELL_Points(int grade, bool won) { return won ? (grade + 1) * 3 : grade + 1; }

uint8_t HELL_StatusWon(uint8_t status) {
  return status == kHellCleared ? status : static_cast<uint8_t>(kHellJustCleared);
}

int HELL_Battle_Run() { return RunStates(g_HellBattle.subState, kBattle); }

void HELL_Start() {
  mSCR_Script_Hold();
  g_HellMode.state = 1;
}

int HELL_Run() {
  SYS_UpdateInput();
  AdvUpdateInput();
  SYS_RunGameFrame();
  ++g_HellMode.frame;
  return RunStates(g_HellMode.state, kMode);
}

int HELL_MechFlag_Set(int n) {
  if (n < kFirstModeMech || n >= kFirstModeMech + 5 || g_HellBattle.mechLoaded[n - kFirstModeMech]) return 0;
  g_HellBattle.mechLoaded[n - kFirstModeMech] = 1;
  return 1;
}

int HELL_MechFlag_Clear(int n) {
  if (n < kFirstModeMech || n >= kFirstModeMech + 5 || !g_HellBattle.mechLoaded[n - kFirstModeMech]) return 0;
  g_HellBattle.mechLoaded[n - kFirstModeMech] = 0;
  return 1;
}
