// Texts of the save and load menu (compiled as CP932).
#include "screens/savemenu/save_texts.h"

const char kSaveAskLoad[] = "ロードしますか？";
const char kSaveAskSave[] = "セーブしますか？";
const char kSaveFailed[] = "セーブできませんでした";
const char kSaveBracket[] = "【";
const char kSaveClearsLabel[] = "クリアした回数";
const char kSaveClearsFormat[] = "%8d 回";
