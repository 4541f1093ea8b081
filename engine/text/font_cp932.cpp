// Debug messages of the bitmap fonts (compiled to CP932).
#include "engine/text/font_text.h"

namespace font_text {
const char* const kUnknownHalf = "未登録フォント(0x%x)";
const char* const kUnknownFull = "未登録フォント(%c%c:0x%x)";
}  // namespace font_text
