// The battle HUD's notices (Shift-JIS).
#include "battle_modes/hud/hud_text.h"

const char kTextFadeSameLevel[] = "フェード処理のここってマズいのでは？";
const char kTextSightNotMech[] = "ロックオンサイトがメカ以外のモノをロックしている！！";
