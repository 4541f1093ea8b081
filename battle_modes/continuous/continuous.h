// The continuous battle mode (game mode 7): an endless run of stages against
// generated lineups, recorded as a replay and suspended after every stage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle_modes/services.h"

constexpr int kContRoster = 74;
constexpr int kContMaps = 107;
constexpr int kContTiers = 5;
constexpr int kContLineup = 5;
constexpr size_t kContSuspendSize = kPilotSkillBlockSize + ContStageRecord::kSize;
static_assert(kContSuspendSize == 10876);

struct ContState {
  int8_t state;       // 0..7
  int8_t startKind;   // 0 new run, 1 resume, 2 playback
  uint32_t stagesSetUp;
  uint32_t stage;
  uint32_t slot;
  uint32_t playbackStart;
  uint32_t roster[kContRoster];
  int32_t lineup[kContLineup];  // pool index per tier, -1 none
  int8_t tiers;
  int8_t lineupCount;
  int8_t mapIndex;
  int8_t loadedMap;
};

struct ContTier {
  int32_t used;
  int32_t size;
  int32_t cycles;
  int32_t level[kContRoster];
  int32_t usedFlag[kContRoster];
};
struct ContPool {
  int32_t budget;
  uint32_t newMap;
  ContTier tier[kContTiers];
};
static_assert(sizeof(ContPool) == 3028);

extern ContState g_Cont;
extern ContPool g_ContPool;

// Roster rows of the enemy pool and the stage maps, in run order.
extern const uint32_t kContRosterList[kContRoster];
extern const char* const kContMapCodes[kContMaps];

void CONT_SetStartKind(int kind);
// A run's start: the pool, stage 0 on the first map, tier 0 alone, no lineup.
void CONT_Reset();
// Ends the battle of a run (shared with the extra mode).
void CONT_BattleEnd();
// The enemy generator: its start, one stage's lineup, and the lineups of
// stages 0..n-1 in turn (the new-map flag ORed over them).
void CONT_Pool_Init();
void CONT_Pool_Pick();
void CONT_Pool_Replay(int n);

int CONT_Reopen_Save(TASK* mech);
int CONT_Reopen_Load(int slot);
// The suspend file's image of the player's block 0 and the stage record.
std::vector<uint8_t> CONT_Reopen_Image();
// Reads an image into the block and the record only when all of it holds;
// why (a static text) says what did not.
bool CONT_Reopen_Parse(const uint8_t* data, size_t size, PilotSkillBlock* block, ContStageRecord* record,
                       const char** why);
