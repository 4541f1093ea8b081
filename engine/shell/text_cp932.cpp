/*
 * Defines constant message texts that get external linkage from the header's extern declarations;
 * without this include, const would keep them local to this file.
 */
#include "engine/shell/text_cp932.h"

const char kTextNoticeCaption[] = "伝達事項";
// SYS_Notice picks an entry by random number modulo 3, so all three must be non-null.
const char* const kTextNoticeFaces[3] = {
    "(´･ω･`)",
    "(`･ω･´)",
    "y=ｰ( ﾟдﾟ)･∵.　",
};
const char kTextTaskPoolAllocated[] = "TASK_DATA に %d Byte のメモリを確保しました";
const char kTextOutOfMemory[] = "メモリ不足です";
const char kTextErrorCaption[] = "エラー";
const char kTextExecInUse[] = "Exec使用中(tNo = %d, eNo = %d)";
const char kTextFuncChangeRange[] = "ERROR:TASK_Func_Change関数（タスク処理関数を範囲外指定(%d)）";
const char kTextQuit[] = " ( 終了 ) ";
const char kTextDisplayInitFailed[] = "DirectDrawの初期化に失敗しました";
