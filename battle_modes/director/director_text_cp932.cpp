// The battle director's notices (Shift-JIS).
#include "battle_modes/director/director_text.h"

// Defines the notice texts the director's modules print, some plain sentences and some printf
// formats. A format's conversions must keep the number, order and types its callers pass, as
// nothing here checks them. Including the header matters: its extern declarations give these const
// arrays external linkage, which they would otherwise lack.
const char kTextItemNumber[] = "アイテム番号変だよ : %d";
const char kTextScrollSearch[] = "Map_Scroll_Searchエラー  ID:%d のメカはセットされてない";
const char kTextMechLoadedTwice[] = "すでにロードしてるメカデータ(%d:%s)をまたロードしようとした。";
const char kTextMechNotLoaded[] = "ロードしてないメカデータ(%d:%s)を消そうとした。";
const char kTextWeaponNoMech[] = "メカロードしてないのに兵器ロードしようとした。";
const char kTextWeaponNone[] = "何も兵器ロードしないのかＹＯ！";
const char kTextWeaponFull[] = "兵器ロード回数が最大値超えた。";
const char kTextWeaponFreeNoMech[] = "メカロードしてないのに兵器消そうとした。";
const char kTextWeaponFreeNone[] = "何も兵器削除しないのかＹＯ！";
const char kTextWeaponNotLoaded[] = "ロードしてない兵器を消そうとした。";
// Has no conversions of its own, so mSCR_Event_Set prints it through a separate %s format.
const char kTextEventSlots[] = "スクリプトのイベント設定数が最大を超えました";
const char kTextChrMovFull[] = "mSCR_Chr_Mov_Set関数のエラー：最大範囲を超えて移動情報を設定しようとしました。";
const char kTextBadMechId[] = "%s: mech ID %d is outside 0..31";
const char kTextBadMechNumber[] = "%s: mech number %d is outside 0..79";
const char kTextBadTeam[] = "%s: team %d is outside 0..3";
const char kTextSlotTaken[] = "mSCR_Mech_Put: mech ID %d is already placed";
const char kTextSlotEmpty[] = "%s: no mech is placed at ID %d";
const char kTextNoTask[] = "%s: no task could be made";
const char kTextBadPlace[] = "%s: position (%d, %d, %d) lies beyond +-%d";
const char kTextBadValue[] = "%s: value %d lies beyond +-%d";
const char kTextBadLevel[] = "%s: level %d is outside -128..127";
// The lower end, -4, is kSelNone.
const char kTextBadWeapon[] = "%s: weapon selector %d is outside -4..32767";
// The limit passed is INT32_MAX / 4, printed as 536870911.
const char kTextBadEventValue[] = "mSCR_Event_Set: slot %d values %d, %d lie beyond +-%d";
