/*
 * Spawns short-lived particles for the ending: a spray of hexagons, bursts of digits along a line,
 * and lit cells on the tiled picture. The effects' Update methods add particle objects, which then
 * fade and kill themselves without further help. The art reaches them through a parameter pointer,
 * but ownership differs: a hexagon cell takes its own reference, while digit drops and lit tiles
 * borrow the emitter's. For that reason the digit and tile emitters linger after their last spawn
 * until those particles are gone.
 */
#include <algorithm>
#include <cstdint>

#include "platform/random.h"
#include "screens/ending/ending.h"
#include "screens/services.h"

namespace {

constexpr const char kHexAni[] = "Hex.ani";
constexpr const char kDigitsAni[] = "0101.ani";
constexpr const char kTilePicture[] = "Hex4.bmp";
// Cells a frame at most: a rate of 256 is one a frame.
constexpr int32_t kMaxRate = 256 * 256;

// Drop velocities by direction, clockwise from +x like a clock face.
constexpr int32_t kDropVelocity[12][2] = {{3, 0},  {2, 1},   {1, 2},   {0, 3},   {-1, 2}, {-2, 1},
                                          {-3, 0}, {-2, -1}, {-1, -2}, {0, -3}, {1, -2}, {2, -1}};

const ObjectParams& Words(const ObjectParams* params) {
  static const ObjectParams none;
  return params != nullptr ? *params : none;
}

int32_t Ramp(int32_t from, int32_t to, int32_t t, int32_t frames) {
  // The 64-bit product keeps wide spans from overflowing, and t = frames gives exactly the end
  // value. frames must not be 0, which holds because HexEffect ramps only while frames remain.
  return static_cast<int32_t>(from + (static_cast<int64_t>(to) - from) * t / frames);
}

}  // namespace

ScreenObject* NewHexEffect() { return new HexEffect; }
ScreenObject* NewBinaryDigitsEffect() { return new BinaryDigitsEffect; }
ScreenObject* NewHexPictureEffect() { return new HexPictureEffect; }

void HexEffect_SetTarget(ScreenObject* effect, int a, int b, int c, int d) {
  if (auto* hex = dynamic_cast<HexEffect*>(effect)) hex->SetTarget(a, b, c, d);
}

// ---------------------------------------------------------------------------
// Hexagon spray
// ---------------------------------------------------------------------------

void HexEffect::Init(const ObjectParams*) {
  direction = 0, speed = 2048, rate = 256;
  accumulator = 0;
  state = 0;
  ani = ending::AcquireAni(kHexAni, 0, "hexagon spray");
  // SetTarget ramps from the current values, so they have to be set before it. Speeds are in 1/256
  // pixel a frame: the spray opens at 8 pixels and slows to 2 over 64 frames.
  SetTarget(0, 512, 256, 64);
}

void HexEffect::Term() {
  ending::ReleaseAni(ani);
  ending::ForgetEffectSlots(this);
}

void HexEffect::SetTarget(int32_t d, int32_t s, int32_t r, int32_t n) {
  d = ending::HeldWord(d, "hexagon spray");
  s = ending::HeldWord(s, "hexagon spray");
  if (r < 0 || r > kMaxRate) {
    SYS_DebugPrint("hexagon spray: rate %d is outside 0..%d and is held to it", r, kMaxRate);
    r = std::clamp(r, 0, kMaxRate);
  }
  from[0] = direction, from[1] = speed, from[2] = rate;
  // Takes the shorter way round a turn of 256. From 0 to 200 is 200 one way and 56 the other, so
  // the target becomes -56; from 240 to 10 it becomes 266. Such values are fine because Cos256 and
  // Sin256 mask the angle.
  if (d > direction && d - direction > direction - d + 256)
    d -= 256;
  else if (d <= direction && direction - d > d - direction + 256)
    d += 256;
  to[0] = d, to[1] = s, to[2] = r;
  // n has to be at least 1 for the target to take effect, since Update ramps only while remaining
  // is above 0.
  rampFrames = remaining = n;
}

void HexEffect::Update() {
  if (remaining > 0) {
    --remaining;
    const int32_t t = rampFrames - remaining;
    direction = Ramp(from[0], to[0], t, rampFrames);
    speed = Ramp(from[1], to[1], t, rampFrames);
    rate = Ramp(from[2], to[2], t, rampFrames);
  }
  accumulator += rate;
  // A cell costs 256 and the test is strict: at a steady rate of 256 the first frame spawns
  // nothing and each later one spawns a cell, and at 128 a cell comes every second frame from the
  // third on. What is left over is carried, so uneven rates lose nothing.
  while (accumulator > 256) {
    accumulator -= 256;
    ObjectParams p;
    p[2] = (plat::Rand() % 640 - 16) * 256;
    p[3] = (plat::Rand() % 480 - 16) * 256;
    // Both factors are in 1/256 units and the shift takes one scale out: direction 0 at speed 512
    // gives 256 * 512 >> 8 = 512, or 2 pixels a frame.
    p[4] = ending::Cos256(direction) * speed >> 8;
    p[5] = ending::Sin256(direction) * speed >> 8;
    p.SetPointer(22, ani);
    AdvAddObject(new HexEffectCell, &p);
  }
}

void HexEffectCell::Init(const ObjectParams* params) {
  const ObjectParams& p = Words(params);
  layer = 9;
  fx = p[2], fy = p[3];
  vx = p[4], vy = p[5];
  level = 256;
  // Its own reference: the spray may be killed while its cells still fade.
  const AniFile* emitter = p.Pointer<AniFile>(22);
  ani = emitter != nullptr && AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), emitter->Name().c_str(), 0)
                                                    : nullptr;
}

void HexEffectCell::Term() { ending::ReleaseAni(ani); }

void HexEffectCell::Update() {
  fx += vx;
  fy += vy;
  // 256 / 8 gives each cell 32 frames.
  level -= 8;
  if (level <= 0) level = 0, Kill();
}

void HexEffectCell::Draw() {
  if (ani != nullptr && AdvRenderTarget != nullptr)
    ani->DrawFrame(AdvRenderTarget, fx / 256, fy / 256, 0, 0, kDrawAdditive, level);
}

// ---------------------------------------------------------------------------
// Digit bursts
// ---------------------------------------------------------------------------

void BinaryDigitsEffect::Init(const ObjectParams*) {
  counter = 0;
  state = 0;
  ani = ending::AcquireAni(kDigitsAni, 0, "digit bursts");
}

void BinaryDigitsEffect::Term() {
  ending::ReleaseAni(ani);
  ending::ForgetEffectSlots(this);
}

void BinaryDigitsEffect::Update() {
  ++counter;
  if (state == 1) {
    // Drops use ani without a reference of their own and live 16 + 16 + 64 = 96 frames, so this
    // wait has to stay longer than that.
    if (counter >= 256) Kill();
    return;
  }
  if (counter < 16) return;
  counter = 0;
  ObjectParams p;
  p[1] = plat::Rand() % 12;
  p[2] = plat::Rand() % 320 + 160;
  p[3] = plat::Rand() % 240 + 120;
  p.SetPointer(22, ani);
  for (int32_t k = 0; k < 64; ++k) {
    // The 64 drops of a burst share centre and direction and differ in this place along the line,
    // -32 to 31.
    p[8] = k - 32;
    AdvAddObject(new BinaryDigitsDrop, &p);
  }
}

void BinaryDigitsEffect::BeginClose() {
  state = 1;
  counter = 0;
}

void BinaryDigitsDrop::Init(const ObjectParams* params) {
  const ObjectParams& p = Words(params);
  layer = 10;
  direction = p[1];
  const bool known = direction >= 0 && direction < 12;
  vx = known ? kDropVelocity[direction][0] : 0;
  vy = known ? kDropVelocity[direction][1] : 0;
  // The place is measured along the velocity, so the drops line up in the direction they move. An
  // unknown direction has no velocity and leaves them all motionless on the centre.
  x = p[2] + vx * p[8] * kLineStep;
  y = p[3] + vy * p[8] * kLineStep;
  // Each direction has a pair of frames, picked from at random: direction 5 shows 10 or 11.
  tick = plat::Rand() % 2 + 2 * direction;
  level = 0, hold = 0, state = 0;
  ani = p.Pointer<AniFile>(22);
}

void BinaryDigitsDrop::Update() {
  x += vx;
  y += vy;
  switch (state) {
    case 0:
      level += 16;
      if (level >= 256) level = 256, state = 1, hold = 0;
      break;
    case 1:
      if (++hold >= 16) state = 2;
      break;
    default:
      level -= 4;
      if (level <= 0) level = 0, Kill();
      break;
  }
}

void BinaryDigitsDrop::Draw() {
  if (ani != nullptr && AdvRenderTarget != nullptr) ani->DrawFrame(AdvRenderTarget, x, y, 0, tick, kDrawAdditive, level);
}

// ---------------------------------------------------------------------------
// Lit cells of the tiled picture
// ---------------------------------------------------------------------------

void HexPictureEffect::Init(const ObjectParams* params) {
  const ObjectParams& p = Words(params);
  kind = p[1];
  counter = 0;
  state = 0;
  auto* scene = dynamic_cast<SceneEffectA*>(p.Pointer<ScreenObject>(24));
  if (scene == nullptr) {
    SYS_DebugPrint("hexagon cells: no tiled picture is shown; nothing is lit");
    Kill();
    return;
  }
  track = scene->track;
  picture = ending::AcquirePicture(kTilePicture, 0, "hexagon cells");
  // cells counts the spawning frames left, and for kinds 0 and 1 also the tiles in each: 8 + 7 +
  // ... + 1 = 36 tiles. Kind 2 adds one tile a frame down a single column, rows -2 to 13.
  cells = 16;
  if (kind == 0) {
    cells = 8;
  } else if (kind == 1) {
    col = plat::Rand() % 14 - 1;
    row = plat::Rand() % 9 - 1;
    cells = 8;
  } else if (kind == 2) {
    col = plat::Rand() % 14;
    row = -2;
  }
}

void HexPictureEffect::Term() { ending::ReleasePicture(picture); }

void HexPictureEffect::AddTile(int32_t c, int32_t r) {
  const int32_t w = track->width, h = track->height;
  // A picture under 14 x 18 pixels has no cells.
  if (w / 14 == 0 || h / 18 == 0) return;
  ObjectParams p;
  // Columns are w / 28 apart and even ones sit half a cell lower, so the pattern repeats only
  // every two columns; the offset is therefore taken modulo w / 14. With w = 560 and track->x =
  // 90, column 3 lands at 60 + 16 + 10 = 86. The check above also keeps these remainders from
  // dividing by zero.
  p[2] = c * w / 28 + 16 + track->x % (w / 14);
  p[3] = r * h / 18 + (c % 2 == 0 ? h / 36 : 0) + track->y % (h / 18);
  p.SetPointer(22, picture);
  auto* tile = new HexPictureTile;
  // The tile's Init reads track to note the offset it was made at, so this has to come before the
  // tile is added.
  tile->track = track;
  AdvAddObject(tile, &p);
}

void HexPictureEffect::Update() {
  if (state == 1) {
    // Tiles borrow picture and last 256 / 16 = 16 frames, so waiting 32 keeps it acquired until
    // the last one is gone.
    if (++counter >= 32) Kill();
    return;
  }
  switch (kind) {
    case 0:
      for (int32_t i = 0; i < cells; ++i) {
        const int32_t c = plat::Rand() % 14 - 1;
        const int32_t r = plat::Rand() % 9 - 1;
        AddTile(c, r);
      }
      break;
    case 1:
      for (int32_t i = 0; i < cells; ++i) {
        AddTile(col, row);
        col += plat::Rand() % 3 - 1;
        row += plat::Rand() % 3 - 1;
      }
      break;
    case 2:
      AddTile(col, row);
      ++row;
      break;
    default:
      break;
  }
  if (--cells <= 0) {
    state = 1;
    counter = 0;
  }
}

void HexPictureTile::Init(const ObjectParams* params) {
  const ObjectParams& p = Words(params);
  layer = 9;
  x = p[2], y = p[3];
  picture = p.Pointer<ImageSurface>(22);
  madeX = track != nullptr ? track->x : 0;
  madeY = track != nullptr ? track->y : 0;
  level = 256;
}

void HexPictureTile::Update() {
  level -= 16;
  if (level <= 0) level = 0, Kill();
}

void HexPictureTile::Draw() {
  if (picture == nullptr || AdvRenderTarget == nullptr) return;
  // Moves the tile by as much as the picture has scrolled since it was made: made at 90 and drawn
  // with the track at 100, it sits 10 pixels further right.
  const int32_t dx = track != nullptr ? track->x - madeX : 0, dy = track != nullptr ? track->y - madeY : 0;
  picture->Draw(AdvRenderTarget, x + dx, y + dy, kDrawAdditive, level);
}
