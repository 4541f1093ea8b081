/*
 * Draws a chapter's end: grey noise rises to a resting level, pulses with a looping jingle and
 * falls away, with the end picture shaking over it. The screen's Update sets one level that both
 * the noise and the jingle's volume follow; a beat also sets the picture tearing again, and the
 * last one closes it. The noise takes its numbers from the game's generator and hands the state
 * back, so it shares one sequence with the Rand() calls.
 */
#include <algorithm>
#include <cstdio>

#include "platform/random.h"
#include "platform/sound.h"
#include "screens/chapter/chapter.h"
#include "screens/services.h"
#include "screens/widgets/widgets.h"

namespace {

constexpr const char kJingle[] = "Chapter03.wav";
constexpr int32_t kRestLevel = 96;

// The grey pixel of every value rand() can give, for one noise level:
// level + (r mod (level + 1) - level / 2), capped at 255.
struct NoiseTable {
  int32_t level = -1;
  uint16_t greenMask = 0;
  uint16_t grey[32768];

  void Build(int32_t l) {
    level = l;
    greenMask = static_cast<uint16_t>(g_PixelFormat.greenMask);
    int32_t m = 0;
    for (int32_t r = 0; r < 32768; ++r) {
      // m is r mod (l + 1), counted up rather than divided. Level 96 gives greys from 48 to 144,
      // level 256 gives 128 to 384 cut to 255, and level 0 gives black.
      const auto g = static_cast<uint32_t>(std::min(255, l + m - l / 2));
      grey[r] = PackPixel(g_PixelFormat, g, g, g);
      if (++m > l) m = 0;
    }
  }
};

NoiseTable& Table(int32_t level) {
  static NoiseTable table;
  // One table is kept, rebuilt when the level or the green mask changes, so noise resting at one
  // level reuses its 32768 entries.
  if (table.level != level || table.greenMask != static_cast<uint16_t>(g_PixelFormat.greenMask)) table.Build(level);
  return table;
}

// The generator's step k ahead: state_k = a[k] x state + c[k]. Four draws
// computed from one state apart from each other keep the chain of
// multiplications a quarter as long, with the same numbers in the same order.
struct LcgJump {
  uint32_t a[5], c[5];
  constexpr LcgJump() : a{1}, c{0} {
    // Step k is step k - 1 put through the generator once more, wrapping at 32 bits. The constants
    // must match the game generator's, or the state handed back would leave its sequence.
    for (int k = 1; k < 5; ++k) {
      a[k] = a[k - 1] * 214013u;
      c[k] = c[k - 1] * 214013u + 2531011u;
    }
  }
};
constexpr LcgJump kJump;

inline int Draw15(uint32_t state) { return static_cast<int>((state >> 16) & 0x7FFF); }

}  // namespace

void chapter::DrawChapterNoise(ImageSurface* target, int32_t level) {
  if (target == nullptr || !target->Lock()) return;
  const NoiseTable& table = Table(std::clamp(level, 0, 256));
  plat::Lcg& random = plat::GameRandom();
  uint32_t s = random.State();
  // Kept outside the row loop, so a streak cut off by the right edge goes on at the start of the
  // next row.
  int32_t run = 0;
  uint16_t streak = 0;
  const int32_t w = std::min(target->width, 640), h = std::min(target->height, 480);
  for (int32_t y = 0; y < h; ++y) {
    uint16_t* row = target->pixels + static_cast<ptrdiff_t>(y) * target->pitch;
    int32_t x = 0;
    while (x < w) {
      if (run > 0) {
        const int32_t n = std::min(run, w - x);
        std::fill_n(row + x, n, streak);
        run -= n, x += n;
        continue;
      }
      if (x + 4 <= w) {
        const int r1 = Draw15(kJump.a[1] * s + kJump.c[1]), r2 = Draw15(kJump.a[2] * s + kJump.c[2]);
        const int r3 = Draw15(kJump.a[3] * s + kJump.c[3]), r4 = Draw15(kJump.a[4] * s + kJump.c[4]);
        // The four draws count only if none starts a streak; otherwise s is still unchanged and
        // the single-pixel path takes the first of them again.
        if ((r1 & 0xFF) != 0 && (r2 & 0xFF) != 0 && (r3 & 0xFF) != 0 && (r4 & 0xFF) != 0) {
          row[x] = table.grey[r1], row[x + 1] = table.grey[r2];
          row[x + 2] = table.grey[r3], row[x + 3] = table.grey[r4];
          s = kJump.a[4] * s + kJump.c[4];
          x += 4;
          continue;
        }
      }
      // One pixel at a time; one in 256 runs on as a short streak.
      s = kJump.a[1] * s + kJump.c[1];
      const int r = Draw15(s);
      row[x++] = table.grey[r];
      if ((r & 0xFF) == 0) {
        streak = table.grey[r];
        s = kJump.a[1] * s + kJump.c[1];
        // The length takes a draw of its own and counts the pixels after the one just set.
        run = 16 + Draw15(s) % 8;
      }
    }
  }
  random.Seed(s);
  target->Unlock();
}

// ---------------------------------------------------------------------------
// End picture
// ---------------------------------------------------------------------------

void ChapterEndPicture::Init(const ObjectParams* params) {
  const int32_t number = params != nullptr ? (*params)[1] : 0;
  level = 256;
  const ChapterFlowInfoRow* row = chapter::ChapterRow(number, "chapter end picture");
  if (row == nullptr) return;
  char name[48];
  std::snprintf(name, sizeof name, "%.31s_end.bmp", row->stem);
  ImageCache* cache = AdvImageCache();
  picture = cache != nullptr ? cache->Acquire(AdvGroups[kGroupChapter], name, 1) : nullptr;
  if (picture == nullptr) {
    SYS_DebugPrint("chapter end: \"%s\" is missing; the noise shows without it", name);
    return;
  }
  homeX = 624 - picture->width;
  homeY = 464 - picture->height;
  x = homeX, y = homeY;
}

void ChapterEndPicture::Term() {
  if (picture != nullptr && AdvImageCache() != nullptr) AdvImageCache()->Release(picture);
  picture = nullptr;
}

void ChapterEndPicture::Update() {
  if (state == 0) {
    // Settles from 256 in 16 updates, or in 8 after a beat has set it to 128.
    level = std::max(level - 16, 0);
  } else {
    level += 16;
    if (level >= 256) Kill();
  }
  // Each offset is -2 to 1 around the home place, drawn anew on each update even once the tearing
  // has settled.
  x = homeX + plat::Rand() % 4 - 2;
  y = homeY + plat::Rand() % 4 - 2;
}

void ChapterEndPicture::Draw() { DrawTornRows(picture, AdvRenderTarget, x, y, level); }

void ChapterEndPicture::BeginClose() { state = 1; }

// ---------------------------------------------------------------------------
// Chapter end
// ---------------------------------------------------------------------------

ScreenObject* NewChapterEndScreen() { return new ChapterEndScreen; }

int32_t ChapterEndScreen::JingleVolume(int32_t setting, int32_t level) {
  if (setting <= 0 || level <= 0) return plat::snd::kVolumeMin;
  const int32_t v = std::min(level, 128);
  // With setting 128, level 96 gives (64 - 128) * 5000 / 128 = -2500, and level 128 or more gives
  // (85 - 128) * 5000 / 128 = -1679, the loudest result.
  const int32_t volume = (std::min(setting, 128) * v / 192 - 128) * 5000 / 128;
  return std::clamp(volume, plat::snd::kVolumeMin, plat::snd::kVolumeMax);
}

void ChapterEndScreen::Init(const ObjectParams* params) {
  const int32_t number = params != nullptr ? (*params)[1] : 0;
  ActiveChapterCard = this;
  valid = chapter::ChapterRow(number, "chapter end") != nullptr;
  if (!valid) return;
  ObjectParams p;
  p[1] = number;
  picture = static_cast<ChapterEndPicture*>(AdvAddObject(new ChapterEndPicture, &p));
  jingle = AdvSoundCache != nullptr ? AdvSoundCache->Acquire(AdvMainGroup(), kJingle) : nullptr;
  if (jingle == nullptr) {
    SYS_DebugPrint("chapter end: \"%s\" is missing; the noise pulses silently", kJingle);
    return;
  }
  // Set before the loop starts, so the jingle is not heard at another volume until the first
  // Update.
  plat::snd::SetVolume(jingle->buffer, plat::snd::kVolumeMin);
  jingle->PlayLoop();
}

void ChapterEndScreen::Term() {
  if (ActiveChapterCard == this) ActiveChapterCard = nullptr;
  if (jingle != nullptr) {
    jingle->Stop();
    if (AdvSoundCache != nullptr) AdvSoundCache->Release(jingle);
  }
  jingle = nullptr;
}

void ChapterEndScreen::Update() {
  if (!valid) {
    Kill();
    return;
  }
  switch (state) {
    case 0:
      level += 8;
      if (level >= kRestLevel) {
        level = kRestLevel;
        beats = 0;
        beatTimer = 16 + plat::Rand() % 16;
        state = 1;
      }
      break;
    case 1: {
      // Done before the beat test, so a beat's 256 is drawn in full; the level is back at 96 five
      // updates later.
      if (level > kRestLevel) level = std::max(level - 32, kRestLevel);
      const bool decide = chapter::DecidePressed();
      if (--beatTimer <= 0 || decide) {
        level = 256;
        beatTimer = 16 + plat::Rand() % 16;
        ++beats;
        // The fourth beat or a decide press ends the pulsing. The noise then needs 8 updates to
        // reach 0, while a settled picture needs 16 to leave and can outlast the screen, so its
        // pointer is dropped here.
        if (beats >= 4 || decide) {
          state = 2;
          if (picture != nullptr) picture->BeginClose();
          picture = nullptr;
        } else if (picture != nullptr) {
          picture->level = 128;
        }
      }
      break;
    }
    case 2:
      level -= 32;
      if (level <= 0) {
        level = 0;
        Kill();
      }
      break;
    default:
      break;
  }
  if (jingle != nullptr) plat::snd::SetVolume(jingle->buffer, JingleVolume(g_SystemBlock.SeVolume, level));
}

void ChapterEndScreen::Draw() { chapter::DrawChapterNoise(AdvRenderTarget, level); }
