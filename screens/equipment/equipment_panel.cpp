// The panels of the equipment screen: slots, set tabs, the frame's labels,
// list entries and the two info panels; each glides in and out and draws
// itself from "Equipment.ani".
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/services.h"
#include "engine/services.h"
#include "platform/random.h"
#include "screens/equipment/equipment.h"
#include "screens/equipment/equipment_texts.h"
#include "screens/services.h"

namespace {

// Frame panels travel 187 pixels upward to leave, list entries 189 downward; 189 is the height of
// the list area, from y 291 to 480.
constexpr int32_t kFrameRise = 187, kListSink = 189;
// The sum of the steps 8 + 7 + ... + 1 that Update adds up, so a glide takes eight updates and
// slows toward its end. It belongs together with the first step set in Begin.
constexpr int32_t kMoveTotal = 36;
// Full experience fills 48 pixels: 5000 of 10000 draws 5000 * 48 / 10000 = 24.
constexpr int32_t kFullExperience = 10000, kExperienceBar = 48;
// The panel size without "Equipment.ani".
constexpr int32_t kBareWidth = 190, kBareHeight = 26;

uint16_t Rgb(int32_t r, int32_t g, int32_t b) {
  return PackPixel(g_PixelFormat, static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b));
}

// Sizes below 1 are raised to 1. A failed Create gives null, which Render and Draw check for
// before they touch a surface.
std::unique_ptr<ImageSurface> WorkSurface(int32_t w, int32_t h) {
  auto s = std::make_unique<ImageSurface>();
  if (s->Create(std::max(w, 1), std::max(h, 1), 1) != 1) return nullptr;
  s->Clear();
  return s;
}

// Frame f of sequence seq cut to its first `w` pixels across (none for w <= 0,
// never more than the frame).
void DrawCut(const AniFile* ani, ImageSurface* dst, int32_t x, int32_t y, int32_t seq, int32_t f, int32_t w) {
  const SpriteCell* cell = ani != nullptr ? ani->CellAt(seq, f) : nullptr;
  if (cell == nullptr || w <= 0) return;
  RECT r{};
  cell->GetBounds(&r, x, y);
  // The clip starts at the cell's own left bound, which need not be x, so the cut counts from the
  // picture's first column. The clip is lifted again below, or later draws to dst would be cut
  // too.
  const int32_t right = r.left + std::min(w, r.right - r.left);
  dst->SetClip(r.left, r.top, right, r.bottom);
  cell->Draw(dst, x, y, kDrawCopy, 256);
  dst->SetClipRc(nullptr);
}

void Text(ImageSurface* dst, const char* text, int32_t x, int32_t y) {
  BitmapFont* font = AdvFonts[0];
  if (font != nullptr && font->Loaded() && dst != nullptr) font->DrawText(dst, text, x, y, Rgb(255, 255, 255), Rgb(8, 8, 8), 8);
}

}  // namespace

EquipmentSlotPanel::~EquipmentSlotPanel() = default;

void EquipmentSlotPanel::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  layer = 2;
  kind = p[1];
  homeX = x = p[2];
  homeY = y = p[3];
  item = p[8];
  index = p[9];
  itemState = p[11];
  scrollBar = p.Pointer<ScreenObject>(24);
  // The panel takes its size from frame 0 of sequence 0. The size must stand before the surfaces
  // are made, and SetItem later limits the cost bars to it.
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), equipment::kAniFile, 1) : nullptr;
  const SpriteCell* cell = ani != nullptr ? ani->CellAt(0, 0) : nullptr;
  if (cell != nullptr) {
    RECT r{};
    cell->GetBounds(&r, 0, 0);
    width = r.right - r.left;
    height = r.bottom - r.top;
  }
  if (width <= 0 || height <= 0) width = kBareWidth, height = kBareHeight;
  surface = WorkSurface(width, height);
  if (kind == kTabKind) label = WorkSurface(width, height);
  // Random start values keep neighbouring panels from moving in step. A first step of -1 is
  // harmless: jitter falls to -1, is clamped to 0 and the step turns to 1.
  jitterPhase = static_cast<int32_t>(plat::Rand() % 4);
  jitterStep = plat::Rand() % 2 == 0 ? 1 : -1;
  highlight = 192;
  // Kinds that start hidden stand where a show brings them.
  if (kind == kInfo || IsList()) {
    state = 3;
  } else {
    Begin(0);
  }
  Render();
}

void EquipmentSlotPanel::Term() {
  surface.reset();
  label.reset();
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

// Starts a movement state from its beginning. Without the reset a second glide would find progress
// at 36 and end at once.
void EquipmentSlotPanel::Begin(int32_t next) {
  state = next;
  progress = 0;
  step = 8;
}

// One scroll position is one row of 27 pixels, so position 3 lifts an entry by 81.
int32_t EquipmentSlotPanel::ScrolledY() const {
  const int32_t at = scrollBar != nullptr ? ScrollBar_Position(scrollBar) : 0;
  return homeY - 27 * at;
}

// States: 0 comes in, 1 rests at home, 2 leaves and hides, 3 is hidden, 4 leaves and dies, 6
// glides to a place and stays there as 7, 8 glides and hides. The moving ones share progress,
// which runs from 0 to 36.
void EquipmentSlotPanel::Update() {
  const bool list = IsList();
  const bool moving = state == 0 || state == 2 || state == 4 || state == 6 || state == 8;
  if (moving) {
    progress = std::min(progress + step, kMoveTotal);
    step = std::max(step - 1, 1);
  }
  const int32_t f = progress;  // of kMoveTotal
  switch (state) {
    // With progress 8 a frame panel still stands 187 * 28 / 36 = 145 pixels above home. List
    // entries add their offset to the scrolled place, so they follow the bar even while moving.
    case 0:
      y = list ? ScrolledY() + kListSink * (kMoveTotal - f) / kMoveTotal
               : homeY - kFrameRise * (kMoveTotal - f) / kMoveTotal;
      x = homeX;
      if (f >= kMoveTotal) state = 1;
      break;
    case 1:
      if (list) y = ScrolledY();
      break;
    case 2:
    case 4:
      y = list ? ScrolledY() + kListSink * f / kMoveTotal : homeY - kFrameRise * f / kMoveTotal;
      if (f >= kMoveTotal) {
        // State 4 removes the panel for good, so nothing after it may run; state 2 only hides it,
        // and Show can bring it back.
        if (state == 4) {
          Kill();
          return;
        }
        state = 3;
      }
      break;
    case 6:
    case 8:
      // Computed from the fixed end points and not from the last place, so rounding doesn't add up
      // and progress 36 lands exactly on the target.
      x = fromX + (toX - fromX) * f / kMoveTotal;
      y = fromY + (toY - fromY) * f / kMoveTotal;
      if (f >= kMoveTotal) state = state == 6 ? 7 : 3;
      break;
    default:
      break;
  }
  // The flash of a new selection fades from 192 to a steady 64 in eight updates.
  if (selected && highlight > 64) highlight = std::max(highlight - 16, 64);
  blink += blinkStep;
  if (blink >= 128 || blink <= 0) {
    blink = std::clamp(blink, 0, 128);
    blinkStep = -blinkStep;
  }
  if (++count % 4 == 0) {
    jitter += jitterStep;
    if (jitter >= 3 || jitter <= 0) {
      jitter = std::clamp(jitter, 0, 3);
      jitterStep = -jitterStep;
    }
  }
}

// Paints the panel's face into its own surface; Draw only copies that. Any change to item,
// itemState or the fetched values shows up only after another call.
void EquipmentSlotPanel::Render() {
  if (surface == nullptr) return;
  surface->Clear();
  if (ani == nullptr) return;
  ImageSurface* s = surface.get();
  switch (kind) {
    case kSlot:
    case kSkillEntry:
    case kInfo:
    case kWeaponEntry: {
      const bool weapon = item >= equipment::kWeaponRow;
      if (item < 0) {
        ani->DrawFrame(s, 0, 0, 0, 3, kDrawCopy, 256);
        break;
      }
      if (itemState == equipment::kFree || itemState == equipment::kEquipped) {
        ani->DrawFrame(s, 0, 0, 0, 3, kDrawCopy, 256);
        ani->DrawFrame(s, 0, 0, 0, weapon ? 1 : 0, kDrawCopy, 256);
        if (!weapon) {
          // The cost bar has two parts: with a full cost of 60 and a reduced one of 40, frame 0
          // covers 40 pixels from x 16 and frame 1 the other 20 from x 56. The min keeps the
          // second part from going negative.
          const int32_t reduced = std::min(reducedCost, fullCost);
          DrawCut(ani, s, 16, 19, 6, 0, reduced);
          DrawCut(ani, s, 16 + std::max(reduced, 0), 19, 6, 1, fullCost - std::max(reduced, 0));
          ani->DrawFrame(s, 131, 3, 5, level, kDrawCopy, 256);
          DrawCut(ani, s, 142, 9, 6, 2, experience * kExperienceBar / kFullExperience);
        } else {
          DrawCut(ani, s, 16, 19, 6, 0, fullCost);
        }
        Text(s, name, 5, 3);
        if (itemState == equipment::kEquipped) {
          // Subtracting the cell's left and top bounds puts the mark's edge on the panel's right
          // edge whatever its origin: bounds -10..10 in a panel 190 wide give x 180, covering
          // 170..190.
          if (const SpriteCell* mark = ani->CellAt(10, 0)) {
            RECT r{};
            mark->GetBounds(&r, 0, 0);
            ani->DrawFrame(s, width - (r.right - r.left) - r.left, (height - (r.bottom - r.top)) / 2 - r.top, 10, 0,
                           kDrawCopy, 256);
          }
        }
      } else if (itemState == equipment::kDeveloping || itemState == equipment::kDevelopable) {
        ani->DrawFrame(s, 0, 0, 0, 3, kDrawDarken, 192);
        ani->DrawFrame(s, 0, 0, 0, 4, kDrawDarken, 192);
        Text(s, name, 5, 3);
      } else {
        // Locked entries get a blank face without the name.
        ani->DrawFrame(s, 0, 0, 1, 1, kDrawCopy, 256);
        ani->DrawFrame(s, 0, 0, 0, 2, kDrawCopy, 256);
      }
      break;
    }
    case kTabKind: {
      ani->DrawFrame(s, 0, 0, 0, 0, kDrawCopy, 256);
      if (label != nullptr) {
        // The text has a surface of its own so that Draw can darken it alone on tabs that aren't
        // current. Centring counts 7 pixels per character.
        label->Clear();
        char text[16];
        std::snprintf(text, sizeof text, kEquipmentSetLabel, item + 1);
        const int32_t length = static_cast<int32_t>(std::strlen(text));
        Text(label.get(), text, (width - 7 * length) / 2, 8);
      }
      break;
    }
    case kFrame:
      ani->DrawFrame(s, 0, 0, 1, 1, kDrawCopy, 256);
      ani->DrawFrame(s, 0, 0, 1, 2, kDrawCopy, 256);
      break;
    case kRowLabel:
      ani->DrawFrame(s, 0, 0, 2, 1, kDrawCopy, 256);
      ani->DrawFrame(s, 0, 0, 2, 0, kDrawCopy, 256);
      if (item >= 1 && item <= 4) ani->DrawFrame(s, 4, 5, 3, item - 1, kDrawCopy, 256);
      break;
    case kColumnLabel:
      ani->DrawFrame(s, 0, 0, 1, 1, kDrawCopy, 256);
      ani->DrawFrame(s, 0, 0, 1, 0, kDrawCopy, 256);
      ani->DrawFrame(s, 74, 3, 4, item, kDrawCopy, 256);
      break;
    default:
      break;
  }
}

// Old values are cleared first, so an empty slot (negative item) keeps nothing of its former
// skill. The clamps hold level to the frames 0..2 and the costs to the panel's width.
void EquipmentSlotPanel::SetItem(int32_t newItem, int32_t newState) {
  item = newItem;
  itemState = newState;
  name[0] = '\0';
  level = experience = fullCost = reducedCost = 0;
  if (item >= 0 && (kind == kSlot || IsList() || kind == kInfo)) {
    int grade = 0, exp = 0, cost = 0, reduced = 0;
    char buffer[64] = {};
    WAZA_Info_Get(item, buffer, &grade, &exp, &cost, &reduced);
    std::snprintf(name, sizeof name, "%s", buffer);
    level = std::clamp(grade, 0, 2);
    experience = std::clamp(exp, 0, kFullExperience);
    fullCost = std::clamp(cost, 0, width);
    reducedCost = std::clamp(reduced, 0, width);
  }
  Render();
}

void EquipmentSlotPanel::SetState(int32_t newState) {
  itemState = newState;
  Render();
}

void EquipmentSlotPanel::Select(bool on) {
  selected = on;
  if (on) highlight = 192;
}

// A panel already in or on its way in is left alone, so repeated calls don't restart the glide.
void EquipmentSlotPanel::Show() {
  if (state == 1 || state == 0) return;
  Begin(0);
}

void EquipmentSlotPanel::Hide() {
  if (state == 3 || state == 2) return;
  Begin(2);
}

void EquipmentSlotPanel::Close() { Begin(4); }

void EquipmentSlotPanel::BeginClose() { Close(); }

// Puts the panel at the start point at once; callers pass its own x and y to continue from where
// it stands.
void EquipmentSlotPanel::MoveTo(int32_t fx, int32_t fy, int32_t tx, int32_t ty, bool hideAtEnd) {
  fromX = x = fx;
  fromY = y = fy;
  toX = tx;
  toY = ty;
  Begin(hideAtEnd ? 8 : 6);
}

bool EquipmentSlotPanel::Contains(int32_t px, int32_t py) const {
  if (!Shown()) return false;
  // Tabs answer to 64 pixels only, not to the full picture width.
  const int32_t w = kind == kTabKind ? 64 : width;
  return px >= x && px < x + w && py >= y && py < y + height;
}

void EquipmentSlotPanel::Draw() {
  ImageSurface* dst = AdvRenderTarget;
  if (dst == nullptr || surface == nullptr || state == 3) return;
  const bool list = IsList();
  const int32_t top = scrollBar != nullptr ? 291 : 0;
  // Entries scrolled above y 291 would otherwise paint over the upper half of the screen.
  if (list) dst->SetClip(0, top, 640, 480);
  const bool bright = selected && (kind != kSlot || Still());
  if (bright) {
    surface->Draw(dst, x, y, kDrawBrighten, highlight);
  } else {
    surface->Draw(dst, x, y, kDrawCopy, 256);
  }
  if (kind == kTabKind && label != nullptr) {
    if (current) {
      label->Draw(dst, x, y, kDrawCopy, 256);
    } else {
      label->Draw(dst, x, y, kDrawDarken, 128);
    }
  }
  if (ani != nullptr && IsItem() && item >= 0) {
    // The blinking mark needs level 2, full experience and a cost reduced to a third or less: for
    // a full cost of 60, at most 20.
    if (item < equipment::kWeaponRow && level == 2 && experience >= kFullExperience && reducedCost <= fullCost / 3 &&
        itemState != equipment::kEquipped && itemState != equipment::kLocked)
      ani->DrawFrame(dst, x + 145 + jitterPhase, y + 8, 7, 0, kDrawBrighten, blink);
    const int32_t cx = x + width / 2, cy = y + height / 2;
    if (itemState == equipment::kDeveloping) ani->DrawFrame(dst, cx, cy, 10, 2, kDrawCopy, 256);
    if (itemState == equipment::kDevelopable) ani->DrawFrame(dst, cx, cy, 10, 3, kDrawCopy, 256);
    if (itemState == equipment::kLocked) {
      // Six pieces 20 pixels apart, from cx - 50 to cx + 50. Neighbours sway in opposite
      // directions and fade in opposite phase: at blink 0 their alphas are 256 and 128, at blink
      // 128 the reverse.
      for (int i = 0; i < 6; ++i) {
        const int32_t dy = (i % 2 == 0 ? -2 : 2) * (jitter > 1 ? 1 : -1);
        const int32_t at = i % 2 == 0 ? 256 - blink : blink + 128;
        ani->DrawFrame(dst, cx - 50 + 20 * i, cy + dy, 11, 0, kDrawAlpha, at);
      }
    }
  }
  if (list) dst->SetClipRc(nullptr);
}
