// Texts of the save and load menu (CP932).
#pragma once

extern const char kSaveAskLoad[];     // "ロードしますか？"
extern const char kSaveAskSave[];     // "セーブしますか？"
extern const char kSaveFailed[];      // "セーブできませんでした"
extern const char kSaveBracket[];     // "【", the start of a caption of its own
extern const char kSaveClearsLabel[]; // "クリアした回数"
extern const char kSaveClearsFormat[];  // "%8d 回"
