// The battle-end countdown, started by the defeat of the player or of the last
// enemy: the event delay the battle clock counts down, held to the 127 frames
// its byte can count.
#include "battle_modes/director/director.h"
#include "battle_modes/services.h"

void BAT_EndCountdown_Set(int frames) { EventDelay = static_cast<int8_t>(frames < 127 ? frames : 127); }
