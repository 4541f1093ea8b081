#include <cstdlib>

#include "platform/random.h"
#include "screens/widgets/widgets.h"

void DrawTornRows(ImageSurface* picture, ImageSurface* dst, int32_t x, int32_t y, int32_t level) {
  if (picture == nullptr || dst == nullptr || picture->IsEmpty()) return;
  const int32_t h = picture->height;
  const int32_t half = h / 2;
  const int32_t alpha = 256 - level;
  for (int32_t r = 0; r < h; ++r) {
    const int32_t d = level > 0 ? plat::Rand() % level - level / 2 : 0;
    const int32_t shift = half > 0 ? std::abs(r - half) * d / half : 0;
    const RECT row{0, r, picture->width, r + 1};
    picture->DrawRect(dst, x + shift, y + r, &row, kDrawAdditive, alpha);
  }
}
