// The mech task's texts (Shift-JIS).
#include "battle/mech/meka_text.h"

const char kTextMekaIdTaken[] = "メカID %d はすでに呼ばれてる";
