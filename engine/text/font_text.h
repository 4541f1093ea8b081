// Debug messages of the bitmap fonts (compiled to CP932).
#pragma once

namespace font_text {
extern const char* const kUnknownHalf;  // format: the byte
extern const char* const kUnknownFull;  // format: lead byte, trail byte, code
}  // namespace font_text
