// Stand-ins for the battle modes' services to the adventure side and the
// screens, until the battle modes are built: no battle is staged, so every
// director function leaves the script running and changes nothing, queries
// give the values of "no battle", loads report "not loaded". A module that
// lands replaces its lines.
#include "adventure/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"

// Battle start, run and end --------------------------------------------------------

BattleSnapshot g_BattleSnapshot;

// Stand-in: no battle side to start or run; the script goes on.
void BAT_Start() {}
void BAT_Run_Set(int) {}
void BAT_Begin() {}
// Stand-in: no battle, so the snapshot stays as it is and nothing is rebuilt.
void BAT_Snap_Save() {}
void BAT_Snap_Load() {}

// Stand-in until the director exists: the plain script-word setters.
void mSCR_Script_Wait() { AdvWaitMode = 0; }
void mSCR_Script_Hold() { AdvWaitMode = 16; }
// Stand-in: no scripted move runs.
int mSCR_Chk_MovEnd() { return 1; }
// Stand-in: the battle clock stands at 0 and every event slot is free.
int32_t mSCR_TimeLeft_Get(int selector) { return selector != 0 ? 9000 : 0; }

// Director functions ---------------------------------------------------------------

// The difficulty setting, at least 0.
int32_t mSCR_Difficulty_Get() { return g_SystemBlock.BattleDifficulty < 0 ? 0 : g_SystemBlock.BattleDifficulty; }
// Stand-in: no mech database yet.
void mSCR_MechDb_Set(int) {}
// Stand-in: no battle menu, result or continuous mode to switch to; the script goes on.
void mSCR_Mode_Menu() {}
void mSCR_Mode_Result() {}
void mSCR_Mode_Cont(int) {}
// Stand-in: no effects, streams, clock, map, animation objects, mechs or
// spawner without a battle; the calls change nothing.
void mSCR_Eft_Set(int, int, int, int) {}
void mSCR_EftStream_Start(int, int, int, int) {}
void mSCR_EftStream_Stop(int) {}
void mSCR_EftStream_Pos(int, int, int, int) {}
void mSCR_EftStream_Attach(int, int) {}
void mSCR_EftStream_Jitter(int, int) {}
void mSCR_Clock_Reset() {}
int32_t mSCR_Clock_Get(int which) { return which != 0 ? 0 : static_cast<int32_t>(FrameCount); }
int32_t mSCR_HitCount_Get() { return 0; }
void mSCR_Item_Set(int) {}
void Map_Scroll_Make(const char*, int) {}
void Map_Scroll_Del() {}
void Map_Scroll_Jump(int, int) {}
void Map_Scroll_Zoom(int, int, int, int) {}
void Map_Scroll_Quake(int, int, int) {}
void Map_Scroll_Speed(int, int, int) {}
void Map_Scroll_Spread(int) {}
void Map_Scroll_Search(int, int, int) {}
void Map_Scroll_Fix(int, int) {}
void Map_Scroll_Stop() {}
void mSCR_AnmObj_Play(int, int) {}
void mSCR_AnmObj_Stop(int) {}
void mSCR_Mech_Load(int, int, int) {}
void mSCR_Mech_Free(int, int) {}
void mSCR_Mech_Put(int, int, int, int, int, int, int, int) {}
void mSCR_Mech_Del(int) {}
void mSCR_Mech_Pos(int, int, int, int) {}
void mSCR_Mech_Angle(int, int) {}
void mSCR_Mech_Dir(int, int) {}
void mSCR_Mech_Speed(int, int, int) {}
void mSCR_Mech_Knock(int, int, int) {}
void mSCR_Mech_Lock(int, int) {}
void mSCR_Mech_View(int) {}
void mSCR_Mech_WazaGrade(int, int) {}
void mSCR_Mech_Reset(int, int) {}
void mSCR_Mech_Visible(int, int) {}
void mSCR_Mech_Unlisted(int, int) {}
void mSCR_Mech_Param(int, int) {}
void mSCR_Mech_GaugeAdd(int, int) {}
int32_t mSCR_Mech_HpRate(int) { return -1; }
void mSCR_Weapon_Load(int, int) {}
void mSCR_Weapon_Free(int, int) {}
void mSCR_Chr_Mov_Walk(int, int, int, int, int) {}
void mSCR_Chr_Mov_Turn(int, int, int) {}
void mSCR_Chr_Mov_Waza(int, int, int) {}
void mSCR_Chr_Mov_Anim(int, int, int, int) {}
void mSCR_Chr_Mov_Flag(int) {}
void mSCR_Chr_Mov_Act8(int) {}
void mSCR_Chr_Mov_Act9(int) {}
void mSCR_Chr_Mov_Act10(int) {}
void mSCR_Chr_Mov_Start() {}
// Stand-in: with no battle every condition holds at once; the script goes on.
void mSCR_Wait_MovEnd() {}
void mSCR_Wait_Land(int) {}
void mSCR_Wait_Zoom(int) {}
void mSCR_Wait_Camera() {}
void mSCR_Wait_AnmObj(int) {}
void mSCR_Wait_Time(int, int) {}
void mSCR_Wait_Waza(int) {}
void mSCR_Enm_Make(int) {}
void mSCR_Enm_Del() {}
void mSCR_Enm_Reset() {}
void mSCR_Enm_Set(int, int, int, int, int, int, int) {}
void mSCR_Event_Clear() {}
void mSCR_Event_Set(int, int, int, int) {}
int32_t mSCR_Event_Get() { return -1; }

// Demo arena ---------------------------------------------------------------------------

// Stand-in: no arena; each call gives the result its callers go on with.
int BMENU_Arena_Open() { return 1; }
int BMENU_Arena_Close() { return 2; }
int BMENU_Arena_Build() { return 1; }
int BMENU_Arena_Clear() { return 1; }
int BMENU_Arena_ListStep() { return 1; }
int BMENU_Arena_Setup() { return 0; }
int BMENU_Arena_Stop() { return 0; }
void BMENU_Arena_Step() {}
void BMENU_Arena_Play(int) {}
void BMENU_Arena_LayoutTop() {}
void BMENU_Arena_LayoutLow() {}
int BMENU_List_IsClosed() { return 1; }

// Replays and the continuous and extra modes -----------------------------------------------

// Stand-in: no replay reader, so no replay is read.
int RPL_Load(int, int) { return 0; }
int32_t RPL_Stage_Get() { return 0; }
int RPL_Clear() { return 1; }

ContStageRecord ContModeRecord;

// Stand-in: no continuous mode to number.
void CONT_SetSlot(int) {}
void CONT_SetReplayNo(int) {}
// Stand-in: no extra mode; the script goes on.
void HELL_Start() {}

// Battle results ---------------------------------------------------------------------------------

BattleResultSlot BattleResultSlots[kBattleResultSlots];
