// Debug reports of the adventure side (bad data files, bad scripts).
#pragma once

// printf-style; the text goes to the debug output with a trailing newline.
void AdvDebugReport(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
