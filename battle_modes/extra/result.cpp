// The extra mode's results after a fight: the points earned and the six
// reward gauges; a selector spins over the gauges not yet full, the points
// are poured into the chosen one a point a frame, a full gauge shows its
// reward picture, and the stages the new play count opens are announced.
#include <algorithm>

#include "adventure/services.h"
#include "battle_modes/extra/extra.h"
#include "battle_modes/extra/extra_ui.h"
#include "engine/services.h"
#include "platform/random.h"

// Runs the results as a table of handlers: 1 from a handler runs the next state at once, 0 waits
// for the next frame, 2 ends. After the spin and the pouring, a filled gauge takes states 5, 6, 9
// and 10, another one 7 and 8; both ways meet at 11, where newly opened stages are announced or
// skipped. The handlers time themselves by g_HellMode.frame, which HELL_Run advances and they set
// to 0 when a new scene begins. Headings, panels, pictures and stripes are held by HudTaskRef and
// looked up at each use, since a task may have ended meanwhile.
HellResultState g_HellResult;

namespace {

constexpr int kAnnounceSlot = kHellHintSlot + 12;  // hint-character slots 12..19
constexpr int kAnnounceRows = 8;
constexpr int kFirstRewardRow = 921;
constexpr int kFirstSeenRow = 174;

HellResultState& R() { return g_HellResult; }
uint32_t& Frame() { return g_HellMode.frame; }
int8_t& Gauge(int k) { return g_HellProgress.gauge[k]; }

bool DecideOrCancel() {
  return PAD_TestButton(GamePad, MouseRecord.buttons, 0, 0) || PAD_TestButton(GamePad, MouseRecord.buttons, 1, 0);
}

void Centre(TASK* t) {
  if (SpriteObject* o = HUD_Sprite(t)) o->centre = 1;
}

// Clears the step slots used here, 0 for moves and shakes, 1 for blends and 2 for scales, so that
// a looping animation does not run on beside the new one.
void Reset(TASK* t) {
  for (int e = 0; e < 3; ++e) HUD_SlotReset(t, e);
}

TASK* Live(const HudTaskRef& r) { return HUD_Deref(r); }

// The next gauge below 100 after k, cyclically; k itself when it is the only
// one (or none is below 100).
int NextOpenGauge(int k) {
  // i runs up to kHellGauges so that k itself is tried last. With gauges 5 and 0 full, k = 4
  // passes over both and gives 1.
  for (int i = 1; i <= kHellGauges; ++i) {
    const int g = (k + i) % kHellGauges;
    if (Gauge(g) < 100) return g;
  }
  return k;
}

// Leaving animations --------------------------------------------------------------

void LeaveTo(const HudTaskRef& r, int x, int y, int frames) {
  TASK* t = Live(r);
  if (t == nullptr) return;
  Reset(t);
  STEP_AddMove(t, 0, x, y, frames);
  STEP_AddEnd(t, 0);
}

void DropAndFade(const HudTaskRef& r) {
  TASK* t = Live(r);
  if (t == nullptr) return;
  const SpriteObject* o = HUD_Sprite(t);
  Reset(t);
  STEP_AddMove(t, 0, o != nullptr ? o->x : 0, 400, 15);
  STEP_AddEnd(t, 0);
  STEP_AddBlend(t, 1, BM_ALPHA, 31, 0, 15);
}

void ShrinkAndFade(const HudTaskRef& r) {
  TASK* t = Live(r);
  if (t == nullptr) return;
  Reset(t);
  // Starts from STEP_CURRENT because the panel's pulse may be anywhere between 240 and 256 when it
  // is told to leave.
  STEP_AddScale(t, 2, STEP_CURRENT, 0, 15);
  STEP_AddEnd(t, 2);
  STEP_AddBlend(t, 1, BM_ALPHA, 31, 0, 15);
}

void GaugesLeave(bool keepChosen) {
  for (int k = 0; k < kHellGauges; ++k) {
    if (keepChosen && k == R().chosen) continue;
    DropAndFade(R().pictures[k]);
    ShrinkAndFade(R().panels[k]);
  }
}

void HeadingsLeave() {
  LeaveTo(R().title, -320, 24, 15);
  if (TASK* t = Live(R().subtitle)) LeaveTo(R().subtitle, 640, HUD_Sprite(t) ? HUD_Sprite(t)->y : 32, 15);
  LeaveTo(R().points, 640, 28, 15);
  for (const HudTaskRef& s : R().stripes)
    if (TASK* t = Live(s)) LeaveTo(s, 640, HUD_Sprite(t) ? HUD_Sprite(t)->y : 0, 15);
}

// Elements ---------------------------------------------------------------------------

void MakeStripe(int k, int y) {
  // The strip is 640 + 12 wide and repeats every 12 pixels: it slides from -12 to 0 in 12 frames,
  // then jumps back by one tile, which does not show.
  TASK* t = HUD_BlankTask_Make(652, 12, -12, y, 10);
  if (t == nullptr) return;
  R().stripes[k] = HUD_Ref(t);
  DDSurface* dst = SPR_GetBitmapSurface(t->disp->bitmap);
  DDSurface* src = SPR_GetBitmapSurface(g_HellMenu.messageBitmap);
  if (dst != nullptr && src != nullptr) {
    // The clip must cover the strip's whole width while it is tiled, and it cuts the last tile,
    // laid at x = 648. The display's own clip is put back afterwards.
    const RECT clip = g_Display.clip;
    DD_SetClip(0, 0, 652, 480);
    const RECT tile{0, 0, 12, 12};
    for (int x = 0; x < 652; x += 12) DD_Blt(dst, x, 0, src, &tile, 1);
    DD_SetClip(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  }
  const int loop = STEP_AddMove(t, 0, 0, y, 12) - 1;
  STEP_AddMove(t, 0, -12, y, 0);
  STEP_AddLoop(t, 0, -1, loop);
}

TASK* MakeHeading(int pattern, int x, int y) {
  TASK* t = HELL_Pattern(pattern, x, y, 10);
  if (t == nullptr) return nullptr;
  Centre(t);
  STEP_AddScale(t, 2, 512, 256, 15);
  STEP_AddShake(t, 0, 1, 1024, -96, 6);
  return t;
}

void DrawPoints(TASK* t) {
  DDSurface* s = t != nullptr ? SPR_GetBitmapSurface(t->disp->bitmap) : nullptr;
  if (s == nullptr) return;
  // Just the digits are wiped, leaving the label that MakePointsPanel puts at x = 40. The most a
  // fight gives is (5 + 1) * 3 = 18, so two digits are enough.
  const RECT digits{0, 0, 40, 36};
  DD_FillRect(s, &digits, 0);
  FNT_DrawNumber(s, 0, 0, 4, g_HellBattle.points, 2, 0, 0, 1, 1);
}

void MakePointsPanel() {
  TASK* t = HUD_BlankTask_Make(92, 36, 540, 28, 10);
  if (t == nullptr) return;
  R().points = HUD_Ref(t);
  Centre(t);
  DrawPoints(t);
  DDSurface* s = SPR_GetBitmapSurface(t->disp->bitmap);
  DDSurface* num = SPR_GetBitmapSurface(g_HellMenu.numberBitmap);
  if (s != nullptr && num != nullptr) {
    const RECT label{220, 20, 272, 56};
    DD_Blt(s, 40, 0, num, &label, 1);
  }
  if (SpriteObject* o = HUD_Sprite(t)) {
    o->scaleX = o->scaleY = 512;
    o->blitMode = BM_ALPHA;
    o->level = 0;
  }
  STEP_AddWait(t, 2, 15);
  STEP_AddScale(t, 2, 512, 376, 20);
  STEP_AddScale(t, 2, 376, 256, 5);
  STEP_AddShake(t, 0, 1, 1024, -96, 6);
  STEP_AddWait(t, 1, 15);
  STEP_AddBlend(t, 1, BM_ALPHA, 0, 31, 20);
  STEP_AddBlend(t, 1, 0, 31, 31, 0);
}

void DrawGaugeValue(TASK* t, int k, bool fill) {
  DDSurface* s = t != nullptr ? SPR_GetBitmapSurface(t->disp->bitmap) : nullptr;
  if (s == nullptr) return;
  // fill wipes the old number with a flat colour before a redraw. The first drawing goes on the
  // fresh pattern and needs no wipe; the percent sign, from x = 72, lies outside the wiped part.
  if (fill) {
    const RECT value{12, 28, 72, 64};
    DD_FillRect(s, &value, DD_PackColor(233, 169, 129));
  }
  FNT_DrawNumber(s, 12, 28, 4, Gauge(k), 3, 0, 0, 1, 1);
}

void MakeGaugePanel(int k, int x) {
  TASK* t = HELL_Pattern(29, x, 120, 10);
  if (t == nullptr) return;
  R().panels[k] = HUD_Ref(t);
  SPR_BakeTaskSprite(t->index);
  Centre(t);
  DrawGaugeValue(t, k, false);
  DDSurface* s = SPR_GetBitmapSurface(t->disp->bitmap);
  DDSurface* num = SPR_GetBitmapSurface(g_HellMenu.numberBitmap);
  if (s != nullptr && num != nullptr) {
    const RECT percent{200, 20, 220, 56};
    DD_Blt(s, 72, 28, num, &percent, 1);
  }
  if (SpriteObject* o = HUD_Sprite(t)) {
    o->scaleX = o->scaleY = 0;
    o->blitMode = BM_ALPHA;
    o->level = 0;
  }
  // One random wait of 0 to 19 frames serves both slots, so a panel grows and fades in together
  // while the panels come in at uneven times.
  const int wait = plat::Rand() % 20;
  STEP_AddWait(t, 2, wait);
  STEP_AddScale(t, 2, 0, 288, 10);
  STEP_AddScale(t, 2, 288, 240, 10);
  STEP_AddScale(t, 2, 240, 256, 10);
  const int loop = STEP_AddScale(t, 2, 256, 240, 20) - 1;
  STEP_AddScale(t, 2, 240, 256, 20);
  STEP_AddLoop(t, 2, -1, loop);
  STEP_AddWait(t, 1, wait);
  STEP_AddBlend(t, 1, BM_ALPHA, 0, 31, 15);
  STEP_AddBlend(t, 1, 0, 31, 31, 0);
}

void MakeGaugePicture(int k, int x) {
  TASK* t = HELL_Pattern(k, x, 340, 7);
  if (t == nullptr) return;
  R().pictures[k] = HUD_Ref(t);
  STEP_AddScale(t, 2, 512, 160, 15);
  STEP_AddShake(t, 0, 1, 1024, -96, 6);
  if (Gauge(k) >= 100) {
    STEP_AddBlend(t, 1, BM_BRIGHT, 0, 16, 15);
  } else {
    STEP_AddBlend(t, 1, BM_ALPHA, 0, 31, 15);
    STEP_AddBlend(t, 1, 0, 31, 31, 0);
  }
}

// Meant for gauges below 100: the unlit look is plain drawing at 160, where the opening scale
// ends, and would take the brightness off a full gauge's picture. NextOpenGauge keeps to open
// gauges while there is one, which ModeBattle checks before it starts the results.
void Light(int k, bool lit) {
  TASK* t = Live(R().pictures[k]);
  SpriteObject* o = HUD_Sprite(t);
  if (o == nullptr) return;
  Reset(t);
  o->scaleX = o->scaleY = static_cast<uint16_t>(lit ? 180 : 160);
  o->blitMode = lit ? static_cast<BlitMode>(BM_BRIGHT) : 0u;
  o->level = lit ? 40 : 0;
}

void Sparkle() {
  TASK* t = HELL_Pattern(30, 245, 140, 7);
  if (t == nullptr) return;
  STEP_AddMove(t, 0, 205, 100, 30);
  STEP_AddEnd(t, 0);
  STEP_AddBlend(t, 1, BM_ALPHA, 0, 31, 5);
  STEP_AddWait(t, 1, 15);
  STEP_AddBlend(t, 1, BM_ALPHA, 31, 0, 10);
}

void MakeAnnounceRow(int n, int s) {
  const int y = 200 + 48 * n;
  TASK* t = HUD_BlankTask_Make(400, 24, 160, y, 10);
  if (t == nullptr) return;
  HELL_Menu_Slot(kAnnounceSlot + n) = t;
  // The slot table keeps a bare pointer, so the row takes itself out when it is deleted. The
  // lambda captures nothing and does not know its n, so it searches the rows' slots for itself.
  t->destructor = [](TASK* self) {
    for (int i = 0; i < kAnnounceRows; ++i)
      if (HELL_Menu_Slot(kAnnounceSlot + i) == self) HELL_Menu_Slot(kAnnounceSlot + i) = nullptr;
    return int32_t{0};
  };
  Centre(t);
  HELL_DrawStageRow(SPR_GetBitmapSurface(t->disp->bitmap), s);
  HELL_Se(15);
  if (SpriteObject* o = HUD_Sprite(t)) o->scaleX = o->scaleY = 0;
  STEP_AddWait(t, 2, 2 * n + 15);
  STEP_AddScale(t, 2, 0, 376, 10);
  STEP_AddScale(t, 2, 376, 320, 10);
  STEP_AddScale(t, 2, 320, 256, 5);
  STEP_AddSound(t, 2, 16, 0);
  const int loop = STEP_AddScale(t, 2, 256, 276, 30) - 1;
  STEP_AddWait(t, 2, 10);
  STEP_AddScale(t, 2, 276, 256, 30);
  STEP_AddWait(t, 2, 10);
  STEP_AddLoop(t, 2, -1, loop);
  // Row n has grown in after (2n + 15) + 10 + 10 + 5 = 2n + 40 frames, which is when the shake
  // starts.
  STEP_AddWait(t, 0, 2 * n + 40);
  STEP_AddShake(t, 0, 1, 1024, -96, 6);
}

// The reward on the background -----------------------------------------------------

int32_t DrawReward(TASK* t) {
  // Runs as a step of the background between its two blends, so chosen must keep its value until
  // then. The result is 1 even when no picture could be drawn, so the steps behind it still
  // follow.
  const int k = R().chosen;
  DDSurface* bg = t->disp != nullptr ? SPR_GetBitmapSurface(t->disp->bitmap) : nullptr;
  const char* name = VisualInfo[kFirstRewardRow + k].base;
  if (bg != nullptr && name[0] != '\0') {
    ImageSurface picture;
    if (picture.LoadBitmap(AdvMainGroup(), name, -1) == 1 && picture.Surface() != nullptr) DD_Blt(bg, 0, 0, picture.Surface(), nullptr, 0);
  }
  AdvPlayBgmFadeIn(16, 5000, 1);
  return 1;
}

int32_t ClearReward(TASK* t) {
  if (DDSurface* bg = t->disp != nullptr ? SPR_GetBitmapSurface(t->disp->bitmap) : nullptr) DD_FillRect(bg, nullptr, 1);
  AdvFadeOutBgm(1000);
  if (HELL_Bg_Task() == t) HELL_Bg_Release();
  return 1;
}

void Reward() {
  TASK* t = HELL_Bg_Task();
  if (t == nullptr) return;
  Reset(t);
  STEP_AddBlend(t, 1, BM_MULTIPLY, -1000, 62, 40);
  STEP_AddWaitUntil(t, 1, DrawReward);
  STEP_AddWait(t, 1, 15);
  STEP_AddBlend(t, 1, BM_MULTIPLY, 62, 31, 100);
}

void RewardOut() {
  TASK* t = HELL_Bg_Task();
  if (t == nullptr) return;
  Reset(t);
  STEP_AddBlend(t, 1, BM_MULTIPLY, -1000, 62, 40);
  STEP_AddWait(t, 1, 20);
  STEP_AddWaitUntil(t, 1, ClearReward);
  STEP_AddBlend(t, 1, BM_MULTIPLY, 62, 0, 60);
  STEP_AddEnd(t, 1);
}

// One point into the chosen gauge; true when the points are used up.
bool Pour() {
  uint8_t& points = g_HellBattle.points;
  if (points == 0) return true;
  const int k = R().chosen;
  --points;
  Gauge(k) = static_cast<int8_t>(Gauge(k) + 1);
  if (Gauge(k) >= 100) {
    // What is left over when the gauge fills is dropped: 9 points into a gauge at 95 take 5 frames
    // and lose 4.
    points = 0;
    Gauge(k) = 100;
    Sparkle();
    HELL_Se(12);
  }
  DrawPoints(Live(R().points));
  DrawGaugeValue(Live(R().panels[k]), k, true);
  HELL_Se(10);
  return points == 0;
}

// States -------------------------------------------------------------------------------

int Open() {
  CUR_Show(1);
  AdvPlayBgm(10, 0);
  HELL_Res_Load();
  R().state = 1;
  return 1;
}

int Build() {
  HELL_Bg_Make();
  MakeStripe(0, 130);
  MakeStripe(1, 340);
  R().title = HUD_Ref(MakeHeading(31, 8, 24));
  R().subtitle = HUD_Ref(MakeHeading(32, 400, 32));
  MakePointsPanel();
  R().chosen = NextOpenGauge(plat::Rand() % kHellGauges);
  for (int k = 0; k < kHellGauges; ++k) {
    const int x = 16 + 96 * k;
    MakeGaugePicture(k, x + 64);
    MakeGaugePanel(k, x);
  }
  Frame() = 0;
  R().state = 2;
  return 1;
}

int Select() {
  if (Frame() < 30) return 0;
  // From frame 30 on the selector moves on odd frames, and a press takes whichever gauge it stands
  // on.
  if (Frame() % 2 == 1) {
    const int old = R().chosen;
    R().chosen = NextOpenGauge(old);
    if (R().chosen != old) {
      Light(old, false);
      Light(R().chosen, true);
    }
    HELL_Se(10);
  }
  if (!DecideOrCancel()) return 0;
  HELL_Se(18);
  R().state = 3;
  return 1;
}

int Chosen() {
  GaugesLeave(true);
  if (TASK* t = Live(R().pictures[R().chosen])) {
    Reset(t);
    if (SpriteObject* o = HUD_Sprite(t)) o->blitMode = 0;
    STEP_AddMove(t, 0, 340, 340, 15);
    STEP_AddScale(t, 2, STEP_CURRENT, 288, 5);
    STEP_AddScale(t, 2, 288, 224, 5);
    STEP_AddScale(t, 2, 224, 256, 5);
    const int loop = STEP_AddScale(t, 2, 256, 236, 20) - 1;
    STEP_AddScale(t, 2, 236, 256, 20);
    STEP_AddLoop(t, 2, -1, loop);
  }
  if (TASK* t = Live(R().panels[R().chosen])) {
    Reset(t);
    STEP_AddMove(t, 0, 270, 56, 15);
    const int loop = STEP_AddScale(t, 2, STEP_CURRENT, 240, 20) - 1;
    STEP_AddScale(t, 2, 240, 256, 20);
    STEP_AddLoop(t, 2, -1, loop);
  }
  Frame() = 0;
  R().state = 4;
  return 1;
}

int Pouring() {
  if (Frame() < 15) return 0;
  if (Frame() % 80 == 0) Sparkle();
  // A press counts only once the points are gone. From then on Pour returns true without changing
  // anything, so the state simply waits for a button.
  if (!Pour()) return 0;
  if (!DecideOrCancel()) return 0;
  R().state = Gauge(R().chosen) >= 100 ? 5 : 7;
  return 1;
}

int RewardShow() {
  AdvFadeOutBgm(1000);
  GaugesLeave(false);
  Reward();
  HeadingsLeave();
  g_SystemBlock.CgSeenFlags[kFirstSeenRow + R().chosen][0] = 1;
  Frame() = 0;
  R().state = 6;
  return 1;
}

int RewardWait() {
  // Reward's steps add up to 40 + 15 + 100 = 155 frames, so 160 lets the picture come in fully
  // before a press counts.
  if (Frame() < 160 || !DecideOrCancel()) return 0;
  R().state = 9;
  return 1;
}

int NoReward() {
  GaugesLeave(false);
  HELL_Bg_Close();
  HeadingsLeave();
  Frame() = 0;
  R().state = 8;
  return 1;
}

int Wait(uint32_t frames, int next) {
  if (Frame() < frames) return 0;
  R().state = next;
  return 1;
}

// The elements leave in 15 frames, so 20 lets them finish before Opening fills the stripe
// references anew.
int AfterNoReward() { return Wait(20, 11); }

int RewardLeave() {
  RewardOut();
  Frame() = 0;
  R().state = 10;
  return 1;
}

// RewardOut's blends and wait take 40 + 20 + 60 = 120 frames, which 130 covers.
int AfterReward() { return Wait(130, 11); }

int Opening() {
  int n = 0;
  for (int s = 0; s < kHellStages; ++s) {
    const HellStage& st = HELL_Stage(s);
    // ModeBattle has already counted this fight, and the test is for equality: a stage is
    // announced on the fight that brings plays to its requirement, such as stage 2 after the fifth
    // fight, and not again on later ones.
    if (st.requirement == 0 || static_cast<uint32_t>(st.requirement) != g_HellProgress.plays) continue;
    g_HellProgress.status[s] = kHellNew;
    if (n < kAnnounceRows) MakeAnnounceRow(n, s);
    ++n;
  }
  Frame() = 0;
  if (n == 0) {
    R().state = 15;
    return 1;
  }
  HELL_Bg_Make();
  if (TASK* t = HELL_Pattern(33, -320, 120, 10)) {
    R().announce = HUD_Ref(t);
    STEP_AddMove(t, 0, 32, 120, 15);
    STEP_AddShake(t, 0, 0, 1024, -96, 6);
  }
  MakeStripe(0, 170);
  // The lower stripe lies 16 pixels under the last row: for n = 3 that row spans 296 to 320 and
  // the stripe is at 336.
  MakeStripe(1, (3 * n + 12) * 16);
  R().state = 12;
  return 1;
}

int Announced() {
  if (Frame() < 20 || !DecideOrCancel()) return 0;
  R().state = 13;
  return 1;
}

int AnnounceLeave() {
  HELL_Bg_Close();
  LeaveTo(R().announce, -320, 120, 15);
  for (int n = 0; n < kAnnounceRows; ++n)
    if (TASK* t = HELL_Menu_Slot(kAnnounceSlot + n)) {
      const SpriteObject* o = HUD_Sprite(t);
      Reset(t);
      STEP_AddMove(t, 0, -320, o != nullptr ? o->y : 0, 15);
      STEP_AddEnd(t, 0);
      STEP_AddBlend(t, 1, BM_ALPHA, 31, 0, 15);
    }
  for (const HudTaskRef& s : R().stripes)
    if (TASK* t = Live(s)) LeaveTo(s, 640, HUD_Sprite(t) ? HUD_Sprite(t)->y : 0, 15);
  Frame() = 0;
  R().state = 14;
  return 1;
}

int AfterAnnounce() { return Wait(20, 15); }

int Close() {
  // Elements still on their way out go with the resources.
  for (HudTaskRef* r : {&R().title, &R().subtitle, &R().announce, &R().points}) {
    if (TASK* t = Live(*r)) TASK_Del(t);
    *r = {};
  }
  for (int k = 0; k < kHellGauges; ++k)
    for (HudTaskRef* r : {&R().pictures[k], &R().panels[k]}) {
      if (TASK* t = Live(*r)) TASK_Del(t);
      *r = {};
    }
  for (HudTaskRef& r : R().stripes) {
    if (TASK* t = Live(r)) TASK_Del(t);
    r = {};
  }
  HELL_Res_Free();
  // State 0 makes the results of the next fight start at Open again.
  R().state = 0;
  return 2;
}

using Handler = int (*)();
// The position in this table is the state number that the handlers set, so an entry added in the
// middle shifts the later ones.
constexpr Handler kStates[] = {Open,        Build,        Select,      Chosen,       Pouring,  RewardShow,
                               RewardWait,  NoReward,     AfterNoReward, RewardLeave, AfterReward, Opening,
                               Announced,   AnnounceLeave, AfterAnnounce, Close};
static_assert(std::size(kStates) == 16);

}  // namespace

int HELL_Result_Run() {
  for (;;) {
    const int r = kStates[std::clamp(R().state, 0, 15)]();
    if (r != 1) return r;
  }
}
