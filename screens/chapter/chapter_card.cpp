/*
 * Runs the chapter card over a still copy of the scene. The screen object looks up the chapter's
 * row, adds a random band of hexagon cells, up to 16 title pieces, a label and two lines, then
 * captures the scene to draw beneath them. The parts are objects that advance by their own
 * counters; the screen watches its own count and the last piece's state. To end the card it calls
 * BeginClose on each part once and drops its pointers, since a closing part kills itself after
 * fading.
 */
#include <algorithm>
#include <cstdio>

#include "battle_modes/services.h"
#include "platform/random.h"
#include "screens/chapter/chapter.h"
#include "screens/services.h"

namespace chapter {

bool DecidePressed() {
  constexpr int32_t kNewButtons =
      mousebits::PrimaryPressed | mousebits::SecondaryPressed | mousebits::MiddlePressed;
  return (MouseRecord.buttons & kNewButtons) != 0 || (GamePad.pressed & 0x70) != 0;
}

const ChapterFlowInfoRow* ChapterRow(int32_t number, const char* screen) {
  if (number >= 0 && number < kChapterFlowInfoRows) return &ChapterFlowInfo[number];
  SYS_DebugPrint("%s: chapter %d lies outside 0..%d; nothing is shown", screen, number, kChapterFlowInfoRows - 1);
  return nullptr;
}

std::vector<HexCell> BuildHexField() {
  std::vector<HexCell> cells;
  // w1 and w2 count how many 26-row steps the top and bottom edges lie from the middle: 240 - 26 *
  // w1 and 240 + 26 * w2 in odd columns, 13 rows higher in even ones. An edge and its count must
  // move together.
  int32_t w1 = 1, w2 = 1;
  int32_t topOdd = 214, topEven = 201, bottomOdd = 266, bottomEven = 253;
  for (int32_t x = 0; x < 640; x += kHexColumn) {
    // The modulus grows from 1 at the left to 5 from x = 512 on, and an edge gets at most m - 1
    // steps out. Left of x = 128 the draws are all 0, which closes the band in the first column
    // and leaves no cells there; at the right a column can hold 4 + 4 = 8.
    const int32_t m = x / 128 + 1;
    // The edge steps in when r is below its count, out when above, and stays when equal. Each
    // column takes two draws, top first, even where m is 1; dropping one would shift the numbers
    // later Rand() calls get.
    int32_t r = plat::Rand() % m;
    if (r < w1) {
      topOdd += kHexStep, topEven += kHexStep, --w1;
    } else if (r > w1) {
      topOdd -= kHexStep, topEven -= kHexStep, ++w1;
    }
    r = plat::Rand() % m;
    if (r < w2) {
      bottomOdd -= kHexStep, bottomEven -= kHexStep, --w2;
    } else if (r > w2) {
      bottomOdd += kHexStep, bottomEven += kHexStep, ++w2;
    }
    const bool even = (x / kHexColumn) % 2 == 0;
    const int32_t top = even ? topEven : topOdd, bottom = even ? bottomEven : bottomOdd;
    for (int32_t y = top; y < bottom; y += kHexStep) cells.push_back({x, y});
  }
  return cells;
}

}  // namespace chapter

namespace {

constexpr const char kHexAni[] = "Hex2.ani";

// The frame of key k of sequence 0 (frame 0 the label, 1..n the pieces).
const SpriteCell* CardFrame(const AniFile* ani, int32_t k) {
  const AniFile::Sequence* seq = ani != nullptr ? ani->Seq(0) : nullptr;
  if (seq == nullptr || k < 0 || k >= static_cast<int32_t>(seq->keyStart.size())) return nullptr;
  return ani->CellAt(0, static_cast<int32_t>(seq->keyStart[static_cast<size_t>(k)]));
}

AniFile* AcquireCardAni(const char* name) {
  if (AdvAniBank == nullptr || name == nullptr || name[0] == '\0') return nullptr;
  return AdvAniBank->Acquire(AdvGroups[kGroupChapter], name, 1);
}

void ReleaseAni(AniFile*& ani) {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

// Eased progress: p += step, step - 1.
bool StepUp(int32_t& progress, int32_t& step) {
  // From progress 0 and step 16 the gains are 16, 15, ... 1, so the 16th call returns true with
  // progress at 136. That sum is the divisor in the drawing code; another starting step would need
  // another divisor.
  progress += step;
  --step;
  return step <= 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Hexagon cell
// ---------------------------------------------------------------------------

void ChapterCardHex::Init(const ObjectParams* params) {
  x = params != nullptr ? (*params)[2] : 0;
  y = params != nullptr ? (*params)[3] : 0;
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kHexAni, 1) : nullptr;
  // The delay grows with x, so the band lights up from left to right: a cell at x = 135 starts
  // flashing on its 2nd update, one at x = 639 on its 9th.
  timer = x / 64;
  phase = kDelay;
  if (timer <= 0) phase = kFlash, level = 128;
  count = 0;  // plain spells after the first: 128 frames
}

void ChapterCardHex::Term() { ReleaseAni(ani); }

void ChapterCardHex::Update() {
  // A cell still in its delay first goes on to its flash, and the phase test keeps later updates
  // from restarting the wait. The same x / 64 puts the band out from left to right.
  if (closing && (phase == kFlash || phase == kPlain)) {
    phase = kWaitClose;
    timer = x / 64;
  }
  switch (phase) {
    case kDelay:
      if (--timer <= 0) phase = kFlash, level = 128;
      break;
    case kFlash:
      level -= 16;
      if (level <= 0) {
        phase = kPlain;
        // The first plain spell is random, 0 to 127, so the cells fall out of step after the
        // opening sweep; later spells last 128.
        timer = count++ == 0 ? plat::Rand() % 128 : 128;
      }
      break;
    case kPlain:
      if (--timer <= 0) phase = kFlash, level = 128;
      break;
    case kWaitClose:
      if (--timer <= 0) phase = kFadeOut, level = 256;
      break;
    case kFadeOut:
      level -= 16;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void ChapterCardHex::Draw() {
  if (ani == nullptr || AdvRenderTarget == nullptr) return;
  switch (phase) {
    case kFlash:
      ani->DrawFrame(AdvRenderTarget, x, y, 0, 0, kDrawGlitch, level);
      break;
    case kPlain:
    case kWaitClose:
      ani->DrawFrame(AdvRenderTarget, x, y, 0, 0, kDrawCopy, 256);
      break;
    case kFadeOut:
      ani->DrawFrame(AdvRenderTarget, x, y, 0, 0, kDrawAdditive, level);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Title piece
// ---------------------------------------------------------------------------

void ChapterCardPartC::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  x = p[2], y = p[3];
  piece = std::clamp(p[8], 0, chapter::kMaxPieces - 1);
  ani = AcquireCardAni(p.Text(17));
  if (const SpriteCell* cell = CardFrame(ani, piece + 1)) cell->GetBounds(&bounds, x, y);
  // Pieces start two updates apart. The 16th (piece = 15) waits 30 updates, is traced on the 31st,
  // flashes from the 38th and is shown on the 54th, well inside the card's 128.
  timer = 2 * piece;
}

void ChapterCardPartC::Term() { ReleaseAni(ani); }

void ChapterCardPartC::Update() {
  switch (state) {
    case 0:
      if (timer-- > 0) break;
      {
        // The corners run clockwise from the top left and back to it, followed by a -1, -1 pair.
        // The right and bottom bounds lie one past the frame, hence the - 1.
        const int32_t points[] = {bounds.left,      bounds.top,        bounds.right - 1, bounds.top,
                                  bounds.right - 1, bounds.bottom - 1, bounds.left,      bounds.bottom - 1,
                                  bounds.left,      bounds.top,        -1,               -1};
        ObjectParams t;
        t[8] = 6, t[9] = 6;
        t[10] = 0, t[11] = 255, t[12] = 0;
        t.SetPointer(22, points);
        trace = AdvAddObject(NewPolylineTrace(), &t);
      }
      timer = 7;
      state = 1;
      break;
    case 1:
      if (--timer > 0) break;
      if (trace != nullptr) trace->BeginClose();
      trace = nullptr;
      progress = 0, frames = 16;
      state = 2;
      break;
    case 2:
      if (StepUp(progress, frames)) state = 3;
      break;
    case 4:
      level -= 16;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void ChapterCardPartC::Draw() {
  ImageSurface* s = AdvRenderTarget;
  const SpriteCell* cell = CardFrame(ani, piece + 1);
  if (s == nullptr || cell == nullptr) return;
  if (state == 3) {
    cell->Draw(s, x, y, kDrawAdditive, 256);
  } else if (state == 4) {
    cell->Draw(s, x, y, kDrawAdditive, level);
  } else if (state == 2) {
    // At progress 68, halfway, the extra copy is 320 / 256 = 1.25 times the size, and it, the
    // white fill and the outline are at level 128. They fade out towards 136, where state 3 draws
    // the piece alone.
    const int32_t fade = 256 - 256 * progress / 136;  // 256 - 256f
    cell->Draw(s, x, y, kDrawAdditive, 256);
    const int32_t grow = 256 + 128 * progress / 136;  // 1 + f/2
    cell->DrawScaled(s, x, y, grow, grow, kDrawAdditive, fade);
    s->FillRectRc(bounds, PackPixel(g_PixelFormat, 255, 255, 255), kDrawAlpha, fade);
    // The bounds scaled by 1 + f about their centre, outlined in green.
    const int32_t cx = (bounds.left + bounds.right) / 2, cy = (bounds.top + bounds.bottom) / 2;
    // A half width, so the divisor is 2 * 136: bounds 100 wide at progress 68 give 100 * 204 / 272
    // = 75, an outline 150 wide.
    const int32_t hw = (bounds.right - bounds.left) * (136 + progress) / 272;
    const int32_t hh = (bounds.bottom - bounds.top) * (136 + progress) / 272;
    s->FrameRect(cx - hw, cy - hh, cx + hw, cy + hh, PackPixel(g_PixelFormat, 0, 255, 0), kDrawAlpha, fade);
  }
}

void ChapterCardPartC::BeginClose() {
  if (trace != nullptr) trace->BeginClose();
  trace = nullptr;
  level = 256;
  state = 4;
}

// ---------------------------------------------------------------------------
// Label
// ---------------------------------------------------------------------------

void ChapterCardPartB::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  x = p[2], y = p[3];
  timer = std::max(p[8], 0);
  ani = AcquireCardAni(p.Text(17));
}

void ChapterCardPartB::Term() { ReleaseAni(ani); }

void ChapterCardPartB::Update() {
  switch (state) {
    case 0:
      if (timer-- > 0) break;
      progress = 0, frames = 16;
      state = 1;
      [[fallthrough]];
    case 1:
      if (StepUp(progress, frames)) state = 2;
      break;
    case 3:
      level -= 16;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void ChapterCardPartB::Draw() {
  const SpriteCell* cell = CardFrame(ani, 0);
  if (AdvRenderTarget == nullptr || cell == nullptr) return;
  // The label slides in from 64 pixels to the left as it brightens: at progress 68 it is at x - 32
  // with level 128.
  if (state == 1)
    cell->Draw(AdvRenderTarget, x - 64 + 64 * progress / 136, y, kDrawAdditive, 256 * progress / 136);
  else if (state == 2)
    cell->Draw(AdvRenderTarget, x, y, kDrawAdditive, 256);
  else if (state == 3)
    cell->Draw(AdvRenderTarget, x, y, kDrawAdditive, level);
}

void ChapterCardPartB::BeginClose() {
  level = 256;
  state = 3;
}

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

void ChapterCardPartA::Init(const ObjectParams*) {
  progress = 0;
  frames = 16;
  state = 0;
}

void ChapterCardPartA::Update() {
  if (state == 0) {
    if (StepUp(progress, frames)) state = 1;
  } else if (state == 2) {
    // The easing run backwards: 136 loses 16, 15, ... 1 and reaches 0 on the 16th update.
    progress -= frames;
    if (--frames <= 0) Kill();
  }
}

void ChapterCardPartA::Draw() {
  if (AdvRenderTarget == nullptr) return;
  const int32_t p = std::clamp(progress, 0, 136);
  const uint16_t white = PackPixel(g_PixelFormat, 255, 255, 255);
  const int32_t level = 256 * p / 136;
  // This line rises from row 273 to 241 and the next drops from 210 to 242, so they pass each
  // other and rest on neighbouring rows. At progress 68 they are at 257 and 226.
  AdvRenderTarget->DrawHLine(0, 640, 273 - 32 * p / 136, white, kDrawAlpha, level);
  AdvRenderTarget->DrawHLine(0, 640, 210 + 32 * p / 136, white, kDrawAlpha, level);
}

void ChapterCardPartA::BeginClose() {
  progress = 136;
  frames = 16;
  state = 2;
}

// ---------------------------------------------------------------------------
// Card
// ---------------------------------------------------------------------------

ScreenObject* NewChapterCardScreen() { return new ChapterCardScreen; }

void ChapterCardScreen::Init(const ObjectParams* params) {
  chapterNumber = params != nullptr ? (*params)[1] : 0;
  // Set before the row is checked, so an unknown chapter also holds the slot until its first
  // update kills the screen.
  ActiveChapterCard = this;
  const ChapterFlowInfoRow* row = chapter::ChapterRow(chapterNumber, "chapter card");
  valid = row != nullptr;
  if (!valid) return;

  char name[48];
  std::snprintf(name, sizeof name, "%.31s.ani", row->stem);
  ani = AcquireCardAni(name);
  const AniFile::Sequence* seq = ani != nullptr ? ani->Seq(0) : nullptr;
  const int32_t frameCount = seq != nullptr ? static_cast<int32_t>(seq->keyCount) : 0;
  if (ani == nullptr) {
    SYS_DebugPrint("chapter card: \"%s\" is missing; the card shows no title", name);
  } else if (frameCount < 2) {
    SYS_DebugPrint("chapter card: \"%s\" has %d frames in sequence 0 (2 to 17: the label and the pieces); the card "
                   "shows no title",
                   name, frameCount);
  } else if (frameCount > chapter::kMaxPieces + 1) {
    SYS_DebugPrint("chapter card: \"%s\" has %d frames in sequence 0; the first %d pieces are shown", name,
                   frameCount, chapter::kMaxPieces);
  }
  pieceCount = frameCount >= 2 ? std::min(frameCount - 1, chapter::kMaxPieces) : 0;
  if (AdvAniBank != nullptr) {
    // Each cell acquires this animation for itself; the trial here reports a missing one once
    // instead of once per cell.
    if (AniFile* hex = AdvAniBank->Acquire(AdvMainGroup(), kHexAni, 1))
      AdvAniBank->Release(hex);
    else
      SYS_DebugPrint("chapter card: \"%s\" is missing; the hexagon band is not shown", kHexAni);
  }

  for (const chapter::HexCell& c : chapter::BuildHexField()) {
    ObjectParams p;
    p[2] = c.x, p[3] = c.y;
    cells.push_back(static_cast<ChapterCardHex*>(AdvAddObject(new ChapterCardHex, &p)));
  }

  if (pieceCount > 0) {
    const SpriteCell* first = CardFrame(ani, 1);
    const SpriteCell* last = CardFrame(ani, pieceCount);
    for (int32_t k = 1; k <= pieceCount; ++k) {
      const SpriteCell* cell = CardFrame(ani, k);
      if (cell == nullptr || first == nullptr || last == nullptr) continue;
      ObjectParams p;
      // left + hotX is what differs between pieces, so they keep their spacing from the animation;
      // the other terms shift the whole row. The last piece lands at 640 - first->hotX -
      // last->hotX.
      p[2] = 640 + cell->left - last->left + cell->hotX - first->hotX - 2 * last->hotX;
      p[3] = 240 - cell->hotY;
      p[8] = k - 1;
      p.SetText(17, name);
      pieces[k - 1] = static_cast<ChapterCardPartC*>(AdvAddObject(new ChapterCardPartC, &p));
    }
    if (const SpriteCell* cell = CardFrame(ani, 0)) {
      ObjectParams p;
      p[2] = 632 - cell->hotX, p[3] = 170;
      p[8] = 2 * (pieceCount - 1);
      p.SetText(17, name);
      label = static_cast<ChapterCardPartB*>(AdvAddObject(new ChapterCardPartB, &p));
    }
  }
  lines = static_cast<ChapterCardPartA*>(AdvAddObject(new ChapterCardPartA, nullptr));
  if (ScreenObject* heartbeat = AdvMakeHeartbeat()) AdvAddObject(heartbeat, nullptr);

  capture = std::make_unique<ImageSurface>(640, 480, 0);
  AdvFlushObjects();
  AdvSweepObjects();
  AdvFinishCharacterFades();
  // The scene must be on the render target before the next line copies it into capture.
  AdvDrawSceneForCapture();
  if (AdvRenderTarget != nullptr) AdvRenderTarget->Draw(capture.get(), 0, 0, kDrawCopy, 256);
  BAT_Run_Set(0);
  RP_HoldScenePasses(0);
}

void ChapterCardScreen::Term() {
  // If another presentation has taken the slot since, it keeps it.
  if (ActiveChapterCard == this) ActiveChapterCard = nullptr;
  ReleaseAni(ani);
  capture.reset();
}

void ChapterCardScreen::Update() {
  if (!valid) {
    Kill();
    return;
  }
  if (state == 0) {
    ++count;
    const ChapterCardPartC* last = pieceCount > 0 ? pieces[pieceCount - 1] : nullptr;
    // The last piece has the longest delay, so once it is shown the others are too. If it could
    // not be made, the card runs its full 128 updates; with no pieces a press counts from the
    // first update.
    const bool settled = pieceCount == 0 || (last != nullptr && last->state == 3);
    if (count >= chapter::kCardFrames || (settled && (SkipActive != 0 || chapter::DecidePressed()))) {
      for (ChapterCardPartC*& piece : pieces) {
        if (piece != nullptr) piece->BeginClose();
        piece = nullptr;
      }
      if (lines != nullptr) lines->BeginClose();
      if (label != nullptr) label->BeginClose();
      lines = nullptr, label = nullptr;
      for (ChapterCardHex* cell : cells) cell->BeginClose();
      cells.clear();
      level = 0;
      state = 1;
    }
  } else if (state == 1) {
    // Draw does not use level; here it just times 16 updates, as long as the pieces and label take
    // to fade. The rightmost cells need up to 9 + 16 = 25 and can outlast the card, each holding
    // its own animation.
    level += 16;
    if (level >= 256) Kill();
  }
}

void ChapterCardScreen::Draw() {
  if (capture != nullptr && AdvRenderTarget != nullptr) capture->Draw(AdvRenderTarget, 0, 0, kDrawCopy, 256);
}
