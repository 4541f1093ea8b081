/*
 * Plays three full-screen transitions frame by frame: Update moves a progress counter and smears
 * an off-screen 16-bit picture in place, and Draw turns the present state into pixels. Each smear
 * feeds on its own last result, so marks added in one frame blur and spread over the following
 * ones. Logout and abort end with a black fill set in the game state, while the dive brings back
 * the picture captured at its start. The dive also starts a separate effect object, linked to it
 * by pointers both ways, and waits for that effect's closed state before whitening out.
 */
#include "adventure/scene/story_transitions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "adventure/adv_debug.h"
#include "adventure/media/ani_file.h"
#include "adventure/media/sound_buffer.h"
#include "adventure/media/sound_cache.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/state/game_state.h"
#include "engine/services.h"
#include "platform/random.h"
#include "screens/services.h"

namespace {

constexpr int32_t kFull = 256;
constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;
// DrawDiveTunnel wraps rows and columns with & 255, so the texture has to stay 256 on both sides;
// another size needs other masks there.
constexpr int32_t kTexture = 256;

constexpr const char kDigitsAni[] = "01.ani";
constexpr const char kLogoutSound[] = "Logout.wav";
constexpr const char kAbortSound[] = "Abort.wav";
constexpr const char kDiveEmblem[] = "Dive2.bmp";
constexpr const char kDiveSparks[] = "Dive3.ani";
constexpr const char kDiveAni[] = "Dive.ani";
constexpr const char kDiveSound1[] = "Dive01.wav";
constexpr const char kDiveSound2[] = "Dive02.wav";
constexpr const char kEffectSound[] = "Database02.wav";

// The three channels of a 16-bit pixel spread over 32 bits, green moved up
// by 16, so that weighted sums of up to 16 pixels keep every channel apart
// and one sum does all three (565 and 555 alike).
struct Spread {
  uint32_t rb, g;    // the channel masks in the spread word
  // For 565, blue sits in bits 0..4, red in 11..15 and green in 21..26. Sixteen full greens sum to
  // 63 * 16 = 1008, ten bits, which still ends at bit 30.
  uint32_t rbField;  // red and blue with the carry room above each
  uint32_t gField;
};
Spread SpreadOf() {
  const PixelFormat& f = g_PixelFormat;
  return {uint32_t{f.redMask} | f.blueMask, uint32_t{f.greenMask} << 16, 0x001FFFFFu, 0xFFE00000u};
}
inline uint32_t Widen(uint32_t p, const Spread& s) { return (p & s.rb) | ((p << 16) & s.g); }
// sum / div channel by channel, packed back; the weights add up to at most
// div, so the quotient of each channel stays in its own bits and whatever a
// channel's remainder leaves below it falls in a gap that the masks drop.
inline uint16_t Narrow(uint32_t sum, uint32_t div, const Spread& s) {
  // One division serves all channels because the divisors used are powers of two. With 565 and div
  // 4, a red sum of 5 gives red 1 and a stray bit 9, which lies between blue and red and is masked
  // away.
  const uint32_t q = sum / div;
  return static_cast<uint16_t>((q & s.rb) | ((q & s.g) >> 16));
}

// Edges are (A + 2C + B) / 4 along the edge.

// The frame of a picture smeared along its edges, the interior by kernel
// (row, x, centre, up, down, left, right), all spread; every neighbour is
// the picture before the smear (the previous row and the current one are
// kept aside, spread).
template <class Interior>
void Smear(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height, Interior interior) {
  if (pixels == nullptr || width < 1 || height < 1) return;
  const Spread s = SpreadOf();
  std::vector<uint32_t> prev(static_cast<size_t>(width)), cur(static_cast<size_t>(width));
  for (int32_t y = 0; y < height; ++y) {
    uint16_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    for (int32_t x = 0; x < width; ++x) cur[static_cast<size_t>(x)] = Widen(row[x], s);
    // The row below has not been written yet, so it can be read straight from the picture; only
    // the rows already passed need the copies in prev and cur.
    const uint16_t* next = y + 1 < height ? row + pitch : nullptr;
    // The top and bottom rows are smeared sideways only, as they lack a neighbour above or below.
    // At the corners the missing side is replaced by the pixel itself, so the weights still add up
    // to 4 and a flat colour is kept.
    if (y == 0 || y == height - 1) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t c = cur[static_cast<size_t>(x)];
        const uint32_t a = x > 0 ? cur[static_cast<size_t>(x - 1)] : c;
        const uint32_t b = x + 1 < width ? cur[static_cast<size_t>(x + 1)] : c;
        row[x] = Narrow(a + 2 * c + b, 4, s);
      }
    } else {
      // The left and right columns are smeared vertically, which leaves x = 1 to width - 2 for the
      // kernel. A picture one pixel wide has just this column, hence the width test below.
      row[0] = Narrow(prev[0] + 2 * cur[0] + Widen(next[0], s), 4, s);
      const size_t last = static_cast<size_t>(width - 1);
      if (width > 1) {
        interior(row, y, width, cur.data(), prev.data(), next, s);
        row[last] = Narrow(prev[last] + 2 * cur[last] + Widen(next[last], s), 4, s);
      }
    }
    // The unsmeared copy of this row becomes prev for the next one; the other buffer is
    // overwritten at the start of the next pass.
    std::swap(prev, cur);
  }
}

// (C + 2 (U + D + S + 4 W)) / 16 over the interior of a row, W the right
// neighbour when toRight, else the left one.
inline void SideRow(uint16_t* row, int32_t width, const uint32_t* cur, const uint32_t* prev, const uint16_t* next,
                    bool toRight, const Spread& s) {
  for (int32_t x = 1; x + 1 < width; ++x) {
    const uint32_t l = cur[x - 1], r = cur[x + 1];
    const uint32_t w = toRight ? r : l, side = toRight ? l : r;
    // The weights come to 1 + 2 * (1 + 1 + 1 + 4) = 15 of 16, so every pass also darkens: a flat
    // channel value of 16 becomes 15. Repeated passes therefore fade the picture as well as
    // dragging it sideways.
    row[x] = Narrow(cur[x] + 2 * (prev[x] + Widen(next[x], s) + side + 4 * w), 16, s);
  }
}

uint16_t ColourOf(int r, int g, int b) {
  return PackPixel(g_PixelFormat, static_cast<uint32_t>(r), static_cast<uint32_t>(g), static_cast<uint32_t>(b));
}

// Leaves black as the game state's screen fill, so that the screen has a defined colour once the
// transition's own picture is gone.
void SetBlackFill() {
  if (g_GameState == nullptr) return;
  g_GameState->screenFilled = 1;
  g_GameState->fillColour = 0;
}

AniFile* AcquireAni(const char* name, int32_t key) {
  return AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), name, key) : nullptr;
}
// Takes the pointer by reference and clears it, so a second release does nothing. ReleaseSound
// works the same way.
void ReleaseAni(AniFile*& ani) {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}
SoundBuffer* AcquireSound(const char* name) {
  return AdvSoundCache != nullptr ? AdvSoundCache->Acquire(AdvMainGroup(), name) : nullptr;
}
void ReleaseSound(SoundBuffer*& sound) {
  if (sound != nullptr && AdvSoundCache != nullptr) AdvSoundCache->Release(sound);
  sound = nullptr;
}
void PlayOnce(SoundBuffer* sound) {
  if (sound != nullptr) sound->PlayOnce();
}

// One report naming every part that did not load; the sequence runs without.
void ReportMissing(const char* what, std::initializer_list<std::pair<const char*, bool>> parts) {
  // Collects the quoted names of the failed parts, separated by commas, and stays silent when
  // every part loaded. The callers test each pointer before use, so a missing part only drops its
  // own sound or image.
  std::string missing;
  for (const auto& [name, ok] : parts) {
    if (ok) continue;
    if (!missing.empty()) missing += ", ";
    missing += '"';
    missing += name;
    missing += '"';
  }
  if (!missing.empty()) AdvDebugReport("%s: %s cannot be loaded; it runs without them", what, missing.c_str());
}

bool NewClickOrDecide() {
  return (MouseRecord.buttons & mousebits::PrimaryPressed) != 0 || (GamePad.pressed & padbits::Z) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Smears, tunnel, lightening
// ---------------------------------------------------------------------------

void SmearLogout(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height) {
  // The smear turns every four rows.
  Smear(pixels, pitch, width, height,
        [](uint16_t* row, int32_t y, int32_t w, const uint32_t* cur, const uint32_t* prev, const uint16_t* next,
           const Spread& s) { SideRow(row, w, cur, prev, next, (y & 4) == 0, s); });
}

// The pull changes side on each row, even rows taking from the right and odd ones from the left,
// so bright spots fray into fine combs rather than the four-row bands of the logout.
void SmearDive(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height) {
  Smear(pixels, pitch, width, height,
        [](uint16_t* row, int32_t y, int32_t w, const uint32_t* cur, const uint32_t* prev, const uint16_t* next,
           const Spread& s) { SideRow(row, w, cur, prev, next, (y & 1) == 0, s); });
}

void SmearAbort(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height) {
  Smear(pixels, pitch, width, height,
        [](uint16_t* row, int32_t y, int32_t w, const uint32_t* cur, const uint32_t* prev, const uint16_t* next,
           const Spread& s) {
          for (int32_t x = 1; x + 1 < w; ++x) {
            const uint32_t c = cur[x];
            const uint32_t around = prev[x] + Widen(next[x], s) + cur[x - 1] + cur[x + 1];
            // Over a divisor of 8, weak carries a weight of 5 and kept a weight of 8. A flat value
            // of 16 thus falls to 10 in the weak channels and stays 16 in the kept ones, which is
            // what makes the 16-pixel chequer show.
            const uint32_t weak = c + around, kept = 4 * c + around;
            // Even tiles lose red and blue, odd ones green.
            const uint32_t sum = ((x / 16 + y / 16) & 1) == 0 ? (weak & s.rbField) | (kept & s.gField)
                                                              : (kept & s.rbField) | (weak & s.gField);
            row[x] = Narrow(sum, 8, s);
          }
        });
}

const std::vector<TunnelEntry>& DiveTunnelMap() {
  // Built at the first call and shared afterwards. DiveTransition::Init calls it early so that the
  // trigonometry for 307200 pixels does not fall into the first tunnel frame.
  static const std::vector<TunnelEntry> map = [] {
    std::vector<TunnelEntry> out(static_cast<size_t>(kScreenW * kScreenH));
    // The farthest pixel is 400 from the centre, so this is 432. The extra 32 keeps the depth
    // formula positive: at the corner 32 * 432 / 400 - 32 gives 2.
    const double rmax = std::sqrt(320.0 * 320.0 + 240.0 * 240.0) + 32.0;
    const double quarter = std::acos(-1.0) / 2.0;
    auto put = [&](int32_t x, int32_t y, int32_t depth, int32_t angle) {
      out[static_cast<size_t>(x * kScreenH + y)] = {static_cast<uint8_t>(depth & 255), static_cast<uint8_t>(angle & 255)};
    };
    // One quadrant is computed and mirrored into the other three, covering each pixel once. The
    // centre lies between pixels 319 and 320, so dx and dy start at 1 and r is never zero.
    for (int32_t dx = 1; dx <= 320; ++dx) {
      for (int32_t dy = 1; dy <= 240; ++dy) {
        const double r = std::sqrt(double(dx) * dx + double(dy) * dy);
        // Depth grows with 1 / r, which gives the perspective: near the centre it changes quickly
        // and wraps many times through 0..255. For dx = dy = 1 it is 9743, stored as 15.
        const int32_t depth = static_cast<int32_t>(std::trunc(32.0 * rmax / r - 32.0)) & 255;
        // The angle away from the vertical, scaled to 64 steps per quarter turn. It runs from 0
        // next to the vertical axis to 62 at dx = 320, dy = 1.
        const int32_t q = ((static_cast<int32_t>(std::trunc(std::acos(dy / r) / quarter * 64.0 - 1.0)) % 64) + 64) % 64;
        // The offsets join the mirrored quadrants into one turn: from the top through the left
        // side to the bottom the angle rises to 128, then through the right side back up to 255.
        // Swapping two of them would tear the tunnel at an axis.
        put(320 - dx, 240 - dy, depth, q);
        put(320 - dx, 239 + dy, depth, 128 - q);
        put(319 + dx, 239 + dy, depth, 128 + q);
        put(319 + dx, 240 - dy, depth, 255 - q);
      }
    }
    return out;
  }();
  return map;
}

void DrawDiveTunnel(uint16_t* screen, int32_t pitch, const uint16_t* texture, int32_t texturePitch, int32_t n,
                    int32_t scroll) {
  const std::vector<TunnelEntry>& map = DiveTunnelMap();
  const uint32_t turn = static_cast<uint32_t>(n);
  const uint32_t shift = static_cast<uint32_t>(scroll / 8);
  for (int32_t x = 0; x < kScreenW; ++x) {
    const TunnelEntry* column = map.data() + static_cast<ptrdiff_t>(x) * kScreenH;
    uint16_t* to = screen + x;
    for (int32_t y = 0; y < kScreenH; ++y) {
      const TunnelEntry e = column[y];
      // Angle picks the texture row and depth the column, so adding n rotates the tunnel and
      // adding the scroll moves it along its length. Unsigned sums with the mask wrap without a
      // seam in the index.
      const uint32_t row = (e.angle + turn) & 255;
      const uint32_t col = (e.depth + shift) & 255;
      to[static_cast<ptrdiff_t>(y) * pitch] = texture[row * static_cast<uint32_t>(texturePitch) + col];
    }
  }
}

void LightenPicture(uint16_t* to, int32_t toPitch, const uint16_t* from, int32_t fromPitch, int32_t width,
                    int32_t height, int32_t w) {
  const PixelFormat& f = g_PixelFormat;
  const uint32_t rmax = f.redMask >> f.redShift, gmax = f.greenMask >> f.greenShift, bmax = f.blueMask >> f.blueShift;
  const int32_t base = std::max(0, w) / 8;
  for (int32_t y = 0; y < height; ++y) {
    const uint16_t* src = from + static_cast<ptrdiff_t>(y) * fromPitch;
    uint16_t* dst = to + static_cast<ptrdiff_t>(y) * toPitch;
    for (int32_t x = 0; x < width; ++x) {
      // One random amount serves all three channels, so the grain does not tint the pixel. With w
      // = 128 k lies in 16..23; with w = 256 it is 31 everywhere, almost white; with w = 0 it is
      // still 0..7, so some grain remains.
      const uint32_t k = static_cast<uint32_t>(std::min(plat::Rand() % 8 + base, 31));
      const uint32_t p = src[x];
      const uint32_t r = (p & f.redMask) >> f.redShift;
      const uint32_t g = (p & f.greenMask) >> f.greenShift;
      const uint32_t b = (p & f.blueMask) >> f.blueShift;
      dst[x] = static_cast<uint16_t>(((r + (rmax - r) * k / 32) << f.redShift) |
                                     ((g + (gmax - g) * k / 32) << f.greenShift) |
                                     ((b + (bmax - b) * k / 32) << f.blueShift));
    }
  }
}

// ---------------------------------------------------------------------------
// Logout
// ---------------------------------------------------------------------------

void LogoutTransition::Init(const ObjectParams*) {
  Enter();
  // Update takes off 8 a time and ends at -240, which is (256 + 240) / 8 = 62 updates, the value
  // of kFrames. Change the start, the step or the end and that constant must follow.
  progress = kFull;
  captured_ = std::make_unique<ImageSurface>(kScreenW, kScreenH, 0);
  captured_->Clear();
  // Without a screen the picture stays cleared, and the digits are then scattered over that.
  if (ImageSurface* screen = Screen()) screen->Draw(captured_.get(), 0, 0, kDrawBrighten, 128);
  image = captured_.get();
  digits_ = AcquireAni(kDigitsAni, 0);
  sound_ = AcquireSound(kLogoutSound);
  ReportMissing("Logout", {{kDigitsAni, digits_ != nullptr}, {kLogoutSound, sound_ != nullptr}});
  PlayOnce(sound_);
}

void LogoutTransition::Update() {
  if (dead != 0) return;
  if (SkipRequested()) {
    if (ImageSurface* screen = Screen()) screen->Clear();
    SetBlackFill();
    Kill();
    return;
  }
  // Digits are added in the first 32 updates, fading with progress. The last 30 only smear,
  // letting what is left darken away.
  if (progress > 0 && digits_ != nullptr) {
    for (int i = 0; i < 32; ++i) {
      const int32_t tick = plat::Rand() % 2;
      const int32_t px = plat::Rand() % kScreenW;
      const int32_t py = plat::Rand() % kScreenH;
      digits_->DrawFrame(captured_.get(), px, py, 0, tick, kDrawAdditive, progress);
    }
  }
  // A failed lock merely leaves out this frame's smear; progress still falls, so the transition
  // always reaches its end.
  if (captured_->Lock() != 0) {
    SmearLogout(captured_->pixels, captured_->pitch, kScreenW, kScreenH);
    captured_->Unlock();
  }
  progress -= 8;
  if (progress <= -240) {
    SetBlackFill();
    Kill();
  }
}

void LogoutTransition::Draw() {
  ImageSurface* screen = Screen();
  if (dead != 0 || screen == nullptr || captured_ == nullptr) return;
  captured_->Draw(screen, 0, 0, kDrawCopy, kFull);
}

void LogoutTransition::Term() {
  LeaveRegister();
  // Set here as well as in Update, so an end from outside also leaves the black fill behind.
  SetBlackFill();
  ReleaseSound(sound_);
  ReleaseAni(digits_);
  ScreenTransition::Term();
}

// ---------------------------------------------------------------------------
// Abort
// ---------------------------------------------------------------------------

void AbortTransition::Init(const ObjectParams*) {
  Enter();
  progress = kFull;
  captured_ = CaptureScreen();
  image = captured_.get();
  sound_ = AcquireSound(kAbortSound);
  ReportMissing("Abort", {{kAbortSound, sound_ != nullptr}});
  PlayOnce(sound_);
}

void AbortTransition::Update() {
  if (dead != 0) return;
  if (SkipRequested()) {
    if (ImageSurface* screen = Screen()) screen->Clear();
    SetBlackFill();
    Kill();
    return;
  }
  // Counting from state 0, the phases last 16, 16, 8 and 16 updates. Each one hands progress over
  // at the value its successor starts from.
  switch (state) {
    case 0: {
      const uint16_t white = ColourOf(255, 255, 255);
      for (int i = 0; i < 32; ++i) {
        // Boxes lie on the 16-pixel grid that SmearAbort uses for its tiles, with left edges
        // 0..624 and top edges 0..464, so none crosses the screen border.
        const int32_t bx = plat::Rand() % 40 * 16;
        const int32_t by = plat::Rand() % 30 * 16;
        captured_->FrameRect(bx, by, bx + 16, by + 16, white, kDrawAdditive, progress);
      }
      if (captured_->Lock() != 0) {
        SmearAbort(captured_->pixels, captured_->pitch, kScreenW, kScreenH);
        captured_->Unlock();
      }
      progress -= 16;
      if (progress <= 0) state = 1;
      break;
    }
    case 1:
      // Progress arrives here at 0 and climbs back to 256; captured_ itself stays unchanged until
      // the last step of this phase.
      progress += 16;
      if (progress >= kFull) {
        // The glitch now on the screen becomes the picture that collapses.
        if (ImageSurface* screen = Screen()) screen->Draw(captured_.get(), 0, 0, kDrawBrighten, 8);
        state = 2;
        progress = kFull;
      }
      break;
    case 2:
      progress -= 32;
      if (progress <= 0) {
        state = 3;
        progress = kFull;
      }
      break;
    default:
      progress -= 16;
      if (progress <= 0) {
        SetBlackFill();
        Kill();
      }
      break;
  }
}

void AbortTransition::Draw() {
  ImageSurface* screen = Screen();
  if (dead != 0 || screen == nullptr || captured_ == nullptr) return;
  switch (state) {
    case 0:
      captured_->Draw(screen, 0, 0, kDrawCopy, kFull);
      break;
    case 1:
      captured_->Draw(screen, 0, 0, kDrawGlitch, progress);
      break;
    case 2: {
      // The band covers fewer rows each time, so the rows it gave up must be blacked out first.
      screen->Clear();
      // The band closes on the middle rows: progress 256 gives 0..480, 128 gives 120..360 and 32
      // gives 210..270. The line of the last state then stands at row 239, where the band ended.
      const RECT to{0, 239 - progress * 239 / 256, kScreenW, 240 + progress * 240 / 256};
      const RECT from{0, 0, kScreenW, kScreenH};
      captured_->DrawStretch(screen, &to, &from, kDrawCopy, kFull);
      break;
    }
    default:
      screen->Clear();
      screen->DrawHLine(0, kScreenW, 239, ColourOf(255, 255, 255), kDrawAlpha, progress);
      break;
  }
}

void AbortTransition::Term() {
  LeaveRegister();
  SetBlackFill();
  ReleaseSound(sound_);
  ScreenTransition::Term();
}

// ---------------------------------------------------------------------------
// Dive
// ---------------------------------------------------------------------------

void DiveTransition::Init(const ObjectParams*) {
  Enter();
  n = speed = scroll = lineBudget = spriteLevel = white = 0;
  texture_ = std::make_unique<ImageSurface>(kTexture, kTexture, 0);
  texture_->Clear();
  // Taken before any tunnel is drawn, as this is the picture the second state fades back to.
  captured_ = CaptureScreen();
  image = texture_.get();
  ImageCache* cache = AdvImageCache();
  emblem_ = cache != nullptr ? cache->Acquire(AdvMainGroup(), kDiveEmblem, 0) : nullptr;
  sparks_ = AcquireAni(kDiveSparks, 0);
  ani_ = AcquireAni(kDiveAni, 1);
  DiveTunnelMap();
  sound1_ = AcquireSound(kDiveSound1);
  sound2_ = AcquireSound(kDiveSound2);
  ReportMissing("Dive", {{kDiveEmblem, emblem_ != nullptr},
                         {kDiveSparks, sparks_ != nullptr},
                         {kDiveAni, ani_ != nullptr},
                         {kDiveSound1, sound1_ != nullptr},
                         {kDiveSound2, sound2_ != nullptr}});
  PlayOnce(sound1_);
}

void DiveTransition::MakeEffect() {
  // Made once: later clicks and skipping frames find it made.
  effectMade_ = true;
  effect_ = new DiveEffect;
  // The owner is set before the object is added, so that the effect can report its end through
  // Forget from the first moment on.
  effect_->owner = this;
  AdvAddObject(effect_, nullptr);
}

void DiveTransition::Update() {
  if (dead != 0) return;
  if (state == 1) {
    // Takes 16 updates from 256 to 0. Only then does the effect start closing, so its lines part
    // over the resumed scene.
    white -= 16;
    if (white <= 0) {
      white = 0;
      Kill();
      if (effect_ != nullptr) effect_->BeginClose();
      ResumeScene();
    }
    return;
  }
  if (sparks_ != nullptr) {
    // Sparks form a column across all angles, and x steps 16 per update along the depth, repeating
    // after 16. For n = 5 they sit at x = 80, y = -4, 12, up to 252; starting and ending beyond
    // the border fills the texture's edges too.
    for (int32_t sy = (n % 4) * 4 - 8; sy < 264; sy += 16)
      sparks_->DrawFrame(texture_.get(), (n % 16) * 16, sy, 0, 0, kDrawAdditive, spriteLevel / 4 + 128);
  }
  const uint16_t line = ColourOf(192, 255, 192);
  // One line is paid for with 64 units and the rest is carried over, so lines come faster as speed
  // grows. The budget first passes 64 after the ninth update (72), and the tenth draws one line
  // and keeps 8. A texture row is one angle, so each line shows as a ray down the tunnel.
  while (lineBudget > 64) {
    texture_->DrawHLine(0, kTexture, plat::Rand() % kTexture, line, kDrawCopy, kFull);
    lineBudget -= 64;
  }
  if (texture_->Lock() != 0) {
    SmearDive(texture_->pixels, texture_->pitch, kTexture, kTexture);
    texture_->Unlock();
  }
  // Speed is added before it grows, so after n updates scroll is n * (n - 1): 16256 after 128
  // updates, or 2032 texture columns.
  scroll += speed;
  lineBudget += speed;
  speed += 2;
  ++n;
  ++spriteLevel;
  // The effect comes by itself at the 128th update; a click, the pad button or skipping brings it
  // sooner.
  if (!effectMade_ && (n >= 128 || NewClickOrDecide() || SkipActive != 0)) MakeEffect();
  // A lost effect counts as closed in, so the white-out still comes.
  if (effectMade_ && (effect_ == nullptr || effect_->state == DiveEffect::kClosed)) {
    // This branch runs in every update of the white-out, so the flag keeps the second sound from
    // starting again each time.
    if (!whiteStarted_) {
      whiteStarted_ = true;
      PlayOnce(sound2_);
    }
    white += 16;
    if (white >= kFull) {
      white = kFull;
      if (sound1_ != nullptr) sound1_->Stop();
      // The change of picture happens at full white, where tunnel and captured scene look nearly
      // alike, which hides the cut.
      state = 1;
    }
  }
}

void DiveTransition::Draw() {
  ImageSurface* screen = Screen();
  if (dead != 0 || screen == nullptr || texture_ == nullptr) return;
  if (screen->Lock() == 0) return;
  if (state == 0) {
    if (texture_->Lock() != 0) {
      DrawDiveTunnel(screen->pixels, screen->pitch, texture_->pixels, texture_->pitch, n, scroll);
      texture_->Unlock();
    }
    if (white > 0) LightenPicture(screen->pixels, screen->pitch, screen->pixels, screen->pitch, kScreenW, kScreenH, white);
    screen->Unlock();
    // Drawn after the lightening, so the white-out does not wash the emblem away.
    if (emblem_ != nullptr) emblem_->Draw(screen, 288, 208, kDrawSubtractive, kFull);
    return;
  }
  if (captured_ != nullptr && captured_->Lock() != 0) {
    LightenPicture(screen->pixels, screen->pitch, captured_->pixels, captured_->pitch, kScreenW, kScreenH, white);
    captured_->Unlock();
  }
  screen->Unlock();
}

void DiveTransition::Forget(const DiveEffect* effect) {
  // The comparison keeps a different effect's end from clearing the link to the current one.
  if (effect_ == effect) effect_ = nullptr;
}

void DiveTransition::Term() {
  LeaveRegister();
  if (effect_ != nullptr) {
    // Ended before its white-out (another transition, a reset): the effect
    // closes on its own.
    effect_->owner = nullptr;
    // After a normal ending the effect is already in state 6; calling BeginClose again would reset
    // its progress and restart the closing.
    if (effect_->dead == 0 && effect_->state != 6) effect_->BeginClose();
    effect_ = nullptr;
  }
  ReleaseAni(sparks_);
  ReleaseAni(ani_);
  if (emblem_ != nullptr && AdvImageCache() != nullptr) AdvImageCache()->Release(emblem_);
  emblem_ = nullptr;
  // Needed for an early end: on the normal path the first sound was stopped when the white-out
  // filled.
  if (sound1_ != nullptr) sound1_->Stop();
  ReleaseSound(sound1_);
  ReleaseSound(sound2_);
  texture_.reset();
  ScreenTransition::Term();
}

// ---------------------------------------------------------------------------
// Dive effect
// ---------------------------------------------------------------------------

void DiveEffect::Init(const ObjectParams*) {
  // Above the modal layer's tunnel, and still drawn while it closes after
  // the dive has gone.
  layer = 11;
  state = progress = 0;
  step = 0;
  total = 36;
  // Static because the traces receive a pointer to these rows, which has to stay valid after Init
  // returns. Rows 238 and 241 are also where the two lines of state 2 start from.
  static constexpr int32_t kLines[2][5] = {{0, 238, 640, 238, -1}, {640, 241, 0, 241, -1}};
  for (int i = 0; i < 2; ++i) {
    ScreenObject* trace = NewPolylineTrace();
    if (trace == nullptr) continue;
    ObjectParams p;
    p[8] = 8;
    p[9] = 8;
    // Words 10 to 12 carry 29, 255, 72, the same green that Draw uses for its lines, so both
    // should be changed together.
    p[10] = 29;
    p[11] = 255;
    p[12] = 72;
    p.SetPointer(22, kLines[i]);
    traces_[i] = AdvAddObject(trace, &p);
  }
  ani_ = AcquireAni(kDiveAni, 1);
  sound_ = AcquireSound(kEffectSound);
  ReportMissing("Dive effect", {{kDiveAni, ani_ != nullptr}, {kEffectSound, sound_ != nullptr}});
}

void DiveEffect::Update() {
  if (dead != 0) return;
  // States 0, 1, 2 and 4 take 8 updates each, so the effect stands closed in after 32. It then
  // holds in kClosed, which the dive polls, until BeginClose is called.
  switch (state) {
    case 0:
      if (++progress >= 8) {
        progress = kFull;
        state = 1;
      }
      break;
    case 1:
      progress -= 32;
      if (progress <= 0) {
        progress = 0;
        step = 8;
        total = 36;
        state = 2;
        KillTraces();
      }
      break;
    case 2:
      // A slowing motion: step runs 8, 7, down to 1, so progress goes 8, 15, 21 and ends at 36,
      // which is why total is 36. Changing the first step requires a new total.
      progress += step;
      if (--step <= 0) {
        progress = kFull;
        state = 4;
        PlayOnce(sound_);
      }
      break;
    case 4:
      progress -= 32;
      if (progress <= 0) {
        progress = 0;
        state = kClosed;
      }
      break;
    case 6:
      // Closing uses the same slowing steps and removes the object after the eighth.
      progress += step;
      if (--step <= 0) Kill();
      break;
    default:
      break;
  }
}

void DiveEffect::KillTraces() {
  // Clears each pointer after the kill, so the calls from Update, BeginClose and Term can follow
  // one another without touching a trace twice.
  for (ScreenObject*& trace : traces_) {
    if (trace != nullptr) trace->Kill();
    trace = nullptr;
  }
}

void DiveEffect::BeginClose() {
  KillTraces();
  state = 6;
  progress = 0;
  step = 8;
  total = 36;
}

void DiveEffect::Draw() {
  ImageSurface* screen = AdvRenderTarget != nullptr && !AdvRenderTarget->IsEmpty() ? AdvRenderTarget : nullptr;
  if (dead != 0 || screen == nullptr) return;
  const uint16_t colour = ColourOf(29, 255, 72);
  const uint16_t white = ColourOf(255, 255, 255);
  auto lines = [&](int32_t top, int32_t bottom, int32_t level) {
    screen->DrawHLine(0, kScreenW, top, colour, kDrawAdditive, level);
    screen->DrawHLine(0, kScreenW, bottom, colour, kDrawAdditive, level);
  };
  auto emblem = [&](int32_t tick, int32_t level) {
    if (ani_ != nullptr) ani_->DrawFrame(screen, 320, 240, 1, tick, kDrawAdditive, level);
  };
  switch (state) {
    case 1:
      screen->FillRect(0, 239, kScreenW, 241, white, kDrawAdditive, progress);
      break;
    case 2:
      // The lines move 16 rows outward: progress 8 puts them at 235 and 244, and 36 at 222 and
      // 257, the rows where the later states keep them.
      lines(238 - progress * 16 / total, 241 + progress * 16 / total, kFull);
      break;
    case 3:
      lines(222, 257, kFull);
      emblem(0, progress);
      break;
    case 4:
      lines(222, 257, kFull);
      emblem(1, kFull);
      screen->FillRect(0, 223, kScreenW, 257, white, kDrawAdditive, progress);
      break;
    case 5:
      lines(222, 257, kFull);
      emblem(1, kFull);
      break;
    case 6: {
      // Fade and growth share one ratio. At progress 8 the level is 256 - 56 = 200, the scale 256
      // + 56 = 312 and the lines stand at 219 and 260.
      const int32_t level = kFull - progress * kFull / total;
      lines(222 - progress * 16 / total, 257 + progress * 16 / total, level);
      const int32_t scale = kFull + progress * kFull / total;
      if (ani_ != nullptr) ani_->DrawFrameScaled(screen, 320, 240, scale, scale, 1, 1, kDrawAdditive, level);
      break;
    }
    default:
      break;
  }
}

void DiveEffect::Term() {
  KillTraces();
  // Tells the dive to drop its pointer before this object goes; the dive clears owner in its own
  // Term, so either may end first.
  if (owner != nullptr) owner->Forget(this);
  owner = nullptr;
  ReleaseAni(ani_);
  ReleaseSound(sound_);
}
