/*
 * Runs the list of save slots, ten to a page, for loading (mode 0) or saving, with a detail panel
 * and a yes-or-no question before anything happens. SaveMenu::Update is a state machine: it builds
 * the buttons, lets the rows in one per update, takes input, waits for the confirm dialog, and
 * after a save waits for the rewritten row. Rows, footer and panel are separate objects with their
 * own arrival and exit; the menu starts their close with BeginClose and drops its pointer at once.
 * Page and row are kept in g_SystemBlock, so they outlast the menu. Rows draw from SaveSlotTable,
 * while the panel reads the save file itself.
 */
#include "screens/savemenu/save_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/services.h"
#include "platform/bytes.h"
#include "screens/savemenu/save_texts.h"
#include "screens/services.h"

namespace {

constexpr const char kSaveMenuAni[] = "SaveMenu.ani";
constexpr const char kMenuTitleAni[] = "MenuTitle.ani";
constexpr const char kDetailAni[] = "Detail.ani";
constexpr uint16_t kPadDecide = padbits::Z, kPadCancel = padbits::X;
constexpr uint16_t kPadClicks = padbits::Z | padbits::X | padbits::C;
constexpr int32_t kMouseClicks = mousebits::PrimaryPressed | mousebits::SecondaryPressed | mousebits::MiddlePressed;

// Sounds are numbered from 1, so number must be at least 1; an empty entry is silent.
void PlaySystem(int number) {
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

// Packs for the pixel format in force at the call, which is why colours are worked out at each use
// and not kept as constants.
uint16_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return PackPixel(g_PixelFormat, r, g, b); }

// A text field of a table row that need not end in a NUL.
template <size_t N>
void FieldText(char (&out)[N + 1], const char (&field)[N]) {
  // N comes from the field, and out must be exactly one byte longer or the call does not compile.
  // That extra byte takes the NUL when the field is full.
  std::memcpy(out, field, N);
  out[N] = '\0';
}

// Chapter numbers come from save data, so one outside the table gives null and the callers leave
// out the title.
const ChapterFlowInfoRow* ChapterRow(int32_t chapter) {
  return chapter >= 0 && chapter < kChapterFlowInfoRows ? &ChapterFlowInfo[chapter] : nullptr;
}

void Text(ImageSurface* image, int font, const char* text, int32_t x, int32_t y, uint16_t colour) {
  if (BitmapFont* f = AdvFonts[font]) f->DrawText(image, text, x, y, colour, Rgb(8, 8, 8), 8);
}

// The words of a state image the panel shows.
int32_t ImageWord(const uint8_t* image, size_t offset) {
  // The offset is cut to the image size before the subtraction; the length is unsigned and would
  // wrap to a huge value otherwise.
  plat::ByteReader r(image + offset, kStateImageSize - std::min(offset, kStateImageSize));
  return r.I32();
}

// The remainder of a negative number is negative in C++, hence the added 10: -1 gives 9, 10 gives
// 0.
int32_t Wrap(int32_t page) { return ((page % 10) + 10) % 10; }

}  // namespace

// ---------------------------------------------------------------------------
// SaveRow
// ---------------------------------------------------------------------------

void SaveRow::DrawRow(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  if (ani == nullptr && AdvAniBank != nullptr) ani = AdvAniBank->Acquire(AdvMainGroup(), kSaveMenuAni, 0);
  // Word 12 is the slot counted from 0, and the clamp keeps the table access below in range.
  slot = std::clamp(p[12], 0, kUserSaveSlots - 1);
  char number[8];
  // Slot 98 prints as 99 with two digits; slot 99 prints as 100 and starts 8 pixels further left
  // to make room for the third.
  std::snprintf(number, sizeof number, slot < 99 ? "%02d" : "%03d", slot + 1);
  Text(image, 1, number, slot < 99 ? 52 : 44, 12, Rgb(255, 255, 255));
  const SaveSlotInfo& info = SaveSlotTable[slot];
  // A negative chapter marks an empty slot. hasData records the outcome, and ChooseRow relies on
  // it to refuse loading an empty row.
  if (info.chapter < 0) {
    Text(image, 1, "NO DATA", 76, 12, Rgb(255, 128, 128));
    Text(image, 0, "--/--/--", 476, 15, Rgb(255, 255, 0));
    Text(image, 0, "--:--:--", 536, 15, Rgb(255, 255, 0));
    hasData = 0;
  } else {
    static const uint8_t kColours[8][3] = {{48, 200, 160}, {200, 200, 32}, {240, 204, 0},  {128, 200, 240},
                                           {240, 124, 104}, {40, 240, 128},  {200, 152, 240}, {16, 240, 240}};
    // A chapter beyond the table leaves the title blank, yet the row still counts as holding data.
    if (const ChapterFlowInfoRow* row = ChapterRow(info.chapter)) {
      // The colour index comes from data: one outside the eight takes the first.
      const int32_t c = row->colour >= 0 && row->colour < 8 ? row->colour : 0;
      char title[33];
      FieldText(title, row->title);
      Text(image, 1, title, 76, 12, Rgb(kColours[c][0], kColours[c][1], kColours[c][2]));
    }
    char caption[sizeof info.caption + 1];
    FieldText(caption, info.caption);
    // The caption's text picks the colour: two exact matches are tried first, then a common
    // beginning, and anything else stays near white.
    uint16_t colour = Rgb(240, 240, 240);
    if (std::strcmp(caption, kCaptionDivePoint) == 0)
      colour = Rgb(80, 160, 240);
    else if (std::strcmp(caption, kCaptionSavePoint) == 0)
      colour = Rgb(240, 160, 80);
    else if (std::strncmp(caption, kSaveBracket, std::strlen(kSaveBracket)) == 0)
      colour = Rgb(80, 240, 80);
    Text(image, 0, caption, 168, 15, colour);
    char date[40];
    // The remainders hold each number to two digits, so 2015 shows as 15.
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", info.year % 100, info.month % 100, info.day % 100);
    Text(image, 0, date, 476, 15, Rgb(255, 255, 0));
    std::snprintf(date, sizeof date, "%02d:%02d:%02d", info.hour % 100, info.minute % 100, info.second % 100);
    Text(image, 0, date, 536, 15, Rgb(255, 255, 0));
    if (info.resultMarker > 0) {
      if (ani != nullptr) ani->DrawFrame(image, 422, 9, 0, 5, kDrawCopy, 256);
      char marker[16];
      // Four digits at most: 12345 shows as 2345.
      std::snprintf(marker, sizeof marker, "%04u", info.resultMarker % 10000);
      if (AdvSheetFonts[1] != nullptr) AdvSheetFonts[1]->DrawText(image, marker, 433, 23, kDrawCopy, 256);
    }
    hasData = 1;
  }
  // AddRow sets word 13 for the remembered row, so that row comes in already blinking.
  if (p[13] != 0) StartBlink();
}

// ---------------------------------------------------------------------------
// SaveMenuFooter
// ---------------------------------------------------------------------------

void SaveMenuFooter::Init(const ObjectParams*) {
  // Without the animation the footer draws nothing, but Update still runs its clock, so it still
  // ends itself after a close.
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kSaveMenuAni, 0) : nullptr;
  frames = 8;
  total = 36;
  progress = 36;
}

void SaveMenuFooter::Term() {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

void SaveMenuFooter::Update() {
  if (state == 0) {
    // The steps 8, 7, ... 1 add up to 36, the value of total, so progress lands on 0 as frames
    // runs out.
    progress -= frames;
    if (--frames <= 0) state = 1;
  } else if (state == 2) {
    progress += frames;
    if (--frames <= 0) Kill();
  }
}

void SaveMenuFooter::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || ani == nullptr) return;
  const int32_t t = total != 0 ? total : 1;
  // After the first update progress is 28, which gives level 57 and x = 426, 24 pixels short of
  // the resting place at 450. The clamp matters on a close during the arrival, where progress can
  // exceed total.
  const int32_t level = std::clamp(256 - progress * 256 / t, 0, 256);
  if (state == 0)
    ani->DrawFrame(s, 0, 450 - progress * 32 / t, 0, 2, kDrawAdditive, level);
  else if (state == 1)
    ani->DrawFrame(s, 0, 450, 0, 2, kDrawAdditive, 256);
  else
    ani->DrawFrame(s, 0, 450 + progress * 32 / t, 0, 2, kDrawAdditive, level);
}

// progress is not reset. After a full arrival it is 0 and climbs to 36 as the footer moves off to
// the right; Update then kills it.
void SaveMenuFooter::BeginClose() {
  state = 2;
  frames = 8;
  total = 36;
}

// ---------------------------------------------------------------------------
// SaveDetailPanel
// ---------------------------------------------------------------------------

void SaveDetailPanel::Init(const ObjectParams* params) {
  // Word 1 is the slot to show; null params show slot 0.
  const int32_t slot = params != nullptr ? (*params)[1] : 0;
  left = 64, top = 272, right = 593, bottom = 433;
  panelTotal = 21;
  const int32_t points[] = {left, top, right, bottom, -1, -1};
  ObjectParams t;
  t[8] = 6;
  t[9] = 6;
  t[10] = 56, t[11] = 179, t[12] = 133;
  t.SetPointer(22, points);
  t.SetPointer(24, nullptr);
  trace = AdvAddObject(NewPolylineTrace(), &t);
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kDetailAni, 0) : nullptr;
  image = new ImageSurface(kWidth, kHeight, 0);
  // Comes last because it draws into image. The picture is painted once here, and Draw just copies
  // it.
  Paint(slot);
}

void SaveDetailPanel::Paint(int32_t slot) {
  image->FillRect(0, 0, kWidth, kHeight, Rgb(0, 64, 0), kDrawCopy, 256);
  const uint16_t grid = Rgb(0, 128, 0), rule = Rgb(0, 192, 0), ink = Rgb(0, 240, 0);
  for (int32_t gx = 0; gx < kWidth; gx += 16) image->DrawVLine(gx, 0, 160, grid, kDrawCopy, 256);
  for (int32_t gy = 0; gy < kHeight; gy += 16) image->DrawHLine(0, 528, gy, grid, kDrawCopy, 256);

  // The whole file is read: one that no longer reads whole shows what its
  // state block still says beside a black thumbnail.
  std::unique_ptr<SaveContents> contents(new SaveContents());
  const bool whole = SaveFile::Read(slot, kSaveFullAndThumbnail, *contents);
  // Load is tried only if the full read failed. If neither works, the block is zeroed, so the
  // figures below print as 0 and not as leftovers of a broken read.
  const bool read = whole || SaveFile::Load(contents->image, slot, 1) != 0;
  if (!read) std::memset(contents->image, 0, kStateImageSize);
  const uint8_t* saved = contents->image;
  if (read) {
    if (const ChapterFlowInfoRow* row = ChapterRow(ImageWord(saved, state_image::kChapter))) {
      char heading[33], title[33], subtitle[33];
      FieldText(heading, row->heading);
      FieldText(title, row->title);
      FieldText(subtitle, row->subtitle);
      const auto l2 = static_cast<int32_t>(std::strlen(title)), l3 = static_cast<int32_t>(std::strlen(subtitle));
      Text(image, 1, heading, 208, 24, ink);
      // Counts 9 pixels per character so that the title ends at x = 432: ten characters start at
      // 342.
      Text(image, 1, title, 9 * (48 - l2), 24, ink);
      // Centres the subtitle over the title at 7 pixels per character. With lengths 10 and 6 the
      // shift is (90 - 42) / 2 = 24, so it starts at 366; a longer subtitle gives a negative shift
      // and sticks out on both sides.
      Text(image, 0, subtitle, ((9 * l2 - 7 * l3) >> 1) + 9 * (48 - l2), 12, ink);
    }
  }
  // Five lines at 42, 66, 90, 114 and 138, which enclose the four text rows at 48, 72, 96 and 120.
  for (int32_t ry = 42; ry <= 138; ry += 24) image->DrawHLine(208, 496, ry, rule, kDrawCopy, 256);
  // The clock is three consecutive 32-bit words, hence the offsets 4 and 8; kVariables is likewise
  // indexed in steps of 4 bytes.
  const int32_t hours = ImageWord(saved, state_image::kPlayClock);
  const int32_t minutes = ImageWord(saved, state_image::kPlayClock + 4);
  const int32_t seconds = ImageWord(saved, state_image::kPlayClock + 8);
  const int32_t combo = ImageWord(saved, state_image::kBestCombo);
  const int32_t damage = ImageWord(saved, state_image::kBestCombo + 4);
  const int32_t clears = ImageWord(saved, state_image::kVariables + 4 * kVarClearedCount);
  char value[48];
  Text(image, 1, "PLAY TIME", 208, 48, ink);
  std::snprintf(value, sizeof value, "%02d:%02d:%02d", hours, minutes, seconds);
  Text(image, 1, value, 360, 48, ink);
  Text(image, 1, "MAX CONBO", 208, 72, ink);
  std::snprintf(value, sizeof value, "%8d HIT", combo);
  Text(image, 1, value, 360, 72, ink);
  Text(image, 1, "MAX DAMAGE", 208, 96, ink);
  std::snprintf(value, sizeof value, "%8d DAMAGE", damage);
  Text(image, 1, value, 360, 96, ink);
  Text(image, 1, kSaveClearsLabel, 208, 120, ink);
  std::snprintf(value, sizeof value, kSaveClearsFormat, clears);
  Text(image, 1, value, 360, 120, ink);

  ImageSurface thumb(kThumbnailWidth, kThumbnailHeight, 0);
  thumb.Clear();
  // The thumbnail is used only after a full read, because the fallback fills in just the state
  // block.
  if (whole) thumb.WritePixels(contents->thumbnail, kThumbnailWidth, kThumbnailHeight);
  thumb.Draw(image, 16, 20, kDrawCopy, 256);
  image->FrameRect(16, 20, 177, 141, rule, kDrawCopy, 256);
}

void SaveDetailPanel::Term() {
  // The trace is a separate object that may still be running when the panel ends early.
  if (trace != nullptr) trace->Kill();
  trace = nullptr;
  MenuWidget::Term();
}

void SaveDetailPanel::Update() {
  switch (state) {
    case 0:
      // The panel waits for the outline to be drawn; without a trace it opens at once.
      if (trace == nullptr || trace->state == 1) {
        progress = 0;
        frames = 6;
        panelTotal = 21;
        state = 1;
      }
      break;
    case 1:
      // The steps 6, 5, ... 1 add up to 21, the value of panelTotal, so the frame reaches its full
      // size on the sixth update.
      progress += frames;
      if (--frames <= 0) {
        // The traced outline is held until the frame is fully open, since the picture takes over
        // from the next state on.
        if (trace != nullptr) trace->Kill();
        trace = nullptr;
        // From here progress is a brightness: 256 falls by 32 per update, so the picture turns
        // plain after eight updates.
        progress = 256;
        state = 2;
      }
      break;
    case 2:
      progress -= 32;
      if (progress <= 0) {
        progress = 0;
        state = 3;
      }
      break;
    case 4:
      progress -= 32;
      if (progress <= 0) Kill();
      break;
    default:
      break;
  }
}

// The offsets belong to the four corner pictures and are measured from the given rectangle, so the
// corners follow the frame while it opens.
void SaveDetailPanel::DrawCorners(ImageSurface* s, int32_t l, int32_t t, int32_t r, int32_t b, int32_t mode,
                                  int32_t level) const {
  if (ani == nullptr) return;
  ani->DrawFrame(s, l, t - 20, 0, 0, mode, level);
  ani->DrawFrame(s, r - 306, b + 2, 0, 1, mode, level);
  ani->DrawFrame(s, r - 45, t - 10, 0, 2, mode, level);
  ani->DrawFrame(s, l - 8, b - 26, 0, 3, mode, level);
}

void SaveDetailPanel::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || image == nullptr) return;
  switch (state) {
    case 1: {
      const int32_t t = progress, T = panelTotal != 0 ? panelTotal : 1;
      // The rectangle grows from its centre. At t = 6 the width is 529 * 6 / 21 = 151, so it spans
      // 253 to 404; at t = 21 it is exactly left to right.
      const int32_t l = (left + right - t * (right - left) / T) / 2, r = (left + right + t * (right - left) / T) / 2;
      const int32_t tp = (top + bottom - t * (bottom - top) / T) / 2, bt = (top + bottom + t * (bottom - top) / T) / 2;
      DrawCorners(s, l, tp, r, bt, kDrawAlpha, std::clamp(t * 256 / T, 0, 256));
      s->FrameRect(l, tp, r, bt, Rgb(56, 179, 133), kDrawAdditive, 256);
      break;
    }
    case 2:
      DrawCorners(s, left, top, right, bottom, kDrawBrighten, progress);
      image->Draw(s, left, top, kDrawBrighten, progress);
      break;
    case 3:
      DrawCorners(s, left, top, right, bottom, kDrawCopy, 256);
      image->Draw(s, left, top, kDrawCopy, 256);
      break;
    case 4:
      DrawCorners(s, left, top, right, bottom, kDrawAdditive, progress);
      image->Draw(s, left, top, kDrawAdditive, progress);
      break;
    default:
      break;
  }
}

// Works from any state. The fade starts at full strength, takes eight updates, and Update kills
// the panel at its end.
void SaveDetailPanel::BeginClose() {
  if (trace != nullptr) trace->Kill();
  trace = nullptr;
  progress = 256;
  state = 4;
}

// ---------------------------------------------------------------------------
// SaveMenu
// ---------------------------------------------------------------------------

void SaveMenu::Init(const ObjectParams* params) {
  ActiveSaveMenu = this;
  panel = nullptr;
  mode = params != nullptr ? (*params)[8] : 0;
  // MoveTo stores the id of whatever widget is current, buttons included, so a remembered value
  // may not be a row; the menu then opens on row 0.
  if (RowMemory() < 0 || RowMemory() > 9) RowMemory() = 0;
  PageMemory() = Wrap(PageMemory());
}

void SaveMenu::Term() {
  // Close and Answer may have cleared the pointer already, and by now another menu may own it.
  if (ActiveSaveMenu == this) ActiveSaveMenu = nullptr;
}

// Starts the exits without waiting for them. The pointers are cleared because the widgets go on
// living by themselves, and current has to go too since it points into children.
void SaveMenu::CloseChildren() {
  for (MenuWidget*& c : children) {
    if (c != nullptr) c->BeginClose();
    c = nullptr;
  }
  current = nullptr;
  if (titleBar != nullptr) titleBar->BeginClose();
  if (footer != nullptr) footer->BeginClose();
  titleBar = footer = nullptr;
  if (panel != nullptr) panel->BeginClose();
  panel = nullptr;
}

void SaveMenu::Close(int sound) {
  CloseChildren();
  Kill();
  // Cleared here and not left to Term, so the menu stops counting as active in the same update.
  if (ActiveSaveMenu == this) ActiveSaveMenu = nullptr;
  PlaySystem(sound);
}

void SaveMenu::Build() {
  ObjectParams t;
  t[1] = mode == 0 ? 1 : 0;
  titleBar = AdvAddObject(new MenuTitleBar, &t);
  footer = AdvAddObject(new SaveMenuFooter, nullptr);
  struct Button {
    int32_t kind, x, fromY, toY, exitY, seq, tick;
    const char* ani;
  };
  static const Button kButtons[] = {{kPageBack, 11, 424, 456, 488, 0, 3, kSaveMenuAni},
                                    {kPageForward, 78, 424, 456, 488, 0, 4, kSaveMenuAni},
                                    {kClose, 589, 36, 4, -28, 1, 0, kMenuTitleAni}};
  for (const Button& b : kButtons) {
    ObjectParams p;
    // kind is both the widget's id, by which Choose knows the button, and its index in children.
    p[1] = b.kind;
    // Three places: where it comes from, where it rests, and where it leaves to. The page buttons
    // drop in from 424 to 456 and leave at 488, while the close button moves upwards throughout.
    p[2] = b.x, p[3] = b.fromY;
    p[4] = b.x, p[5] = b.toY;
    p[8] = b.x, p[9] = b.exitY;
    p[10] = b.seq, p[11] = b.tick;
    p.SetText(17, b.ani);
    children[b.kind] = static_cast<MenuWidget*>(AdvAddObject(new MenuWidget, &p));
  }
  // No rows are made here; the arriving state adds them one per update, starting from progress 0.
  state = kArriving;
  progress = 0;
}

SaveRow* SaveMenu::AddRow(int32_t r) {
  // Row 3 lies at y = 164. Being odd, it comes from the left at -640 and leaves to the right; even
  // rows do the opposite.
  const int32_t rowY = 44 + 40 * r;
  const bool even = r % 2 == 0;
  const bool blinks = r == RowMemory();
  ObjectParams p;
  p[1] = r;
  p[2] = even ? 640 : -640, p[3] = rowY;
  p[4] = 0, p[5] = rowY;
  p[8] = even ? -640 : 640, p[9] = rowY;
  p[10] = 0;
  p[11] = r % 2;
  // On page 2, row 3 shows slot 23.
  p[12] = PageMemory() * 10 + r;
  p[13] = blinks ? 1 : 0;
  p.SetText(17, kSaveMenuAni);
  auto* row = static_cast<SaveRow*>(AdvAddObject(MakeRow(), &p));
  children[r] = row;
  // The new row blinks by word 13, so the widget that was current has to stop, or two would blink
  // at once.
  if (blinks) {
    if (current != nullptr && current != row) current->StopBlink();
    current = row;
  }
  return row;
}

void SaveMenu::TurnPage(int32_t by, int sound) {
  // The page changes before the rows are rebuilt, because AddRow takes the slot numbers from it.
  PageMemory() = Wrap(PageMemory() + by);
  for (int r = 0; r < kRows; ++r) {
    if (children[r] == nullptr) continue;
    // A current row is about to leave, so the pointer must not survive it. A current page button
    // is untouched and stays selected, which allows turning several pages in a row.
    if (current == children[r]) current = nullptr;
    children[r]->BeginClose();
    children[r] = nullptr;
  }
  state = kArriving;
  progress = 0;
  PlaySystem(sound);
}

void SaveMenu::MoveTo(MenuWidget* child) {
  // Moving to nothing or to the same widget is silent and keeps the blink going.
  if (child == nullptr || child == current) return;
  if (current != nullptr) current->StopBlink();
  current = child;
  current->StartBlink();
  // Remembered at once, so after a page turn AddRow selects the row in the same position.
  RowMemory() = child->id;
  PlaySystem(1);
}

void SaveMenu::AddPanel(int32_t slot) {
  ObjectParams p;
  p[1] = slot;
  panel = static_cast<SaveDetailPanel*>(AdvAddObject(new SaveDetailPanel, &p));
}

// The caller has to make sure that current is not null.
void SaveMenu::Choose() {
  const int32_t k = current->id;
  if (k == kPageBack || k == kPageForward) {
    TurnPage(k == kPageBack ? -1 : 1, 2);
    return;
  }
  if (k == kClose) {
    Close(2);
    return;
  }
  // The page and close buttons have returned by now; the cast lets through only real rows.
  if (auto* row = dynamic_cast<SaveRow*>(current)) ChooseRow(row);
}

SaveRow* SaveMenu::MakeRow() { return new SaveRow; }
int32_t& SaveMenu::PageMemory() { return g_SystemBlock.SaveMenuPage; }
int32_t& SaveMenu::RowMemory() { return g_SystemBlock.SaveMenuRow; }

void SaveMenu::ChooseRow(SaveRow* row) {
  if (mode == 0) {
    // The early returns leave the state at kChoosing, so the list stays usable after a refusal.
    if (row->hasData == 0) {
      PlaySystem(5);
      return;
    }
    // The list keeps only the state block: the whole file is read before the
    // question, so that a confirmed load cannot find it broken.
    std::unique_ptr<SaveContents> contents(new SaveContents);
    if (!SaveFile::Read(row->Slot(), kSaveFull, *contents)) {
      SYS_DebugPrint("save menu: slot %d cannot be loaded; it is not offered", row->Slot());
      PlaySystem(5);
      return;
    }
    if (panel == nullptr) AddPanel(row->Slot());
    PlaySystem(2);
    ObjectParams q;
    q.SetText(17, kSaveAskLoad);
    AdvAddObject(NewConfirmDialog(), &q);
  } else {
    // An empty slot may be saved into; there is just nothing to show in a panel.
    if (row->hasData != 0 && panel == nullptr) AddPanel(row->Slot());
    PlaySystem(2);
    ObjectParams q;
    q.SetText(17, kSaveAskSave);
    AdvAddObject(NewConfirmDialog(), &q);
  }
  // The answer is not known here. Update waits in kQuestion until the dialog is gone and then
  // calls Answer.
  state = kQuestion;
}

void SaveMenu::RebuildRow(int32_t r) {
  MenuWidget* old = children[r];
  const int32_t kept = RowMemory();
  // AddRow selects the row that matches RowMemory, so it is set to r for the call and put back
  // afterwards. The new row thus becomes current and blinks.
  RowMemory() = r;
  if (current == old) current = nullptr;
  AddRow(r);
  RowMemory() = kept;
  // Closed through the saved pointer, since children[r] already holds the new row.
  if (old != nullptr) old->BeginClose();
  // progress now names the row that kRewriting waits for, not a count of rows.
  progress = r;
  state = kRewriting;
}

void SaveMenu::Answer() {
  // The panel goes away whatever the answer was.
  if (panel != nullptr) panel->BeginClose();
  panel = nullptr;
  auto* row = dynamic_cast<SaveRow*>(current);
  // A nonzero result means the question was not accepted, and the menu returns to choosing.
  if (ConfirmResult != 0 || row == nullptr) {
    state = kChoosing;
    return;
  }
  const int32_t slot = row->Slot();
  if (mode == 1) {
    const int saved = AdvSaveGame(slot, 0);
    // The row is drawn anew from SaveSlotTable whether or not the save worked; this also sets the
    // state to kRewriting.
    RebuildRow(row->id);
    if (saved != 0) {
      PlaySystem(9);
    } else {
      // Nothing was written: the previous file and its row stay as they were.
      SYS_DebugPrint("save menu: slot %d could not be saved", slot);
      PlaySystem(5);
      ObjectParams b;
      b.SetText(17, kSaveFailed);
      failureBox = AdvAddObject(NewAnimatedBox(), &b);
    }
    return;
  }
  AdvWaitMode = 2;
  AdvSystemState = 7;
  // Loading continues outside the menu: the chosen slot is left in AdvCurrentSlot, picture and
  // music fade, and the menu closes without a sound of its own.
  AdvCurrentSlot = slot;
  AdvFadeOut(20);
  AdvFadeOutBgm(1000);
  AdvReleaseSceneSounds();
  CloseChildren();
  Kill();
  if (ActiveSaveMenu == this) ActiveSaveMenu = nullptr;
}

void SaveMenu::Update() {
  // The box can also disappear by itself; the stale pointer is dropped before it can be used or
  // block input.
  if (failureBox != nullptr && ActiveBox != failureBox) failureBox = nullptr;
  switch (state) {
    case kBuilding:
      Build();
      break;
    case kArriving:
      if (progress < kRows) {
        AddRow(progress);
        PlaySystem(6);
        ++progress;
      } else if (children[9] != nullptr && children[9]->state == 1) {
        state = kChoosing;
      }
      break;
    case kChoosing: {
      // The box of a failed save stays until the next click, which only closes it.
      if (failureBox != nullptr) {
        if ((MouseRecord.buttons & kMouseClicks) != 0 || (GamePad.pressed & kPadClicks) != 0) {
          failureBox->BeginClose();
          failureBox = nullptr;
        }
        break;
      }
      const int32_t mx = MouseRecord.x, my = MouseRecord.y;
      // A click counts only over the widget that is already current. Pointing at another one first
      // selects it through the mouse movement branch below.
      const bool click = (MouseRecord.buttons & mousebits::PrimaryPressed) != 0 && current != nullptr &&
                         current->HitTestRect(mx, my);
      const uint16_t repeat = GamePad.repeat;
      // One action per update, in this order: choose, close, step, turn the page, follow the
      // mouse.
      if (current != nullptr && (click || (GamePad.pressed & kPadDecide) != 0)) {
        Choose();
      } else if ((MouseRecord.buttons & mousebits::SecondaryPressed) != 0 || (GamePad.pressed & kPadCancel) != 0) {
        Close(4);
      } else if ((repeat & (padbits::Up | padbits::Down)) != 0) {
        // Without a row selected, on a button or on nothing, up goes to row 9 and down to row 0,
        // the same places the ends wrap to.
        const int32_t k = current != nullptr ? current->id : -1;
        int32_t next;
        if ((repeat & padbits::Up) != 0)
          next = k > 0 && k < kRows ? k - 1 : 9;
        else
          next = k >= 0 && k < 9 ? k + 1 : 0;
        MoveTo(children[next]);
      } else if ((repeat & (padbits::Left | padbits::Right)) != 0) {
        TurnPage((repeat & padbits::Right) != 0 ? 1 : -1, 1);
      } else if (MouseMoved != 0) {
        // The first widget under the pointer wins, and the current one is skipped so that resting
        // on it does nothing.
        for (MenuWidget* c : children)
          if (c != nullptr && c != current && c->HitTestRect(mx, my)) {
            MoveTo(c);
            break;
          }
      }
      break;
    }
    case kQuestion:
      if (ActiveConfirmDialog == nullptr) Answer();
      break;
    case kRewriting:
      // Input stays closed until the rewritten row has arrived, so the same row cannot be chosen
      // again while it is still moving.
      if (progress >= 0 && progress < kRows && children[progress] != nullptr && children[progress]->state == 1)
        state = kChoosing;
      break;
    default:
      break;
  }
}

ScreenObject* NewSaveMenu() { return new SaveMenu; }
