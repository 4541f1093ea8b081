#include <algorithm>
#include <cstring>

#include "engine/services.h"
#include "platform/random.h"
#include "screens/database/database.h"
#include "screens/menus/menus.h"
#include "screens/services.h"

namespace {

constexpr uint16_t kUp = 0x1, kDown = 0x2, kDecide = 0x10;
constexpr int32_t kSpecialEntry = 10;   // its faces follow the pages, its later pages open directly
constexpr int32_t kNoPagesEntry = 15;   // ends the choice at once, like the quit button
constexpr int32_t kEntryFaces[4] = {3, 6, 5, 7};

// The 49 pieces of the layout: sequence, x, y, entry, group.
struct Piece {
  int32_t sequence, x, y, entry, group;
};
constexpr Piece kPieces[] = {
    {0, 0, 0, 0, 0},       {0, 49, 0, 1, 0},      {0, 325, 0, 2, 0},     {0, 371, 42, 3, 0},
    {0, 635, 53, 4, 0},    {0, 0, 470, 5, 0},     {0, 0, 48, 6, 0},      {6, 47, 9, 0, 1},
    {6, 336, 0, 1, 2},     {1, 8, 44, 0, 3},      {1, 112, 63, 1, 3},    {1, 447, 70, 2, 3},
    {1, 447, 314, 3, 3},   {1, 478, 347, 4, 3},   {1, 144, 455, 5, 3},   {1, 144, 211, 6, 3},
    {1, 118, 178, 7, 3},   {1, 112, 70, 8, 3},    {1, 56, 166, 9, 3},    {1, 8, 166, 10, 3},
    {1, 8, 65, 11, 3},     {2, 8, 175, 0, 4},     {2, 51, 175, 1, 4},    {2, 68, 190, 2, 4},
    {2, 115, 190, 3, 4},   {2, 135, 215, 4, 4},   {2, 8, 457, 5, 4},     {2, 8, 180, 6, 4},
    {3, 456, 63, 0, 5},    {3, 625, 71, 1, 5},    {3, 487, 455, 2, 5},   {3, 487, 341, 3, 5},
    {3, 473, 291, 4, 5},   {3, 489, 206, 5, 5},   {3, 456, 70, 6, 5},    {3, 456, 178, 7, 5},
    {3, 456, 233, 8, 5},   {4, 16, 60, 0, 7},     {4, 16, 183, 1, 8},    {4, 122, 72, 2, 9},
    {4, 153, 206, 3, 9},   {4, 438, 72, 4, 10},   {4, 438, 319, 5, 10},  {4, 465, 72, 6, 11},
    {4, 496, 206, 7, 11},  {5, 181, 11, 0, 13},   {5, 77, 166, 1, 14},   {5, 465, 229, 2, 15},
    {5, 473, 198, 3, 16},
};
static_assert(sizeof kPieces / sizeof kPieces[0] == 49);

const DatabaseInfoRow* Record(int32_t entry) {
  return entry >= 0 && entry < kDatabaseInfoRows ? &DatabaseInfo[entry] : nullptr;
}

const char* PageText(int32_t entry, int32_t page) {
  const DatabaseInfoRow* r = Record(entry);
  return r != nullptr && page >= 0 && page < 4 ? r->pages[page] : "";
}

void PlaySystem(int number) {
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

// One line of page text takes the small font's height and 3 more pixels.
int32_t LineAdvance() {
  const BitmapFont* font = AdvFonts[0];
  return (font != nullptr ? static_cast<int32_t>(font->height) : 12) + 3;
}

}  // namespace

int32_t DatabaseFirstPage(int32_t entry) {
  for (int32_t p = 0; p < 4; ++p)
    if (PageText(entry, p)[0] != '\0') return p;
  return 0;
}

int32_t DatabaseNextPage(int32_t entry, int32_t page) {
  for (int32_t p = std::max(page + 1, 0); p < 4; ++p)
    if (PageText(entry, p)[0] != '\0') return p;
  return -1;
}

void DatabaseScreen::Init(const ObjectParams*) {
  ActiveDatabase = this;
  for (DatabaseEntryButton*& s : slots) s = nullptr;
  layer = 9;
  burstCountdown = 64 + plat::Rand() % 64;
  DatabaseCheckResources(anis_, sounds_);
  pieces.clear();
  for (const Piece& piece : kPieces) {
    ObjectParams p;
    p[1] = piece.sequence;
    p[2] = piece.x;
    p[3] = piece.y;
    p[8] = piece.entry;
    p[9] = piece.group;
    pieces.push_back(AdvAddObject(new DatabaseFrame, &p));
  }
  stream = static_cast<DatabaseGlyphColumn*>(AdvAddObject(new DatabaseGlyphColumn, nullptr));
}

void DatabaseScreen::Term() {
  if (ActiveDatabase == this) ActiveDatabase = nullptr;
  pieces.clear();
  for (AniFile*& a : anis_) DatabaseReleaseAni(a);
  for (SoundBuffer*& s : sounds_) DatabaseReleaseSound(s);
}

void DatabaseScreen::Stir(int32_t base, int32_t spread) {
  if (stream != nullptr) stream->AddActivity(base + plat::Rand() % spread);
}

void DatabaseScreen::SetEntries(const int (&ids)[16]) {
  if (state == 13) return;
  if (current != nullptr) current->Deselect();
  current = nullptr;
  int32_t added = 0;
  for (int k = 0; k < kSlots; ++k) {
    if (slots[k] != nullptr) slots[k]->BeginClose();
    slots[k] = nullptr;
    if (ids[k] < 0) continue;
    if (ids[k] > kQuitEntry) {
      SYS_DebugPrint("database: entry %d of slot %d lies outside 0..%d; the slot stays empty", ids[k], k, kQuitEntry);
      continue;
    }
    ObjectParams p;
    p[1] = ids[k];
    p[2] = 504;
    p[3] = 72 + 24 * k;
    p[8] = added++;
    p[9] = k;
    slots[k] = static_cast<DatabaseEntryButton*>(AdvAddObject(new DatabaseEntryButton, &p));
  }
  state = 2;
  Stir(8, 16);
}

void DatabaseScreen::MoveTo(DatabaseEntryButton* button) {
  if (button == nullptr || button == current) return;
  if (current != nullptr) current->Deselect();
  current = button;
  current->Select();
  PlaySystem(1);
}

void DatabaseScreen::ForgetPage() {
  if (face != nullptr) face->BeginClose();
  face = nullptr;
  if (pageText != nullptr) pageText->BeginClose();
  pageText = nullptr;
}

void DatabaseScreen::AddPageBox(int32_t number, int32_t directForm) {
  if (pageBox != nullptr) pageBox->Kill();
  ObjectParams p;
  p[1] = number;
  p[8] = directForm;
  pageBox = static_cast<DatabasePageBox*>(AdvAddObject(new DatabasePageBox, &p));
}

void DatabaseScreen::SelectEntry(int32_t n) {
  if (state == 13) return;
  if (n < 0) {
    if (current == nullptr) {
      // The first filled slot; without any button there is nothing to choose.
      for (DatabaseEntryButton* b : slots)
        if (b != nullptr) {
          current = b;
          break;
        }
      if (current == nullptr) {
        SYS_DebugPrint("database: no entry button to choose from; the choice ends at once");
        state = 9;
        return;
      }
      current->Select();
    }
    state = 4;
    return;
  }
  if (n >= kSlots || slots[n] == nullptr) {
    SYS_DebugPrint("database: slot %d holds no entry button; nothing is opened", n);
    return;
  }
  if (current != nullptr && current != slots[n]) current->Deselect();
  current = slots[n];
  ForgetPage();
  ResetScroll();
  page = DatabaseFirstPage(current->entry);
  AddPageBox(page, 1);
  state = 5;
  frames = 0;
}

int32_t DatabaseScreen::GetEntryId() const { return Entry(); }

void DatabaseScreen::OpenSidePanel() {
  if (state == 13) return;
  if (sidePanel == nullptr) sidePanel = static_cast<DatabaseSidePanel*>(AdvAddObject(new DatabaseSidePanel, nullptr));
  state = 11;
  Stir(8, 16);
}

void DatabaseScreen::CloseSidePanel() {
  if (state == 13) return;
  if (sidePanel != nullptr) sidePanel->Grant();
  state = 12;
  Stir(8, 16);
}

void DatabaseScreen::CancelSidePanel() {
  if (state == 13) return;
  if (sidePanel != nullptr) sidePanel->Deny();
  state = 12;
  Stir(8, 16);
}

void DatabaseScreen::ShowItemPanel(int32_t n) {
  if (state == 13 || accessPanel != nullptr) return;
  if (n < 0 || n > 3) {
    SYS_DebugPrint("database: access level %d lies outside 0..3; no access panel is shown", n);
    return;
  }
  ObjectParams p;
  p[1] = n;
  accessPanel = static_cast<DatabaseAccessPanel*>(AdvAddObject(new DatabaseAccessPanel, &p));
}

void DatabaseScreen::OpenSoundPanel() {
  if (state == 13) return;
  valuePanel = static_cast<DatabaseValuePanel*>(AdvAddObject(new DatabaseValuePanel, nullptr));
}

void DatabaseScreen::CloseSoundPanel() {
  if (valuePanel != nullptr) valuePanel->BeginClose();
  valuePanel = nullptr;
}

void DatabaseScreen::SetSoundPanelValue(int32_t v) {
  if (valuePanel != nullptr) valuePanel->SetValue(v);
}

void DatabaseScreen::BeginClose() {
  if (state == 13) return;
  for (ScreenObject* piece : pieces) piece->BeginClose();
  for (DatabaseEntryButton*& b : slots) {
    if (b != nullptr) b->BeginClose();
    b = nullptr;
  }
  current = nullptr;
  if (accessPanel != nullptr) accessPanel->BeginClose();
  accessPanel = nullptr;
  CloseSoundPanel();
  ForgetPage();
  if (scrollBar != nullptr) scrollBar->BeginClose();
  scrollBar = nullptr;
  if (stream != nullptr) stream->BeginClose();
  stream = nullptr;
  if (pageBox != nullptr) pageBox->Kill();
  pageBox = nullptr;
  state = 13;
}

void DatabaseScreen::Scroll(int32_t position) {
  if (scrollBar == nullptr) return;
  scrollBar->SetPosition(position);
  if (pageText != nullptr) pageText->SetPos(pageText->leftMargin, kTextTop - LineAdvance() * scrollBar->position);
}

void DatabaseScreen::ResetScroll() {
  if (scrollBar == nullptr) return;
  scrollBar->rows = kPageLines;
  Scroll(0);
}

// A new left click on the scroll bar pages up or down or starts dragging
// its thumb; true when the click was the bar's.
bool DatabaseScreen::ScrollBarClick(int32_t dragState) {
  if (scrollBar == nullptr || (MouseRecord.buttons & mousebits::PrimaryPressed) == 0) return false;
  const int32_t part = scrollBar->HitTest(MouseRecord.x, MouseRecord.y);
  if (part < 0) return false;
  if (part == 0) {
    Scroll(scrollBar->position - scrollBar->page);
  } else if (part == 1) {
    Scroll(scrollBar->position + scrollBar->page);
  } else {
    dragMouseY = MouseRecord.y;
    dragPosition = scrollBar->position;
    state = dragState;
  }
  return true;
}

void DatabaseScreen::Choosing() {
  if (pageText != nullptr && ScrollBarClick(10)) return;
  const bool click = (MouseRecord.buttons & mousebits::PrimaryPressed) != 0 && current != nullptr &&
                     current->HitTestRect(MouseRecord.x, MouseRecord.y);
  if (current != nullptr && (click || (GamePad.pressed & kDecide) != 0)) {
    page = 0;
    ResetScroll();
    ForgetPage();
    const int32_t entry = current->entry;
    if (entry == kNoPagesEntry || entry == kQuitEntry) {
      state = 9;
    } else {
      page = DatabaseFirstPage(entry);
      AddPageBox(entry == kSpecialEntry ? 3 : page, 0);
      state = 5;
      frames = 0;
    }
    PlaySystem(2);
    Stir(16, 32);
    return;
  }
  const int32_t at = current != nullptr ? current->slot : 0;
  if ((GamePad.repeat & (kUp | kDown)) != 0) {
    const int32_t step = (GamePad.repeat & kUp) != 0 ? kSlots - 1 : 1;
    for (int32_t k = (at + step) % kSlots; k != at; k = (k + step) % kSlots)
      if (slots[k] != nullptr) {
        MoveTo(slots[k]);
        break;
      }
  } else if (MouseMoved != 0) {
    for (DatabaseEntryButton* b : slots)
      if (b != nullptr && b != current && b->HitTestRect(MouseRecord.x, MouseRecord.y)) {
        MoveTo(b);
        break;
      }
  }
}

void DatabaseScreen::ShowPage() {
  if (pageBox != nullptr && pageBox->state < 1) return;
  const int32_t entry = Entry();
  const DatabaseInfoRow* record = Record(entry);
  if (entry == kSpecialEntry && face != nullptr) {
    face->BeginClose();
    ObjectParams p;
    p[1] = kEntryFaces[std::clamp(page, 0, 3)];
    face = static_cast<DatabaseFace*>(AdvAddObject(new DatabaseFace, &p));
  }
  const char* text = PageText(entry, page);
  if (pageText == nullptr) {
    ObjectParams m;
    m[0] = 16;
    m[1] = -1;
    m[2] = 160;
    m[3] = kTextTop;
    m[8] = PackPixel(g_PixelFormat, 125, 211, 179);
    m[9] = kTextDatabase;
    m[10] = 256;
    m[11] = 0;
    m[12] = 3;
    m.SetText(17, text);
    pageText = static_cast<MessageText*>(AdvAddObject(new MessageText, &m));
  }
  if (face == nullptr && record != nullptr && record->face >= 0) {
    ObjectParams p;
    p[1] = record->face;
    face = static_cast<DatabaseFace*>(AdvAddObject(new DatabaseFace, &p));
  }
  if (std::strcmp(text, kDatabaseClosedPage) == 0) {
    ObjectParams p;
    p[1] = 2;
    AdvAddObject(new DatabaseStamp, &p);
  }
  linesShown = 1;
  state = 6;
  Stir(16, 32);
}

void DatabaseScreen::Writing() {
  if (pageText == nullptr) {
    state = 7;
    return;
  }
  const int32_t lines = pageText->CurrentLine();
  if (lines != linesShown && lines > kPageLines) {
    linesShown = lines;
    if (scrollBar != nullptr) scrollBar->rows = lines;
    Scroll(lines - kPageLines);
  }
  const int32_t n = pageText->GlyphCount();
  if (n == 0 || pageText->GlyphAt(n - 1)->IsShown()) {
    state = 7;
  } else if ((MouseRecord.buttons & mousebits::PrimaryPressed) != 0 || (GamePad.pressed & kDecide) != 0) {
    pageText->Advance();
  }
}

void DatabaseScreen::Reading() {
  if ((GamePad.repeat & kUp) != 0) {
    if (scrollBar != nullptr) Scroll(scrollBar->position - 1);
    return;
  }
  if ((GamePad.repeat & kDown) != 0) {
    if (scrollBar != nullptr) Scroll(scrollBar->position + 1);
    return;
  }
  if (ScrollBarClick(8)) return;
  if ((MouseRecord.buttons & mousebits::PrimaryPressed) == 0 && (GamePad.pressed & kDecide) == 0) return;
  // Without the access panel only the first page can be read.
  const int32_t allowed = accessPanel != nullptr ? accessPanel->accessLevel : 0;
  const int32_t next = DatabaseNextPage(Entry(), page);
  if (next < 0 || next > allowed) {
    state = 9;
    return;
  }
  page = next;
  if (pageText != nullptr) pageText->BeginClose();
  pageText = nullptr;
  AddPageBox(page, Entry() == kSpecialEntry ? 1 : 0);
  ResetScroll();
  state = 5;
}

void DatabaseScreen::Update() {
  switch (state) {
    case 0:
      if (++frames >= 16) {
        state = 1;
        ObjectParams p;
        p[2] = 415, p[3] = 68;
        p[8] = 405, p[9] = 68, p[10] = 433, p[11] = 456;
        p[12] = 0, p[13] = kPageLines, p[14] = kPageLines;
        scrollBar = static_cast<ScrollBar*>(AdvAddObject(NewScrollBar(), &p));
        if (scrollBar != nullptr) scrollBar->layer = 9;
      }
      break;
    case 2: {
      bool shown = true;
      for (const DatabaseEntryButton* b : slots)
        if (b != nullptr && b->state != 2) shown = false;
      if (shown) {
        Stir(32, 64);
        state = 3;
      }
      break;
    }
    case 4:
      Choosing();
      break;
    case 5:
      ShowPage();
      break;
    case 6:
      Writing();
      break;
    case 7:
      Reading();
      break;
    case 8:
    case 10:
      if ((MouseRecord.buttons & mousebits::PrimaryHeld) != 0) {
        if (scrollBar != nullptr)
          Scroll((MouseRecord.y - dragMouseY) * scrollBar->rows / kDragSpan + dragPosition);
      } else {
        state = state == 8 ? 7 : 4;
      }
      break;
    case 11:
      if (sidePanel == nullptr || sidePanel->state >= 2) state = 3;
      break;
    case 12:
      if (sidePanel == nullptr || sidePanel->state == 5) {
        if (sidePanel != nullptr) sidePanel->Kill();
        sidePanel = nullptr;
        state = 3;
      }
      break;
    case 13:
      if (++frames >= 32) Kill();
      break;
    default:
      break;
  }
  if (--burstCountdown <= 0) {
    burstCountdown = 64 + plat::Rand() % 64;
    Stir(16, 32);
  }
}

// ---------------------------------------------------------------------------
// The operations the host commands call
// ---------------------------------------------------------------------------

ScreenObject* NewDatabaseScreen() { return new DatabaseScreen; }

void DatabaseScreen_SetEntries(ScreenObject* screen, const int (&ids)[16]) {
  if (auto* d = dynamic_cast<DatabaseScreen*>(screen)) d->SetEntries(ids);
}
void DatabaseScreen_SelectEntry(ScreenObject* screen, int entry) {
  if (auto* d = dynamic_cast<DatabaseScreen*>(screen)) d->SelectEntry(entry);
}
int DatabaseScreen_GetEntryId(const ScreenObject* screen) {
  const auto* d = dynamic_cast<const DatabaseScreen*>(screen);
  return d != nullptr ? d->GetEntryId() : -1;
}
void DatabaseScreen_ShowItemPanel(ScreenObject* screen, int panel) {
  if (auto* d = dynamic_cast<DatabaseScreen*>(screen)) d->ShowItemPanel(panel);
}
void DatabaseScreen_OpenSoundPanel(ScreenObject* screen) {
  if (auto* d = dynamic_cast<DatabaseScreen*>(screen)) d->OpenSoundPanel();
}
void DatabaseScreen_CloseSoundPanel(ScreenObject* screen) {
  if (auto* d = dynamic_cast<DatabaseScreen*>(screen)) d->CloseSoundPanel();
}
void DatabaseScreen_SetSoundPanelValue(ScreenObject* screen, int value) {
  if (auto* d = dynamic_cast<DatabaseScreen*>(screen)) d->SetSoundPanelValue(value);
}
void DatabaseScreen_OpenSidePanel(ScreenObject* screen) {
  if (auto* d = dynamic_cast<DatabaseScreen*>(screen)) d->OpenSidePanel();
}
void DatabaseScreen_CloseSidePanel(ScreenObject* screen) {
  if (auto* d = dynamic_cast<DatabaseScreen*>(screen)) d->CloseSidePanel();
}
void DatabaseScreen_CancelSidePanel(ScreenObject* screen) {
  if (auto* d = dynamic_cast<DatabaseScreen*>(screen)) d->CancelSidePanel();
}
