// ".ani" animations: one sheet picture cut into sprite cells (frames with hot
// spots) and timed sequences of those frames, shared through a bank keyed by
// (archive, member name) with counted references.
//
// File layout (little-endian): "ANI\0", 4 bytes unused, the sheet's member
// name (32 bytes, NUL-terminated), u32 frame count F, u32 sequence count S,
// F frames of 28 bytes {i32 x, y, width, height, hot-spot x, hot-spot y,
// 4 bytes unused}, then S sequences {u32 key count K, K keys {u32 frame,
// u32 ticks}}.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adventure/images/image_surface.h"

class FileStream;

// One frame: a rectangle of a sheet surface with a hot spot.
class SpriteCell {
 public:
  // cell: x, y, width, height, hot-spot x, hot-spot y.
  SpriteCell(ImageSurface* sheet, const int32_t cell[6]);
  virtual ~SpriteCell();
  SpriteCell(const SpriteCell&) = delete;
  SpriteCell& operator=(const SpriteCell&) = delete;

  // The source rectangle with its hot spot at (x, y), in a drawing mode of
  // ImageSurface::DrawRect.
  int Draw(ImageSurface* dst, int32_t x, int32_t y, int32_t mode, int32_t level) const;
  // Scaled about the hot spot; scales are 8.8 fixed point (256 = 1.0).
  int DrawScaled(ImageSurface* dst, int32_t x, int32_t y, int32_t xScale, int32_t yScale, int32_t mode,
                 int32_t level) const;
  void GetBounds(RECT* out, int32_t x, int32_t y) const;
  void GetScaledBounds(RECT* out, int32_t x, int32_t y, int32_t xScale, int32_t yScale) const;

  ImageSurface* sheet = nullptr;  // not owned
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t hotX = 0, hotY = 0;
  int32_t width = 0, height = 0;
};

// One loaded animation.
class AniFile {
 public:
  // Most frames, sequences, keys a sequence and ticks of all sequences
  // together an animation may hold: far beyond any menu's, small enough that
  // the per-tick tables stay a few megabytes at worst.
  static constexpr uint32_t kMaxFrames = 65536;
  static constexpr uint32_t kMaxSequences = 65536;
  static constexpr uint32_t kMaxKeys = 65536;
  static constexpr uint32_t kMaxTicks = 1u << 22;
  // Largest ".ani" member read.
  static constexpr size_t kMaxFileSize = size_t{16} << 20;
  static constexpr size_t kHeaderSize = 48;
  static constexpr size_t kNameSize = 32;

  struct Sequence {
    std::vector<int32_t> frameAt;    // per tick: the frame shown
    std::vector<uint32_t> keyStart;  // per key: its first tick
    uint32_t duration = 0;           // sum of the key durations
    uint32_t keyCount = 0;
  };

  AniFile() = default;
  virtual ~AniFile();
  AniFile(const AniFile&) = delete;
  AniFile& operator=(const AniFile&) = delete;

  // Reads the animation member with the given sheet (not owned). 0 without a
  // sheet, when the member does not open or the file is bad (reported); what
  // was held before is gone either way.
  int Load(ArchiveGroup* archive, const char* name, ImageSurface* sheet);
  // The same over bytes already held; name is kept (cut to 31 characters).
  int LoadBytes(const uint8_t* data, size_t size, const char* name, ImageSurface* sheet);
  void Free();

  // The frame the sequence shows at the tick. Nothing is drawn for a
  // sequence or tick outside the tables.
  int DrawFrame(ImageSurface* dst, int32_t x, int32_t y, int32_t sequence, int32_t tick, int32_t mode,
                int32_t level) const;
  int DrawFrameScaled(ImageSurface* dst, int32_t x, int32_t y, int32_t xScale, int32_t yScale, int32_t sequence,
                      int32_t tick, int32_t mode, int32_t level) const;

  // The cell the sequence shows at the tick, or null outside the tables.
  const SpriteCell* CellAt(int32_t sequence, int32_t tick) const;
  const SpriteCell* Cell(int32_t frame) const;
  // Duration of a sequence in ticks (0 for one outside the count).
  uint32_t Duration(int32_t sequence) const;
  const Sequence* Seq(int32_t sequence) const;

  uint32_t FrameCount() const { return static_cast<uint32_t>(cells_.size()); }
  uint32_t SequenceCount() const { return static_cast<uint32_t>(sequences_.size()); }
  const std::string& Name() const { return name_; }
  ImageSurface* Sheet() const { return sheet_; }

  // The sheet's member name from an animation's 48-byte header: false when the
  // header is short or its magic is not "ANI".
  static bool ReadHeader(const uint8_t* data, size_t size, std::string* sheetName);

 private:
  ImageSurface* sheet_ = nullptr;
  std::vector<std::unique_ptr<SpriteCell>> cells_;
  std::vector<Sequence> sequences_;
  std::string name_;
};

// The animations of the adventure side, shared by (archive, name), names
// compared ignoring case; the sheets live in the bank's own image cache.
class AniBank {
 public:
  AniBank() = default;
  virtual ~AniBank();
  AniBank(const AniBank&) = delete;
  AniBank& operator=(const AniBank&) = delete;

  // The cached animation with one more reference, or a newly loaded one with
  // count 1; null when the member is missing or bad or its sheet is missing.
  // Entries are keyed by the name's last path component, so "Menu\a.ani" and
  // "a.ani" of one archive are the same animation.
  AniFile* Acquire(ArchiveGroup* archive, const char* name, int32_t colorKey);
  // One reference less; at 0 the animation and its sheet reference go.
  // Pointers not in the bank are ignored.
  void Release(AniFile* ani);
  void Clear();

  size_t Count() const { return entries_.size(); }
  // References held on an animation; 0 when it is not in the bank.
  int32_t References(const AniFile* ani) const;
  ImageCache& Sheets() { return sheets_; }

 private:
  struct Entry {
    std::unique_ptr<AniFile> ani;
    ArchiveGroup* archive = nullptr;
    std::string name;
    int32_t refs = 0;
  };
  std::vector<Entry> entries_;
  ImageCache sheets_;
};
