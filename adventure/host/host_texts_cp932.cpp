// Texts the host commands and the wait step show (compiled as CP932).
#include "adventure/host/host_texts.h"

const char kHostSaveQuestion[] = "セーブしますか？";
const char kHostItemObtainedFormat[] = "『%s』を手に入れました";
const char kHostDevelopedFormat[] = "『%s』の開発が完了しました";
