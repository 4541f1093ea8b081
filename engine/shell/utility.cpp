#include "engine/shell/utility.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/shell/shell.h"
#include "engine/shell/text_cp932.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/text.h"
#include "platform/window.h"

// ---------------------------------------------------------------------------
// Interval timer
// ---------------------------------------------------------------------------

uint32_t TIMER_Start(IntervalTimer* timer, uint32_t durationMs) {
  timer->active = 1;
  timer->duration = durationMs;
  timer->start = plat::TimeMs();
  return timer->start;
}

int32_t TIMER_Progress(const IntervalTimer* timer, int32_t range, int32_t clamp) {
  if (!timer->active) return 0;
  if (timer->duration == 0) return range;
  const uint32_t elapsed = plat::TimeMs() - timer->start;
  // The product wraps in 32 bits and is divided unsigned, as the step
  // programs have always measured it.
  const int32_t p = static_cast<int32_t>(elapsed * static_cast<uint32_t>(range) / timer->duration);
  if (clamp && p >= range) return range;
  return p;
}

// ---------------------------------------------------------------------------
// Trigonometry
// ---------------------------------------------------------------------------

const uint16_t MTH_QuarterWave[91] = {
    0,     1143,  2287,  3429,  4571,  5711,  6850,  7986,  9120,  10252, 11380, 12504, 13625, 14742,
    15854, 16961, 18064, 19160, 20251, 21336, 22414, 23486, 24550, 25606, 26655, 27696, 28729, 29752,
    30767, 31772, 32768, 33753, 34728, 35693, 36647, 37589, 38521, 39440, 40347, 41243, 42125, 42995,
    43852, 44695, 45525, 46340, 47142, 47929, 48702, 49460, 50203, 50931, 51643, 52339, 53019, 53683,
    54331, 54963, 55577, 56175, 56755, 57319, 57864, 58393, 58903, 59395, 59870, 60326, 60763, 61183,
    61583, 61965, 62328, 62672, 62997, 63302, 63589, 63856, 64103, 64331, 64540, 64729, 64898, 65047,
    65176, 65286, 65376, 65446, 65496, 65526, 65535,
};

namespace {

int32_t g_shift = 16;

// Any angle into 0..359.
int32_t Wrap360(int32_t deg) {
  int32_t r = deg % 360;
  return r < 0 ? r + 360 : r;
}

int32_t T(int32_t i) { return MTH_QuarterWave[i]; }

}  // namespace

int32_t MTH_Sin(int32_t deg) {
  const int32_t r = Wrap360(deg);
  if (r <= 90) return T(r);
  if (r <= 180) return T(180 - r);
  if (r <= 270) return -T(r - 180);
  return -T(360 - r);
}

int32_t MTH_Cos(int32_t deg) {
  const int32_t r = Wrap360(deg);
  if (r <= 90) return T(90 - r);
  if (r <= 180) return -T(r - 90);
  if (r <= 270) return -T(270 - r);
  return T(r - 270);
}

int32_t MTH_GetAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const double dy = static_cast<double>(y2) - y1;
  const double dx = static_cast<double>(x2) - x1;
  int32_t a = static_cast<int32_t>(std::atan2(dy, dx) * 180.0 / 3.1415);
  if (a < 0) a += 360;
  return a;
}

int32_t MTH_GetSector(int32_t angle, int32_t width) {
  if (width <= 0) return 0;  // no sectors to count
  int32_t s = angle + (width >> 1) - 90;
  if (s < 0) s = Wrap360(s);
  return s / width;
}

int32_t MTH_GetSectorTo(int32_t width, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (width <= 0) return 0;
  const int32_t s = Wrap360(MTH_GetAngle(x1, y1, x2, y2) + (width >> 1) - 90);
  return s / width;
}

int64_t MTH_GetDist2(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Each difference fits 33 bits and each square 64 bits unsigned; only the
  // farthest corners of the plane pass INT64_MAX, where the sum saturates.
  const uint64_t dx = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(x2) - x1));
  const uint64_t dy = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(y2) - y1));
  const uint64_t a = dx * dx, b = dy * dy, limit = static_cast<uint64_t>(INT64_MAX);
  return a > limit || b > limit - a ? INT64_MAX : static_cast<int64_t>(a + b);
}

int64_t MTH_Sqrt(int64_t n) {
  if (n <= 1) return 1;
  // Start near the root and settle on the exact ceiling in 64 bits (the
  // square of a 32-bit candidate never overflows here).
  uint64_t v = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
  const uint64_t un = static_cast<uint64_t>(n);
  while (v > 1 && (v - 1) * (v - 1) >= un) --v;
  while (v * v < un) ++v;
  return static_cast<int64_t>(v);
}

void MTH_SetShift(int32_t bits) { g_shift = bits; }
int32_t MTH_GetShift() { return g_shift; }

int32_t MTH_RotSin(int32_t deg) {
  const int32_t r = Wrap360(deg);
  const int32_t one = static_cast<int32_t>(1u << g_shift);
  if (r == 90) return -one;
  if (r == 270) return one;
  if (r <= 180) return -T(90 - std::abs(r - 90));
  return T(90 - std::abs(r - 270));
}

int32_t MTH_RotCos(int32_t deg) {
  int32_t r = Wrap360(deg);
  if (r >= 270) r -= 360;  // -90..269
  const int32_t one = static_cast<int32_t>(1u << g_shift);
  if (r == 0) return one;
  if (r == 180) return -one;
  if (r <= 90) return T(90 - std::abs(r));
  return -T(90 - std::abs(r - 180));
}

void MTH_Rotate(POINT* out, int32_t x, int32_t y, int32_t deg, int32_t cx, int32_t cy) {
  const int64_t dx = static_cast<int64_t>(x) - cx;
  const int64_t dy = static_cast<int64_t>(y) - cy;
  const int64_t c = MTH_RotCos(deg), s = MTH_RotSin(deg);
  out->x = static_cast<int32_t>(c * dx - s * dy);
  out->y = static_cast<int32_t>(c * dy + s * dx);
}

void MTH_RotateAbout(int32_t* outX, int32_t* outY, int32_t cx, int32_t cy, int32_t x, int32_t y, int32_t deg) {
  // Taken in 64 bits and shifted back before narrowing, so large offsets do
  // not wrap.
  const int64_t dx = static_cast<int64_t>(x) - cx;
  const int64_t dy = static_cast<int64_t>(y) - cy;
  const int64_t c = MTH_RotCos(deg), s = MTH_RotSin(deg);
  *outX = static_cast<int32_t>(((c * dx - s * dy) >> g_shift) + cx);
  *outY = static_cast<int32_t>(((c * dy + s * dx) >> g_shift) + cy);
}

void MTH_StepClamped(int32_t shiftFlag, int32_t* out, int32_t* accumulator, int32_t limit, int32_t step) {
  // Wraps in 32 bits (no signed overflow) on an accumulator left running.
  *accumulator = static_cast<int32_t>(static_cast<uint32_t>(*accumulator) + static_cast<uint32_t>(step));
  int32_t v = *accumulator;
  if (shiftFlag) v >>= 8;
  if (step > 0 && v > limit) v = limit;
  if (step < 0 && v < limit) v = limit;
  *out = v;
}

// ---------------------------------------------------------------------------
// Rectangles and points
// ---------------------------------------------------------------------------

int RECT_Set(RECT* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  rect->left = left;
  rect->top = top;
  rect->right = right;
  rect->bottom = bottom;
  return 1;
}

int RECT_Copy(RECT* dst, const RECT* src) {
  *dst = *src;
  return 1;
}

int RECT_Offset(RECT* rect, int32_t dx, int32_t dy) {
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return 1;
}

int RECT_SetPoint(POINT* point, int32_t x, int32_t y) {
  point->x = x;
  point->y = y;
  return 1;
}

int RECT_Intersect(RECT* out, const RECT* a, const RECT* b) {
  const int32_t l = a->left > b->left ? a->left : b->left;
  const int32_t t = a->top > b->top ? a->top : b->top;
  const int32_t r = a->right < b->right ? a->right : b->right;
  const int32_t btm = a->bottom < b->bottom ? a->bottom : b->bottom;
  if (static_cast<int64_t>(r) - l < 1 || static_cast<int64_t>(btm) - t < 1) return 0;
  RECT_Set(out, l, t, r, btm);
  return 1;
}

int RECT_HasPoint(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y) {
  return (x >= left && x <= right && y >= top && y <= bottom) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Paths and messages
// ---------------------------------------------------------------------------

namespace {

std::string g_dataPath;  // start-up folder, ends in '/'
char g_pathName[kMaxPath];
char g_pathFull[kMaxPath];

// Formats into a fixed buffer; false when the text does not fit.
bool FormatInto(char* buf, size_t cap, const char* format, va_list ap) {
  const int n = std::vsnprintf(buf, cap, format, ap);
  return n >= 0 && static_cast<size_t>(n) < cap;
}

// Cuts a Shift-JIS text at most `max` bytes long without splitting a character.
void CutSjis(std::string& s, size_t max) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t len = plat::IsSjisLead(static_cast<unsigned char>(s[i])) ? 2 : 1;
    if (i + len > max || i + len > s.size()) break;  // also drops a lead byte left alone by a cut
    i += len;
  }
  s.resize(i);
}

// Whether a relative name climbs out of the folder it is joined to: a ".."
// component (separators '\\' and '/', a Shift-JIS trail byte is no separator).
bool ClimbsOut(const char* name) {
  size_t start = 0, i = 0;
  const size_t n = std::strlen(name);
  for (; i <= n; ++i) {
    if (i < n && plat::IsSjisLead(static_cast<unsigned char>(name[i])) && i + 1 < n) {
      ++i;
      continue;
    }
    if (i == n || name[i] == '\\' || name[i] == '/') {
      if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return true;
      start = i + 1;
    }
  }
  return false;
}

plat::Lcg& NoticeFaceRandom() {
  // The face has its own generator so that notices never move the game's
  // draws (a recorded run plays back the same in and out of debug mode).
  static plat::Lcg lcg(plat::TimeMs());
  return lcg;
}

struct FpsCounter {
  uint32_t count = 0;
  uint32_t start = 0;
  uint32_t last = 0;
  bool started = false;
} g_fps;

}  // namespace

int SYS_InitDataPath() {
  g_dataPath = plat::fs::CurrentDir();
  if (g_dataPath.empty() || g_dataPath.back() != '/') g_dataPath.push_back('/');
  return 1;
}

const char* SYS_DataPath() { return g_dataPath.c_str(); }

const char* SYS_MakePath(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const bool fits = FormatInto(g_pathName, sizeof g_pathName, format, ap);
  va_end(ap);
  if (!fits) {
    SYS_DebugPrint("SYS_MakePath: name longer than %d characters refused", kMaxPath - 1);
    return "";
  }
  if (g_pathName[0] == '/' || (g_pathName[0] != '\0' && g_pathName[1] == ':')) return g_pathName;
  // Data names are formatted into relative paths: one that leaves the game's
  // folder is refused rather than opened.
  if (ClimbsOut(g_pathName)) {
    SYS_DebugPrint("SYS_MakePath: %s leaves the game folder, refused", g_pathName);
    return "";
  }
  const int n = std::snprintf(g_pathFull, sizeof g_pathFull, "%s%s", g_dataPath.c_str(), g_pathName);
  if (n < 0 || static_cast<size_t>(n) >= sizeof g_pathFull) {
    SYS_DebugPrint("SYS_MakePath: path of %s longer than %d characters refused", g_pathName, kMaxPath - 1);
    return "";
  }
  return g_pathFull;
}

void SYS_DebugPrint(const char* format, ...) {
  char line[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(line, sizeof line, format, ap);  // a longer line is cut
  va_end(ap);
  std::string s(line);
  // One line end, whatever the caller's text ends with.
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  s += "\r\n";
  plat::DebugOutput(s);
}

int SYS_Notice(const char* format, ...) {
  if (!DebugMode) return 1;
  char body[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(body, sizeof body, format, ap);
  va_end(ap);
  std::string text = kTextNoticeFaces[NoticeFaceRandom().Next() % 3];
  text += body;
  CutSjis(text, 255);
  plat::win::MessageBox(text, kTextNoticeCaption, plat::win::mb::Ok);
  return 1;
}

uint32_t SYS_GetFps() {
  const uint32_t now = plat::TimeMs();
  if (!g_fps.started) {
    g_fps.started = true;
    g_fps.start = now;
  }
  ++g_fps.count;
  const uint32_t elapsed = now - g_fps.start;
  if (elapsed > 1000) {
    g_fps.last = g_fps.count * 1000u / elapsed;
    g_fps.count = 0;
    g_fps.start = now;
  }
  return g_fps.last;
}

void SYS_ResetFps() { g_fps = FpsCounter{}; }
