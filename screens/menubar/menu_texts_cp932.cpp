// Texts of the menu bar (compiled as CP932). A character whose second byte
// is a backslash in CP932 (表 is 95 5C) is written as its bytes, which both
// compilers keep.
#include "screens/menubar/menu_texts.h"

const char* const kMenuHelpLines[20] = {
    "ウィンドウを閉じて画面を" "\x95\x5c" "示します",
    "メッセージを早送りします",
    "シナリオマップを" "\x95\x5c" "示します",
    "過去ログを" "\x95\x5c" "示します",
    "保存したデータを読み込みます",
    "現在のデータを保存します",
    "オプションの設定を行います",
    "ゲームを終了してタイトルに戻ります",
    "メニューを閉じます",
    "メニューを閉じてダイブに移行します",
    "兵器の装備と開発を行います",
    "模擬戦で機体の操縦を練習します",
    "情報を閲覧します",
    "シーンモードへ戻ります",
    "サバイバルモードを開始します",
    "サバイバルモードを再開します",
    "戦歴を閲覧します",
    "リプレイデータを再生します",
    "戦闘前から再開します",
    "ダイブポイントから再開します",
};
const char kMenuHelpOpen[] = "メニューを開きます";
const char kMenuHelpHellMode[] = "地獄モードを開始します";
const char kMenuAskTitle[] = "タイトルへ戻りますか？";
const char kMenuAskSceneMode[] = "シーンモードへ戻りますか？";
