// Stand-ins for the battle modes' services to the adventure side and the
// screens, until the battle modes are built: no battle is staged, so every
// director function leaves the script running and changes nothing, queries
// give the values of "no battle", loads report "not loaded". A module that
// lands replaces its lines.
#include "adventure/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"

// Replays and the continuous and extra modes -----------------------------------------------

ContStageRecord ContModeRecord;

// Stand-in: no continuous mode to number or start.
void CONT_SetStartKind(int) {}
void CONT_SetSlot(int) {}
void CONT_SetReplayNo(int) {}
