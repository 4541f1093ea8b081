// Characters of the message layout in Shift-JIS.
#include "adventure/message/message_text.h"

const char kSjisComma[] = "、";
const char kSjisPeriod[] = "。";
const char kSjisEllipsis[] = "…";
