// Damage gauges: a 184 x 40 panel per mech with the pilot's face, the kind's
// name label, the health bar coloured by the bars left, the draining damage
// segment, the heat bar and the special gauge; the chips that break off the
// bar when damage removes part of it.
#include <algorithm>

#include "battle_modes/hud/hud.h"
#include "engine/services.h"
#include "platform/random.h"

uint8_t GaugeDisplaySwitch = 1;

namespace {

constexpr int kGaugeWidth = 184, kGaugeHeight = 40;
constexpr int kTeams = 4, kColumnSlots = 16;
constexpr int32_t kFullBar = 2080;
constexpr int kBarPoints = 130;  // health points of a bar (1/16 of kFullBar)
constexpr int kGaugePriority = 67, kChipPriority = 66;
constexpr int kSlotMain = 0;

struct GaugeData {
  int32_t x, y;
  int32_t team;
  int32_t column;
  uint8_t flash;
  int32_t delay;
  int32_t pending;    // damage (1/16 points) still to be animated
  int32_t drainPos;   // where the drain stands in its bar (1/16 points)
  int32_t drainBar;   // the bar it stands in
  HudTaskRef mech;
};

struct ChipData {
  int32_t baseY;
  int32_t frame;
  int32_t jitter;
};

bool g_Columns[kTeams][kColumnSlots];

GaugeData* Gauge(TASK* t) { return (t != nullptr && t->type == TT_BATWND) ? static_cast<GaugeData*>(t->data) : nullptr; }

// The gauge task of a mech, or null.
TASK* GaugeOf(TASK* mech) {
  MekaDataBlock* m = MEKA_Block(mech);
  if (m == nullptr || m->damageGauge == nullptr) return nullptr;
  TASK* g = m->damageGauge;
  return (g->active && Gauge(g) != nullptr) ? g : nullptr;
}

int32_t RosterRowOf(TASK* mech) {
  const BattleBlock* b = WAZA_Block(mech);
  return (b != nullptr && b->rosterRow < static_cast<uint32_t>(kMekaRosterRows)) ? static_cast<int32_t>(b->rosterRow)
                                                                                 : 0;
}

void Blit(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT& r, bool keyed) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  DD_Blt(dst, x, y, src, &r, keyed ? 1 : 0);
}

// Style 1: the panel bitmap is built once: face, frame, name label.
void GaugePrepare(TASK* t) {
  GaugeData* g = Gauge(t);
  int32_t id = SPR_CreateBitmap(kGaugeWidth, kGaugeHeight, 0);
  if (id < 0) return;
  t->disp->bitmap = id;
  DDSurface* panel = SPR_GetBitmapSurface(id);
  TASK* mech = HUD_Deref(g->mech);
  const int32_t r = RosterRowOf(mech);
  if (DDSurface* faces = HUD_Sheet(kSheetMekaPnl)) {
    const int32_t fx = (r % 10) * 48 + 4, fy = (r / 10) * 48 + 4;
    Blit(panel, 0, 0, faces, RECT{fx, fy, fx + 40, fy + 40}, false);
  }
  if (DDSurface* parts = HUD_Sheet(kSheetParts)) {
    Blit(panel, 0, 0, parts, RECT{0, 0, kGaugeWidth, kGaugeHeight}, true);
    const MekaDataBlock* m = MEKA_Block(mech);
    RECT label{(r / 24) * 84, (r % 24) * 8 + 144, 0, 0};
    if (m != nullptr && m->unlisted) label = RECT{252, 328, 0, 0};
    label.right = label.left + 84;
    label.bottom = label.top + 8;
    Blit(panel, 40, 3, parts, label, true);
  }
  g->pending = 0;
  g->drainPos = 0;
}

// Style 1, each frame through the sprite callback.
void GaugeDraw(TASK* t) {
  GaugeData* g = Gauge(t);
  DDSurface* dst = SPR_GetRenderTarget();
  DDSurface* parts = HUD_Sheet(kSheetParts);
  const MekaDataBlock* m = MEKA_Block(HUD_Deref(g->mech));
  if (dst == nullptr || m == nullptr) return;
  const int32_t x = g->x, y = g->y;
  if (parts != nullptr) {
    const RECT plate{0, g->flash ? 80 : 40, kGaugeWidth, g->flash ? 120 : 80};
    SPR_BlitWithMode(dst, x, y, parts, &plate, 0, 0, BM_HALF);
  }
  g->flash = 0;
  if (DDSurface* panel = SPR_GetBitmapSurface(t->disp->bitmap))
    Blit(dst, x, y, panel, RECT{0, 0, kGaugeWidth, kGaugeHeight}, true);
  if (parts == nullptr) return;
  const int32_t hp = std::clamp<int32_t>(m->health / 16, 0, kBarPoints);
  const int32_t bars = std::clamp<int32_t>(m->barsLeft, 0, 7);
  // Health bar, then the colour of the next bar to its right.
  Blit(dst, x + 40, y + 17, parts, RECT{330 - hp, 7 * (bars + 1), 330, 7 * (bars + 1) + 7}, false);
  if (bars != 0) Blit(dst, x + 40 + hp, y + 17, parts, RECT{hp + 200, 7 * bars, 330, 7 * bars + 7}, false);
  // The draining damage: the part of its bar still to fall, and where it
  // reaches into the bar below.
  const int32_t d = (g->drainPos - g->pending) >> 4;
  const int32_t u = std::max<int32_t>(d, 0);
  const int32_t pos = g->drainPos / 16;
  Blit(dst, x + 40 + u, y + 17, parts, RECT{u - pos + 330, 63, 330, 70}, true);
  if (d < 0 && g->drainBar > 0) {
    const int32_t left = std::max(std::max<int32_t>(d + kBarPoints, 0) + 200, 200 + pos);
    Blit(dst, x - 160 + left, y + 17, parts, RECT{left, 70, 330, 77}, true);
  }
  // Heat: overheated, in a combo, or rising.
  const int32_t heat = std::clamp<int32_t>(m->heat, 0, kBarPoints);
  const int32_t row = heat >= kBarPoints ? 84 : m->comboFlag ? 77 : 91;
  Blit(dst, x + 40, y + 29, parts, RECT{200, row, 200 + heat, row + 7}, true);
  // Special gauge.
  const int32_t h = std::clamp<int32_t>(m->special * 32 / 10000, 0, 32);
  const int32_t c = m->special >= 10000 ? 244 : 228;
  Blit(dst, x + 169, y + 36 - h, parts, RECT{c, 368 - h, c + 11, 368}, true);
}

struct GaugeStyle {
  void (*prepare)(TASK*);
  void (*draw)(TASK*);
};
// By the gauge display switch: 0 neither prepares nor draws.
constexpr GaugeStyle GAUGE_StyleTable[2] = {{nullptr, nullptr}, {GaugePrepare, GaugeDraw}};

const GaugeStyle& Style() { return GAUGE_StyleTable[GaugeDisplaySwitch != 0 ? 1 : 0]; }

void GaugeCallback(int32_t object) {
  const SpriteObject* o = SPR_GetObject(object);
  TASK* t = o != nullptr ? TASK_Get(o->owner) : nullptr;
  if (Gauge(t) == nullptr) return;
  if (const GaugeStyle& s = Style(); s.draw != nullptr) s.draw(t);
}

// Pending recovery flows into health, at 16 to 128 points a frame. A
// knocked-out mech takes none: what is pending is dropped.
void GaugeRecover(GaugeData* g, MekaDataBlock* m) {
  if (m->pendingRecovery <= 0) return;
  if (m->barsLeft < 0) {
    m->pendingRecovery = 0;
    return;
  }
  const int32_t take = std::min(std::clamp<int32_t>(m->pendingRecovery / 8, 16, 128), m->pendingRecovery);
  int32_t health = m->health + take;
  m->pendingRecovery -= take;
  g->pending = std::max(g->pending - take, 0);
  if (health >= kFullBar) {
    if (m->barsLeft < m->barCount) {
      health -= kFullBar;
      ++m->barsLeft;
    } else {
      health = kFullBar;
    }
  }
  m->health = static_cast<int16_t>(health);
}

void GaugeDrain(GaugeData* g) {
  if (g->delay > 0) {
    --g->delay;
    return;
  }
  if (g->pending <= 0) return;
  // Never more than is pending, so the drain comes to rest on the health.
  const int32_t d = std::min(std::clamp<int32_t>(g->pending / 8, 4, 128), g->pending);
  const int32_t before = g->drainPos;
  g->drainPos -= d;
  if (g->drainPos >= 0) {
    g->pending -= d;
  } else if (g->drainBar <= 0) {
    g->pending = 0;
    g->drainPos = 0;
  } else {
    // The bar is drained: the rest goes on from the top of the bar below.
    g->pending -= before;
    g->drainPos = kFullBar;
    --g->drainBar;
  }
}

int32_t GaugeUpdate(TASK* t, int) {
  const int hitStop = Map_GetHitStopState();
  if (hitStop == 1 || hitStop == 3) {
    t->stop = 1;
    return t->next;
  }
  GaugeData* g = Gauge(t);
  MekaDataBlock* m = MEKA_Block(HUD_Deref(g->mech));
  if (m == nullptr) return t->next;
  GaugeRecover(g, m);
  GaugeDrain(g);
  return t->next;
}

int32_t GaugeDestroy(TASK* t) {
  GaugeData* g = Gauge(t);
  if (g->team >= 0 && g->team < kTeams && g->column >= 0 && g->column < kColumnSlots) g_Columns[g->team][g->column] = false;
  if (MekaDataBlock* m = MEKA_Block(HUD_Deref(g->mech)))
    if (m->damageGauge == t) m->damageGauge = nullptr;
  return 1;
}

// Chips ------------------------------------------------------------------------

int32_t ChipStep(TASK* t, int) {
  auto* c = static_cast<ChipData*>(t->data);
  SpriteObject* o = HUD_Sprite(t);
  if (o == nullptr || c->frame >= 16) return TASK_KILL;
  ++c->frame;
  if (c->frame == 11) {  // after frame 10 the chip shows the strip below
    o->src.top += 7;
    o->src.bottom += 7;
  }
  const int32_t j = c->jitter;
  o->y = c->baseY - plat::Rand() % (2 * j + 1) + j;
  if ((c->frame & 1) != 0 && c->jitter > 0) --c->jitter;
  return t->next;
}

TASK* MakeChip(const GaugeData* g, int32_t from, int32_t to) {
  const int32_t w = from - to;
  if (w < 1 || HUD_Sheet(kSheetParts) == nullptr) return nullptr;
  const RECT src = w == 1 ? RECT{328, 98, 329, 105} : RECT{330 - w, 98, 330, 105};
  TASK* t = TASK_Make(TT_BATGAGE, TASK_GROUP_BATTLE, sizeof(ChipData));
  if (t == nullptr) return nullptr;
  if (TASK_Display_Make(t) == nullptr) {
    TASK_Del(t);
    return nullptr;
  }
  const int32_t x = g->x + to + 40, y = g->y + 17;
  t->disp->sprite = SPR_FindFreeObject();
  if (t->disp->sprite < 0 ||
      !SPR_CreateBitmapObject(t->disp->sprite, t->index, kChipPriority, x, y, HudSheets[kSheetParts], &src)) {
    t->disp->sprite = -1;
    TASK_Del(t);
    return nullptr;
  }
  HUD_Sprite(t)->blitMode = BM_ADD;
  auto* c = static_cast<ChipData*>(t->data);
  c->baseY = y;
  c->frame = 0;
  c->jitter = 3;
  TASK_Exec_Make(t, 0);
  TASK_Func_Set(t, 0, 0, ChipStep, nullptr);
  return t;
}

}  // namespace

TASK* DamageGauge(TASK* mech) {
  MekaDataBlock* m = MEKA_Block(mech);
  if (m == nullptr) return nullptr;
  if (TASK* g = GaugeOf(mech)) return g;
  const BattleBlock* b = WAZA_Block(mech);
  const int team = b != nullptr && b->team < kTeams ? b->team : 0;
  int column = 0;
  while (column < kColumnSlots && g_Columns[team][column]) ++column;
  if (column == kColumnSlots) {
    SYS_DebugPrint("DamageGauge: team %d already shows %d gauges", team, kColumnSlots);
    return nullptr;
  }
  TASK* t = TASK_Make(TT_BATWND, TASK_GROUP_BATTLE, sizeof(GaugeData));
  if (t == nullptr) return nullptr;
  if (TASK_Display_Make(t) == nullptr || TASK_Motion_Make(t) == nullptr) {
    TASK_Del(t);
    return nullptr;
  }
  // GAUGE_MakeRecord.
  GaugeData* g = Gauge(t);
  *g = GaugeData{};
  g->team = team;
  g->column = column;
  g->x = team == 0 ? 4 : 452;
  g->y = 436 - 44 * column;
  g->mech = HUD_Ref(mech);
  g_Columns[team][column] = true;
  t->destructor = GaugeDestroy;
  t->disp->sprite = SPR_FindFreeObject();
  if (t->disp->sprite < 0 || !SPR_CreateCallbackObject(t->disp->sprite, t->index, kGaugePriority, GaugeCallback))
    t->disp->sprite = -1;
  if (const GaugeStyle& s = Style(); s.prepare != nullptr) s.prepare(t);
  TASK_Exec_Make(t, kSlotMain);
  TASK_Func_Set(t, kSlotMain, 0, TASK_Func_Idle, nullptr);
  TASK_Func_Set(t, kSlotMain, 1, GaugeUpdate, nullptr);
  TASK_Func_Change(t, kSlotMain, 1);
  m->damageGauge = t;
  return t;
}

void GAUGE_Del(TASK* mech) {
  MekaDataBlock* m = MEKA_Block(mech);
  if (m == nullptr) return;
  TASK* g = GaugeOf(mech);
  m->damageGauge = nullptr;
  if (g != nullptr) TASK_Del(g);
}

void GAUGE_Damage_Add(TASK* mech, int position, int bar, int amount) {
  GaugeData* g = Gauge(GaugeOf(mech));
  if (g == nullptr) return;
  if (g->pending <= 0) {
    g->drainPos = position;
    g->drainBar = bar;
  }
  g->flash = 1;
  g->delay = 10;
  g->pending += amount;
}

void GAUGE_Delay_Set(TASK* mech, int frames) {
  if (GaugeData* g = Gauge(GaugeOf(mech))) g->delay = frames;
}

void GAUGE_Damage_Clear(TASK* mech) {
  if (GaugeData* g = Gauge(GaugeOf(mech))) {
    g->pending = 0;
    g->drainPos = 0;
  }
}

void GAUGE_SetPos(TASK* mech, int32_t x, int32_t y) {
  if (GaugeData* g = Gauge(GaugeOf(mech))) {
    g->x = x;
    g->y = y;
  }
}

void GAUGE_Popup_Make(TASK* mech, int from, int to) {
  const GaugeData* g = Gauge(GaugeOf(mech));
  if (g == nullptr) return;
  if (to >= 0) {
    MakeChip(g, from, to);
    return;
  }
  // The damage reached into the bar below: the rest of this bar breaks off,
  // and the top of the bar below when the mech still has one.
  MakeChip(g, from, 0);
  const MekaDataBlock* m = MEKA_Block(mech);
  if (m != nullptr && m->barsLeft >= 0) MakeChip(g, kBarPoints, std::max(kBarPoints + to, 0));
}
