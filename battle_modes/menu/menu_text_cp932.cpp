// The battle menu's texts (Shift-JIS).
#include "battle_modes/menu/menu_text.h"

// Holds the battle menu's strings as constant data; the three panel formats each take exactly one
// argument, so a changed conversion must be matched where it is printed.
const char* const kTextCommands[7] = {"兵器装備", "練習", "兵器開発", "情報", "ファイル", "オプション", "戦闘開始"};
const char kTextPanelClass[] = "　　　　分類　：　%s";
const char kTextPanelRange[] = "　得意間合い　：　%s";
const char kTextPanelCount[] = "戦闘した回数　：　%d";
const char* const kTextRanges[3] = {"近距離", "遠距離", "ｵｰﾙﾗｳﾝﾄﾞ"};
const char kTextPanelNoText[] = "？？？？？？？？？？？？？？？？？？？？？？？";
const char kTextUnknownName[] = "- UNKNOWN -";
const char* const kMechClassNames[3] = {"", "", ""};
const char* const kMechDescriptions[75][5] = {};
