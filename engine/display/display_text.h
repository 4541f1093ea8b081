// Messages of the display device, CP932.
#pragma once

namespace display_text {
extern const char* const kErrorCaption;
extern const char* const kInitFailed;
extern const char* const kInfoCaption;
extern const char* const kNoWindowMode;
}  // namespace display_text
