// The skill records' and the phase engine's texts (Shift-JIS).
#include "battle/skill/waza_text.h"

// Holds the texts as Shift-JIS bytes; the format strings must keep their %d and %s in the argument
// order given in the header.
const char kTextWazaNewName[] = "（■新規技）";
const char kTextWazaLoad[] = "技DATA LOAD（%8d Byte）［メカNo.%2d:%s:技数%d］";
const char kTextWazaDel[] = "技DATA DEL（%8d Byte）［メカNo.%2d:%s］";
const char kTextWazaClockNegative[] = "超技カウンタがマイナスなったよ！？";
const char kTextWazaSmokeNotEffect[] = "⑤ﾐｻｲﾙ煙のところがエフェクト以外の情報になってる！！";
const char kTextWazaSeLoopFull[] = "ERROR !!! 技効果音ループ指定しすぎ";
const char kTextWazaSeNotHeld[] = "警告：使われていない技効果音を停止しようとした";
