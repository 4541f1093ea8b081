// Debug output: the text (CP932) is converted to UTF-8 and written to stderr.
#pragma once
#include <string>
#include <string_view>

namespace plat {

void DebugOutput(std::string_view sjis);

// Tests can capture the debug output instead of sending it to stderr.
namespace debugcapture {
void Enable(bool on);
// Everything written since the last Take (or Enable), as given (CP932).
std::string Take();
}  // namespace debugcapture

}  // namespace plat
