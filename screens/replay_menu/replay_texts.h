// Texts of the replay menu (CP932).
#pragma once

extern const char kReplayAskLoad[];  // "リプレイをロードしますか？"
extern const char kReplayAskSave[];  // "リプレイをセーブしますか？"
