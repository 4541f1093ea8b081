// The skill list panel of practice and demonstration fights: the player
// mech's 13 attack slots with a button icon, the equipped waza's name, the
// slot's hits and damage in the current combo with a bar of that damage, and
// the combo's totals in the last row. One prepared bitmap, redrawn piecewise.
#include <algorithm>
#include <cstring>

#include "battle_modes/hud/hud.h"
#include "engine/services.h"

namespace {

// Keeps one off-screen bitmap that HUD_SkillPanel_Make lays out once and the other entry points
// repaint in parts. PanelCallback copies it to the render target, so a repaint shows at the next
// draw without any call to the screen. g_Panel names the current panel task, and Panel() resolves
// it for every entry point that redraws; without a panel those calls do nothing. Names and icons
// sit left of hitsX and numbers and bars right of it, so either half can be cleared without
// redrawing the other.
constexpr int kRows = kMekaAttackSlots;  // 13
constexpr int kTotalRow = 13;
// Thirteen rows of 14 pixels end at 182, which is kTotalTop; the remaining 30 pixels hold the
// totals and their stacked bars.
constexpr int32_t kPanelHeight = 212;
constexpr int32_t kRowHeight = 14;
constexpr int32_t kTotalTop = 182;
constexpr int32_t kScreenX = 0, kScreenY = 240;
constexpr int kPanelPriority = 67;
constexpr int kStripHits = 1, kStripPercent = 2;
// Damage that makes one full bar, or 100 percent: 1040 damage shows as 50.
constexpr int32_t kFullBar = 2080;

// Column positions are pixels inside the panel bitmap, fixed at build time from the longest name.
struct PanelData {
  int16_t hitsX, percentX, barX;
  int32_t width;
  int32_t height;
  int32_t longest;  // n: the longest name's length
  // Resolved again at each use rather than kept as a pointer, because the mech can be gone before
  // the panel is.
  HudTaskRef mech;
};

// Which columns are drawn; all on when a panel is built.
struct PanelColumns {
  uint8_t name, hits, percent, bar;
};
// Shared by the whole file, not stored per panel; HUD_SkillPanel_Make switches every column on
// again.
PanelColumns g_Columns;
HudTaskRef g_Panel;

// A reference that resolves to a task of another type counts as no panel, since Data() casts
// without checking.
TASK* Panel() {
  TASK* t = HUD_Deref(g_Panel);
  return (t != nullptr && t->type == TT_PRACTICE) ? t : nullptr;
}
PanelData* Data(TASK* t) { return static_cast<PanelData*>(t->data); }
DDSurface* Surface(TASK* t) { return SPR_GetBitmapSurface(t->disp->bitmap); }

// Missing surfaces and empty rectangles are skipped here, so callers can draw without testing
// their sheet or panel surface first.
void Blit(DDSurface* dst, int32_t x, int32_t y, DDSurface* src, const RECT& r) {
  if (dst != nullptr && src != nullptr && r.right > r.left && r.bottom > r.top) DD_Blt(dst, x, y, src, &r, 1);
}
void Clear(DDSurface* dst, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (dst == nullptr || r <= l || b <= t) return;
  const RECT rect{l, t, r, b};
  DD_FillRect(dst, &rect, 0);
}

// The name of the waza in slot r of the mech's equipped list, or null when
// the slot's number is not one of the kind's waza.
const char* SlotName(TASK* mech, int r) {
  // The slot holds a waza number, not a name: the mech's roster row selects the kind, and the
  // number indexes that kind's waza table.
  const MekaDataBlock* m = MEKA_Block(mech);
  const BattleBlock* b = WAZA_Block(mech);
  if (m == nullptr || b == nullptr || m->skillBlock == nullptr || b->rosterRow >= static_cast<uint32_t>(kMekaRosterRows))
    return nullptr;
  const MekaData& kind = MekaDataRows[b->rosterRow];
  const int number = PSB_CurrentList(m->skillBlock)[r];
  if (kind.waza == nullptr || number >= kind.wazaCount) return nullptr;
  return kind.waza[number].name;
}

// Length of a name in its 40-byte field.
int32_t NameLength(const char* name) {
  // The length is bounded by the field because a name that fills it may have no terminator.
  return name == nullptr ? 0 : static_cast<int32_t>(strnlen(name, sizeof(WazaRecord{}.name)));
}

void Text(DDSurface* dst, int32_t x, int32_t y, const char* text, int32_t length) {
  if (dst == nullptr || !FNT_State.slots[0].loaded) return;
  // One byte longer than the name field and zeroed, so the copied text is terminated even at full
  // length.
  char buffer[sizeof(WazaRecord{}.name) + 1] = {};
  std::memcpy(buffer, text, static_cast<size_t>(std::min<int32_t>(length, static_cast<int32_t>(sizeof buffer) - 1)));
  FNT_DrawString(dst, x, y, buffer);
}

void SetFont(uint8_t r, uint8_t g, uint8_t b, uint8_t r2, uint8_t g2, uint8_t b2) {
  FNT_Select(0, FNT_OUTLINE, 0);
  FNT_SetColours(DD_PackColor(r, g, b), DD_PackColor(r2, g2, b2), DD_PackColor(32, 32, 32));
}

// The plain flag picks both the icon's row in the sheet and the font colours, so icon and name
// change tint together.
void DrawIconAndName(TASK* t, int r, bool plain) {
  PanelData* d = Data(t);
  DDSurface* dst = Surface(t);
  DDSurface* sheet = HUD_Sheet(kSheetPractice);
  const int32_t iconRow = plain ? 28 : 40;
  // Slot 12 has a 12-pixel icon at x 2 and the others an 8-pixel one at x 4, so both kinds are
  // centred on x 8. The others cycle through three pictures: slot 7 takes 7 % 3 = 1, sheet columns
  // 8 to 16.
  if (r == 12)
    Blit(dst, 2, kRowHeight * r, sheet, RECT{24, iconRow, 36, iconRow + 12});
  else
    Blit(dst, 4, kRowHeight * r, sheet, RECT{8 * (r % 3), iconRow, 8 * (r % 3) + 8, iconRow + 12});
  if (!g_Columns.name) return;
  if (plain)
    SetFont(255, 255, 255, 224, 224, 224);
  else
    SetFont(255, 160, 160, 224, 128, 128);
  const char* name = SlotName(HUD_Deref(d->mech), r);
  const char* text = name != nullptr ? name : "----";
  const int32_t length = name != nullptr ? NameLength(name) : 4;
  // Shorter names move right by 5 pixels per missing character. With a longest name of 12, a name
  // of 4 starts at 8 * 5 + 16 = 56.
  Text(dst, (d->longest - length) * 5 + 16, kRowHeight * r + 1, text, length);
}

void BuildRow(TASK* t, int r) {
  PanelData* d = Data(t);
  DDSurface* dst = Surface(t);
  DDSurface* sheet = HUD_Sheet(kSheetPractice);
  // The separator: a heavier one closes each group of three and the special.
  const int32_t s = (r == 2 || r == 5 || r == 8 || r == 11 || r == 12) ? 28 : 0;
  const int32_t y = kRowHeight * r + 12;
  Blit(dst, 0, y, sheet, RECT{s, 24, s + 16, 28});
  // The 8-pixel tiles run past the place of the right cap, which is therefore drawn last. At width
  // 280 the last tile covers 272 to 280 and the cap replaces 276 to 280.
  for (int32_t x = 16; x < d->width - 4; x += 8) Blit(dst, x, y, sheet, RECT{s + 16, 24, s + 24, 28});
  Blit(dst, d->width - 4, y, sheet, RECT{s + 24, 24, s + 28, 28});
  DrawIconAndName(t, r, true);
}

void UnitMarks(TASK* t, int32_t y) {
  PanelData* d = Data(t);
  DDSurface* dst = Surface(t);
  DDSurface* sheet = HUD_Sheet(kSheetPractice);
  if (g_Columns.hits) Blit(dst, d->hitsX + 20, y, sheet, RECT{96, 28, 112, 36});
  if (g_Columns.percent) Blit(dst, d->percentX + 20, y, sheet, RECT{112, 28, 132, 36});
}

// Despite its name this labels the bottom row; the marks' y of 186 matches what ClearRow uses for
// row 13, 14 * 13 + 4.
void DrawHeader(TASK* t) {
  PanelData* d = Data(t);
  SetFont(255, 204, 204, 224, 180, 180);
  Text(Surface(t), (d->longest - 3) * 5 + 16, 183, "ALL", 3);
  UnitMarks(t, 186);
}

// Leaves icon and name alone. The unit marks lie inside the cleared area, so they are put back at
// the end.
void ClearRow(TASK* t, int r) {
  PanelData* d = Data(t);
  DDSurface* dst = Surface(t);
  const int32_t top = kRowHeight * r;
  Clear(dst, d->hitsX, top + 1, d->barX, top + 11);
  // The totals row is cleared down to the bitmap's bottom because its stacked bars go below 14
  // pixels: at 999 percent the last strip ends at y 209.
  Clear(dst, d->barX, top, d->width, r == kTotalRow ? d->height : top + 14);
  UnitMarks(t, top + 4);
}

// Hits, percent of a bar and the bar of a row whose numbers stand at y;
// full bars stack diagonally, the remainder shows the strip's right end.
void DrawNumbers(TASK* t, int32_t y, int32_t hits, int32_t damage, int32_t stripTop) {
  PanelData* d = Data(t);
  DDSurface* dst = Surface(t);
  DDSurface* sheet = HUD_Sheet(kSheetPractice);
  if (dst == nullptr || sheet == nullptr) return;
  // The product is taken in 64 bits, as damage times 100 can overflow 32; the clamp keeps the
  // figure to three digits.
  const int32_t p = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(damage) * 100 / kFullBar, 0, 999));
  if (g_Columns.hits) FNT_DrawNumber(dst, d->hitsX, y, kStripHits, std::clamp(hits, 0, 999), 3, 0, -1, 1, 1);
  if (g_Columns.percent) FNT_DrawNumber(dst, d->percentX, y, kStripPercent, p, 3, 0, -1, 1, 1);
  if (!g_Columns.bar) return;
  // Damage 5200 gives 250 percent: two full strips at offsets 0 and 2, then at offset 4 a
  // one-pixel left edge followed by the strip's last 50 columns.
  const int32_t full = p / 100, rest = p % 100;
  int i = 0;
  for (; i < full; ++i) Blit(dst, d->barX + 2 * i, y + 2 + 2 * i, sheet, RECT{0, stripTop, 100, stripTop + 5});
  if (rest > 0) {
    const int32_t x = d->barX + 2 * i, by = y + 2 + 2 * i;
    Blit(dst, x, by, sheet, RECT{0, stripTop, 1, stripTop + 5});
    Blit(dst, x + 1, by, sheet, RECT{100 - rest, stripTop, 100, stripTop + 5});
  }
}

// The object's owner is looked up and its type checked before its data is read as PanelData.
void PanelCallback(int32_t object) {
  const SpriteObject* o = SPR_GetObject(object);
  TASK* t = o != nullptr ? TASK_Get(o->owner) : nullptr;
  DDSurface* dst = SPR_GetRenderTarget();
  if (t == nullptr || t->type != TT_PRACTICE || dst == nullptr) return;
  if (DDSurface* sheet = HUD_Sheet(kSheetPractice)) {
    const RECT backing{104, 12, 120, 24};
    // Steps of 14 from 240 to 408 give 13 backing tiles, one behind each slot's icon; they must go
    // down before the panel.
    for (int32_t y = kScreenY; y <= 408; y += kRowHeight) SPR_BlitWithMode(dst, kScreenX, y, sheet, &backing, 0, 0, BM_HALF);
  }
  if (DDSurface* panel = Surface(t)) {
    const RECT whole{0, 0, Data(t)->width, Data(t)->height};
    DD_Blt(dst, kScreenX, kScreenY, panel, &whole, 1);
  }
}

int32_t PanelDestroy(TASK* t) {
  // Only a reference to this very task is dropped, so a late destruction can't detach a newer
  // panel.
  if (HUD_Deref(g_Panel) == t) g_Panel = HudTaskRef{};
  return 1;
}

}  // namespace

TASK* HUD_SkillPanel_Make(TASK* mech) {
  if (MEKA_Block(mech) == nullptr) return nullptr;
  // Only one panel exists at a time, so the previous one goes before the new task is made.
  HUD_SkillPanel_Del();
  TASK* t = TASK_Make(TT_PRACTICE, TASK_GROUP_BATTLE, sizeof(PanelData));
  if (t == nullptr) return nullptr;
  if (TASK_Display_Make(t) == nullptr) {
    TASK_Del(t);
    return nullptr;
  }
  t->destructor = PanelDestroy;
  t->disp->sprite = SPR_FindFreeObject();
  // Without a sprite object the panel still exists and can be redrawn, but no callback shows it.
  if (t->disp->sprite < 0 || !SPR_CreateCallbackObject(t->disp->sprite, t->index, kPanelPriority, PanelCallback))
    t->disp->sprite = -1;
  PanelData* d = Data(t);
  d->mech = HUD_Ref(mech);
  int32_t n = 0;
  for (int r = 0; r < kRows; ++r) n = std::max(n, NameLength(SlotName(mech, r)));
  // Rounded down to a multiple of 8 to suit the separator tiles. A longest name of 14 gives 70,
  // rounded to 64: hits at 92, percent at 136, bar at 180, width 304.
  const int32_t base = n * 5 / 8 * 8;
  d->longest = n;
  d->hitsX = static_cast<int16_t>(base + 28);
  d->percentX = static_cast<int16_t>(base + 72);
  d->barX = static_cast<int16_t>(base + 116);
  d->width = base + 240;
  d->height = kPanelHeight;
  // Must precede the row building, which reads these flags.
  g_Columns = PanelColumns{1, 1, 1, 1};
  t->disp->bitmap = SPR_CreateBitmap(d->width, d->height, 0);
  TASK_Exec_Make(t, 0);
  g_Panel = HUD_Ref(t);
  if (Surface(t) == nullptr) return t;
  for (int r = 0; r < kRows; ++r) BuildRow(t, r);
  DrawHeader(t);
  return t;
}

void HUD_SkillPanel_Del() {
  if (TASK* t = Panel()) TASK_Del(t);
  g_Panel = HudTaskRef{};
}

void HUD_SkillPanel_DrawRow(int r, int plain) {
  TASK* t = Panel();
  if (t == nullptr || r < 0 || r >= kRows) return;
  // The icon and name area is cleared first, so a tint change leaves nothing of the old.
  Clear(Surface(t), 0, kRowHeight * r, Data(t)->hitsX, kRowHeight * r + 12);
  DrawIconAndName(t, r, plain != 0);
}

// Unlike HUD_SkillPanel_DrawRow this also accepts row 13, the totals.
void HUD_SkillPanel_ClearRow(int r) {
  TASK* t = Panel();
  if (t == nullptr || r < 0 || r > kTotalRow) return;
  ClearRow(t, r);
}

void HUD_SkillPanel_ClearAll() {
  TASK* t = Panel();
  if (t == nullptr) return;
  for (int r = 0; r <= kTotalRow; ++r) ClearRow(t, r);
}

// Row r is drawn over what is there, so a caller replacing old figures clears it first with
// HUD_SkillPanel_ClearRow. The totals row is cleared here, since the combo's sums change with any
// slot.
void HUD_SkillPanel_DrawNums(int r) {
  TASK* t = Panel();
  if (t == nullptr || r < 0 || r >= kRows) return;
  const MekaDataBlock* m = MEKA_Block(HUD_Deref(Data(t)->mech));
  if (m == nullptr) return;
  DrawNumbers(t, kRowHeight * r + 2, m->slotHits[r], m->slotDamage[r], 12);
  ClearRow(t, kTotalRow);
  DrawNumbers(t, kTotalTop + 2, m->comboHits, m->comboDamage, 17);
}
