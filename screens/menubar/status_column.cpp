// The menu's status column: the chapter, the play clock, the difficulty and
// the player's best combo and damage, each a picture rendered from the
// digits and pieces of "GameMenu.ani".
#include <algorithm>
#include <cstring>

#include "engine/services.h"
#include "screens/menubar/menu_bar.h"

namespace {

constexpr const char kGameMenuAni[] = "GameMenu.ani";
constexpr int32_t kDigitSeq = 6;

// A text field of a table row that need not end in a NUL.
template <size_t N>
void FieldText(char (&out)[N + 1], const char (&field)[N]) {
  // The field may fill all N bytes without a NUL, so out has one byte more, set to zero here. A
  // shorter text still ends at its own NUL.
  std::memcpy(out, field, N);
  out[N] = '\0';
}

// The digits of n, the least significant at x and each next one 20 to the left.
void DrawNumber(AniFile* ani, ImageSurface* image, int64_t n) {
  int32_t digits[10];
  // The value is held to 0..INT32_MAX, at most ten digits, which is what digits has room for. For
  // 345 the loop draws 5 at x 120, 4 at 100 and 3 at 80.
  const int32_t count = AdvSplitDigits(static_cast<int32_t>(std::clamp<int64_t>(n, 0, INT32_MAX)), digits, 1);
  for (int32_t i = 0; i < count; ++i) ani->DrawFrame(image, 120 - 20 * i, 10, kDigitSeq, digits[i], kDrawCopy, 256);
}

}  // namespace

MenuStatusLine::~MenuStatusLine() { delete image; }

void MenuStatusLine::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  id = p[1];
  y = p[3];
  // Update first counts progress down as a delay before the line opens; afterwards the same field
  // measures the slide.
  progress = p[8];
  total = 36;
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kGameMenuAni, 1) : nullptr;
  image = id == 0 ? new ImageSurface(240, 25, 0) : new ImageSurface(180, 20, 0);
  Render();
}

void MenuStatusLine::Term() {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
  delete image;
  // Cleared because the destructor deletes image as well.
  image = nullptr;
}

void MenuStatusLine::Render() {
  if (image == nullptr) return;
  image->Clear();
  if (ani == nullptr) return;
  switch (id) {
    case 0: {
      // Without a game state the chapter becomes -1, which the range check below turns into an
      // empty picture.
      const int32_t chapter = g_GameState != nullptr ? g_GameState->chapter : -1;
      BitmapFont* font = AdvFonts[2];
      if (chapter < 0 || chapter >= kChapterFlowInfoRows || font == nullptr) break;
      const ChapterFlowInfoRow& row = ChapterFlowInfo[chapter];
      char heading[33], title[33];
      FieldText(heading, row.heading);
      FieldText(title, row.title);
      const uint16_t colour = PackPixel(g_PixelFormat, 153, 216, 192);
      font->DrawText(image, heading, 0, 0, colour, 0, 0);
      // Right-aligned by counting 13 pixels for each byte: a title of 10 bytes starts at 240 - 130
      // = 110.
      font->DrawText(image, title, 240 - 13 * static_cast<int32_t>(std::strlen(title)), 0, colour, 0, 0);
      break;
    }
    case 1: {
      const GameState* g = g_GameState;
      const int32_t parts[3] = {g != nullptr ? g->playHours : 0, g != nullptr ? g->playMinutes : 0,
                                g != nullptr ? g->playSeconds : 0};
      int32_t digits[10];
      AdvSplitDigits(std::max(parts[0], 0), digits, 3);
      // The hundreds of the hours appear when they are not zero, while tens and units are drawn
      // regardless: 7 hours read 07.
      if (digits[2] != 0) ani->DrawFrame(image, 26, 10, kDigitSeq, digits[2], kDrawCopy, 256);
      ani->DrawFrame(image, 46, 10, kDigitSeq, digits[1], kDrawCopy, 256);
      ani->DrawFrame(image, 66, 10, kDigitSeq, digits[0], kDrawCopy, 256);
      for (int part = 1; part < 3; ++part) {
        // Minutes start at 98 and seconds at 150, with a separator 16 to the left of each pair.
        const int32_t left = 98 + 52 * (part - 1);
        ani->DrawFrame(image, left - 16, 10, 5, 2, kDrawCopy, 256);
        AdvSplitDigits(std::clamp(parts[part], 0, 99), digits, 2);
        ani->DrawFrame(image, left, 10, kDigitSeq, digits[1], kDrawCopy, 256);
        ani->DrawFrame(image, left + 20, 10, kDigitSeq, digits[0], kDrawCopy, 256);
      }
      break;
    }
    case 2: {
      const int32_t difficulty = g_SystemBlock.BattleDifficulty;
      // A difficulty of -1 has its own picture, frame 3; other values serve directly as the frame
      // number.
      ani->DrawFrame(image, 180, 0, 7, difficulty == -1 ? 3 : difficulty, kDrawCopy, 256);
      break;
    }
    case 3:
      DrawNumber(ani, image, PilotSkills[0].bestComboHits);
      ani->DrawFrame(image, 156, 10, 5, 0, kDrawCopy, 256);
      break;
    case 4:
      // Widened to 64 bits before the multiplication, which could overflow 32 bits for a large
      // damage. The quotient is cut, not rounded: 2079 gives 99 and 2080 gives 100.
      DrawNumber(ani, image, int64_t{PilotSkills[0].bestComboDamage} * 100 / 2080);
      ani->DrawFrame(image, 156, 10, 5, 1, kDrawCopy, 256);
      break;
    default:
      break;
  }
}

void MenuStatusLine::Update() {
  switch (state) {
    case 0:
      if (progress > 0) {
        --progress;
        break;
      }
      progress = 0;
      // Steps of 8, 7 and so on down to 1 add up to 36, the value of total, so the motion slows
      // down and ends exactly at full progress.
      frames = 8;
      total = 36;
      state = 1;
      break;
    case 1:
      progress += frames;
      if (--frames <= 0) state = 2;
      break;
    case 3:
      progress -= frames;
      if (--frames <= 0) Kill();
      break;
    default:
      break;
  }
  // The play clock goes on running while the menu is open, so its picture is made anew on every
  // update.
  if (id == 1) Render();
}

void MenuStatusLine::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (state == 0 || s == nullptr || image == nullptr) return;
  const int32_t t = total != 0 ? total : 1;
  const int32_t level = std::clamp(progress * 256 / t, 0, 256);
  // The pieces move apart as the line opens: at full progress d is 64, which puts the left plate
  // at 16, the right one at 188 and the picture at 176.
  const int32_t d = progress * 64 / t;
  if (id == 0) {
    image->Draw(s, 68, y - 12, kDrawAdditive, level);
    if (ani != nullptr) {
      ani->DrawFrame(s, 188, y - progress * 10 / t, 3, 2, kDrawAdditive, level);
      ani->DrawFrame(s, 188, y + progress * 10 / t, 3, 3, kDrawAdditive, level);
    }
    return;
  }
  if (ani != nullptr) {
    ani->DrawFrame(s, 80 - d, y, 3, 0, kDrawAdditive, level);
    ani->DrawFrame(s, 88 - d, y - 8, 4, id - 1, kDrawAdditive, level);
    ani->DrawFrame(s, 124 + d, y, 3, 1, kDrawAdditive, level);
  }
  image->Draw(s, 112 + d, y - 8, kDrawAdditive, level);
}

void MenuStatusLine::BeginClose() {
  frames = 8;
  total = 36;
  // Starting from the full 36 lets the eight shrinking steps of state 3 reach exactly 0 at Kill.
  progress = 36;
  state = 3;
}
