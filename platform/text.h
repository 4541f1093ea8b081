// Code-page conversion. Game text is Shift-JIS (CP932) throughout; it is turned
// into UTF-8 only where it leaves for the OS (window titles, message boxes,
// stderr, file names on disk).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// CP932 to UTF-8; bytes that cannot be converted become U+FFFD.
std::string Cp932ToUtf8(std::string_view sjis);

// UTF-8 to CP932; characters without a CP932 form become '?'.
std::string Utf8ToCp932(std::string_view utf8);

// The same conversions without replacement: nothing when any byte or
// character has no form in the other code page.
std::optional<std::string> Cp932ToUtf8Exact(std::string_view sjis);
std::optional<std::string> Utf8ToCp932Exact(std::string_view utf8);

// True when the byte starts a two-byte CP932 character.
inline bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace plat
