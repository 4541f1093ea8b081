// The battle voices' texts (Shift-JIS).
#include "battle/voice/voice.h"

const char kTextVoiceMissing[] = "%s が、見つかりません。";
