// Stand-ins for the battle modes' services to the adventure side and the
// screens, until the battle modes are built: no battle is staged, so every
// director function leaves the script running and changes nothing, queries
// give the values of "no battle", loads report "not loaded". A module that
// lands replaces its lines.
#include "adventure/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"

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

ContStageRecord ContModeRecord;

// Stand-in: no continuous mode to number or start.
void CONT_SetStartKind(int) {}
void CONT_SetSlot(int) {}
void CONT_SetReplayNo(int) {}
