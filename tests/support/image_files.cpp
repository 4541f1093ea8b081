/*
 * Builds image and compressed files in memory, byte by byte, with little-endian fields. Put16 and
 * Put32 are the shared base: they write at a fixed offset and grow the vector when it is too
 * short, so a header can be appended or patched with the same call. MakeGrp and MakeBmp lay a
 * header before pixel data, and SzddCompress packs arbitrary bytes while mirroring the window its
 * decoder will hold.
 */
#include "tests/support/image_files.h"

#include <algorithm>

#include "engine/display/pack.h"

namespace fixtures {

void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  if (v.size() < at + 2) v.resize(at + 2);
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  if (v.size() < at + 4) v.resize(at + 4);
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

std::vector<uint8_t> MakeGrp(char version, uint16_t depth, int32_t width, int32_t height,
                             const std::vector<uint8_t>& body) {
  // Three signature bytes, a 2-byte depth and two 4-byte sizes make the 13 bytes of
  // kGrpBodyOffset.
  std::vector<uint8_t> f = {'G', 'R', static_cast<uint8_t>(version)};
  Put16(f, 3, depth);
  Put32(f, 5, static_cast<uint32_t>(width));
  Put32(f, 9, static_cast<uint32_t>(height));
  if (version == '2') {
    const std::vector<uint8_t> packed = PACK_Pack(body.data(), body.size());
    f.insert(f.end(), packed.begin(), packed.end());
  } else {
    f.insert(f.end(), body.begin(), body.end());
  }
  return f;
}

std::vector<uint8_t> MakeBmp(const BmpLayout& s) {
  const size_t entries = std::max<size_t>(s.palette.size(), s.clrUsed);
  // Compression 3 (bit fields) has three 4-byte colour masks where the palette would be.
  const size_t table = s.compression == 3 ? 12 : entries * 4;
  // Rounds a row up to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 =
  // 16 bytes for 15 bytes of pixels.
  const size_t stride = (static_cast<size_t>(s.bitCount) * s.width + 31) / 32 * 4;
  const size_t offBits = 14 + 40 + table;
  const size_t total = offBits + stride * s.height;
  std::vector<uint8_t> f(total, 0);
  f[0] = 'B';
  f[1] = 'M';
  // A size given in the layout is written as it is and does not change the real length, so a test
  // can make the header disagree with the file.
  Put32(f, 2, static_cast<uint32_t>(s.fileSize < 0 ? total : static_cast<size_t>(s.fileSize)));
  Put32(f, 10, static_cast<uint32_t>(offBits));
  Put32(f, 14, 40);
  Put32(f, 18, static_cast<uint32_t>(s.width));
  Put32(f, 22, static_cast<uint32_t>(s.height));
  Put16(f, 26, 1);
  Put16(f, 28, s.bitCount);
  Put32(f, 30, s.compression);
  Put32(f, 34, static_cast<uint32_t>(s.sizeImage < 0 ? stride * s.height : static_cast<size_t>(s.sizeImage)));
  Put32(f, 46, s.clrUsed);
  if (s.compression == 3) {
    Put32(f, 54, 0x7c00);
    Put32(f, 58, 0x03e0);
    Put32(f, 62, 0x001f);
  } else {
    for (size_t i = 0; i < s.palette.size(); ++i) {
      // The file stores blue, green, red and a zero byte. Entries that clrUsed adds beyond the
      // palette stay black.
      f[54 + 4 * i] = s.palette[i][2];
      f[54 + 4 * i + 1] = s.palette[i][1];
      f[54 + 4 * i + 2] = s.palette[i][0];
    }
  }
  const size_t rowBytes = static_cast<size_t>(s.bitCount) * s.width / 8;
  for (int32_t y = 0; y < s.height; ++y) {
    const size_t from = static_cast<size_t>(y) * rowBytes;
    // When pixels runs short, the remaining rows stay zero.
    if (from + rowBytes > s.pixels.size()) break;
    std::copy_n(s.pixels.begin() + static_cast<std::ptrdiff_t>(from), rowBytes,
                f.begin() + static_cast<std::ptrdiff_t>(offBits + (s.height - 1 - y) * stride));
  }
  return f;
}

std::vector<uint8_t> SzddCompress(const std::vector<uint8_t>& data, char missing) {
  std::vector<uint8_t> out = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', static_cast<uint8_t>(missing)};
  Put32(out, 10, static_cast<uint32_t>(data.size()));
  constexpr size_t kMask = 4095;
  std::vector<uint8_t> ring(4096, ' ');
  // Writing starts at window position 4080, and the decoder must start there too.
  size_t wpos = 4096 - 16, pos = 0;
  while (pos < data.size()) {
    const size_t flagAt = out.size();
    out.push_back(0);
    for (int bit = 0; bit < 8 && pos < data.size(); ++bit) {
      const size_t max = std::min<size_t>(18, data.size() - pos);
      size_t best = 0, bestFrom = 0;
      // Tries each window position; with fewer than 3 bytes left no match can pay off, so the
      // search is skipped.
      for (size_t from = 0; from < 4096 && max >= 3; ++from) {
        size_t k = 0;
        for (; k < max; ++k) {
          // The byte the decoder will read: one written earlier in this match,
          // or what the window holds now.
          const size_t q = (from + k) & kMask;
          // A match may run into the bytes it produces itself. With wpos 4081 and from 4080, k = 1
          // reads position 4081, where ahead is 0, so the byte is data[pos]; this is how a run of
          // one byte is packed.
          const size_t ahead = (q - wpos) & kMask;
          const uint8_t c = ahead < k ? data[pos + ahead] : ring[q];
          if (c != data[pos + k]) break;
        }
        if (k > best) {
          best = k;
          bestFrom = from;
        }
      }
      if (best >= 3) {
        out.push_back(static_cast<uint8_t>(bestFrom));
        // The 12-bit position and the length share two bytes: position 0xABC with length 5 becomes
        // 0xBC, 0xA2.
        out.push_back(static_cast<uint8_t>(((bestFrom >> 4) & 0xF0) | (best - 3)));
      } else {
        best = 1;
        // A set flag bit marks a literal, a clear one a match.
        out[flagAt] |= static_cast<uint8_t>(1u << bit);
        out.push_back(data[pos]);
      }
      for (size_t k = 0; k < best; ++k) {
        ring[wpos] = data[pos + k];
        wpos = (wpos + 1) & kMask;
      }
      pos += best;
    }
  }
  return out;
}

}  // namespace fixtures
