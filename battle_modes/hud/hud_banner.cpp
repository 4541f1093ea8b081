// The "OpenCombat" banner that opens a fight, and the number banner of the
// continuous mode: sprite tasks over "Bmp\BatParts\OpenCombat.grp", which
// the banner task owns.
#include <cstdlib>

#include "battle_modes/hud/hud.h"
#include "engine/services.h"

namespace {

// Both banners start in BannerTask, which loads the sheet and hands it to the new task. The owner
// keeps its sprites as HudTaskRef values, so a sprite that has ended is skipped when its reference
// is resolved. The opening banner runs step 1 for a given number of frames, then step 2, which
// fades the sprites and ends the task with the banner strip. The number banner has a single step
// that moves its entries by hand, while exec slots on the sprites drive level and scale; it ends
// once no sprite is left.
constexpr const char* kBannerFile = "Bmp\\BatParts\\OpenCombat.grp";
constexpr int kBannerPriority = 10;
constexpr int kSlotAnim = 1, kSlotScale = 2;

// "OpenCombat" -------------------------------------------------------------------

struct OpenCombatData {
  int32_t frame;
  // Compared with frame, which goes up by one per run of OpenCombatShow; 0 or less goes to the
  // fade on the first run.
  int32_t duration;
  HudTaskRef banner;
  HudTaskRef bars[2];
};

// Borrows the owner's bitmap, so the id must already be in owner->disp. A null result becomes an
// empty reference through HUD_Ref, and the banner then runs without that piece.
TASK* BannerSprite(TASK* owner, const RECT& src, int32_t x, int32_t y) {
  TASK* s = HUD_SpriteTask(TASK_GROUP_BATTLE, owner->disp->bitmap, kBannerPriority, x, y, src, false);
  if (s == nullptr) return nullptr;
  HUD_SlotReset(s, kSlotAnim);
  HUD_Anim_Additive(s, kSlotAnim, 0, 0, 32, 100);
  HUD_SlotStart(s, kSlotAnim);
  return s;
}

void FadeOut(const HudTaskRef& r, int32_t ms) {
  TASK* s = HUD_Deref(r);
  if (s == nullptr) return;
  // The fade-in program sits in the same slot, so it is cleared first. The start level of -1 is
  // read from the sprite now: one caught at level 20 fades from 20.
  HUD_SlotReset(s, kSlotAnim);
  HUD_Anim_Additive(s, kSlotAnim, 0, -1, 0, ms);
  HUD_SlotStart(s, kSlotAnim);
}

// The bars slide apart: the upper one to the left and down to y 166, the
// lower one to the right and up to y 298.
void MoveBars(OpenCombatData* d, bool settle) {
  if (SpriteObject* o = HUD_Sprite(HUD_Deref(d->bars[0]))) {
    o->x -= 32;
    // The clamp stops the bar exactly on its line: from y 100 in steps of 8 it reaches 164, then
    // 166 on the ninth call. The lower bar goes from 380 to 300 and then 298 on the eleventh.
    if (settle) o->y = o->y + 8 < 166 ? o->y + 8 : 166;
  }
  if (SpriteObject* o = HUD_Sprite(HUD_Deref(d->bars[1]))) {
    o->x += 32;
    if (settle) o->y = o->y - 8 > 298 ? o->y - 8 : 298;
  }
}

int32_t OpenCombatShow(TASK* t, int slot) {
  auto* d = static_cast<OpenCombatData*>(t->data);
  if (d->frame >= d->duration) return TASK_Func_Change(t, slot, 2);
  MoveBars(d, true);
  ++d->frame;
  return t->next;
}

int32_t OpenCombatFadeInit(TASK* t, int, int) {
  auto* d = static_cast<OpenCombatData*>(t->data);
  FadeOut(d->banner, 100);
  FadeOut(d->bars[0], 400);
  FadeOut(d->bars[1], 400);
  return 0;
}

int32_t OpenCombatFade(TASK* t, int) {
  auto* d = static_cast<OpenCombatData*>(t->data);
  // Without settle the bars keep sliding sideways but hold their height while they fade.
  MoveBars(d, false);
  const SpriteObject* b = HUD_Sprite(HUD_Deref(d->banner));
  // The banner's level alone decides the end; the bars are not asked. A banner that was never made
  // or is already gone ends the task at once.
  if (b == nullptr || b->level < 1) return TASK_KILL;
  return t->next;
}

int32_t OpenCombatDestroy(TASK* t) {
  auto* d = static_cast<OpenCombatData*>(t->data);
  TASK_Del(HUD_Deref(d->banner));
  for (const HudTaskRef& r : d->bars) TASK_Del(HUD_Deref(r));
  return 1;
}

// Number banner ------------------------------------------------------------------

constexpr int kLetters = 5, kNumberDigits = 4, kEntries = kLetters + kNumberDigits;

// The position is kept here and written to the sprite on each step, so the motion never depends on
// what the sprite holds.
struct NumberEntry {
  int32_t x, y, dx, dy;
  HudTaskRef sprite;
};
struct NumberData {
  int32_t digits;
  // Letters take entries 0 to 4 and digits 5 to 8. Digit entries beyond the number's length keep
  // an empty reference.
  NumberEntry e[kEntries];
};

int32_t NumberStep(TASK* t, int) {
  auto* d = static_cast<NumberData*>(t->data);
  bool any = false;
  for (int i = 0; i < kEntries; ++i) {
    NumberEntry& n = d->e[i];
    TASK* s = HUD_Deref(n.sprite);
    SpriteObject* o = HUD_Sprite(s);
    if (o == nullptr) continue;
    any = true;
    if (i < kLetters) {
      n.x += n.dx;
      // The speed shrinks by 1 a step until it is 0, so a letter with dx 20 travels 20 + 19 + ...
      // + 1 = 210 and comes to rest at x 530; one with 14 travels 105.
      n.dx += n.dx > 0 ? -1 : n.dx < 0 ? 1 : 0;
      n.y -= n.dy;
    } else {
      // Digits spread while they fade in and fly apart while they fade out.
      const int32_t step = s->exec[kSlotAnim] != nullptr ? s->exec[kSlotAnim]->current : -1;
      // These step numbers follow the program built in HUD_Number_Make: 0 fades in, 1 switches to
      // plain drawing, 2 waits, 3 fades out. Adding or removing a step there means changing them
      // here.
      if (step == 0) n.x += n.dx;
      if (step == 3) n.x += 4 * n.dx;
      n.y += n.dy;
    }
    // From 16 the speed falls through 14, 12 and so on to 0, a total of 72: letters rise from y
    // 184 to 112 and digits sink from 200 to 272.
    if (n.dy > 1) n.dy -= 2;
    o->x = n.x;
    o->y = n.y;
  }
  return any ? t->next : TASK_KILL;
}

int32_t NumberDestroy(TASK* t) {
  auto* d = static_cast<NumberData*>(t->data);
  for (const NumberEntry& n : d->e) TASK_Del(HUD_Deref(n.sprite));
  return 1;
}

// A task owning the banner sheet, or null (reported) when it cannot be read.
TASK* BannerTask(int type, int dataSize, const char* who) {
  const char* path = SYS_MakePath("%s", kBannerFile);
  int32_t id = path[0] ? SPR_LoadBitmap(path, 0) : -1;
  if (id < 0) {
    SYS_DebugPrint("%s: %s cannot be loaded", who, kBannerFile);
    SYS_Notice("%s: %s cannot be loaded", who, kBannerFile);
    return nullptr;
  }
  TASK* t = TASK_Make(type, TASK_GROUP_BATTLE, dataSize);
  if (t == nullptr || TASK_Display_Make(t) == nullptr) {
    TASK_Del(t);
    // The task does not hold the id yet, so the bitmap has to be released by hand on this path.
    SPR_ReleaseBitmap(&id);
    return nullptr;
  }
  t->disp->bitmap = id;
  return t;
}

}  // namespace

TASK* HUD_OpenCombat_Make(int frames) {
  TASK* t = BannerTask(TT_OPENCOMBAT, sizeof(OpenCombatData), "HUD_OpenCombat_Make");
  if (t == nullptr) return nullptr;
  auto* d = static_cast<OpenCombatData*>(t->data);
  *d = OpenCombatData{};
  d->duration = frames;
  t->destructor = OpenCombatDestroy;
  d->banner = HUD_Ref(BannerSprite(t, RECT{0, 12, 640, 128}, 0, 182));
  d->bars[0] = HUD_Ref(BannerSprite(t, RECT{0, 0, 1052, 12}, 320, 100));
  // The lower bar mirrors the upper: it is 1052 wide, so starting at x -732 puts its right edge at
  // 320, where the upper bar has its left edge.
  d->bars[1] = HUD_Ref(BannerSprite(t, RECT{0, 0, 1052, 12}, -732, 380));
  SE_PlayChannel(0, "OpenCombat", 0);
  TASK_Exec_Make(t, 0);
  TASK_Func_Set(t, 0, 1, OpenCombatShow, nullptr);
  TASK_Func_Set(t, 0, 2, OpenCombatFade, OpenCombatFadeInit);
  // Steps 1 and 2 are the ones filled, so the slot has to be sent to 1 explicitly.
  TASK_Func_Change(t, 0, 1);
  return t;
}

TASK* HUD_Number_Make(int n) {
  TASK* t = BannerTask(TT_STAGE, sizeof(NumberData), "HUD_Number_Make");
  if (t == nullptr) return nullptr;
  auto* d = static_cast<NumberData*>(t->data);
  *d = NumberData{};
  t->destructor = NumberDestroy;
  constexpr int32_t kLetterDx[kLetters] = {-20, -14, 0, 14, 20};
  for (int k = 0; k < kLetters; ++k) {
    NumberEntry& e = d->e[k];
    e = NumberEntry{320, 184, kLetterDx[k], 16, {}};
    const RECT src{640 + 64 * k, 12, 640 + 64 * k + 64, 68};
    TASK* s = HUD_SpriteTask(TASK_GROUP_BATTLE, t->disp->bitmap, kBannerPriority, e.x, e.y, src, true);
    if (s == nullptr) continue;
    e.sprite = HUD_Ref(s);
    HUD_SlotReset(s, kSlotAnim);
    int32_t step = HUD_Anim_Additive(s, kSlotAnim, 0, 0, 32, 300);
    step = STEP_SetTimedWait(s, kSlotAnim, step, 300);
    step = HUD_Anim_Additive(s, kSlotAnim, step, 32, 0, 400);
    // Replaces the idle step the last fade left at this number, so the sprite task ends after 300
    // + 300 + 400 ms, just as the 1000 ms scale finishes.
    HUD_SlotEnd(s, kSlotAnim, step);
    HUD_SlotReset(s, kSlotScale);
    HUD_Anim_Scale(s, kSlotScale, 0, 512, 256, 1000);
    HUD_SlotStart(s, kSlotAnim);
    HUD_SlotStart(s, kSlotScale);
  }
  // Zero and negative numbers become 0, which has no digits in the count below, so the letters
  // appear alone.
  const int32_t value = n < 0 ? 0 : n > 9999 ? 9999 : n;
  int count = 0;
  for (int32_t v = value; v > 0; v /= 10) ++count;
  d->digits = count;
  // Indexed by digit count and chosen so the 40-wide places centre on x 320: three digits stand at
  // 280, 320 and 360.
  static constexpr int32_t kStart[kNumberDigits + 1] = {0, 320, 300, 280, 260};
  static constexpr int32_t kDx[kNumberDigits + 1][kNumberDigits] = {
      {}, {0}, {-2, 2}, {-4, 0, 4}, {-6, -2, 2, 6}};
  int32_t divisor = 1;
  for (int i = 1; i < count; ++i) divisor *= 10;
  // For 305 the divisor starts at 100 and yields 3, 0, 5. It reaches 0 after the last digit, when
  // the loop is already over.
  for (int i = 0; i < count; ++i, divisor /= 10) {
    const int digit = static_cast<int>(value / divisor % 10);
    NumberEntry& e = d->e[kLetters + i];
    e = NumberEntry{kStart[count] + 40 * i, 200, kDx[count][i], 16, {}};
    const RECT src{640 + 48 * digit, 68, 640 + 48 * digit + 48, 148};
    TASK* s = HUD_SpriteTask(TASK_GROUP_BATTLE, t->disp->bitmap, kBannerPriority, e.x, e.y, src, true);
    if (s == nullptr) continue;
    e.sprite = HUD_Ref(s);
    HUD_SlotReset(s, kSlotAnim);
    int32_t step = HUD_Anim_Fade(s, kSlotAnim, 0, 16, 31, 300);  // ends in plain drawing
    step = STEP_SetTimedWait(s, kSlotAnim, step, 700);
    step = HUD_Anim_Fade(s, kSlotAnim, step, 31, 8, 400);
    HUD_SlotEnd(s, kSlotAnim, step);
    HUD_SlotReset(s, kSlotScale);
    int32_t k = HUD_Anim_Scale(s, kSlotScale, 0, 764, 384, 300);
    k = HUD_Anim_Scale(s, kSlotScale, k, 384, 448, 700);
    // The three scale steps last 300, 700 and 400 ms, in time with the fade, wait and fade of the
    // other slot.
    HUD_Anim_Scale(s, kSlotScale, k, 448, 1024, 400);
    HUD_SlotStart(s, kSlotAnim);
    HUD_SlotStart(s, kSlotScale);
  }
  SE_Play(6, 0);
  TASK_Exec_Make(t, 0);
  TASK_Func_Set(t, 0, 0, NumberStep, nullptr);
  return t;
}
