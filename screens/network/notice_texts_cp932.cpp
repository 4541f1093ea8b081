// Labels and subtitles of the voice notice (compiled as CP932).
#include "screens/network/notice_texts.h"

const char* const kNoticeLabels[6] = {"入室", "離脱", "強制離脱", "反転", "吸収", "移動"};
const char* const kNoticeSubtitles[6] = {"ログイン", "ログアウト", "アボート", "フリップ・フロップ", "ドレイン", "ムーブ"};
