// Shift-JIS texts of the shell, the task pool and the utilities (defined in
// text_cp932.cpp, compiled to CP932 bytes).
#pragma once

extern const char kTextNoticeCaption[];
extern const char* const kTextNoticeFaces[3];
extern const char kTextTaskPoolAllocated[];  // format: %d bytes
extern const char kTextOutOfMemory[];
extern const char kTextErrorCaption[];
extern const char kTextExecInUse[];          // format: task index, slot
extern const char kTextFuncChangeRange[];    // format: step
extern const char kTextQuit[];
extern const char kTextDisplayInitFailed[];
