// The computer-opponent module's texts (Shift-JIS).
#include "battle/cpu/cpu_text.h"

const char kTextCpuLoad[] = "●メモリ確保 ： メカNo.%2dＣＰＵデータ ： %d Byte";
const char kTextCpuFree[] = "○メモリ解放 ： メカNo.%2dＣＰＵデータ ： %d Byte";
