// The replay menu's questions (Shift-JIS).
#include "screens/replay_menu/replay_texts.h"

const char kReplayAskLoad[] = "リプレイをロードしますか？";
const char kReplayAskSave[] = "リプレイをセーブしますか？";
