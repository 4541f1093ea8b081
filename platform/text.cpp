#include "platform/text.h"

#include <iconv.h>

#include <cerrno>

namespace plat {

namespace {

// One conversion descriptor per direction and thread (iconv_t is not shareable).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts one run of bytes as far as it goes. Returns the bytes consumed;
  // *stop is the errno that ended the run (0 when everything was converted).
  size_t Run(const char* in, size_t n, std::string& out, int* stop) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    size_t left = n;
    *stop = 0;
    while (left > 0) {
      char buf[512];
      char* dst = buf;
      size_t room = sizeof(buf);
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (r == static_cast<size_t>(-1)) {
        if (errno == E2BIG) continue;
        *stop = errno;
        break;
      }
    }
    return n - left;
  }

 private:
  iconv_t cd_;
};

Converter& ToUtf8() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}
Converter& ToCp932() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

bool IsSjisTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Length of the UTF-8 sequence that starts with c (1 for a stray byte).
size_t Utf8Length(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF4) return 4;
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC2) return 2;
  return 1;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() + sjis.size() / 2);
  Converter& cv = ToUtf8();
  size_t pos = 0;
  while (pos < sjis.size()) {
    if (!cv.ok()) {
      // No converter: ASCII passes, everything else is replaced.
      unsigned char c = static_cast<unsigned char>(sjis[pos]);
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        ++pos;
      } else {
        out += "\xEF\xBF\xBD";
        pos += (IsSjisLead(c) && pos + 1 < sjis.size()) ? 2 : 1;
      }
      continue;
    }
    int stop = 0;
    pos += cv.Run(sjis.data() + pos, sjis.size() - pos, out, &stop);
    if (stop == 0) break;
    // An unconvertible byte or pair becomes one U+FFFD: a lead byte with a
    // valid trail byte stands for one character, anything else for itself.
    unsigned char c = static_cast<unsigned char>(sjis[pos]);
    out += "\xEF\xBF\xBD";
    if (IsSjisLead(c) && pos + 1 < sjis.size() && IsSjisTrail(static_cast<unsigned char>(sjis[pos + 1])))
      pos += 2;
    else
      pos += 1;
  }
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  Converter& cv = ToCp932();
  size_t pos = 0;
  while (pos < utf8.size()) {
    if (!cv.ok()) {
      unsigned char c = static_cast<unsigned char>(utf8[pos]);
      out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
      pos += c < 0x80 ? 1 : Utf8Length(c);
      continue;
    }
    int stop = 0;
    pos += cv.Run(utf8.data() + pos, utf8.size() - pos, out, &stop);
    if (stop == 0) break;
    // Skip the whole character that has no CP932 form (or the stray byte).
    size_t len = Utf8Length(static_cast<unsigned char>(utf8[pos]));
    size_t n = 1;
    while (n < len && pos + n < utf8.size() && (static_cast<unsigned char>(utf8[pos + n]) & 0xC0) == 0x80) ++n;
    out.push_back('?');
    pos += n;
  }
  if (pos > utf8.size()) pos = utf8.size();
  return out;
}

namespace {
std::optional<std::string> Exact(Converter& cv, std::string_view in) {
  if (!cv.ok()) return std::nullopt;
  std::string out;
  int stop = 0;
  if (cv.Run(in.data(), in.size(), out, &stop) != in.size() || stop != 0) return std::nullopt;
  return out;
}
}  // namespace

std::optional<std::string> Cp932ToUtf8Exact(std::string_view sjis) { return Exact(ToUtf8(), sjis); }
std::optional<std::string> Utf8ToCp932Exact(std::string_view utf8) { return Exact(ToCp932(), utf8); }

}  // namespace plat
