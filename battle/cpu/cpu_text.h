// Shift-JIS texts of the computer-opponent module (cpu_text_cp932.cpp).
#pragma once

extern const char kTextCpuLoad[];  // format: mech number, bytes
extern const char kTextCpuFree[];  // format: mech number, bytes
