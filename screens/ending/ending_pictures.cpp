/*
 * Shows the ending's pictures and its title as screen objects that fade in, stay a while, fade out
 * and kill themselves. Init reads numbered parameter words and acquires the art, Update advances a
 * small state machine by one frame, Draw turns state and level into a draw mode, and Term gives
 * the art back. The drifting and panning pictures share one timing helper. The tiled picture
 * instead stays until BeginClose, and publishes its size and offset through track for objects that
 * follow its scrolling.
 */
#include <algorithm>
#include <cstdio>

#include "platform/random.h"
#include "screens/ending/ending.h"
#include "screens/services.h"

namespace {

constexpr const char kTitleAni[] = "ENDING2_01.ANI";

const ObjectParams& Words(const ObjectParams* params) {
  static const ObjectParams none;
  // Null parameters become one shared empty set, so each Init can read words without testing the
  // pointer.
  return params != nullptr ? *params : none;
}

// The 144-frame life of the drifting and panning pictures: fade in through
// alpha, hold 96 frames, darken out. True when the object entered the fade.
bool StepShowing(ScreenObject& o, int32_t& level, int32_t& mode, int32_t& hold) {
  // The level takes 256 / 16 = 16 frames up and 256 / 8 = 32 down, which with the hold of 96 makes
  // the 144. The source margins in SceneEffectC are built on that number, so a change of step here
  // needs a change in its table.
  switch (o.state) {
    case 0:
      level += 16;
      if (level >= 256) level = 256, mode = kDrawCopy, hold = 0, o.state = 1;
      break;
    case 1:
      if (++hold >= 96) {
        o.state = 2;
        mode = kDrawDarken;
        return true;
      }
      break;
    case 2:
      level -= 8;
      if (level <= 0) level = 0, o.Kill();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace

ScreenObject* NewSceneEffectA() { return new SceneEffectA; }
ScreenObject* NewSceneEffectB() { return new SceneEffectB; }
ScreenObject* NewSceneEffectC() { return new SceneEffectC; }
ScreenObject* NewEndingTitle() { return new EndingTitle; }

void SceneEffectA_Scroll(ScreenObject* effect, int dx, int dy) {
  // Null or another kind of object fails the cast and is left alone.
  if (auto* a = dynamic_cast<SceneEffectA*>(effect)) a->Scroll(dx, dy);
}

// ---------------------------------------------------------------------------
// Tiled picture
// ---------------------------------------------------------------------------

void SceneEffectA::Init(const ObjectParams* params) {
  layer = 9;
  level = 256;
  state = 0;
  picture = ending::AcquirePicture(Words(params).Text(17), 0, "tiled picture");
  const int32_t w = picture != nullptr ? picture->width : 0, h = picture != nullptr ? picture->height : 0;
  // Without a picture there is nothing to take a random place in.
  offsetX = w > 0 ? plat::Rand() % w : 0;
  offsetY = h > 0 ? plat::Rand() % h : 0;
  *track = ending::PictureTrack{w, h, offsetX, offsetY, true};
}

void SceneEffectA::Term() {
  ending::ReleasePicture(picture);
  // Hexagon cells hold the same track, so the flag marks the picture as gone for whoever still has
  // it.
  track->alive = false;
  ending::ForgetEffectSlots(this);
}

// Starts from wherever the picture is now, so a scroll begun during another one goes on without a
// jump. It also cuts the opening glitch short, because state 2 draws plain copies.
void SceneEffectA::Scroll(int32_t dx, int32_t dy) {
  startX = offsetX, startY = offsetY;
  targetX = offsetX + dx, targetY = offsetY + dy;
  sum = 0;
  step = 16;
  state = 2;
}

void SceneEffectA::Update() {
  switch (state) {
    case 0:
      level -= 16;
      if (level <= 0) level = 0, state = 1;
      break;
    case 2:
      // step runs 16, 15, ... 1, so the move starts fast and slows down, and sum reaches 136 after
      // 16 frames. kScrollTotal has to equal that sum for the last frame to land on the target.
      sum += step;
      if (--step <= 0) state = 1;
      offsetX = startX + (targetX - startX) * sum / kScrollTotal;
      offsetY = startY + (targetY - startY) * sum / kScrollTotal;
      break;
    case 3:
      level -= 8;
      if (level <= 0) level = 0, Kill();
      break;
    default:
      break;
  }
  // The offset is published unwrapped and Draw wraps it for itself, so a follower can subtract two
  // readings without a leap at the picture's edge.
  track->x = offsetX, track->y = offsetY;
}

void SceneEffectA::Draw() {
  ImageSurface* dst = AdvRenderTarget;
  if (picture == nullptr || dst == nullptr || picture->width <= 0 || picture->height <= 0) return;
  const int32_t w = picture->width, h = picture->height;
  // % keeps the sign of its left operand, so adding w and taking it again gives 0..w-1, and the
  // last subtraction gives -w..-1. With w = 640 an offset of 10 becomes -630 and one of -10 stays
  // -10. Four copies from there cover at least one whole picture size from the screen's top left
  // corner.
  const int32_t ox = (offsetX % w + w) % w - w, oy = (offsetY % h + h) % h - h;
  const int32_t mode = state == 0 ? kDrawGlitch : state == 3 ? kDrawDarken : kDrawCopy;
  const int32_t alpha = state == 0 || state == 3 ? level : 256;
  for (const auto& [px, py] : {std::pair{ox, oy}, std::pair{ox + w, oy}, std::pair{ox, oy + h}, std::pair{ox + w, oy + h}})
    picture->Draw(dst, px, py, mode, alpha);
}

void SceneEffectA::BeginClose() {
  level = 256;
  state = 3;
}

// ---------------------------------------------------------------------------
// Drifting picture
// ---------------------------------------------------------------------------

void SceneEffectB::Init(const ObjectParams* params) {
  const ObjectParams& p = Words(params);
  layer = 9;
  x = ending::HeldWord(p[2], "drifting picture"), y = ending::HeldWord(p[3], "drifting picture");
  speedX = ending::HeldWord(p[4], "drifting picture"), speedY = ending::HeldWord(p[5], "drifting picture");
  level = 0, mode = kDrawAlpha, hold = 0, state = 0;
  picture = ending::AcquirePicture(p.Text(17), 0, "drifting picture");
}

void SceneEffectB::Term() { ending::ReleasePicture(picture); }

// The picture moves through both fades as well as the hold, so its travel is 144 times the speed:
// a speedX of 2 carries it 288 pixels.
void SceneEffectB::Update() {
  x += speedX;
  y += speedY;
  StepShowing(*this, level, mode, hold);
}

void SceneEffectB::Draw() {
  if (picture != nullptr && AdvRenderTarget != nullptr) picture->Draw(AdvRenderTarget, x, y, mode, level);
}

// ---------------------------------------------------------------------------
// Panning picture
// ---------------------------------------------------------------------------

void SceneEffectC::Init(const ObjectParams* params) {
  const ObjectParams& p = Words(params);
  layer = 9;
  kind = p[1];
  level = 0, mode = kDrawAlpha, hold = 0, state = 0;
  // The table below has twelve rows, so the kind has to be checked before it is an index. Leaving
  // here acquires no picture and adds no traces.
  if (kind < 0 || kind > 11) {
    SYS_DebugPrint("panning picture: kind %d is outside 0..11; nothing is shown", kind);
    Kill();
    return;
  }
  picture = ending::AcquirePicture(p.Text(17), 0, "panning picture");
  const int32_t W = picture != nullptr ? picture->width : 0, H = picture != nullptr ? picture->height : 0;
  const int32_t q = ending::HeldWord(p[8], "panning picture");
  // Window, source rectangle, motion, and the two traces' end points.
  struct Layout {
    int32_t x, y;
    RECT src;
    int32_t sx, sy;
    // Each row holds one trace's start x, start y, end x and end y.
    int32_t t[2][4];
  };
  const int32_t top11 = ending::HeldWord(p[9], "panning picture"), height11 = ending::HeldWord(p[10], "panning picture");
  // The source starts 144 pixels short of an edge because it slides one pixel on each of the 144
  // frames: kind 0 with W = 784 begins at 0..640 and ends at 144..784. Slanted kinds give up more,
  // 240 columns over 480 rows or 320 rows over 640 columns, since Draw shifts them one pixel every
  // two lines. Kind 11 takes top and height from the caller; its top has to be at least 144 + 319
  // = 463, or strips reach above the picture.
  const Layout table[12] = {
      {q, 0, {0, 0, W - 144, 480}, 1, 0, {{q, 0, q, 480}, {q + W - 144, 480, q + W - 144, 0}}},
      {q, 0, {144, 0, W, 480}, -1, 0, {{q, 480, q, 0}, {q + W - 144, 0, q + W - 144, 480}}},
      {0, q, {0, 0, 640, H - 144}, 0, 1, {{0, q, 640, q}, {640, q + H - 144, 0, q + H - 144}}},
      {0, q, {0, 144, 640, H}, 0, -1, {{640, q, 0, q}, {0, q + H - 144, 640, q + H - 144}}},
      {q, 0, {0, 0, W - 384, 480}, 1, 0, {{q, 0, q + 240, 480}, {q + W - 144, 480, q + W - 384, 0}}},
      {q, 0, {144, 0, W - 240, 480}, -1, 0, {{q, 0, q + 240, 480}, {q + W - 144, 480, q + W - 384, 0}}},
      {q, 0, {240, 0, W - 144, 480}, 1, 0, {{q - 240, 480, q, 0}, {q + W - 384, 0, q + W - 624, 480}}},
      {q, 0, {384, 0, W, 480}, -1, 0, {{q - 240, 480, q, 0}, {q + W - 384, 0, q + W - 624, 480}}},
      {0, q, {0, 0, 640, H - 464}, 0, 1, {{0, q, 640, q + 320}, {640, q + H - 144, 0, q + H - 464}}},
      {0, q, {0, 144, 640, H - 320}, 0, -1, {{0, q, 640, q + 320}, {640, q + H - 144, 0, q + H - 464}}},
      {0, q, {0, 320, 640, H - 144}, 0, 1, {{0, q, 640, q - 320}, {640, q + H - 784, 0, q + H - 464}}},
      {0, q, {0, top11, 640, top11 + height11}, 0, -1, {{320, q, 0, q}, {0, q + height11, 640, q + height11 - 320}}},
  };
  const Layout& l = table[kind];
  x = l.x, y = l.y;
  source = l.src;
  sx = l.sx, sy = l.sy;
  for (int i = 0; i < 2; ++i) {
    const int32_t points[5] = {l.t[i][0], l.t[i][1], l.t[i][2], l.t[i][3], -1};
    ObjectParams t;
    t[8] = 12, t[9] = 12;
    t[10] = t[11] = t[12] = 128;
    // points lives only for this pass of the loop, so the trace has to take what it needs from it
    // while it is being added.
    t.SetPointer(22, points);
    traces[i] = AdvAddObject(NewPolylineTrace(), &t);
  }
}

void SceneEffectC::Term() { ending::ReleasePicture(picture); }

void SceneEffectC::Update() {
  source.left += sx, source.right += sx;
  source.top += sy, source.bottom += sy;
  if (StepShowing(*this, level, mode, hold))
    for (ScreenObject*& t : traces) {
      // Both traces begin to close on the frame the picture starts to darken. Dropping the
      // pointers then keeps this object from touching a trace that has since ended.
      if (t != nullptr) t->BeginClose();
      t = nullptr;
    }
}

void SceneEffectC::Draw() {
  ImageSurface* dst = AdvRenderTarget;
  if (picture == nullptr || dst == nullptr) return;
  if (kind <= 3) {
    picture->DrawRect(dst, x, y, &source, mode, level);
    return;
  }
  const bool rows = kind <= 7;
  const int32_t sign = kind == 4 || kind == 5 || kind == 8 || kind == 9 ? 1 : -1;
  // Strips two pixels thick are shifted by the same slant in the source and on the screen, so the
  // window leans while the picture inside stays upright. For kind 4, i = 100 gives a slant of 50:
  // the strip is read 50 pixels further right and drawn at x + 50, y + 100.
  for (int32_t i = 0; i < (rows ? 480 : 640); i += 2) {
    const int32_t slant = sign * (i / 2);
    if (rows) {
      const RECT strip{source.left + slant, source.top + i, source.right + slant, source.top + i + 2};
      picture->DrawRect(dst, x + slant, y + i, &strip, mode, level);
    } else {
      const RECT strip{source.left + i, source.top + slant, source.left + i + 2, source.bottom + slant};
      picture->DrawRect(dst, x + i, y + slant, &strip, mode, level);
    }
  }
}

// ---------------------------------------------------------------------------
// Ending title
// ---------------------------------------------------------------------------

void EndingTitle::Init(const ObjectParams* params) {
  const ObjectParams& p = Words(params);
  layer = 9;
  // The mask keeps the kind in 0..3: 0 and 1 repeat the title across the screen, 2 and 3 down it.
  kind = p[1] & 3;
  x = ending::HeldWord(p[2], "ending title"), y = ending::HeldWord(p[3], "ending title");
  speedX = ending::HeldWord(p[4], "ending title"), speedY = ending::HeldWord(p[5], "ending title");
  tick = previousTick = 0;
  changes = 0;
  state = 3;
  level = 0;
  ani = ending::AcquireAni(kTitleAni, 0, "ending title");
}

void EndingTitle::Term() { ending::ReleaseAni(ani); }

// Fades in over 16 frames, holds four ticks for 64 frames each with a 16-frame crossfade between
// them, and darkens over 16: 16 + 4 * 64 + 3 * 16 + 16 = 336 frames in all.
void EndingTitle::Update() {
  x += speedX;
  y += speedY;
  switch (state) {
    case 3:
    case 1:
      level += 16;
      if (level >= 256) level = 0, state = 0;
      break;
    case 0:
      // In this state level counts held frames and is no strength, which is why Draw passes a
      // fixed 256 here.
      if (++level >= 64) {
        if (++changes >= 4) {
          level = 256;
          state = 2;
        } else {
          previousTick = tick;
          tick = (tick + 1) % 4;
          state = 1;
          level = 0;
        }
      }
      break;
    case 2:
      level -= 16;
      if (level <= 0) level = 0, Kill();
      break;
    default:
      break;
  }
}

void EndingTitle::DrawCopies(int32_t frame, int32_t mode, int32_t alpha) const {
  ImageSurface* dst = AdvRenderTarget;
  if (kind <= 1) {
    // Steps back from x by whole copies to a start left of the screen, so the row moves with x and
    // shows no gap: x = 400 starts at 400 - 480 = -80, x = 100 at -60.
    for (int32_t cx = x - (x / 160 + 1) * 160; cx < 800; cx += 160) ani->DrawFrame(dst, cx, y, kind, frame, mode, alpha);
  } else {
    for (int32_t cy = y - (y / 160 + 1) * 160; cy < 640; cy += 160) ani->DrawFrame(dst, x, cy, kind, frame, mode, alpha);
  }
}

void EndingTitle::Draw() {
  if (ani == nullptr || AdvRenderTarget == nullptr) return;
  switch (state) {
    case 0:
      DrawCopies(tick, kDrawCopy, 256);
      break;
    case 1:
      // The old frame goes down opaque first, so the background does not show through while the
      // new one fades in over it.
      DrawCopies(previousTick, kDrawCopy, 256);
      DrawCopies(tick, kDrawAlpha, level);
      break;
    case 2:
      DrawCopies(tick, kDrawDarken, level);
      break;
    default:
      DrawCopies(tick, kDrawAlpha, level);
      break;
  }
}
