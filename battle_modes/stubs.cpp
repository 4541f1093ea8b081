// Stand-ins for the battle modes' services until their modules are built: each
// does the least its callers rely on. A module that lands replaces its lines.
#include "adventure/services.h"
#include "battle_modes/services.h"
#include "battle/services.h"
#include "battle_modes/director/director.h"

// Continuous and extra modes -----------------------------------------------------

// Stand-in: the mode is left at once.
int CONT_Run() { return 2; }
// Stand-in: the mode is left at once.
int HELL_Run() { return 2; }

// What the mech task, the hit code and the defeat sequence call ----------------------

// The end countdown is the event delay the battle clock counts down.
void BAT_EndCountdown_Set(int frames) { EventDelay = static_cast<int8_t>(frames < 127 ? frames : 127); }
// Stand-in until the continuous mode: nothing stored.
void CONT_Replay_Save() {}
void CONT_Reopen_Del(int) {}

// Later parts the director calls ------------------------------------------------------

// Stand-in until the extra mode's stage record: the five loaded flags of
// mech numbers 75..79 kept here.
namespace {
uint8_t g_hellMechFlags[5];
}
int HELL_MechFlag_Set(int n) {
  if (n < 75 || n > 79 || g_hellMechFlags[n - 75]) return 0;
  g_hellMechFlags[n - 75] = 1;
  return 1;
}
int HELL_MechFlag_Clear(int n) {
  if (n < 75 || n > 79 || !g_hellMechFlags[n - 75]) return 0;
  g_hellMechFlags[n - 75] = 0;
  return 1;
}
