// The extra mode's stage menu: the 35 stages nine at a time, the selected
// stage's guide picture, grade badge, hint text and the mechs it sends; pad
// and mouse choose a stage or leave. Every element is a sprite task that
// arrives and leaves with its own step program. The mode's resources (sprite
// set, sheets, font, digit strips, sound effects) are loaded here for the
// results too.
#include <algorithm>
#include <cstring>

#include "adventure/services.h"
#include "battle_modes/director/director.h"
#include "battle_modes/extra/extra.h"
#include "battle_modes/extra/extra_ui.h"
#include "engine/services.h"
#include "platform/random.h"

// The four resource handles start at -1, since HELL_Res_Load fills only negative ones and
// HELL_Res_Free releases those from 0 up; a plain zeroed record would pass for loaded resources.
HellMenuState g_HellMenu = [] {
  HellMenuState m{};
  m.spriteSet = m.panelBitmap = m.messageBitmap = m.numberBitmap = -1;
  return m;
}();

namespace {

constexpr int kKindExtra = 7;
constexpr int kRows = 9;
constexpr int kLastFirstRow = kHellStages - kRows;  // 26
constexpr int kHintChars = 104;

// Click codes kept in an element's click parameters.
enum Click : uint32_t { kClickNone = 0, kClickRow = 1, kClickBack = 2, kClickTrack = 3, kClickUp = 4, kClickDown = 5 };

// Element slots.
enum Slot {
  // The order matters: MouseButtons walks the slots upwards and the first element under the
  // pointer takes the click, so the arrows, track and back button come before the stage rows. The
  // blocks work out as hints 12..115, panels 116..120, rows 121..129, cleared markers 130..138 and
  // new markers 139..147.
  kBg = 0, kTitle, kFooter, kGuide, kTextPanel, kHeader, kBadge, kUp, kDown, kTrack, kThumb, kBack,
  kHint = 12, kPanels = kHint + kHintChars, kRowSlots = kPanels + kHellStageMechs, kCleared = kRowSlots + kRows,
  kNew = kCleared + kRows, kSlotEnd = kNew + kRows,
};
static_assert(kSlotEnd <= kHellMenuSlots);

// Resting size of the badge by grade, where 256 is the scale the other elements settle at.
constexpr int kBadgeScale[6] = {160, 192, 228, 256, 288, 312};

HellMenuState& M() { return g_HellMenu; }
TASK*& S(int slot) { return M().slots[slot]; }

int Stage() { return g_HellMode.stage; }

// Element tasks clear their slot when they go, whoever ends them.
int32_t ForgetSlot(TASK* t) {
  // A task does not know its slot, so the whole array is searched. Tasks already taken out by
  // Detach or Del match nothing.
  for (TASK*& s : M().slots)
    if (s == t) s = nullptr;
  return 0;
}

// A task already in the slot is overwritten, not deleted, so callers empty the slot first with Del
// or Detach. A null task leaves the slot as it was, which lets makers pass on a failed creation.
TASK* Keep(int slot, TASK* t) {
  if (t == nullptr) return nullptr;
  t->destructor = ForgetSlot;
  S(slot) = t;
  return t;
}

// Elements that play their leaving animation out of their slot; what is
// left of them goes with the resources.
HudTaskRef g_leaving[32];

void Detach(int slot) {
  TASK* t = S(slot);
  if (t == nullptr) return;
  S(slot) = nullptr;
  // The task no longer has a slot to clear. From here it is followed through a reference in
  // g_leaving, which gives null once the task has ended, so finished entries can be used again.
  t->destructor = nullptr;
  for (HudTaskRef& r : g_leaving)
    if (HUD_Deref(r) == nullptr) {
      r = HUD_Ref(t);
      return;
    }
}

void Del(int slot) {
  if (TASK* t = S(slot)) {
    // The slot is emptied before the deletion, so the destructor finds nothing left to clear.
    S(slot) = nullptr;
    TASK_Del(t);
  }
}

void Centre(TASK* t) {
  if (SpriteObject* o = HUD_Sprite(t)) o->centre = 1;
}

// Mech panel class by mech number.
int PanelClass(int m) {
  // The class is added to pattern 22 in MakePanels: mech 40 is class 2 and gets pattern 24.
  // Numbers not listed, such as 75..79, fall through to class 6.
  if (m == 0 || m == 2) return 0;
  if (m == 1 || m == 68 || (m >= 10 && m <= 37)) return 1;
  if (m == 70 || (m >= 38 && m <= 48)) return 2;
  if (m == 69 || m == 71 || (m >= 4 && m <= 9)) return 3;
  if (m == 3 || m == 72 || (m >= 49 && m <= 67)) return 4;
  if (m == 73 || m == 74) return 5;
  return 6;
}

// A brightness swing of a selected element: from -> to in n frames, then the
// two levels every `period` frames for ever.
void Blink(TASK* t, int e, int from, int to, int n, int a, int b, int period) {
  HUD_SlotReset(t, e);
  STEP_AddBlend(t, e, BM_BRIGHT, from, to, n);
  // The returned value less one is the loop target, so the endless part goes back to the a-to-b
  // step and the opening swing plays only once.
  const int loop = STEP_AddBlend(t, e, BM_BRIGHT, a, b, period) - 1;
  STEP_AddBlend(t, e, BM_BRIGHT, b, a, period);
  STEP_AddLoop(t, e, -1, loop);
}

void Plain(TASK* t, int e) {
  // The reset ends the endless loop of Blink; the step of zero length then puts the element back
  // to mode 0 at level 31 at once.
  HUD_SlotReset(t, e);
  STEP_AddBlend(t, e, 0, 31, 31, 0);
}

// Elements -----------------------------------------------------------------------

void MakeHeader() {
  TASK* t = Keep(kHeader, HELL_Pattern(10, 640, 4, 9));
  if (t == nullptr) return;
  Centre(t);
  // The number after the task picks one of three step lists that run side by side; the menu uses 0
  // for movement, 1 for blending and 2 for scale. Steps within one list follow each other.
  STEP_AddMove(t, 0, 460, 4, 10);
  STEP_AddShake(t, 0, 0, 1024, -96, 6);
}

void MakeBack() {
  TASK* t = Keep(kBack, HELL_Pattern(17, -40, 386, 9));
  if (t == nullptr) return;
  STEP_AddMove(t, 0, 8, 386, 10);
  TASK_Click_Set(t, 2, 4, nullptr);
  TASK_Click_SetParam(t, 0, 0, kClickBack);
}

void MakeTrack() {
  TASK* t = Keep(kTrack, HELL_Pattern(7, 0, 0, 12, 0));
  // Zeroed first so that a missing picture does not leave the height of an earlier visit behind.
  M().trackHeight = 0;
  if (t != nullptr) {
    RECT r{};
    SPR_GetBounds(t->disp->sprite, &r);
    M().trackHeight = r.bottom - r.top;
    TASK_Click_Set(t, 2, 4, nullptr);
    TASK_Click_SetParam(t, 0, 0, kClickTrack);
    // MouseButtons reads column 0 for a fresh primary press and column 2 for a held one. Setting
    // both makes the track follow a held button, while rows and the back button set only column 0.
    TASK_Click_SetParam(t, 0, 2, kClickTrack);
  }
  // A missing or short track picture still moves the list by whole stages.
  M().step = std::max(1, M().trackHeight / kHellStages);
}

// The step is rounded down, so 35 steps normally fit the track and the first term wins. The second
// term takes over only when the step was forced up to 1 on a track shorter than 35 pixels.
int32_t ThumbY() { return std::min(M().firstRow * M().step, M().trackHeight - kRows * M().step); }

void MakeThumb() {
  // The thumb covers the nine visible stages, so MakeTrack must have set the step before this
  // runs.
  const int h = kRows * M().step;
  TASK* t = Keep(kThumb, HUD_BlankTask_Make(32, h, 5, ThumbY(), 11));
  if (t == nullptr) return;
  int32_t sheet = SPR_LoadBitmap(SYS_MakePath("%s", "Bmp\\Hell\\hell_Menu01.grp"), 0);
  DDSurface* src = SPR_GetBitmapSurface(sheet);
  DDSurface* dst = SPR_GetBitmapSurface(t->disp->bitmap);
  if (src != nullptr && dst != nullptr) {
    const RECT top{140, 352, 164, 356}, bottom{140, 372, 164, 376};
    DD_Blt(dst, 0, 0, src, &top, 1);
    // The body between the two caps of 4 pixels is filled with tiles of 16 and then a cut tile.
    // For a step of 10 the height is 90: tiles go to y 4, 20, 36, 52 and 68, the rest fills the 2
    // rows at 84, and the bottom cap starts at 86.
    int y = 4;
    for (; y + 16 <= h - 4; y += 16) {
      const RECT tile{140, 356, 164, 372};
      DD_Blt(dst, 0, y, src, &tile, 1);
    }
    if (y < h - 4) {
      const RECT rest{140, 356, 164, 356 + (h - 4 - y)};
      DD_Blt(dst, 0, y, src, &rest, 1);
    }
    DD_Blt(dst, 0, h - 4, src, &bottom, 1);
  }
  // The sheet is needed only while the thumb is drawn; the thumb keeps its own bitmap.
  SPR_ReleaseBitmap(&sheet);
}

void PlaceThumb() {
  if (SpriteObject* o = HUD_Sprite(S(kThumb))) o->y = ThumbY();
}

void MakeArrow(int slot, int pattern, int y, uint32_t code) {
  TASK* t = Keep(slot, HELL_Pattern(pattern, 250, y, 8));
  if (t == nullptr) return;
  STEP_AddBlend(t, 1, BM_ALPHA, 0, 31, 10);
  STEP_AddBlend(t, 1, 0, 31, 31, 0);
  int32_t rect[4] = {-128, 0, 128, 0};
  TASK_Click_Set(t, 2, 4, rect);
  TASK_Click_SetParam(t, 0, 0, code);
  TASK_Click_SetParam(t, 0, 2, code);
}

// An arrow at its end of the list is dimmed, else lit.
void LightArrow(int slot, bool atEnd) {
  TASK* t = S(slot);
  if (t == nullptr) return;
  // Drops a blink started by Hover, which would otherwise go on over the new brightness. The
  // movement in list 0 is not touched.
  HUD_SlotReset(t, 1);
  if (atEnd) {
    STEP_AddBlend(t, 1, BM_BRIGHT, 31, 16, 5);
  } else if (SpriteObject* o = HUD_Sprite(t)) {
    o->blitMode = 0;
  }
}

// A cleared marker (arrival: 0 plain, 1 pops in, 2 just cleared) and a new marker.
void MakeCleared(int r, int arrival) {
  TASK* t = Keep(kCleared + r, HELL_Pattern(8, 30, 36 * r + 12, 9));
  if (t == nullptr) return;
  Centre(t);
  if (arrival == 2) {
    // The scale list and the blend list both wait 20 frames, so the marker stays hidden until the
    // shrinking begins. It reaches normal size after 20 + 30 + 5 = 55 frames.
    STEP_AddWait(t, 2, 20);
    STEP_AddScale(t, 2, 640, 512, 30);
    STEP_AddScale(t, 2, 512, 256, 5);
    STEP_AddShake(t, 0, 1, 1024, -64, 10);
    STEP_AddWait(t, 1, 20);
    STEP_AddBlend(t, 1, BM_ALPHA, 0, 31, 10);
    STEP_AddBlend(t, 1, 0, 31, 31, 0);
  } else if (arrival == 1) {
    STEP_AddScale(t, 2, 0, 384, 5);
    STEP_AddScale(t, 2, 384, 256, 5);
    STEP_AddBlend(t, 1, BM_ALPHA, 0, 31, 7);
    STEP_AddBlend(t, 1, 0, 31, 31, 0);
  }
  // A random delay of 0..29 frames keeps the markers of different rows from pulsing together. The
  // loop below returns to the growing step, so the delay runs once.
  STEP_AddWait(t, 2, plat::Rand() % 30);
  const int loop = STEP_AddScale(t, 2, 256, 288, 20) - 1;
  STEP_AddScale(t, 2, 288, 256, 20);
  STEP_AddLoop(t, 2, -1, loop);
}

void MakeNew(int r, bool arriving) {
  const int y = 36 * r + 20;
  TASK* t = Keep(kNew + r, HELL_Pattern(9, 36, y, 9));
  if (t == nullptr) return;
  Centre(t);
  if (arriving) {
    STEP_AddScale(t, 2, 512, 256, 10);
    STEP_AddScale(t, 2, 256, 384, 10);
    STEP_AddScale(t, 2, 384, 256, 10);
    STEP_AddBlend(t, 1, BM_ALPHA, 0, 31, 10);
    STEP_AddBlend(t, 1, 0, 31, 31, 0);
  }
  STEP_AddWait(t, 0, plat::Rand() % 30);
  // The marker jumps 10 pixels right in 5 frames and drifts back in 30, again without repeating
  // the random wait.
  const int loop = STEP_AddMove(t, 0, 46, y, 5) - 1;
  STEP_AddMove(t, 0, 36, y, 30);
  STEP_AddLoop(t, 0, -1, loop);
}

void RowMake(int r, int s, bool arriving) {
  const int y = 24 + 36 * r;
  TASK* t = Keep(kRowSlots + r, HUD_BlankTask_Make(400, 24, arriving ? -400 : 76, y, 10));
  // An arriving row starts one full row width left of the screen edge; rows made by scrolling
  // stand at x 76 from the first frame.
  if (t == nullptr) return;
  if (arriving) {
    STEP_AddMove(t, 0, 76, y, 10);
    STEP_AddBlend(t, 1, BM_ALPHA, 0, 31, 10);
    // A fade-in ends with this step of zero length, which switches from alpha blending back to
    // mode 0. The other fade-ins of the menu end the same way.
    STEP_AddBlend(t, 1, 0, 31, 31, 0);
  }
  HELL_DrawStageRow(SPR_GetBitmapSurface(t->disp->bitmap), s);
  TASK_Click_Set(t, 2, 4, nullptr);
  TASK_Click_SetParam(t, 0, 0, kClickRow);
  // The stage number travels with the row: HELL_Menu_Select and Click read it back from here.
  t->work[0] = s;
  uint8_t& status = g_HellProgress.status[s];
  if (status == kHellCleared) MakeCleared(r, arriving ? 1 : 0);
  if (status == kHellNew) MakeNew(r, arriving);
  // This test must come after the one for kHellCleared. It rewrites the status, and in the other
  // order the row would get two cleared markers. The change makes the arrival play once, and it is
  // made in memory only.
  if (status == kHellJustCleared) {
    MakeCleared(r, 2);
    status = kHellCleared;
  }
}

// The selected stage's elements --------------------------------------------------

void CloseTextPanel() {
  TASK* t = S(kTextPanel);
  if (t == nullptr) return;
  Detach(kTextPanel);  // a new one may come while this one leaves
  // Clearing the lists also removes a HintsMade step that has not run yet, so a closing panel
  // cannot bring up hint characters for a stage no longer selected.
  for (int e = 0; e < 3; ++e) HUD_SlotReset(t, e);
  STEP_AddScale(t, 2, -1000, 0, 8);
  STEP_AddBlend(t, 1, BM_ALPHA, 31, 0, 8);
  // The end is queued behind the fade in the same list, so the task goes when its 8 frames are
  // over.
  STEP_AddEnd(t, 1);
}

void CloseBadge() {
  TASK* t = S(kBadge);
  if (t == nullptr) return;
  Detach(kBadge);  // a new one may come while this one leaves
  for (int e = 0; e < 3; ++e) HUD_SlotReset(t, e);
  STEP_AddScale(t, 2, -1000, 512, 5);
  STEP_AddBlend(t, 1, BM_ALPHA, 31, 0, 5);
  STEP_AddEnd(t, 1);
}

void MakeHintChars() {
  FNT_Select(3, 4, -1);
  const uint16_t white = DD_PackColor(255, 255, 255);
  FNT_SetColours(white, white, DD_PackColor(64, 64, 64));
  int n = 0;
  for (int j = 0; j < 4; ++j) {
    const char* line = M().hint + 50 * j;
    const int y = 382 + 18 * j;
    // Hint text is taken as two-byte characters: a line of 20 bytes gives 10 tasks, and an odd
    // last byte is dropped.
    const int count = static_cast<int>(strnlen(line, 50)) / 2;
    for (int k = 0; k < count && n < kHintChars; ++k, ++n) {
      TASK* t = Keep(kHint + n, HUD_BlankTask_Make(17, 17, 84 + 16 * k, y + 32, 7));
      if (t == nullptr) continue;
      Centre(t);
      const char glyph[3] = {line[2 * k], line[2 * k + 1], 0};
      if (DDSurface* s = SPR_GetBitmapSurface(t->disp->bitmap)) FNT_DrawString(s, 1, 1, glyph);
      // Eight characters start together and each further eight one frame later: character 20 waits
      // 20 / 8 = 2 frames. The same wait in the blend list keeps rise and fade in step.
      STEP_AddWait(t, 0, n / 8);
      STEP_AddMove(t, 0, 84 + 16 * k, y + 16, 3);
      STEP_AddMove(t, 0, 84 + 16 * k, y, 6);
      if (SpriteObject* o = HUD_Sprite(t)) {
        o->blitMode = BM_ALPHA;
        // Level 0 hides the character during its wait, before the fade step takes hold.
        o->level = 0;
      }
      STEP_AddWait(t, 1, n / 8);
      STEP_AddBlend(t, 1, BM_ALPHA, 0, 31, 6);
      STEP_AddBlend(t, 1, 0, 31, 31, 0);
    }
  }
}

// Used as a wait condition that is met at its first call, which turns the wait into a hook: the
// characters are made once the panel has grown to 288.
int32_t HintsMade(TASK*) {
  MakeHintChars();
  return 1;
}

void MakeTextPanel() {
  // The panel can be asked for twice. If a stage with the same guide is selected before the guide
  // reaches its TextPanelMade step, HELL_Menu_Select makes the panel directly and the guide's step
  // then finds it standing.
  if (S(kTextPanel) != nullptr) return;
  TASK* t = Keep(kTextPanel, HELL_Pattern(6, 60, 350, 8));
  if (t == nullptr) {
    // Without a panel picture there is no step list to call HintsMade, so the hints are made here.
    MakeHintChars();
    return;
  }
  Centre(t);
  STEP_AddScale(t, 2, 0, 288, 5);
  STEP_AddWaitUntil(t, 2, HintsMade);
  STEP_AddScale(t, 2, 288, 256, 3);
  STEP_AddBlend(t, 1, BM_ALPHA, 0, 31, 5);
  STEP_AddBlend(t, 1, 0, 31, 31, 0);
}

int32_t TextPanelMade(TASK*) {
  MakeTextPanel();
  return 1;
}

void GuideMake(int p) {
  TASK* t = Keep(kGuide, HELL_Pattern(p, 560, 800, 7));
  // The guide normally brings up the text panel, which brings up the hints. A missing guide
  // picture must not break that chain.
  if (t == nullptr) {
    MakeTextPanel();
    return;
  }
  // Kept so that HELL_Menu_Select can tell whether the next stage uses the same picture.
  t->work[0] = p;
  STEP_AddMove(t, 0, 560, 480, 5);
  STEP_AddMove(t, 0, 560, 450, 5);
  STEP_AddWaitUntil(t, 0, TextPanelMade);
  STEP_AddMove(t, 0, 560, 480, 3);
  STEP_AddShake(t, 0, 1, 1024, -96, 6);
  // The 13 frames match the moves in list 0, 5 + 5 + 3, so size and position settle together.
  STEP_AddScale(t, 2, 512, 256, 13);
}

void GuideClose() {
  TASK* t = S(kGuide);
  if (t == nullptr) return;
  Detach(kGuide);  // a new one may come while this one leaves
  for (int e = 0; e < 3; ++e) HUD_SlotReset(t, e);
  STEP_AddMove(t, 0, 560, 450, 3);
  STEP_AddMove(t, 0, 560, 480, 5);
  STEP_AddMove(t, 0, 560, 640, 5);
  // Ends the task after 3 + 5 + 5 = 13 frames, the length of the scaling below.
  STEP_AddEnd(t, 0);
  STEP_AddScale(t, 2, -1000, 0, 13);
}

void MakeBadge(int g) {
  // Keeps both the table index and the pattern number, 11..16, in range.
  g = std::clamp(g, 0, 5);
  const int z = kBadgeScale[g];
  TASK* t = Keep(kBadge, HELL_Pattern(11 + g, 560, 20 - g, 8));
  if (t == nullptr) return;
  Centre(t);
  if (SpriteObject* o = HUD_Sprite(t)) {
    // The badge starts 256 above its resting scale and invisible. Grade 3 has z = 256: after 10
    // frames it shrinks from 512 to 256, then pulses between 256 and 320.
    o->scaleX = o->scaleY = static_cast<uint16_t>(z + 256);
    o->blitMode = BM_ALPHA;
    o->level = 0;
  }
  STEP_AddWait(t, 2, 10);
  STEP_AddScale(t, 2, z + 256, z, 5);
  const int loop = STEP_AddScale(t, 2, z, z + 64, 3) - 1;
  STEP_AddScale(t, 2, z + 64, z, 35);
  STEP_AddScale(t, 2, z, z + 64, 30);
  STEP_AddWait(t, 2, 5);
  STEP_AddScale(t, 2, z + 64, z, 30);
  STEP_AddWait(t, 2, 5);
  // Goes back to the first growing step, leaving out the wait and the arrival; one round takes 3 +
  // 35 + 30 + 5 + 30 + 5 = 108 frames.
  STEP_AddLoop(t, 2, -1, loop);
  STEP_AddWait(t, 1, 10);
  STEP_AddBlend(t, 1, BM_ALPHA, 0, 31, 5);
  STEP_AddBlend(t, 1, 0, 31, 31, 0);
}

void MakePanels(const HellStage& row) {
  DDSurface* faces = SPR_GetBitmapSurface(M().panelBitmap);
  for (int j = 0; j < kHellStageMechs; ++j) {
    const int m = row.mech[j];
    // The first negative mech or empty count ends the list, so entries after a gap are not shown.
    if (m < 0 || row.count[j] < 1) break;
    const int y = 72 + 40 * j;
    TASK* t = Keep(kPanels + j, HELL_Pattern(22 + PanelClass(m), 640, y, 10));
    if (t == nullptr) continue;
    SPR_BakeTaskSprite(t->index);
    if (DDSurface* s = SPR_GetBitmapSurface(t->disp->bitmap)) {
      if (faces != nullptr) {
        // The face sheet holds ten pictures of 48 by 48 a row: mech 37 is column 7, row 3, with
        // its corner at 336, 144.
        const RECT face{(m % 10) * 48, (m / 10) * 48, (m % 10) * 48 + 48, (m / 10) * 48 + 48};
        DD_Blt(s, 34, 8, faces, &face, 1);
      }
      FNT_DrawNumber(s, 110, 23, 3, row.count[j], 2, 0, 0, 1, 1);
    }
    // Each panel starts 3 frames after the one above. The sound is queued behind the move, so it
    // plays as the panel reaches its place.
    STEP_AddWait(t, 0, 3 * j);
    STEP_AddMove(t, 0, 460, y, 6);
    STEP_AddSound(t, 0, 135, 0);
    STEP_AddShake(t, 0, 0, 1024, -96, 6);
  }
}

void DeleteStageElements() {
  for (int i = 0; i < kHintChars; ++i) Del(kHint + i);
  for (int j = 0; j < kHellStageMechs; ++j) Del(kPanels + j);
}

// Closing --------------------------------------------------------------------------

void Leave(TASK* t, int x, int y, int frames) {
  if (t == nullptr) return;
  // Running loops and queued steps must go first, or the element would not reach the end step. It
  // keeps its slot while leaving, and its destructor empties the slot.
  for (int e = 0; e < 3; ++e) HUD_SlotReset(t, e);
  STEP_AddMove(t, 0, x, y, frames);
  STEP_AddEnd(t, 0);
}

void FadeAway(TASK* t, int frames) {
  if (t == nullptr) return;
  for (int e = 0; e < 3; ++e) HUD_SlotReset(t, e);
  STEP_AddBlend(t, 1, BM_ALPHA, 31, 0, frames);
  STEP_AddEnd(t, 1);
}

void CloseAll() {
  // The guide goes first and at once, so its pending step cannot make a new text panel during the
  // closing.
  Del(kGuide);
  CloseTextPanel();
  Del(kTextPanel);
  DeleteStageElements();
  Leave(S(kHeader), 640, 4, 5);
  CloseBadge();
  for (int r = 0; r < kRows; ++r) {
    if (TASK* t = S(kRowSlots + r)) {
      Leave(t, 76, 24 + 36 * r + 64, 8);
      // Added after Leave, because Leave clears the blend list too. Move and fade both last 8
      // frames.
      STEP_AddBlend(t, 1, BM_ALPHA, 31, 0, 8);
    }
    for (int slot : {kCleared + r, kNew + r})
      if (TASK* t = S(slot)) {
        for (int e = 0; e < 3; ++e) HUD_SlotReset(t, e);
        STEP_AddScale(t, 2, -1000, 0, 10);
        STEP_AddBlend(t, 1, BM_ALPHA, 31, 0, 10);
        STEP_AddEnd(t, 1);
      }
  }
  Del(kUp);
  Del(kDown);
  Leave(S(kBack), -40, 386, 10);
  Del(kTrack);
  Del(kThumb);
  FadeAway(S(kTitle), 8);
  FadeAway(S(kFooter), 8);
  HELL_Bg_Close();
}

// Input ----------------------------------------------------------------------------

void Cancel() {
  g_HellMode.stage = -1;
  CloseAll();
  // MenuLeave counts its 15 frames from here, the time the background takes to fade.
  g_HellMode.frame = 0;
  M().state = 3;
}

// The arrows and the back button under a moving pointer.
void Hover() {
  // A hover value of 2 starts a highlight and 1 takes it back. For a stage row, 2 selects it.
  for (int r = 0; r < kRows; ++r)
    if (TASK* t = S(kRowSlots + r); t != nullptr && t->click != nullptr && t->click->hover == 2) HELL_Menu_Select(r);
  if (TASK* t = S(kBack); t != nullptr && t->click != nullptr) {
    if (t->click->hover == 2) Blink(t, 1, 40, 56, 5, 48, 32, 15);
    if (t->click->hover == 1) Plain(t, 1);
  }
  for (int slot : {kUp, kDown}) {
    TASK* t = S(slot);
    if (t == nullptr || t->click == nullptr) continue;
    // The home position and the far end of the swing; each arrow moves 8 pixels towards the middle
    // of the list.
    const int y0 = slot == kUp ? 0 : 342, y1 = slot == kUp ? 8 : 334;
    const bool atEnd = slot == kUp ? M().firstRow == 0 : M().firstRow == kLastFirstRow;
    if (t->click->hover == 2 && !atEnd) {
      HUD_SlotReset(t, 0);
      const int loop = STEP_AddMove(t, 0, 250, y0, 5) - 1;
      STEP_AddMove(t, 0, 250, y1, 5);
      STEP_AddLoop(t, 0, -1, loop);
      Blink(t, 1, 40, 56, 5, 48, 32, 15);
    } else if (t->click->hover == 1) {
      HUD_SlotReset(t, 0);
      STEP_AddMove(t, 0, 250, y0, 10);
      if (atEnd) Plain(t, 1);
    }
  }
}

bool PadMoves() {
  // The repeat bits let a held direction keep moving. One direction is handled at a time, with Up
  // first.
  const uint16_t rep = GamePad.repeat;
  HellMenuState& m = M();
  if (rep & padbits::Up) {
    if (m.cursorRow > 0)
      HELL_Menu_Select(m.cursorRow - 1);
    else
      HELL_Menu_Scroll(m.firstRow - 1, 0);
  } else if (rep & padbits::Down) {
    if (m.cursorRow < kRows - 1)
      HELL_Menu_Select(m.cursorRow + 1);
    else
      HELL_Menu_Scroll(m.firstRow + 1, 0);
  } else if (rep & padbits::Left) {
    if (m.firstRow == 0)
      HELL_Menu_Select(0);
    else
      HELL_Menu_Scroll(m.firstRow - kRows, 0);
  } else if (rep & padbits::Right) {
    // Right from first row 20 asks for 29, which HELL_Menu_Scroll clamps to 26. Another press
    // finds the list at its end and takes the cursor to the last row.
    if (m.firstRow == kLastFirstRow)
      HELL_Menu_Select(kRows - 1);
    else
      HELL_Menu_Scroll(m.firstRow + kRows, 0);
  } else {
    return false;
  }
  return true;
}

void Click(TASK* t, uint32_t code) {
  switch (code) {
    case kClickRow:
      // A clicked row that is not yet selected is selected first, since HELL_Menu_Decide acts on
      // the chosen stage and not on the clicked task.
      for (int r = 0; r < kRows; ++r)
        if (S(kRowSlots + r) == t && g_HellMode.stage != t->work[0]) HELL_Menu_Select(r);
      HELL_Menu_Decide();
      break;
    case kClickBack:
      Cancel();
      break;
    case kClickTrack: {
      const SpriteObject* o = HUD_Sprite(t);
      const int32_t top = o != nullptr ? o->y : 0;
      // Centres the thumb on the pointer by taking off half its height. With a step of 10, a track
      // at 0 and the pointer at 200, (200 - 45) / 10 gives first row 15. The upper limit is left
      // to HELL_Menu_Scroll.
      HELL_Menu_Scroll(std::max(0, (MouseRecord.y - top - kRows * M().step / 2) / M().step), 0);
      break;
    }
    case kClickUp:
      if (M().firstRow > 0) HELL_Menu_Scroll(M().firstRow - 1, 0);
      break;
    case kClickDown:
      if (M().firstRow < kLastFirstRow) HELL_Menu_Scroll(M().firstRow + 1, 0);
      break;
    default:
      break;
  }
}

void MouseButtons() {
  const int32_t b = MouseRecord.buttons;
  if (b == 0) return;
  for (TASK* t : M().slots) {
    if (t == nullptr || t->click == nullptr || t->click->hover < 2) continue;
    int row = 0, col = 0;
    if (b & mousebits::PrimaryPressed) {
      row = 0, col = 0;
    } else if (b & mousebits::PrimaryHeld) {
      row = 0, col = 2;
    } else if (b & mousebits::MiddleHeld) {
      row = 0, col = 1;
    } else if (b & mousebits::SecondaryHeld) {
      row = 1, col = 2;
    } else {
      return;
    }
    Click(t, t->click->param[row][col]);
    // Only the first hit counts, and the walk must stop here because Click may delete tasks and
    // refill the slots being walked.
    return;
  }
}

// Sub-states -------------------------------------------------------------------------

int MenuOpen() {
  CUR_Show(1);
  AdvPlayBgm(10, 0);
  // Must come before the elements, since HELL_Pattern gives null while the sprite set is not
  // loaded.
  HELL_Res_Load();
  HELL_Bg_Make();
  Keep(kTitle, HELL_Pattern(20, 480, 80, 10));
  Keep(kFooter, HELL_Pattern(21, 560, 470, 10));
  MakeHeader();
  MakeTrack();
  MakeThumb();
  MakeArrow(kUp, 18, 0, kClickUp);
  MakeArrow(kDown, 19, 342, kClickDown);
  MakeBack();
  // The first row is the one kept from the last visit, so the rebuild flag is needed to have the
  // rows made although the position has not changed. It also makes them slide in.
  HELL_Menu_Scroll(M().firstRow, 1);
  HELL_Menu_Select(M().cursorRow);
  BAT_Kind_Set(kKindExtra);
  g_HellMode.frame = 0;
  M().state = 1;
  return 1;
}

int MenuArrive() {
  // Input stays closed for 15 frames; the rows, header and back button take 10 to slide in.
  if (g_HellMode.frame < 15) return 0;
  M().state = 2;
  return 1;
}

int MenuInput() {
  if (MouseRecord.moved || CUR_MouseMoved) Hover();
  // A frame does one thing: a pad move leaves cancel, decide and the mouse buttons for a later
  // frame.
  if (PadMoves()) return 0;
  if (PAD_TestButton(GamePad, MouseRecord.buttons, 1, 0)) {
    Cancel();
    return 0;
  }
  if (GamePad.pressed & padbits::Z) {
    HELL_Menu_Decide();
    return 0;
  }
  MouseButtons();
  return 0;
}

int MenuLeave() {
  if (g_HellMode.frame < 15) return 0;
  M().state = 4;
  return 1;
}

int MenuClose() {
  HELL_Res_Free();
  AdvStopBgm();
  // Ready for the next visit to begin with MenuOpen. The list position is left alone.
  M().state = 0;
  return 2;
}

using Handler = int (*)();
// Indexed by the menu's state, so the order must follow the state numbers. MenuInput is left only
// when Cancel or HELL_Menu_Decide sets state 3.
constexpr Handler kMenu[] = {MenuOpen, MenuArrive, MenuInput, MenuLeave, MenuClose};

}  // namespace

TASK* HELL_Pattern(int pattern, int32_t x, int32_t y, int priority, int loop) {
  if (M().spriteSet < 0) return nullptr;
  return HUD_PatternTask_Make(M().spriteSet, pattern, loop, x, y, priority);
}

void HELL_DrawStageRow(DDSurface* dst, int s) {
  if (dst == nullptr) return;
  DDSurface* num = SPR_GetBitmapSurface(M().numberBitmap);
  DDSurface* msg = SPR_GetBitmapSurface(M().messageBitmap);
  if (num != nullptr) {
    const RECT plate{0, 56, 36, 76};
    DD_Blt(dst, 0, 4, num, &plate, 1);
  }
  FNT_DrawNumber(dst, 40, 4, 5, s + 1, 2, 0, 0, 1, 1);
  if (msg != nullptr) {
    // Title strips are 24 pixels high, with the locked one at y 24 and stage s at 24 * s + 48:
    // stage 0 at 48, stage 2 at 96.
    const int y = g_HellProgress.status[s] == kHellLocked ? 24 : (3 * s + 6) * 8;
    const RECT strip{0, y, 276, y + 24};
    DD_Blt(dst, 76, 0, msg, &strip, 1);
  }
}

void HELL_Res_Load() {
  HellMenuState& m = M();
  if (m.spriteSet < 0) {
    const int slot = SPR_FindFreeSet();
    if (slot >= 0 && SPR_LoadSet(slot, SYS_MakePath("%s", "Bmp\\Hell\\Menu.spr"), 0)) m.spriteSet = slot;
  }
  const struct {
    int32_t* id;
    const char* name;
  } sheets[] = {{&m.panelBitmap, "Bmp\\BatParts\\MekaPnl.grp"},
                {&m.messageBitmap, "Bmp\\Hell\\MenuMsg.grp"},
                {&m.numberBitmap, "Bmp\\Hell\\Num.grp"}};
  for (const auto& s : sheets)
    if (*s.id < 0) *s.id = SPR_LoadBitmap(SYS_MakePath("%s", s.name), 0);
  FNT_Load(3, SYS_MakePath("%s", "Dat\\Fnt16x16.fnt"));
  if (m.numberBitmap >= 0) {
    // The strips get the address of the table entry, not the surface itself. HELL_Res_Free
    // compares the same address to recognise its own strips.
    DDSurface** src = &SPR_BitmapTable[m.numberBitmap].surface;
    FNT_SetDigitStrip(3, src, 0, 0, 0, 12, 17, 10);
    FNT_SetDigitStrip(4, src, 0, 0, 20, 20, 36, 20);
    FNT_SetDigitStrip(5, src, 0, 36, 56, 12, 20, 12);
  }
  for (int g = 10; g <= 18; ++g) SE_LoadGroup(g);
  SE_LoadGroup(135);
}

void HELL_Res_Free() {
  HellMenuState& m = M();
  // What is left of the elements goes before the pictures it shows.
  for (TASK*& t : m.slots)
    if (t != nullptr) {
      // The pointer is copied because t refers to the slot, which is emptied before the task is
      // deleted.
      TASK* d = t;
      t = nullptr;
      TASK_Del(d);
    }
  for (HudTaskRef& r : g_leaving) {
    if (TASK* t = HUD_Deref(r)) TASK_Del(t);
    r = {};
  }
  if (m.spriteSet >= 0) SPR_FreeSet(m.spriteSet);
  m.spriteSet = -1;
  // Done before the sheet is released, so no strip keeps pointing at its table entry. A strip that
  // has since been given another source is left alone.
  if (m.numberBitmap >= 0)
    for (int strip : {3, 4, 5})
      if (FNT_State.strips[strip].source == &SPR_BitmapTable[m.numberBitmap].surface)
        FNT_State.strips[strip].source = nullptr;
  for (int32_t* id : {&m.panelBitmap, &m.messageBitmap, &m.numberBitmap})
    if (*id >= 0) SPR_ReleaseBitmap(id);
  FNT_Free(3);
  for (int g = 10; g <= 18; ++g) SE_UnloadGroup(g);
  SE_UnloadGroup(135);
}

int HELL_Bg_Make() {
  if (S(kBg) != nullptr) return 0;
  TASK* t = Keep(kBg, HUD_BitmapTask_Load("Bmp\\Hell\\hell_Bg.grp", nullptr, 0, 0, 126));
  if (t == nullptr) return 1;
  STEP_AddBlend(t, 1, BM_MULTIPLY, 0, 31, 15);
  return 1;
}

void HELL_Bg_Close() {
  TASK* t = S(kBg);
  if (t == nullptr) return;
  Detach(kBg);
  const SpriteObject* o = HUD_Sprite(t);
  // Fading from the present level avoids a jump when the background is closed before its own
  // fade-in has finished.
  const int level = o != nullptr ? o->level : 31;
  for (int e = 0; e < 3; ++e) HUD_SlotReset(t, e);
  STEP_AddBlend(t, 1, BM_MULTIPLY, level, 0, 15);
  STEP_AddEnd(t, 1);
}

TASK* HELL_Bg_Task() { return S(kBg); }

// Detach still notes the task in g_leaving, so HELL_Res_Free deletes it if it is alive by then.
void HELL_Bg_Release() { Detach(kBg); }

TASK*& HELL_Menu_Slot(int slot) { return S(slot); }

void HELL_Menu_Scroll(int n, int rebuild) {
  HellMenuState& m = M();
  n = std::clamp(n, 0, kLastFirstRow);
  // The arrows are set before the early return, so they are right even when the list does not
  // move.
  LightArrow(kUp, n == 0);
  LightArrow(kDown, n == kLastFirstRow);
  if (n == m.firstRow && rebuild == 0) return;
  m.firstRow = n;
  PlaceThumb();
  // All three slots of a row are emptied first, as Keep would overwrite them and RowMake makes
  // markers only for some states.
  for (int r = 0; r < kRows; ++r) {
    Del(kRowSlots + r);
    Del(kCleared + r);
    Del(kNew + r);
  }
  for (int r = 0; r < kRows; ++r) RowMake(r, n + r, rebuild != 0);
  // The cursor stays on its row while the stage under it changes: from first row 5 to 6 with
  // cursor row 2, stage 7 becomes stage 8.
  HELL_Menu_Select(m.cursorRow);
}

void HELL_Menu_Select(int r) {
  HellMenuState& m = M();
  if (r < 0 || r >= kRows || S(kRowSlots + r) == nullptr) return;
  TASK* row = S(kRowSlots + r);
  // Worked out before the stage is overwritten. It falls outside 0..8 when the old stage has
  // scrolled away or the stage was -1, and then there is no row to put back.
  const int previous = g_HellMode.stage - m.firstRow;
  g_HellMode.stage = row->work[0];
  Blink(row, 1, 48, 32, 5, 40, 32, 10);
  if (previous != r && previous >= 0 && previous < kRows)
    if (TASK* old = S(kRowSlots + previous)) Plain(old, 1);
  m.cursorRow = g_HellMode.stage - m.firstRow;

  CloseTextPanel();
  CloseBadge();
  DeleteStageElements();
  const HellStage& st = HELL_Stage(Stage());
  if (g_HellProgress.status[Stage()] != kHellLocked) {
    const int p = st.guide >= 0 ? st.guide : plat::Rand() % 6;
    TASK* guide = S(kGuide);
    // A guide with the same picture stays; a different one is deleted at once to free the slot for
    // GuideMake.
    if (guide != nullptr && guide->work[0] != p) {
      Del(kGuide);
      guide = nullptr;
    }
    // MakeHintChars reads this buffer some frames later, so it is filled before the guide or panel
    // is started. Clearing it and copying at most 49 bytes leaves a zero at the end of each
    // 50-byte line.
    std::memset(m.hint, 0, sizeof m.hint);
    for (int j = 0; j < 4; ++j)
      if (st.hint[j] != nullptr) std::strncpy(m.hint + 50 * j, st.hint[j], 49);
    if (guide == nullptr)
      GuideMake(p);
    else
      MakeTextPanel();
    MakeBadge(st.grade);
    MakePanels(st);
  } else {
    // A locked stage shows no guide, hint, badge or mechs; only the guide still has to leave here.
    GuideClose();
  }
  PlaceThumb();
  HELL_Se(10);
}

void HELL_Menu_Decide() {
  // The clamp keeps the index valid when the stage is -1.
  uint8_t& status = g_HellProgress.status[std::clamp(Stage(), 0, kHellStages - 1)];
  if (status == kHellLocked) {
    HELL_Se(14);
    return;
  }
  CloseAll();
  // The new mark is dropped once the stage is chosen. The stage number stays in g_HellMode as the
  // menu's result.
  if (status == kHellNew) status = kHellOpen;
  HELL_Se(12);
  g_HellMode.frame = 0;
  M().state = 3;
}

int HELL_Menu_Run() {
  for (;;) {
    const int r = kMenu[std::clamp(M().state, 0, 4)]();
    // A handler giving 1 has changed the state and the next one runs in the same call; 0 and 2 go
    // to the caller.
    if (r != 1) return r;
  }
}

uint32_t HellSePlays[kHellSeIds];

void HELL_Se(int id) {
  SE_Play(id, 0);
  // Ids outside the table are still passed on to be played, but not counted.
  if (id >= 0 && id < kHellSeIds) ++HellSePlays[id];
}
