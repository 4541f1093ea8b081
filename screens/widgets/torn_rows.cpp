/*
 * Draws a picture row by row, each row shifted sideways at random, so that a falling level lets it
 * settle into place.
 */
#include <cstdlib>

#include "platform/random.h"
#include "screens/widgets/widgets.h"

void DrawTornRows(ImageSurface* sheet, const RECT& source, ImageSurface* dst, int32_t x, int32_t y, int32_t mode,
                  int32_t level, int32_t alpha) {
  if (sheet == nullptr || dst == nullptr || sheet->IsEmpty()) return;
  const int32_t h = source.bottom - source.top;
  const int32_t half = h / 2;
  for (int32_t r = 0; r < h; ++r) {
    // With 40 rows, level 64 and a Rand of 50, d is 50 - 32 = 18: row 0 shifts by 18, row 10 by 9
    // and row 20 not at all.
    const int32_t d = level > 0 ? plat::Rand() % level - level / 2 : 0;
    const int32_t shift = half > 0 ? std::abs(r - half) * d / half : 0;
    const RECT row{source.left, source.top + r, source.right, source.top + r + 1};
    sheet->DrawRect(dst, x + shift, y + r, &row, mode, alpha);
  }
}

void DrawTornRows(ImageSurface* picture, ImageSurface* dst, int32_t x, int32_t y, int32_t level) {
  if (picture == nullptr) return;
  const RECT whole{0, 0, picture->width, picture->height};
  DrawTornRows(picture, whole, dst, x, y, kDrawAdditive, level, 256 - level);
}
