/*
 * Draws and animates the pieces of the diagnosis, each piece running by itself once it has been
 * added. Init reads the creation record and takes the animation and sound from the shared bank and
 * cache, Update moves progress, level and state on, Draw turns them into place, size and strength,
 * and Term gives the references back. The motion is a countdown whose step shrinks by one each
 * frame, so a panel starts fast and comes to rest softly. A missing animation or sound stays a
 * null pointer, which is skipped while the timing runs on.
 */
#include <algorithm>
#include <cstring>

#include "screens/diagnosis/diagnosis.h"
#include "screens/services.h"

namespace {

constexpr const char kStatementAni[] = "Shindan1.ani";
constexpr const char kRowAni[] = "Shindan2.ani";
constexpr const char kTableAni[] = "Shindan3.ani";
constexpr const char kValueSound[] = "Diagnosis03.wav";
constexpr int kValueFont = 1;  // "g0816.fnt"

// Gives a shared unfilled record for null, so that the Inits can read their words without a test.
// The reference lasts no longer than the caller's record.
const ObjectParams& Words(const ObjectParams* params) {
  static const ObjectParams none;
  return params != nullptr ? *params : none;
}

AniFile* TakeAni(const char* name) {
  AniFile* ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), name, 0) : nullptr;
  // FirstMiss is asked only after a failed Acquire, because asking already marks the name as
  // reported.
  if (ani == nullptr && diagnosis::FirstMiss(name))
    SYS_DebugPrint("diagnosis: \"%s\" is missing; its panels run unseen", name);
  return ani;
}

// The voice of a statement: even ones the first, odd ones the second.
const char* StatementVoice(int32_t statement) { return statement % 2 == 0 ? "Diagnosis01.wav" : "Diagnosis02.wav"; }

// Unit frames after a figure, by line (line 9 is the name).
constexpr int32_t kUnitFrame[diagnosis::kLines] = {5, 0, 1, 2, 0, 0, 0, 0, 3, -1, 4};

}  // namespace

// ---------------------------------------------------------------------------
// Shared panel behaviour
// ---------------------------------------------------------------------------

void DiagnosisPanel::Term() {
  // Clearing both pointers lets Term run twice without releasing a reference twice.
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
  if (sound != nullptr && AdvSoundCache != nullptr) AdvSoundCache->Release(sound);
  sound = nullptr;
}

bool DiagnosisPanel::Settle() {
  // From 36 it takes eight calls: 28, 21, 15, 10, 6, 3, 1, 0. Later calls return true again, so a
  // caller that plays a sound on true must change its state in the same step.
  if (progress <= 0) return true;
  progress -= step;
  --step;
  if (progress < 0 || step <= 0) progress = 0;
  return progress == 0;
}

void DiagnosisPanel::TakeSound(const char* name) {
  sound = AdvSoundCache != nullptr ? AdvSoundCache->Acquire(AdvMainGroup(), name) : nullptr;
  if (sound == nullptr && diagnosis::FirstMiss(name))
    SYS_DebugPrint("diagnosis: \"%s\" is missing; its panels are silent", name);
}

void DiagnosisPanel::PlaySound() {
  if (sound != nullptr) sound->PlayOnce();
}

// ---------------------------------------------------------------------------
// Guide
// ---------------------------------------------------------------------------

void DiagnosisGuide::Init(const ObjectParams*) {
  layer = 9;
  const std::string& name = diagnosis::GuideAnimation();
  ani = name.empty() ? nullptr : TakeAni(name.c_str());
  const SpriteCell* cell = ani != nullptr ? ani->CellAt(0, 0) : nullptr;
  x = 320;
  // A cell 300 high gives homeY 265.
  homeY = 565 - (cell != nullptr ? cell->height : 0);
  y = homeY;
  // 16 + 15 + ... + 1 is 136, so the zoom ends exactly on 0 after 16 updates.
  progress = 136;
  step = 16;
  level = 256;
  state = 0;
}

void DiagnosisGuide::Term() { DiagnosisPanel::Term(); }

void DiagnosisGuide::Update() {
  switch (state) {
    case 0:
      progress -= step;
      if (--step <= 0) progress = 0, state = 1;
      break;
    case 1:
      // Runs 240, 224, 208, 192 and stays there, as the test comes before the step.
      if (level > 200) level -= 16;
      break;
    default:
      // Fades from the level reached so far: six frames from the dimmed 192, eight from 256 when
      // closed during the zoom.
      level -= 32;
      if (level <= 0) level = 0, Kill();
      break;
  }
}

void DiagnosisGuide::Draw() {
  ImageSurface* dst = AdvRenderTarget;
  if (ani == nullptr || dst == nullptr) return;
  switch (state) {
    case 0: {
      // Falls from 2256, nearly nine times the size, to 256, the full size, while py goes from 240
      // to homeY; both follow progress, so they arrive together.
      const int32_t scale = 256 + 2000 * progress / 136;
      const int32_t py = homeY + (240 - homeY) * progress / 136;
      ani->DrawFrameScaled(dst, x, py, scale, scale, 0, 0, kDrawCopy, 256);
      break;
    }
    case 1:
      ani->DrawFrame(dst, x, homeY, 0, 0, kDrawDarken, level);
      break;
    default:
      ani->DrawFrame(dst, x, homeY, 0, 0, kDrawAlpha, level);
      break;
  }
}

void DiagnosisGuide::BeginClose() {
  if (state != 2) state = 2;
}

// ---------------------------------------------------------------------------
// Big statement
// ---------------------------------------------------------------------------

void DiagnosisPanelA::Init(const ObjectParams* params) {
  const ObjectParams& p = Words(params);
  layer = 9;
  number = p[1];
  value = p[8];
  ani = TakeAni(kStatementAni);
  // The voice goes by the statement's place, not by its frame, since the frame varies with the
  // counters.
  TakeSound(StatementVoice(value));
  BeginSettle();
  state = 0;
}

void DiagnosisPanelA::Update() {
  switch (state) {
    case 0:
      if (Settle()) {
        PlaySound();
        state = 1;
      }
      break;
    case 2:
      level -= 32;
      if (level <= 0) level = 0, Kill();
      break;
    default:
      break;
  }
}

void DiagnosisPanelA::Draw() {
  ImageSurface* dst = AdvRenderTarget;
  if (ani == nullptr || dst == nullptr) return;
  if (state == 0) {
    // Three times the size (768) at the start and 256 at rest, which matches the unscaled drawing
    // that takes over.
    const int32_t scale = 256 + 2 * Fraction256();
    ani->DrawFrameScaled(dst, 320, 240, scale, scale, 0, number, kDrawAdditive, 192);
  } else {
    // 192 is the strength at rest; closing scales it, so level 128 draws at 96.
    ani->DrawFrame(dst, 320, 240, 0, number, kDrawAdditive, state == 2 ? level * 192 / 256 : 192);
  }
}

void DiagnosisPanelA::BeginClose() {
  state = 2;
  // Starting from 256 makes the fade eight updates long from any state; a second call would begin
  // it again.
  level = 256;
}

// ---------------------------------------------------------------------------
// Statement row
// ---------------------------------------------------------------------------

void DiagnosisPanelB::Init(const ObjectParams* params) {
  const ObjectParams& p = Words(params);
  layer = 9;
  number = p[1];
  y = p[3];
  value = p[8];
  rise = 504;
  count = 0;
  ani = TakeAni(kRowAni);
  TakeSound(StatementVoice(value));
  state = 0;
}

void DiagnosisPanelB::Update() {
  switch (state) {
    case 0:
      // Twelve steps of 32 bring rise from 504 to 120, and settling takes over from there.
      rise -= 32;
      if (++count >= 12) BeginSettle(), state = 1;
      break;
    case 1: {
      const bool settled = Settle();
      // Uses the step that Settle has just lowered, so 4 x (7 + 6 + ... + 0) = 112 is taken: rise
      // goes from 120 to 8, and the row rests 8 pixels below y.
      rise -= 4 * step;
      if (settled) {
        PlaySound();
        state = 2;
      }
      break;
    }
    case 3:
      level -= 32;
      if (level <= 0) level = 0, Kill();
      break;
    default:
      break;
  }
}

void DiagnosisPanelB::Draw() {
  ImageSurface* dst = AdvRenderTarget;
  if (ani == nullptr || dst == nullptr) return;
  const int32_t py = y + rise;
  switch (state) {
    case 0:
      // 768 is also the size at which state 1 begins, so the change of state makes no jump.
      ani->DrawFrameScaled(dst, 320, py, 768, 768, 0, number, kDrawAdditive, 192);
      break;
    case 1: {
      const int32_t scale = 256 + 2 * Fraction256();
      ani->DrawFrameScaled(dst, 320, py, scale, scale, 0, number, kDrawAdditive, 192);
      break;
    }
    case 2:
      ani->DrawFrame(dst, 320, py, 0, number, kDrawAdditive, 192);
      break;
    default:
      ani->DrawFrame(dst, 320, py, 0, number, kDrawAdditive, level * 192 / 256);
      break;
  }
}

void DiagnosisPanelB::BeginClose() {
  state = 3;
  level = 256;
}

// ---------------------------------------------------------------------------
// Result table
// ---------------------------------------------------------------------------

void DiagnosisPanelC::Init(const ObjectParams* params) {
  const ObjectParams& p = Words(params);
  layer = 9;
  number = p[1];
  y = p[3];
  ani = TakeAni(kTableAni);
  BeginSettle();
}

void DiagnosisPanelC::Update() { Settle(); }

void DiagnosisPanelC::Draw() {
  ImageSurface* dst = AdvRenderTarget;
  if (ani == nullptr || dst == nullptr) return;
  const int32_t f = Fraction256();
  // The bar slides in from x -52 to 76 while its level climbs from 64 to 256; the label moves only
  // from 208 to 240 but starts unseen at level 0.
  ani->DrawFrame(dst, 76 - 128 * f / 256, y + 5, 2, 0, kDrawAdditive, 256 - 192 * f / 256);
  ani->DrawFrame(dst, 240 - 32 * f / 256, y, 1, number, kDrawAdditive, 256 - f);
}

void DiagnosisPanelD::Init(const ObjectParams* params) {
  const ObjectParams& p = Words(params);
  layer = 9;
  number = p[1];
  y = p[3];
  value = p[8];
  ani = TakeAni(kTableAni);
  TakeSound(kValueSound);
  BeginSettle();
  picture = new ImageSurface;
  if (number == 9) {
    const char* name = p.Text(17) != nullptr ? p.Text(17) : "";
    const auto length = static_cast<int32_t>(std::strlen(name));
    // Nine pixels a byte, so a two-byte character takes 18 and the name ends at x 520 whatever its
    // length: 10 bytes start at 430.
    x = 520 - 9 * length;
    BitmapFont* font = AdvFonts[kValueFont];
    if (picture->Create(9 * length + 4, 20, 1) && font != nullptr) {
      picture->Clear();
      font->DrawText(picture, name, 2, 2, PackPixel(g_PixelFormat, 157, 216, 192),
                     PackPixel(g_PixelFormat, 56, 179, 133), 8);
    }
  } else {
    // Decimal digits of the unsigned figure, most significant first; 0 is
    // the one digit 0.
    int32_t d[10];
    // The figure travels in a signed word. Read as unsigned it keeps its value above 2147483647,
    // and the largest, 4294967295, just fills the ten places of d.
    auto v = static_cast<uint32_t>(value);
    digits = 0;
    do {
      d[digits++] = static_cast<int32_t>(v % 10);
      v /= 10;
    } while (v > 0);
    // Keeps the last digit and the unit in fixed columns: 305 has three digits, so x is 408, the
    // digits stand at 418, 442 and 466 and the unit at 408 + 72 + 24 = 504.
    x = (20 - digits) * 24;
    if (picture->Create(24 * digits + 64, 20, 1)) {
      picture->Clear();
      if (ani != nullptr) {
        for (int32_t k = 0; k < digits; ++k) ani->DrawFrame(picture, 10 + 24 * k, 10, 3, d[digits - 1 - k], kDrawCopy, 256);
        // -1 stands for no unit; the range test keeps a line number outside the table from
        // indexing it.
        const int32_t unit = number >= 0 && number < diagnosis::kLines ? kUnitFrame[number] : -1;
        if (unit >= 0) ani->DrawFrame(picture, 24 * digits + 24, 10, 4, unit, kDrawCopy, 256);
      }
    }
  }
  // Sounds as the value starts to slide in, where the statements speak on landing.
  PlaySound();
}

void DiagnosisPanelD::Term() {
  // The picture belongs to this panel alone and is deleted; the base Term returns what came from
  // the bank and the cache.
  delete picture;
  picture = nullptr;
  DiagnosisPanel::Term();
}

void DiagnosisPanelD::Update() { Settle(); }

void DiagnosisPanelD::Draw() {
  ImageSurface* dst = AdvRenderTarget;
  if (dst == nullptr) return;
  const int32_t f = Fraction256();
  if (ani != nullptr) ani->DrawFrame(dst, 360 + 128 * f / 256, y + 5, 2, 1, kDrawAdditive, 256 - 192 * f / 256);
  // The value comes in from the right, against the label's movement, and fades in from level 0.
  if (picture != nullptr && !picture->IsEmpty()) picture->Draw(dst, x + 32 * f / 256, y - 1, kDrawAdditive, 256 - f);
}

void DiagnosisPanelE::Init(const ObjectParams*) {
  layer = 9;
  ani = TakeAni(kTableAni);
  BeginSettle();
}

void DiagnosisPanelE::Update() { Settle(); }

void DiagnosisPanelE::Draw() {
  if (ani == nullptr || AdvRenderTarget == nullptr) return;
  const int32_t f = Fraction256();
  ani->DrawFrame(AdvRenderTarget, 320 - 64 * f / 256, 430, 5, 0, kDrawAlpha, 256 - f);
}

void DiagnosisPanelF::Init(const ObjectParams* params) {
  layer = 9;
  number = Words(params)[1];
  ani = TakeAni(kTableAni);
  TakeSound("Diagnosis02.wav");
  BeginSettle();
  state = 0;
}

void DiagnosisPanelF::Update() {
  switch (state) {
    case 0:
      if (Settle()) {
        AdvPlayBgm(14, 0);
        PlaySound();
        // Progress now counts up, 8, 15, 21, 26, 30, 33, 35, 36, so f grows in state 1 where it
        // shrank in state 0.
        progress = 0, step = 8, state = 1;
      }
      break;
    case 1:
      progress += step;
      if (--step <= 0) progress = 36, state = 2;
      break;
    default:
      break;
  }
}

void DiagnosisPanelF::Draw() {
  ImageSurface* dst = AdvRenderTarget;
  if (ani == nullptr || dst == nullptr) return;
  const int32_t f = Fraction256();
  switch (state) {
    case 0: {
      const int32_t scale = 256 + 2 * f;
      ani->DrawFrameScaled(dst, 480, 420, scale, scale, 6, number, kDrawAlpha, 256 - f);
      break;
    }
    case 1: {
      ani->DrawFrame(dst, 480, 420, 6, number, kDrawBrighten, 256 - f);
      // A copy swells from full size towards 384 and fades out, over the rating itself, whose
      // brightening level falls at the same rate.
      const int32_t scale = 256 + f / 2;
      ani->DrawFrameScaled(dst, 480, 420, scale, scale, 6, number, kDrawAlpha, 256 - f);
      break;
    }
    default:
      ani->DrawFrame(dst, 480, 420, 6, number, kDrawCopy, 256);
      break;
  }
}

void DiagnosisPanelG::Init(const ObjectParams* params) {
  layer = 9;
  number = Words(params)[1] == 1 ? 1 : 0;
  ani = TakeAni(kTableAni);
  progress = 0;
  // 12 + 11 + ... + 1 is 78, the divisor in Draw, so f ends on exactly 256 and the header 160
  // pixels from where it began, at y 16 or 336.
  step = 12;
  x = 16;
}

void DiagnosisPanelG::Update() {
  if (step > 0) progress += step--;
}

void DiagnosisPanelG::Draw() {
  if (ani == nullptr || AdvRenderTarget == nullptr) return;
  const int32_t f = progress * 256 / 78;
  const int32_t py = number == 0 ? 176 - 160 * f / 256 : 176 + 160 * f / 256;
  ani->DrawFrame(AdvRenderTarget, x, py, 0, number, kDrawAdditive, f);
}
