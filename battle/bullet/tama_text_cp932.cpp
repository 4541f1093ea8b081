// The bullet table's texts (Shift-JIS).
#include "battle/bullet/tama_text.h"

const char kTextTamaLoad[] = "弾DATA LOAD（%8d Byte）";
const char kTextTamaDel[] = "弾DATA DEL（%8d Byte）";
