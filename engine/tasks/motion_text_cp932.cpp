/*
 * Defines the two message texts; EVT_FindFree prints the second.
 */
#include "engine/tasks/motion_text_cp932.h"

const char kTextVectorOverflow[] = "ERROR!!!! : ベクトルデータがオーバーした";
const char kTextEventRangesFull[] = "イベント範囲情報が最大数を超えました！";
