/*
 * Turns a binary animation member into sprite cells and timed sequences, and shares the results
 * through a reference-counted bank. The parser checks counts against limits and the remaining
 * bytes, builds everything in local containers and moves it into the object only at the end, so a
 * failed load leaves an empty animation. Drawing goes from sequence and tick to a frame number,
 * then to a cell, which blits its part of a shared sheet around a hot spot. Cells and animations
 * only borrow the sheet. The bank holds one sheet reference per cached animation and gives it back
 * when that entry goes.
 */
#include "adventure/media/ani_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "adventure/adv_debug.h"
#include "adventure/files/file_stream.h"
#include "adventure/files/pac_archive.h"
#include "adventure/media/member_bytes.h"
#include "platform/bytes.h"

namespace {

constexpr char kMagic[4] = {'A', 'N', 'I', '\0'};
// Six 32-bit cell values take 24 bytes; the loader skips the remaining 4.
constexpr size_t kFrameSize = 28;
// A 32-bit frame index followed by a 32-bit tick count.
constexpr size_t kKeySize = 8;

// Coordinate sums are made in 64 bits and saturated here, since overflow in a signed 32-bit sum
// would be undefined.
int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// v x scale / 256 (an arithmetic shift), in 64 bits.
int64_t Scale(int64_t v, int32_t scale) { return (v * scale) >> 8; }

// Key of a bank entry: the name's last path component, at most 31 characters.
std::string EntryName(const char* name) {
  // Animation names are cut to the same length in LoadBytes, so the bank's key equals the name
  // stored in the animation.
  std::string n = PathFileName(name);
  if (n.size() > AniFile::kNameSize - 1) n.resize(AniFile::kNameSize - 1);
  return n;
}

}  // namespace

// SpriteCell -------------------------------------------------------------------

SpriteCell::SpriteCell(ImageSurface* sheetSurface, const int32_t cell[6])
    : sheet(sheetSurface),
      left(cell[0]),
      top(cell[1]),
      right(ClampToInt32(int64_t{cell[0]} + cell[2])),
      bottom(ClampToInt32(int64_t{cell[1]} + cell[3])),
      hotX(cell[4]),
      hotY(cell[5]),
      width(cell[2]),
      height(cell[3]) {}

SpriteCell::~SpriteCell() { sheet = nullptr; }

// Places the hot spot, not the top-left corner, at x, y: with hotX 10 and x 100 the left edge
// lands on 90.
int SpriteCell::Draw(ImageSurface* dst, int32_t x, int32_t y, int32_t mode, int32_t level) const {
  if (!sheet || !dst) return 0;
  const RECT src{left, top, right, bottom};
  return sheet->DrawRect(dst, ClampToInt32(int64_t{x} - hotX), ClampToInt32(int64_t{y} - hotY), &src, mode, level);
}

void SpriteCell::GetBounds(RECT* out, int32_t x, int32_t y) const {
  if (!out) return;
  const int64_t l = int64_t{x} - hotX, t = int64_t{y} - hotY;
  *out = RECT{ClampToInt32(l), ClampToInt32(t), ClampToInt32(l + width), ClampToInt32(t + height)};
}

// Both edges are scaled as distances from the hot spot, so that point stays at x, y for any scale;
// 256 is full size. With x 100, hotX 10, width 40 and xScale 128, left is 100 - 5 = 95 and right
// is 100 + 15 = 115.
void SpriteCell::GetScaledBounds(RECT* out, int32_t x, int32_t y, int32_t xScale, int32_t yScale) const {
  if (!out) return;
  *out = RECT{ClampToInt32(x - Scale(hotX, xScale)), ClampToInt32(y - Scale(hotY, yScale)),
              ClampToInt32(x + Scale(int64_t{width} - hotX, xScale)),
              ClampToInt32(y + Scale(int64_t{height} - hotY, yScale))};
}

int SpriteCell::DrawScaled(ImageSurface* dst, int32_t x, int32_t y, int32_t xScale, int32_t yScale, int32_t mode,
                           int32_t level) const {
  if (!sheet || !dst) return 0;
  RECT d;
  GetScaledBounds(&d, x, y, xScale, yScale);
  const RECT src{left, top, right, bottom};
  return sheet->DrawStretch(dst, &d, &src, mode, level);
}

// AniFile ----------------------------------------------------------------------

AniFile::~AniFile() { Free(); }

void AniFile::Free() {
  cells_.clear();
  sequences_.clear();
  name_.clear();
  sheet_ = nullptr;
}

// Tests the magic and extracts the sheet's name without building anything, so the bank can get the
// sheet before it parses the rest. sheetName may be null and is left untouched on failure.
bool AniFile::ReadHeader(const uint8_t* data, size_t size, std::string* sheetName) {
  plat::ByteReader r(data, size);
  uint8_t magic[4];
  r.Bytes(magic, 4);
  r.Skip(4);
  char sheet[kNameSize];
  r.Text(sheet, sizeof sheet, kNameSize);
  if (!r.Ok() || std::memcmp(magic, kMagic, 4) != 0) return false;
  if (sheetName) *sheetName = sheet;
  return true;
}

int AniFile::Load(ArchiveGroup* archive, const char* name, ImageSurface* sheet) {
  Free();
  if (!sheet || !name) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadMemberBytes(archive, name, kMaxFileSize, bytes)) return 0;
  return LoadBytes(bytes.data(), bytes.size(), name, sheet);
}

// The sheet is borrowed and must outlive this object, because the cells keep plain pointers to it.
// A null name only leaves the label empty.
int AniFile::LoadBytes(const uint8_t* data, size_t size, const char* name, ImageSurface* sheet) {
  Free();
  if (!sheet) return 0;
  const char* label = name ? name : "";
  if (!ReadHeader(data, size, nullptr)) {
    AdvDebugReport("%s: not an animation", label);
    return 0;
  }
  plat::ByteReader r(data, size);
  // The counts follow the header: 4 bytes of magic, 4 skipped and the sheet name.
  r.Seek(40);
  const uint32_t frames = r.U32();
  const uint32_t seqs = r.U32();
  // The frame table's size is tested before memory is reserved for it, so a false count in a short
  // file cannot cause a large allocation.
  if (!r.Ok() || frames > kMaxFrames || seqs > kMaxSequences || !r.Has(size_t{frames} * kFrameSize)) {
    AdvDebugReport("%s: %u frames, %u sequences do not fit the file", label, frames, seqs);
    return 0;
  }
  std::vector<std::unique_ptr<SpriteCell>> cells;
  std::vector<Sequence> sequences;
  uint64_t allTicks = 0;
  try {
    cells.reserve(frames);
    for (uint32_t i = 0; i < frames; ++i) {
      // Order in the file: left, top, width, height, hotX, hotY. The cell turns the size into
      // exclusive edges, so left 32 and width 16 give right 48.
      int32_t cell[6];
      for (int32_t& v : cell) v = r.I32();
      r.Skip(4);
      cells.push_back(std::make_unique<SpriteCell>(sheet, cell));
    }
    sequences.resize(seqs);
    for (uint32_t s = 0; s < seqs; ++s) {
      Sequence& q = sequences[s];
      const uint32_t keys = r.U32();
      if (!r.Ok() || keys > kMaxKeys || !r.Has(size_t{keys} * kKeySize)) {
        AdvDebugReport("%s: sequence %u: %u keys do not fit the file", label, s, keys);
        return 0;
      }
      std::vector<int32_t> keyFrame(keys);
      q.keyStart.resize(keys);
      q.keyCount = keys;
      uint64_t total = 0;
      for (uint32_t k = 0; k < keys; ++k) {
        const uint32_t frame = r.U32();
        const uint32_t ticks = r.U32();
        // Checking here means that frame numbers stored in frameAt are valid cell indices. A file
        // with no frames can therefore have no keys either.
        if (frame >= frames) {
          AdvDebugReport("%s: sequence %u key %u: frame %u of %u", label, s, k, frame, frames);
          return 0;
        }
        keyFrame[k] = static_cast<int32_t>(frame);
        q.keyStart[k] = static_cast<uint32_t>(total);
        total += ticks;
        // The limit covers all sequences together, because frameAt takes one element per tick.
        // Testing after each key also keeps total small enough for the 32-bit casts.
        if (allTicks + total > kMaxTicks) {
          AdvDebugReport("%s: sequences of more than %u ticks in all", label, kMaxTicks);
          return 0;
        }
      }
      allTicks += total;
      q.duration = static_cast<uint32_t>(total);
      // Expands the keys to one frame number per tick, making the lookup at draw time a plain
      // index. Keys of frame 2 for 3 ticks and frame 5 for 2 ticks start at 0 and 3, and give 2,
      // 2, 2, 5, 5 with duration 5. A key of 0 ticks fills nothing.
      q.frameAt.resize(q.duration);
      for (uint32_t k = 0; k < keys; ++k) {
        const uint32_t end = k + 1 < keys ? q.keyStart[k + 1] : q.duration;
        std::fill(q.frameAt.begin() + q.keyStart[k], q.frameAt.begin() + end, keyFrame[k]);
      }
    }
  } catch (const std::bad_alloc&) {
    AdvDebugReport("%s: no memory for the animation", label);
    return 0;
  }
  if (!r.Ok()) {
    AdvDebugReport("%s: the animation is cut short", label);
    return 0;
  }
  // Nothing below this point rejects the file; until here the members are still as Free left them.
  sheet_ = sheet;
  cells_ = std::move(cells);
  sequences_ = std::move(sequences);
  name_ = label;
  if (name_.size() > kNameSize - 1) name_.resize(kNameSize - 1);
  return 1;
}

const AniFile::Sequence* AniFile::Seq(int32_t sequence) const {
  if (sequence < 0 || static_cast<size_t>(sequence) >= sequences_.size()) return nullptr;
  return &sequences_[static_cast<size_t>(sequence)];
}

uint32_t AniFile::Duration(int32_t sequence) const {
  const Sequence* q = Seq(sequence);
  return q ? q->duration : 0;
}

const SpriteCell* AniFile::Cell(int32_t frame) const {
  if (frame < 0 || static_cast<size_t>(frame) >= cells_.size()) return nullptr;
  return cells_[static_cast<size_t>(frame)].get();
}

// Ticks do not wrap: a tick equal to the duration already gives null, so a looping caller must
// reduce it first. A sequence without ticks has no cell at all.
const SpriteCell* AniFile::CellAt(int32_t sequence, int32_t tick) const {
  const Sequence* q = Seq(sequence);
  if (!q || tick < 0 || static_cast<uint32_t>(tick) >= q->duration) return nullptr;
  return Cell(q->frameAt[static_cast<size_t>(tick)]);
}

int AniFile::DrawFrame(ImageSurface* dst, int32_t x, int32_t y, int32_t sequence, int32_t tick, int32_t mode,
                       int32_t level) const {
  const SpriteCell* c = CellAt(sequence, tick);
  return c ? c->Draw(dst, x, y, mode, level) : 0;
}

int AniFile::DrawFrameScaled(ImageSurface* dst, int32_t x, int32_t y, int32_t xScale, int32_t yScale,
                             int32_t sequence, int32_t tick, int32_t mode, int32_t level) const {
  const SpriteCell* c = CellAt(sequence, tick);
  return c ? c->DrawScaled(dst, x, y, xScale, yScale, mode, level) : 0;
}

// AniBank ----------------------------------------------------------------------

AniBank::~AniBank() { Clear(); }

// Sheet references are returned while the animations still exist, since the sheet pointer is read
// from them. Pointers handed out by Acquire are invalid afterwards, whatever their count.
void AniBank::Clear() {
  for (Entry& e : entries_) {
    if (e.ani) sheets_.Release(e.ani->Sheet());
  }
  entries_.clear();
  sheets_.Clear();
}

// A hit ignores colorKey and does not touch the sheet's count. The pointer stays valid when
// entries_ grows, because the vector moves the owning pointers and not the animations.
AniFile* AniBank::Acquire(ArchiveGroup* archive, const char* name, int32_t colorKey) {
  if (!name || !*name) return nullptr;
  const std::string key = EntryName(name);
  for (Entry& e : entries_) {
    if (e.archive == archive && PacNameEquals(e.name, key)) {
      ++e.refs;
      return e.ani.get();
    }
  }
  std::vector<uint8_t> bytes;
  if (!ReadMemberBytes(archive, name, AniFile::kMaxFileSize, bytes)) return nullptr;
  std::string sheetName;
  if (!AniFile::ReadHeader(bytes.data(), bytes.size(), &sheetName)) {
    AdvDebugReport("%s: not an animation", name);
    return nullptr;
  }
  ImageSurface* sheet = sheets_.Acquire(archive, sheetName.c_str(), colorKey);
  if (!sheet) {
    AdvDebugReport("%s: its sheet %s cannot be loaded", name, sheetName.c_str());
    return nullptr;
  }
  std::unique_ptr<AniFile> ani(new (std::nothrow) AniFile);
  if (!ani || !ani->LoadBytes(bytes.data(), bytes.size(), key.c_str(), sheet)) {
    // The local pointer is used because a failed load leaves the animation without a sheet;
    // skipping this would leak the reference just taken.
    sheets_.Release(sheet);
    return nullptr;
  }
  AniFile* out = ani.get();
  entries_.push_back(Entry{std::move(ani), archive, key, 1});
  return out;
}

// Pointers not in the bank are ignored. At the last reference the sheet is released before the
// erase, which destroys the animation that names it.
void AniBank::Release(AniFile* ani) {
  if (!ani) return;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->ani.get() != ani) continue;
    if (--it->refs <= 0) {
      sheets_.Release(ani->Sheet());
      entries_.erase(it);
    }
    return;
  }
}

int32_t AniBank::References(const AniFile* ani) const {
  for (const Entry& e : entries_)
    if (e.ani.get() == ani) return e.refs;
  return 0;
}
