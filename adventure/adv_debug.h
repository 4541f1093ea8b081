// Debug reports of the adventure side (bad data files, bad scripts, misuse).
#pragma once

// printf-style; one line to the engine's debug print.
void AdvDebugReport(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
