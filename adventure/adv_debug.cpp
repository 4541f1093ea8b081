#include "adventure/adv_debug.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/debug.h"

void AdvDebugReport(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  std::string text(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
  text.push_back('\n');
  plat::DebugOutput(text);
}
