// Messages of the stage map (Shift-JIS).
#include "battle/map/map_internal.h"

// Holds the printf texts the map code reports with; callers' arguments must match the placeholders
// in order and type.
const char kTextMapOpenError[] = "Open Error :【%s】\n";
const char kTextMapVersionNotice[] = "マップバージョンが最新ではありません（%s)(%s）";
const char kTextMapChipCount[] = "   Map = %6d Byte   (   Chip数 : %6d)";
const char kTextDoorNotRegistered[] = "%d番の特殊アニメＯＢＪは登録されていません";
const char kTextDoorActionMissing[] = "アニメＯＢＪ%dの%d番は登録されていません";
