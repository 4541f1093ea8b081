/*
 * Formats reports into a 1024-byte stack buffer, cutting longer ones, before printing them.
 */
#include "adventure/adv_debug.h"

#include <cstdarg>
#include <cstdio>

#include "engine/services.h"

void AdvDebugReport(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  SYS_DebugPrint("%s", buf);
}
