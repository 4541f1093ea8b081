// Little-endian fields of stored formats, read and written byte by byte so
// that alignment and the host's byte order never matter.
//
// ByteReader is the one cursor every file reader reads through: it walks a
// span it does not own, and any read past the end sets a sticky error and
// yields zeros, so a reader can decode a whole record and test Ok() once.
// ByteWriter appends to a vector in the same field order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace plat::le {

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace plat::le

namespace plat {

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const uint8_t* data, size_t size) : data_(size ? data : nullptr), size_(data ? size : 0) {}
  explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

  bool Ok() const { return ok_; }
  // Marks the data bad (a reader's own check failed); sticky like an overrun.
  void Fail() { ok_ = false; }

  size_t Size() const { return size_; }
  size_t Pos() const { return pos_; }
  size_t Remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ == size_; }
  // True when n more bytes can be read (does not fail).
  bool Has(size_t n) const { return n <= Remaining(); }

  uint8_t U8() {
    const uint8_t* p = Take(1);
    return p ? p[0] : 0;
  }
  uint16_t U16() {
    const uint8_t* p = Take(2);
    return p ? le::Get16(p) : 0;
  }
  uint32_t U32() {
    const uint8_t* p = Take(4);
    return p ? le::Get32(p) : 0;
  }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }

  // Copies n bytes; on an overrun the destination is zero-filled.
  bool Bytes(void* out, size_t n) {
    const uint8_t* p = Take(n);
    if (!p) {
      if (n) std::memset(out, 0, n);
      return false;
    }
    if (n) std::memcpy(out, p, n);
    return true;
  }
  // A fixed text field of `field` bytes copied into out[cap]: cut at the
  // field's first NUL and at cap - 1, always NUL-terminated.
  bool Text(char* out, size_t cap, size_t field) {
    const uint8_t* p = Take(field);
    if (cap == 0) return p != nullptr;
    size_t n = 0;
    if (p)
      while (n < field && n + 1 < cap && p[n] != 0) ++n;
    if (n) std::memcpy(out, p, n);
    out[n] = '\0';
    return p != nullptr;
  }
  // The next n bytes as a span (empty on an overrun).
  std::span<const uint8_t> Span(size_t n) {
    const uint8_t* p = Take(n);
    return p ? std::span<const uint8_t>(p, n) : std::span<const uint8_t>();
  }
  // A reader over the next n bytes; the parent moves past them.
  ByteReader Sub(size_t n) {
    const uint8_t* p = Take(n);
    ByteReader r(p, p ? n : 0);
    if (!p) r.Fail();
    return r;
  }
  void Skip(size_t n) { (void)Take(n); }
  // Moves to an absolute offset (<= Size()).
  bool Seek(size_t pos) {
    if (pos > size_) {
      ok_ = false;
      return false;
    }
    pos_ = pos;
    return true;
  }
  // Pointer at the cursor (or null when nothing is held).
  const uint8_t* Here() const { return data_ ? data_ + pos_ : nullptr; }

 private:
  // The next n bytes, or null on an overrun. A read of 0 bytes that fits
  // gives a non-null pointer even over an empty span.
  const uint8_t* Take(size_t n) {
    static const uint8_t kNone = 0;
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return nullptr;
    }
    // Without bytes only an empty read can pass.
    if (!data_) {
      if (n == 0) return &kNone;
      ok_ = false;
      return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  // A fixed text field of `field` bytes: the text cut to field - 1, then zeros.
  void Text(std::string_view s, size_t field) {
    size_t n = s.size() < field ? s.size() : (field ? field - 1 : 0);
    Bytes(s.data(), n);
    Zeros(field - n);
  }
  void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }
  size_t Size() const { return out_.size(); }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace plat
