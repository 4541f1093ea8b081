// The classic "SZDD" compressed files: a 14-byte header (magic, mode 'A', the
// missing last character of the name, u32 expanded size) and an LZSS body over
// a 4096-byte window filled with spaces, written from position 4096 - 16. Each
// flag byte, least significant bit first, tells whether the next token is a
// literal byte (bit set) or a match of two bytes: 12-bit window position and
// 4-bit length - 3.
#include <cstring>

#include "platform/bytes.h"
#include "platform/files.h"

namespace plat::fs {

namespace {
constexpr uint8_t kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr size_t kWindow = 4096;
}  // namespace

bool ExpandSzdd(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  if (!data && size) return false;
  ByteReader r(data, size);
  uint8_t magic[sizeof kMagic];
  if (!r.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
    out.assign(data, data + size);  // not compressed
    return true;
  }
  const uint8_t mode = r.U8();
  (void)r.U8();  // the missing last character of the name
  const uint32_t expanded = r.U32();
  if (!r.Ok() || mode != 'A') return false;
  // Each body byte yields at most 18 / 2 = 9 output bytes: a larger size is a lie.
  if (static_cast<uint64_t>(expanded) > static_cast<uint64_t>(r.Remaining()) * 9) return false;
  std::vector<uint8_t> result;
  result.reserve(expanded);

  uint8_t window[kWindow];
  std::memset(window, ' ', sizeof(window));
  size_t wpos = kWindow - 16;
  while (!r.AtEnd()) {
    const uint8_t flags = r.U8();
    for (int bit = 0; bit < 8 && !r.AtEnd(); ++bit) {
      if (flags & (1u << bit)) {
        const uint8_t c = r.U8();
        if (result.size() >= expanded) return false;
        result.push_back(c);
        window[wpos] = c;
        wpos = (wpos + 1) & (kWindow - 1);
      } else {
        const uint8_t b1 = r.U8(), b2 = r.U8();
        if (!r.Ok()) return false;  // match cut off
        size_t from = static_cast<size_t>(b1) | (static_cast<size_t>(b2 & 0xF0) << 4);
        const size_t len = static_cast<size_t>(b2 & 0x0F) + 3;
        if (result.size() + len > expanded) return false;
        for (size_t k = 0; k < len; ++k) {
          const uint8_t c = window[from];
          from = (from + 1) & (kWindow - 1);
          result.push_back(c);
          window[wpos] = c;
          wpos = (wpos + 1) & (kWindow - 1);
        }
      }
    }
  }
  if (result.size() != expanded) return false;  // truncated body
  out = std::move(result);
  return true;
}

// The compressed files read this way are small setup files.
constexpr size_t kMaxSzddFileSize = size_t{64} << 20;

bool ReadExpanded(std::string_view winName, std::vector<uint8_t>& out) {
  std::vector<uint8_t> raw;
  if (!ReadAll(winName, raw, kMaxSzddFileSize)) {
    out.clear();
    return false;
  }
  return ExpandSzdd(raw.data(), raw.size(), out);
}

}  // namespace plat::fs
