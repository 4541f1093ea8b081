// The present path of the display: a 16-bit picture (565 or 555) converted to
// the window's pixel format and scaled into it by the program itself,
// letterboxed, and only where it changed.
//
// Scaling follows the stretch blit's nearest-pixel rule: destination pixel i
// of a D-pixel span shows source pixel floor(i * S / D). A whole factor k is
// that rule too (each pixel repeated k times). Channels widen by repeating
// their top bits (5 bits v -> v << 3 | v >> 2), so 0 stays 0 and full stays
// full. Not for use outside platform/ (tests hold the kernels to the rules).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/display_rows.h"
#include "platform/window.h"

namespace plat::dd::present {

// A destination: 2 or 4 bytes a pixel, channels given by their masks.
struct Target {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  int pitch = 0;  // bytes
  int bytesPerPixel = 4;
  uint32_t redMask = 0xff0000, greenMask = 0xff00, blueMask = 0xff;
};

// Whether the kernels can write a target of this shape (2 or 4 bytes a
// pixel, channels of 1 to 8 contiguous bits).
bool Supported(int bytesPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

// The picture's rectangle in a client of cw x ch: scaled to fit with its
// aspect kept, centred (the bars share the rest, the odd pixel after).
plat::win::Rect Fit(int cw, int ch, int pictureW, int pictureH);

struct Picture {
  const uint16_t* pixels = nullptr;
  int width = 0, height = 0;
  int pitch = 0;  // bytes
  bool is565 = true;
};

// The destination rectangle that shows the picture rectangle src when the
// picture fills `place` (nearest rule: the pixels whose source falls in src).
plat::win::Rect Project(const plat::win::Rect& src, const plat::win::Rect& place, int pictureW, int pictureH);

// Draws the part src of the picture into the target at `place` (which may
// reach past the target: only what lies inside is written), using the given
// vector width for the conversion. Returns the target rectangle written.
plat::win::Rect Draw(const Target& t, const plat::win::Rect& place, const Picture& p, const plat::win::Rect& src,
                     rows::Simd level);
plat::win::Rect Draw(const Target& t, const plat::win::Rect& place, const Picture& p, const plat::win::Rect& src);
// Fills the target black outside `place`.
void FillBars(const Target& t, const plat::win::Rect& place);

// What changed since the last frame it saw: rectangles of picture pixels, at
// most kMaxRects (neighbouring bands merged). The first frame, a frame of
// another size or format, and the frame after Invalidate are whole.
class ChangeTracker {
 public:
  static constexpr size_t kMaxRects = 16;
  // Compares the frame with the last one seen and remembers it. Empty: no
  // change. whole is set when the whole picture is given.
  std::vector<plat::win::Rect> Changes(const Picture& p, bool* whole = nullptr);
  void Invalidate() { valid_ = false; }

 private:
  bool valid_ = false;
  int width_ = 0, height_ = 0;
  bool is565_ = true;
  std::vector<uint16_t> last_;
};

}  // namespace plat::dd::present
