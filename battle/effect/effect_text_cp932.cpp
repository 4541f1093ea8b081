// The effect module's texts (Shift-JIS).
#include "battle/effect/effect.h"

const char kTextEftMissing[] = "EFTがない(%s)";
const char kTextEftDelUnused[] = "EFT_Spr_Del：登録してないのに消そうとした";
const char kTextStreamBusy[] = "%d番のエフェクト垂れ流し処理は使用中だよ！";
const char kTextStreamUnused[] = "%d番のエフェクト垂れ流し処理は使われてないよ！";
const char kTextStreamNoMech[] = "%d番のメカなんぞおらん！";
