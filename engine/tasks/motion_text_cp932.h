// Shift-JIS texts of the motion vectors and the event ranges (defined in
// motion_text_cp932.cpp, compiled to CP932 bytes).
#pragma once

extern const char kTextVectorOverflow[];
extern const char kTextEventRangesFull[];
