// Messages of the display device (compiled to CP932).
#include "engine/display/display_text.h"

namespace display_text {
const char* const kErrorCaption = "エラー";
const char* const kInitFailed = "DirectDrawの初期化に失敗しました。\nプログラムを強制終了します。";
const char* const kInfoCaption = "情報";
const char* const kNoWindowMode = "ウィンドウモードでは実行できません。\nフルスクリーンモードで実行します。";
}  // namespace display_text
