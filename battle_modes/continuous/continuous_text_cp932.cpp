// The continuous mode's notices.
#include "battle_modes/continuous/continuous_text.h"

// Holds the mode's printf formats, with two %s each: the file or kind of thing comes first, then
// the reason, suffix or name.
const char kTextContNotSaved[] = "CONT_Reopen_Save: \"%s\" not written (%s)";
const char kTextContNotDeleted[] = "CONT_Reopen_Del: \"%s\" not removed (%s)";
const char kTextContNoResume[] = "CONT_Reopen_Load: \"%s\" refused: %s";
const char kTextContNewRun[] = "CONT_Setup: the run in \"%s\"%s cannot be resumed; a new run starts";
const char kTextContRunEnded[] = "CONT_Stage_Setup: the %s %s will not load; the run ends";
