#include "platform/debug.h"

#include <unistd.h>

#include <mutex>

#include "platform/text.h"

namespace plat {

namespace {
std::mutex g_mutex;
bool g_capture = false;
std::string g_captured;

void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;  // nothing sensible to do when stderr is gone
    done += static_cast<size_t>(n);
  }
}
}  // namespace

void DebugOutput(std::string_view sjis) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_capture) {
      g_captured.append(sjis);
      return;
    }
  }
  // The text is meant for a Windows debugger, with "\r\n" line ends; the
  // terminal gets plain '\n'.
  std::string utf8 = Cp932ToUtf8(sjis);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    out.push_back(utf8[i]);
  }
  WriteAll(STDERR_FILENO, out);
}

namespace debugcapture {
void Enable(bool on) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_capture = on;
  g_captured.clear();
}
std::string Take() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::string s;
  s.swap(g_captured);
  return s;
}
}  // namespace debugcapture

}  // namespace plat
