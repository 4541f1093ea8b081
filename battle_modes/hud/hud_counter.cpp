// The player mech's two combo counters (hits, and damage in percent of a
// bar) drawn with the big digits of "HitCnt.grp" that pop in and shake, and
// the lock-on sight on the player's target.
#include "battle_modes/hud/hud.h"
#include "battle_modes/hud/hud_text.h"
#include "engine/services.h"

namespace {

// A counter task watches one combo value of its mech and, when it changes, replaces its digit
// pieces. The pieces are separate sprite tasks that hold their own point and animate themselves,
// so old ones can play out after the counter has let go of them. The sight task follows the first
// target of its mech and switches between two animations by distance. The mech's block holds raw
// pointers to these tasks, which the Make functions set and the destructors clear, while the tasks
// hold the mech as a checked reference.
constexpr int kPlaces = 4;
constexpr int32_t kPlaceValues[kPlaces] = {1000, 100, 10, 1};
constexpr int kDigitWidth = 20, kDigitHeight = 64;
constexpr int kGlowRow = 128;
constexpr int kLabelX = 200, kLabelWidth = 32, kLabelHeight = 32;
// Plain and glow digits share priority 64, while the label's glow lies one step from its plain
// piece.
constexpr int kDigitPriority = 64, kLabelPriority = 65, kLabelGlowPriority = 66;
// Exec slots of a counter piece: the follow step, the fade, the scale, the shake.
constexpr int kSlotFollow = 0, kSlotFade = 1, kSlotScale = 2, kSlotShake = 3;

// A plain piece and its glow.
struct PiecePair {
  HudTaskRef plain, glow;
};

struct CounterData {
  int32_t kind;  // 0 hits, 1 damage
  int32_t x, y;
  // The value seen on the previous step, stored even when nothing is drawn, so the digits are
  // rebuilt on a change and not on each frame.
  int32_t last;
  HudTaskRef mech;
  PiecePair digits[kPlaces];
  PiecePair label;
};

struct SightData {
  int32_t state;  // 0 near, 1 far
  int32_t playing;  // the sight's animation could be started (the set has it)
  HudTaskRef mech;
};
constexpr int32_t kSightNear = 116, kSightFar = 117;
constexpr int32_t kSightFarDist2 = 10000;

// The follow step of a piece: stays on its point each frame; ends the piece
// when the sheet it shows is gone.
int32_t PieceFollow(TASK* t, int) {
  SpriteObject* o = HUD_Sprite(t);
  // Comparing with the current sheet id also ends a piece whose sheet was reloaded under another
  // id.
  if (o == nullptr || o->bitmap != static_cast<uint32_t>(HudSheets[kSheetHitCnt]) ||
      HUD_Sheet(kSheetHitCnt) == nullptr)
    return TASK_KILL;
  const auto* d = static_cast<const HudSpriteData*>(t->data);
  o->x = d->x;
  o->y = d->y;
  return t->next;
}

TASK* MakePiece(const RECT& src, int priority, int32_t x, int32_t y, bool glow) {
  TASK* t = HUD_SpriteTask(TASK_GROUP_BATTLE, HudSheets[kSheetHitCnt], priority, x, y, src, true);
  if (t == nullptr) return nullptr;
  // Marks the piece for HUD_Bitmaps_Free, which deletes such tasks before it releases the sheets.
  static_cast<HudSpriteData*>(t->data)->sheetPiece = 1;
  for (int e : {kSlotFollow, kSlotFade, kSlotScale, kSlotShake}) HUD_SlotReset(t, e);
  TASK_Func_Set(t, kSlotFollow, 0, PieceFollow, nullptr);
  // Plain: 4 -> 32 in 100 ms; glow: 4 -> 15, ending in the 50% blend.
  HUD_Anim_Fade(t, kSlotFade, 0, 4, glow ? 15 : 32, 100);
  HUD_Anim_Scale(t, kSlotScale, 0, 512, 256, 200);
  HUD_Anim_Shake(t, kSlotShake, 0, 16, 200);
  for (int e : {kSlotFade, kSlotScale, kSlotShake}) HUD_SlotStart(t, e);
  return t;
}

PiecePair MakePair(const RECT& plain, const RECT& glow, int plainPriority, int glowPriority, int32_t x, int32_t y) {
  PiecePair p;
  p.plain = HUD_Ref(MakePiece(plain, plainPriority, x, y, false));
  p.glow = HUD_Ref(MakePiece(glow, glowPriority, x, y, true));
  return p;
}

// The piece fades out additively from its level to 0 in 100 ms, grows to
// twice its size in 200 ms while it shakes, then ends.
void PieceOut(const HudTaskRef& r) {
  TASK* t = HUD_Deref(r);
  // The piece may have ended by itself, and the type check keeps the slot changes away from other
  // kinds of task.
  if (t == nullptr || t->type != TT_PARTS) return;
  // The follow slot is left alone, so a leaving piece still holds its point and still ends if the
  // sheet goes.
  for (int e : {kSlotFade, kSlotScale, kSlotShake}) HUD_SlotReset(t, e);
  HUD_Anim_Additive(t, kSlotFade, 0, -1, 0, 100);
  const int32_t end = HUD_Anim_Scale(t, kSlotScale, 0, -1, 512, 200);
  // The end mark belongs on the scale slot because it runs 200 ms; on the 100 ms fade it would cut
  // the growth and shake short.
  HUD_SlotEnd(t, kSlotScale, end);
  HUD_Anim_Shake(t, kSlotShake, 0, 16, 200);
  for (int e : {kSlotFade, kSlotScale, kSlotShake}) HUD_SlotStart(t, e);
}

// The references are dropped at once, though both tasks live on until their exit program ends. A
// new pair can then take the same place, and a second call finds nothing to do.
void PairOut(PiecePair& p) {
  PieceOut(p.plain);
  PieceOut(p.glow);
  p = PiecePair{};
}

CounterData* Counter(TASK* t) { return (t != nullptr && t->type == TT_HITCNT) ? static_cast<CounterData*>(t->data) : nullptr; }

TASK* CounterOf(TASK* mech, int kind) {
  MekaDataBlock* m = MEKA_Block(mech);
  if (m == nullptr || kind < 0 || kind > 1) return nullptr;
  // The block holds a plain pointer, so the record is checked for being active and of the counter
  // type before use.
  TASK* c = m->counters[kind];
  return (c != nullptr && c->active && Counter(c) != nullptr) ? c : nullptr;
}

void ClearCounter(CounterData* c) {
  for (PiecePair& p : c->digits) PairOut(p);
  PairOut(c->label);
}

bool HasPair(const PiecePair& p) { return HUD_Deref(p.plain) != nullptr || HUD_Deref(p.glow) != nullptr; }

void ShowLabel(CounterData* c) {
  // Kind picks the label's row: damage (1) uses rows 32 to 64 for the plain piece and 160 to 192
  // for the glow.
  const int top = c->kind * kLabelHeight;
  const RECT plain{kLabelX, top, kLabelX + kLabelWidth, top + kLabelHeight};
  const RECT glow{kLabelX, kGlowRow + top, kLabelX + kLabelWidth, kGlowRow + top + kLabelHeight};
  c->label = MakePair(plain, glow, kLabelPriority, kLabelGlowPriority, c->x + 84, c->y + 24);
}

void ShowDigit(CounterData* c, int position, int digit) {
  PairOut(c->digits[position]);
  // Digit 7 comes from columns 140 to 160. Ten digits fill columns 0 to 200, where the labels
  // begin.
  const int left = kDigitWidth * digit;
  const RECT plain{left, 0, left + kDigitWidth, kDigitHeight};
  const RECT glow{left, kGlowRow, left + kDigitWidth, kGlowRow + kDigitHeight};
  c->digits[position] = MakePair(plain, glow, kDigitPriority, kDigitPriority, c->x + kDigitWidth * position, c->y);
}

int32_t CounterStep(TASK* t, int) {
  CounterData* c = Counter(t);
  TASK* mech = HUD_Deref(c->mech);
  const MekaDataBlock* m = MEKA_Block(mech);
  if (m == nullptr) return TASK_KILL;
  // Widened to 64 bits so the product with 100 cannot overflow. The division truncates: damage 20
  // gives 0 and stays hidden, 21 gives 1, 520 gives 25.
  const int32_t value = c->kind == 0 ? m->comboHits : static_cast<int32_t>(static_cast<int64_t>(m->comboDamage) * 100 / 2080);
  // A single hit is not shown as a combo; damage shows from 1 percent.
  const bool shown = c->kind == 0 ? value >= 2 : value >= 1;
  if (!shown || value == c->last || HUD_Sheet(kSheetHitCnt) == nullptr) {
    c->last = value;
    return t->next;
  }
  // The label is made once and kept while either half lives, so it does not pop again with each
  // new value.
  if (!HasPair(c->label)) ShowLabel(c);
  const int32_t v = value > 9999 ? 9999 : value;
  bool started = false;
  for (int p = 0; p < kPlaces; ++p) {
    // Places run from thousands to ones: 105 skips place 0, then shows 1, 0 and 5 in places 1 to
    // 3. The inner zero is kept because started is already set.
    const int digit = static_cast<int>(v / kPlaceValues[p] % 10);
    if (digit == 0 && !started) continue;  // leading zeros are not shown
    started = true;
    ShowDigit(c, p, digit);
  }
  c->last = value;
  return t->next;
}

int32_t CounterDestroy(TASK* t) {
  CounterData* c = static_cast<CounterData*>(t->data);
  // The pieces are told to leave rather than deleted, so they still play out after the counter is
  // gone.
  ClearCounter(c);
  if (MekaDataBlock* m = MEKA_Block(HUD_Deref(c->mech)))
    if (c->kind >= 0 && c->kind <= 1 && m->counters[c->kind] == t) m->counters[c->kind] = nullptr;
  return 1;
}

// Lock-on sight ---------------------------------------------------------------

int32_t SightStep(TASK* t, int) {
  auto* d = static_cast<SightData*>(t->data);
  SpriteObject* o = HUD_Sprite(t);
  TASK* owner = HUD_Deref(d->mech);
  TASK* target = owner != nullptr ? MEKA_FirstTarget(owner) : nullptr;
  // Without a target the sight is hidden but the task stays, ready for the next target; state and
  // animation are kept.
  if (owner == nullptr || target == nullptr) {
    if (o != nullptr) o->visible = 0;
    return t->next;
  }
  if (owner->type != TT_MEKA || target->type != TT_MEKA) {
    SYS_Notice("%s", kTextSightNotMech);
    return t->next;
  }
  const SpriteObject* ts = HUD_Sprite(target);
  if (o == nullptr || ts == nullptr || owner->motion == nullptr || target->motion == nullptr) return t->next;
  // A set without the sight's animations shows no sight rather than its first pattern.
  o->visible = d->playing ? 1 : 0;
  o->x = ts->x;
  o->y = ts->y + 16;
  o->z = ts->z + 48;
  const int64_t dist2 = MTH_GetDist2(owner->motion->ipos[0], owner->motion->ipos[1], target->motion->ipos[0],
                                     target->motion->ipos[1]);
  // A value equal to the limit counts as near in both tests, so the sight does not flip between
  // animations at the border. The new playing result reaches visible on the next step, as that was
  // set above.
  if (d->state == 0 && dist2 > kSightFarDist2) {
    d->playing = SPR_StartAnim(t->disp->sprite, kSightFar, 1, 1);
    d->state = 1;
  } else if (d->state == 1 && dist2 <= kSightFarDist2) {
    d->playing = SPR_StartAnim(t->disp->sprite, kSightNear, 1, 1);
    d->state = 0;
  }
  return t->next;
}

int32_t SightDestroy(TASK* t) {
  auto* d = static_cast<SightData*>(t->data);
  if (MekaDataBlock* m = MEKA_Block(HUD_Deref(d->mech)))
    if (m->lockSight == t) m->lockSight = nullptr;
  return 1;
}

}  // namespace

TASK* HUD_Counter_Make(TASK* mech, int kind, int x, int y) {
  MekaDataBlock* m = MEKA_Block(mech);
  if (m == nullptr || kind < 0 || kind > 1) return nullptr;
  // The old counter goes first, so its pieces leave and its destructor clears the mech's pointer
  // before the new one is stored.
  if (CounterOf(mech, kind) != nullptr) HUD_Counter_Del(mech, kind);
  TASK* t = TASK_Make(TT_HITCNT, TASK_GROUP_BATTLE, sizeof(CounterData));
  if (t == nullptr) return nullptr;
  auto* c = static_cast<CounterData*>(t->data);
  *c = CounterData{};
  c->kind = kind;
  c->x = x;
  c->y = y;
  c->mech = HUD_Ref(mech);
  t->destructor = CounterDestroy;
  TASK_Exec_Make(t, 0);
  TASK_Func_Set(t, 0, 0, CounterStep, nullptr);
  m->counters[kind] = t;
  return t;
}

void HUD_Counter_Clear(TASK* mech, int kind) {
  if (TASK* t = CounterOf(mech, kind)) ClearCounter(Counter(t));
}

void HUD_Counter_Del(TASK* mech, int kind) {
  TASK* t = CounterOf(mech, kind);
  if (t == nullptr) return;
  // The destructor clears again, but the references are empty by then.
  ClearCounter(Counter(t));
  TASK_Del(t);
}

TASK* HUD_LockSight_Make(TASK* mech) {
  MekaDataBlock* m = MEKA_Block(mech);
  if (m == nullptr) return nullptr;
  if (m->lockSight != nullptr) HUD_LockSight_Del(mech);
  if (EffectSpriteSetSlot < 0) {
    SYS_DebugPrint("HUD_LockSight_Make: the effect sprite set is not loaded");
    return nullptr;
  }
  TASK* t = TASK_Make(TT_ROCKCURSOR, TASK_GROUP_BATTLE, sizeof(SightData));
  if (t == nullptr) return nullptr;
  auto* d = static_cast<SightData*>(t->data);
  d->state = 0;
  d->mech = HUD_Ref(mech);
  t->destructor = SightDestroy;
  if (TASK_Display_Make(t) == nullptr) {
    TASK_Del(t);
    return nullptr;
  }
  t->disp->sprite = SPR_FindFreeObject();
  if (t->disp->sprite < 0 || !SPR_CreatePatternObject(t->disp->sprite, t->index, 128, 0, 0, EffectSpriteSetSlot, 0)) {
    // The sprite was not created, so the id is taken back before the task is deleted.
    t->disp->sprite = -1;
    TASK_Del(t);
    return nullptr;
  }
  SpriteObject* o = HUD_Sprite(t);
  o->blitMode = BM_ADD;
  o->visible = 0;
  d->playing = SPR_StartAnim(t->disp->sprite, kSightNear, 1, 1);
  if (!d->playing) SYS_DebugPrint("HUD_LockSight_Make: the effect set has no sight animation %d", kSightNear);
  TASK_Exec_Make(t, 0);
  TASK_Func_Set(t, 0, 0, SightStep, nullptr);
  // Stored last, so a failed attempt never leaves the mech pointing at a half-made sight.
  m->lockSight = t;
  return t;
}

void HUD_LockSight_Del(TASK* mech) {
  MekaDataBlock* m = MEKA_Block(mech);
  if (m == nullptr || m->lockSight == nullptr) return;
  TASK* t = m->lockSight;
  // Cleared before the checks, so a pointer to a record that no longer holds a sight is dropped
  // too, without deleting that record.
  m->lockSight = nullptr;
  if (t->active && t->type == TT_ROCKCURSOR) TASK_Del(t);
}
