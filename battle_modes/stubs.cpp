// Stand-ins for the battle modes' services until their modules are built: each
// does the least its callers rely on. A module that lands replaces its lines.
#include "adventure/services.h"
#include "battle_modes/services.h"
#include "battle/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/extra/extra.h"

// What the mech task, the hit code and the defeat sequence call ----------------------

// The end countdown is the event delay the battle clock counts down.
void BAT_EndCountdown_Set(int frames) { EventDelay = static_cast<int8_t>(frames < 127 ? frames : 127); }
