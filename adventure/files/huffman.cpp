#include "adventure/files/huffman.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int kLeafCount = 256;
constexpr int kNodeCount = 511;  // 256 leaves and up to 255 internal nodes

// The tree built from the byte counts; nodes 0..255 are leaves.
struct EncodeTree {
  std::array<uint64_t, kNodeCount> count{};
  std::array<int, kNodeCount> left{};
  std::array<int, kNodeCount> right{};
  int root = 0;
  // Code of each leaf, root end first, as bits (up to 255 of them).
  std::array<std::array<uint64_t, 4>, kLeafCount> code{};
  std::array<int, kLeafCount> length{};
};

struct Heap {
  const std::array<uint64_t, kNodeCount>& count;
  std::array<int, kLeafCount + 1> at{};
  int n = 0;

  // On equal counts the left child is taken, and the node being sifted stays
  // above an equal child.
  void SiftDown(int i) {
    int k = at[i];
    while (2 * i <= n) {
      int j = 2 * i;
      if (j < n && count[at[j]] > count[at[j + 1]]) ++j;
      if (count[k] <= count[at[j]]) break;
      at[i] = at[j];
      i = j;
    }
    at[i] = k;
  }
};

void AssignCodes(EncodeTree& t, int node, std::array<uint64_t, 4> bits, int len) {
  if (node < kLeafCount) {
    t.code[node] = bits;
    t.length[node] = len;
    return;
  }
  AssignCodes(t, t.left[node], bits, len + 1);
  bits[len >> 6] |= uint64_t{1} << (63 - (len & 63));
  AssignCodes(t, t.right[node], bits, len + 1);
}

void BuildTree(EncodeTree& t, const uint8_t* in, size_t inSize) {
  for (size_t i = 0; i < inSize; ++i) ++t.count[in[i]];
  Heap h{t.count};
  for (int v = 0; v < kLeafCount; ++v) {
    if (t.count[v] != 0) h.at[++h.n] = v;
  }
  for (int i = h.n / 2; i >= 1; --i) h.SiftDown(i);
  int next = kLeafCount;
  while (h.n > 1) {
    int a = h.at[1];
    h.at[1] = h.at[h.n--];
    h.SiftDown(1);
    int b = h.at[1];
    int k = next++;
    t.count[k] = t.count[a] + t.count[b];
    t.left[k] = a;
    t.right[k] = b;
    h.at[1] = k;
    h.SiftDown(1);
  }
  t.root = h.n == 1 ? h.at[1] : 0;
  AssignCodes(t, t.root, {}, 0);
}

class BitWriter {
 public:
  BitWriter(uint8_t* out, size_t cap) : out_(out), cap_(cap) {}
  void Put(uint32_t value, int bits) {  // bits <= 24
    acc_ = (acc_ << bits) | (value & ((1u << bits) - 1));
    n_ += bits;
    while (n_ >= 8) {
      n_ -= 8;
      Byte(static_cast<uint8_t>(acc_ >> n_));
    }
  }
  void Flush() {
    if (n_ > 0) Byte(static_cast<uint8_t>(acc_ << (8 - n_)));
    n_ = 0;
  }
  size_t Stored() const { return stored_; }
  size_t Total() const { return total_; }

 private:
  void Byte(uint8_t b) {
    if (out_ != nullptr && total_ < cap_) {
      out_[total_] = b;
      ++stored_;
    }
    ++total_;
  }
  uint8_t* out_;
  size_t cap_;
  uint64_t acc_ = 0;
  int n_ = 0;
  size_t stored_ = 0;
  size_t total_ = 0;
};

void WriteTree(const EncodeTree& t, int node, BitWriter& w) {
  if (node < kLeafCount) {
    w.Put(static_cast<uint32_t>(node), 9);  // bit 0, then the value
    return;
  }
  w.Put(1, 1);
  WriteTree(t, t.left[node], w);
  WriteTree(t, t.right[node], w);
}

size_t Pack(uint8_t* out, size_t cap, const uint8_t* in, size_t inSize, bool count) {
  EncodeTree t;
  BuildTree(t, in, inSize);
  BitWriter w(out, cap);
  WriteTree(t, t.root, w);
  for (size_t i = 0; i < inSize; ++i) {
    int len = t.length[in[i]];
    const auto& c = t.code[in[i]];
    for (int b = 0; b < len; b += 16) {
      int n = len - b < 16 ? len - b : 16;
      uint64_t word = c[b >> 6] << (b & 63);
      w.Put(static_cast<uint32_t>(word >> (64 - n)), n);
    }
  }
  w.Flush();
  return count ? w.Total() : w.Stored();
}

// Decoding: codes of up to TB bits resolve in one table look-up, which also
// yields the following code when it fits in the same bits; longer codes
// continue bit by bit through the tree from the node the table names. Large
// blocks use 16-bit tables (two 8-bit codes per look-up), small ones 11-bit
// tables that are quick to build.
constexpr int kSmallTableBits = 11;
constexpr int kLargeTableBits = 16;
constexpr size_t kLargeTableFrom = 64 * 1024;  // output bytes
constexpr uint32_t kLongCode = 0;  // entry count field: a code longer than the table

// Entry: first symbol (bits 0-7), second symbol (8-15), bits used (16-23),
// symbols (24-31: 1 or 2, or kLongCode with the tree node in bits 0-15).
constexpr uint32_t Entry(uint32_t a, uint32_t b, uint32_t len, uint32_t count) {
  return a | b << 8 | len << 16 | count << 24;
}
constexpr int Length(uint32_t e) { return static_cast<int>((e >> 16) & 0xFF); }
constexpr uint32_t Symbols(uint32_t e) { return e >> 24; }

struct DecodeTree {
  std::array<uint16_t, kNodeCount> left{};
  std::array<uint16_t, kNodeCount> right{};
  int nextNode = kLeafCount;
  std::vector<uint32_t> single;  // one symbol per entry
  std::vector<uint32_t> table;   // up to two symbols per entry
};

class TreeReader {
 public:
  TreeReader(const uint8_t* in, size_t size) : in_(in), bits_(uint64_t{size} * 8) {}
  // Past the end of the input every bit reads as 1.
  int Bit() {
    const int b = pos_ < bits_ ? (in_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1 : 1;
    ++pos_;
    return b;
  }
  uint64_t Pos() const { return pos_; }

  // Reads a subtree; false when it asks for a 256th internal node (as a tree
  // cut off by the end of the input always does: its missing bits are ones).
  bool Read(DecodeTree& t, int& node, int depth) {
    if (Bit() == 0) {
      int v = 0;
      for (int k = 0; k < 8; ++k) v = (v << 1) | Bit();
      node = v;
      return true;
    }
    if (t.nextNode >= kNodeCount || depth >= HuffmanCodec::kMaxInternalNodes) return false;
    node = t.nextNode++;
    int l, r;
    if (!Read(t, l, depth + 1) || !Read(t, r, depth + 1)) return false;
    t.left[node] = static_cast<uint16_t>(l);
    t.right[node] = static_cast<uint16_t>(r);
    return true;
  }

 private:
  const uint8_t* in_;
  uint64_t bits_;
  uint64_t pos_ = 0;
};

template <int TB>
void FillSingle(DecodeTree& t, int node, uint32_t code, int len) {
  if (node < kLeafCount) {
    uint32_t first = code << (TB - len);
    uint32_t n = 1u << (TB - len);
    uint32_t e = Entry(static_cast<uint32_t>(node), 0, static_cast<uint32_t>(len), 1);
    for (uint32_t k = 0; k < n; ++k) t.single[first + k] = e;
    return;
  }
  if (len == TB) {
    t.single[code] = Entry(static_cast<uint32_t>(node), 0, TB, kLongCode);
    return;
  }
  FillSingle<TB>(t, t.left[node], code << 1, len + 1);
  FillSingle<TB>(t, t.right[node], (code << 1) | 1, len + 1);
}

template <int TB>
void BuildTables(DecodeTree& t, int root) {
  const uint32_t size = 1u << TB, mask = size - 1;
  t.single.assign(size, 0);
  FillSingle<TB>(t, t.left[root], 0, 1);
  FillSingle<TB>(t, t.right[root], 1, 1);
  t.table.resize(size);
  for (uint32_t i = 0; i < size; ++i) {
    uint32_t e = t.single[i];
    if (Symbols(e) == 1) {
      uint32_t len = static_cast<uint32_t>(Length(e));
      uint32_t f = t.single[(i << len) & mask];
      uint32_t len2 = static_cast<uint32_t>(Length(f));
      if (Symbols(f) == 1 && len + len2 <= TB) e = Entry(e & 0xFF, f & 0xFF, len + len2, 2);
    }
    t.table[i] = e;
  }
}

// Bits most significant first from a 64-bit buffer; past the end of the input
// the buffer fills with ones.
class BitReader {
 public:
  BitReader(const uint8_t* in, size_t size, uint64_t startBit) : in_(in), size_(size) {
    ip_ = static_cast<size_t>(startBit >> 3);
    used_ = startBit;
    Refill();
    int skip = static_cast<int>(startBit & 7);
    buf_ <<= skip;
    cnt_ -= skip;
  }
  inline void Refill() {
    if (ip_ + 8 <= size_) {
      uint64_t v;
      std::memcpy(&v, in_ + ip_, 8);
      v = __builtin_bswap64(v);
      buf_ |= v >> cnt_;
      ip_ += static_cast<size_t>((63 - cnt_) >> 3);
      cnt_ |= 56;
    } else {
      while (cnt_ <= 56) {
        uint64_t b = ip_ < size_ ? in_[ip_] : 0xFF;
        buf_ |= b << (56 - cnt_);
        ++ip_;
        cnt_ += 8;
      }
    }
  }
  inline uint32_t Peek(int n) const { return static_cast<uint32_t>(buf_ >> (64 - n)); }
  inline void Skip(int n) {
    buf_ <<= n;
    cnt_ -= n;
    used_ += static_cast<uint64_t>(n);
  }
  inline int Count() const { return cnt_; }
  size_t InputAhead() const { return ip_ < size_ ? size_ - ip_ : 0; }
  uint64_t Used() const { return used_; }

 private:
  const uint8_t* in_;
  size_t size_;
  size_t ip_ = 0;
  uint64_t buf_ = 0;
  int cnt_ = 0;
  uint64_t used_ = 0;
};

// Writes all outSize bytes; returns the bits the codes ended at.
template <int TB>
uint64_t DecodeCodes(DecodeTree& t, int root, uint8_t* out, size_t outSize, const uint8_t* in, size_t inSize,
                     uint64_t startBit) {
  // Look-ups that a refilled buffer (at least 56 bits) always covers.
  constexpr int kLookupsPerRefill = 56 / TB;
  BuildTables<TB>(t, root);

  BitReader br(in, inSize, startBit);
  size_t o = 0;
  // A code longer than the table, from the node the table gave.
  auto longCode = [&](uint32_t e) {
    br.Skip(TB);
    int node = static_cast<int>(e & 0xFFFF);
    while (node >= kLeafCount) {
      if (br.Count() < 1) br.Refill();
      node = br.Peek(1) ? t.right[node] : t.left[node];
      br.Skip(1);
    }
    out[o++] = static_cast<uint8_t>(node);
  };
  // While at least 8 input bytes are ahead, every buffered bit is real input:
  // a few look-ups per refill, no end checks.
  while (o + 2 * kLookupsPerRefill <= outSize && br.InputAhead() >= 8) {
    br.Refill();
    for (int k = 0; k < kLookupsPerRefill; ++k) {
      uint32_t e = t.table[br.Peek(TB)];
      uint32_t count = Symbols(e);
      if (count == kLongCode) {
        longCode(e);
        break;
      }
      out[o] = static_cast<uint8_t>(e);
      out[o + 1] = static_cast<uint8_t>(e >> 8);
      o += count;
      br.Skip(Length(e));
    }
  }
  while (o < outSize) {
    if (br.Count() < TB) br.Refill();
    uint32_t e = t.single[br.Peek(TB)];
    if (Symbols(e) == kLongCode) {
      longCode(e);
      continue;
    }
    br.Skip(Length(e));
    out[o++] = static_cast<uint8_t>(e);
  }
  return br.Used();
}

}  // namespace

size_t HuffmanCodec::Encode(uint8_t* out, size_t outCapacity, const uint8_t* in, size_t inSize) {
  return Pack(out, outCapacity, in, inSize, false);
}

size_t HuffmanCodec::EncodedSize(const uint8_t* in, size_t inSize) { return Pack(nullptr, 0, in, inSize, true); }

size_t HuffmanCodec::Decode(uint8_t* out, size_t outSize, const uint8_t* in, size_t inSize, uint64_t* bitsUsed) {
  DecodeTree t;
  TreeReader tr(in, in ? inSize : 0);
  int root = 0;
  const bool treeOk = tr.Read(t, root, 0);
  if (bitsUsed) *bitsUsed = tr.Pos();
  if (!treeOk) return 0;
  if (root < kLeafCount) {
    if (outSize != 0) std::memset(out, root, outSize);
    return outSize;
  }
  const uint64_t start = tr.Pos();
  const uint64_t end = outSize >= kLargeTableFrom
                           ? DecodeCodes<kLargeTableBits>(t, root, out, outSize, in, in ? inSize : 0, start)
                           : DecodeCodes<kSmallTableBits>(t, root, out, outSize, in, in ? inSize : 0, start);
  if (bitsUsed) *bitsUsed = end;
  return outSize;
}
