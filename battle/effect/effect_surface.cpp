// Landing and impact effects by the surface under a point.
#include <cstdlib>

#include "battle/effect/effect.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/random.h"

namespace {

int32_t Jitter(int32_t r) { return r - plat::Rand() % (2 * r + 1); }

// Kind k at (x, y) offset by up to +-16 on each axis.
void Scatter(TASK* t, int kind, int32_t x, int32_t y, int n) {
  for (int i = 0; i < n; ++i)
    if (EFT_Make(t, kind, x + Jitter(16), y + Jitter(16), 0) == nullptr) return;
}

bool OneIn(int n) { return plat::Rand() % n == 0; }

bool Heavy(TASK* t, int mode) {
  if (mode == 0) return false;
  if (mode > 0) return true;
  const BattleBlock* b = WAZA_Block(t);
  if (b == nullptr || t->motion == nullptr) return false;
  return std::abs(b->verticalSpeed) > 1000 && t->motion->ipos[2] < 1;
}

}  // namespace

void EFT_SurfaceHit(TASK* t, int32_t x, int32_t y, int mode) {
  const int cls = Map_GetAttrB(x, y);
  if (cls < 0 || cls > 4 || Map_GetAttrA(x, y) == 2) return;
  const bool heavy = Heavy(t, mode);
  switch (cls) {
    case 0:
      if (heavy) {
        EFT_Make(t, 3, x, y - 32, -32);
        EFT_Make(t, 27, x, y - 32, -32);
      } else if (OneIn(4)) {
        EFT_Make(t, 2, x, y, 0);
      }
      break;
    case 1:
      if (heavy) {
        EFT_Make(t, 3, x, y - 32, -32);
        Scatter(t, 6, x, y, 4);
        EFT_Make(t, 27, x, y - 32, -32);
      } else {
        if (OneIn(4)) EFT_Make(t, 2, x, y, 0);
        if (OneIn(4)) Scatter(t, 6, x, y, 1);
      }
      break;
    case 2:
      if (heavy) {
        EFT_Make(t, 3, x, y - 32, -32);
        Scatter(t, 7, x, y, 8);
        Scatter(t, 6, x, y, 4);
        EFT_Make(t, 27, x, y - 32, -32);
      } else {
        if (OneIn(2)) Scatter(t, 7, x, y, 1);
        if (OneIn(5)) Scatter(t, 6, x, y, 1);
      }
      break;
    case 4:
      if (heavy) {
        SE_Play(145, 0);
        EFT_Make(t, 9, x, y + 32, 32);
      } else if (OneIn(3)) {
        EFT_Make(t, 8, x, y, 0);
      }
      break;
    default:
      break;
  }
}

int EFT_BodySurface(TASK* t, int32_t r) {
  if (t == nullptr || t->motion == nullptr) return 0;
  if (t->type == TT_MEKA) {
    const SpriteObject* o = t->disp != nullptr ? SPR_GetObject(t->disp->sprite) : nullptr;
    if (o == nullptr || !o->visible) return 0;
  }
  const int32_t* p = t->motion->ipos;
  if (p[2] > 0) {
    if (BattleKind != 1) EFT_SurfaceHit(t, p[0], p[1], -1);
    return 1;
  }
  if (r < 0) r = 0;
  for (int box : {14, 15}) {
    RECT b{};
    if (t->disp == nullptr || !SPR_GetBox(t->disp->sprite, box, &b)) continue;
    if (b.left == b.right && b.top == b.bottom) continue;
    const int32_t dx = r - plat::Rand() % (2 * r + 2);
    const int32_t dy = r - plat::Rand() % (2 * r + 2);
    EFT_SurfaceHit(t, p[0] + b.left + dx, p[1] + b.top + dy, -1);
  }
  return 1;
}
