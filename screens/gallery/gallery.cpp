/*
 * Runs two picture galleries on one screen base: a viewer for event pictures already seen, and an
 * album of scenes whose choice is handed on in a game variable. The screen builds a grid of
 * sixteen thumbnails per page under a row of tabs, and its Update steps a state number that waits
 * for each fade before acting. Focus sits on one tab or one thumbnail, and Choose moves it from
 * pad or mouse. Thumbnails load their own pictures, appear and close strip by strip, and kill
 * themselves once closed, so a page change only starts their closing and puts new objects in their
 * place.
 */
#include "screens/gallery/gallery.h"

#include <algorithm>
#include <cstdio>

#include "engine/services.h"
#include "platform/random.h"
#include "screens/services.h"
#include "screens/widgets/widgets.h"

// Read when the album opens, to pick its first page; as a global it outlives any one screen
// object.
int32_t CgAlbumPage = 0;

namespace {

constexpr const char kGalleryAni[] = "CGMode.Ani";
constexpr const char kNoDataPicture[] = "Thum_Nodata.bmp";
constexpr int32_t kCgModeBackground = 916, kAlbumBackground = 917;
constexpr int32_t kAlbumPages = 3;
constexpr uint16_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8, kDecide = 0x10, kCancel = 0x20;
// Left and top of each tab, by tab index; the same index picks the tab's frame in the animation.
constexpr int32_t kTabPositions[GalleryScreen::kTabs][2] = {{361, 5}, {465, 5}, {585, 5}};

// Numbers count from 1, so 0 must not be passed. A sound that is not loaded is skipped silently.
void PlaySystem(int number) {
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

AniFile* AcquireAni() { return AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kGalleryAni, 0) : nullptr; }
// Gives back the reference AcquireAni took and clears the caller's pointer, so a second call does
// nothing.
void ReleaseAni(AniFile*& ani) {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

ImageSurface* LoadThumbnail(const char* name) {
  ImageCache* cache = AdvImageCache();
  return cache != nullptr ? cache->Acquire(AdvGroups[kGroupThumbnail], name, 0) : nullptr;
}
ImageSurface* LoadThumbnail(int32_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "Thum_%03d.bmp", number);
  return LoadThumbnail(name);
}

// Right and bottom edges are outside, so two rectangles that touch never both claim the same
// pixel.
bool Inside(const RECT& r, int32_t px, int32_t py) {
  return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

// Additive green fill and outline, the focus mark of tabs and thumbnails.
void FocusMark(ImageSurface* s, const RECT& r, int32_t level) {
  const uint16_t green = PackPixel(g_PixelFormat, 0, 255, 0);
  s->FillRect(r.left, r.top, r.right, r.bottom, green, kDrawAdditive, level);
  s->FrameRect(r.left, r.top, r.right, r.bottom, green, kDrawAdditive, level);
}

}  // namespace

// ---------------------------------------------------------------------------
// Tabs
// ---------------------------------------------------------------------------

void GalleryTab::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  layer = 1;
  index = p[1];
  x = p[2];
  y = p[3];
  ani = AcquireAni();
}

void GalleryTab::Term() { ReleaseAni(ani); }

void GalleryTab::Update() {
  // Focus starts the mark at 256 and this lowers it by 16 per update, so it settles at 128 after
  // eight updates.
  if (focused != 0 && highlight > 128) highlight = std::max(highlight - 16, 128);
}

void GalleryTab::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (visible == 0 || s == nullptr || ani == nullptr) return;
  ani->DrawFrame(s, x, y, index, 0, kDrawCopy, 256);
  // The mark takes its bounds from the drawn cell, as Contains does, so the marked area is also
  // the area the mouse hits.
  const SpriteCell* cell = ani->CellAt(index, 0);
  if (focused != 0 && cell != nullptr) {
    RECT r{};
    cell->GetBounds(&r, x, y);
    FocusMark(s, r, highlight);
  }
}

void GalleryTab::Focus() {
  focused = 1;
  highlight = 256;
}

bool GalleryTab::Contains(int32_t px, int32_t py) const {
  const SpriteCell* cell = ani != nullptr ? ani->CellAt(index, 0) : nullptr;
  if (cell == nullptr) return false;
  RECT r{};
  cell->GetBounds(&r, x, y);
  return Inside(r, px, py);
}

// ---------------------------------------------------------------------------
// Thumbnails
// ---------------------------------------------------------------------------

void GalleryThumbnail::Setup(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  layer = 1;
  entry = p[1];
  x = p[2];
  y = p[3];
  // Starts negative for a delayed entrance: Update counts it up by one, and no strip changes until
  // it reaches 1.
  progress = p[8];  // the appearance delay, counting up to the strips
  cycle = p[9];
  for (int32_t& level : strips) level = 256;
}

// Pictures and ids are filled in step, without gaps: if only columns 0 and 2 were seen, they land
// in slots 0 and 1. A picture that failed to load leaves its id out too.
void GalleryThumbnail::Keep(ImageSurface* picture, int32_t cgId) {
  if (picture == nullptr || pictureCount >= kMaxPictures) return;
  pictures[pictureCount] = picture;
  ids[pictureCount] = cgId;
  ++pictureCount;
}

void GalleryThumbnail::ShowNoData() {
  available = 0;
  // The id -1 marks a placeholder that has no full picture to show.
  Keep(LoadThumbnail(kNoDataPicture), -1);
}

void CgModeThumbnail::Init(const ObjectParams* params) {
  Setup(params);
  // A last page that is not full still gets sixteen thumbnails; those past the end are marked
  // noData, so Draw skips them and they cannot be chosen.
  if (entry < 0 || entry >= std::min(CgModeEntries, kCgInfoRows)) {
    noData = 1;
    ShowNoData();
    return;
  }
  const CgInfoRow& row = CGInfo[entry];
  for (int c = 0; c < kCgColumns; ++c) {
    const int32_t cg = row.cg[c];
    // Unseen pictures and unused columns (negative) are passed over silently; only a number past
    // the picture table is reported.
    if (g_SystemBlock.CgSeenFlags[entry][c] == 0 || cg < 0) continue;
    if (cg >= kVisualInfoRows) {
      SYS_DebugPrint("CG mode: entry %d lists picture %d outside the %d event pictures; it is left out", entry, cg,
                     kVisualInfoRows);
      continue;
    }
    Keep(LoadThumbnail(cg), cg);
  }
  if (pictureCount > 0)
    available = 1;
  else
    ShowNoData();
}

void CgAlbumThumbnail::Init(const ObjectParams* params) {
  Setup(params);
  if (entry < 0 || entry >= kSceneInfoRows) {
    noData = 1;
    ShowNoData();
    return;
  }
  const SceneInfoRow& row = SceneInfo[entry];
  // One reached flow row is enough to make the scene available; the others need not be reached.
  for (const uint32_t flowRow : row.flowRows) {
    if (flowRow >= static_cast<uint32_t>(kFlowRows)) {
      SYS_DebugPrint("scene album: scene %d names flow row %u outside the %d rows; it counts as not reached", entry,
                     flowRow, kFlowRows);
      continue;
    }
    if (g_SystemBlock.FlowFlags[flowRow][2] != 0) available = 1;
  }
  if (available == 0) {
    ShowNoData();
    return;
  }
  for (const int32_t number : row.thumbs)
    if (number >= 0) Keep(LoadThumbnail(number), number);
}

// Each kept picture holds one cache reference, the placeholder included, and it is given back
// here.
void GalleryThumbnail::Term() {
  ImageCache* cache = AdvImageCache();
  for (int i = 0; i < pictureCount; ++i) {
    if (cache != nullptr) cache->Release(pictures[i]);
    pictures[i] = nullptr;
  }
  pictureCount = 0;
}

void GalleryThumbnail::Update() {
  // Appearing (0) and closing (2) share one clock. Each update lets one more strip start, and each
  // started strip drops from 256 by 32, reaching 0 in eight updates. From progress -4, strip 0
  // starts on the fifth update and strip 1 on the sixth.
  if (state == 0 || state == 2) {
    progress = std::min(progress + 1, kStrips);
    for (int k = 0; k < progress; ++k) strips[k] = std::max(strips[k] - 32, 0);
    // The last strip starts last, so once it is at 0 all the others are too. An appearing
    // thumbnail then becomes choosable, a closing one ends itself.
    if (progress >= kStrips && strips[kStrips - 1] == 0) {
      if (state == 0) {
        state = 1;
      } else {
        Kill();
      }
    }
  } else if (state == 1 && focused != 0 && highlight > 128) {
    highlight = std::max(highlight - 16, 128);
  }
  // The pictures take turns every 16 frames; one picture (or none) stays.
  if (++cycle >= 16) {
    cycle = 0;
    if (pictureCount >= 2) shownIndex = (shownIndex + 1) % pictureCount;
  }
}

void GalleryThumbnail::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (visible == 0 || noData != 0 || s == nullptr || pictureCount == 0) return;
  // Keeps the index within the pictures that were kept.
  ImageSurface* picture = pictures[std::min(shownIndex, pictureCount - 1)];
  if (state == 1) {
    picture->Draw(s, x, y, kDrawCopy, 256);
    if (focused != 0) FocusMark(s, RECT{x - 1, y - 1, x + kWidth + 1, y + kHeight + 1}, highlight);
    return;
  }
  for (int k = 0; k < kStrips; ++k) {
    // While appearing, a strip still at 256 has not started and is left undrawn; while closing,
    // 256 is the full picture and must be drawn.
    if (state == 0 && strips[k] >= 256) continue;
    const RECT band{0, 16 * k, kWidth, 16 * k + 16};
    picture->DrawRect(s, x, y + 16 * k, &band, state == 0 ? kDrawGlitch : CloseMode(), strips[k]);
  }
}

// Resets the strips and starts from 0 without the entrance delay, so all rows close together. The
// object kills itself at the end, so the owner should drop its pointer.
void GalleryThumbnail::BeginClose() {
  progress = 0;
  for (int32_t& level : strips) level = 256;
  state = 2;
}

void GalleryThumbnail::Focus() {
  focused = 1;
  highlight = 256;
}

bool GalleryThumbnail::Contains(int32_t px, int32_t py) const {
  return Inside(RECT{x, y, x + kWidth, y + kHeight}, px, py);
}

// ---------------------------------------------------------------------------
// The screens
// ---------------------------------------------------------------------------

int32_t GalleryScreen::Pages() const { return Album() ? kAlbumPages : std::max((CgModeEntries + 15) / 16, 1); }

void GalleryScreen::Init(const ObjectParams*) {
  Register() = this;
  layer = 1;
  focusedTab = focusedThumb = -1;
  // The remembered page is clamped to the album's pages; the picture viewer opens on page 0.
  page = Album() ? std::clamp(CgAlbumPage, 0, kAlbumPages - 1) : 0;
  ani = AcquireAni();
  if (ani == nullptr) SYS_DebugPrint("gallery: \"%s\" could not be loaded; the screen is drawn without it", kGalleryAni);
  for (int k = 0; k < kTabs; ++k) {
    ObjectParams p;
    p[1] = k;
    p[2] = kTabPositions[k][0];
    p[3] = kTabPositions[k][1];
    tabs[k] = static_cast<GalleryTab*>(AdvAddObject(NewTab(), &p));
  }
  AdvShowCg(Album() ? kAlbumBackground : kCgModeBackground);
  AdvFadeIn(20);
}

void GalleryScreen::Term() {
  // Clears the registration only if it is still this screen's own, so that of another screen is
  // left alone.
  if (Register() == this) Register() = nullptr;
  ClosePopup();
  for (GalleryTab*& t : tabs) {
    if (t != nullptr) t->Kill();
    t = nullptr;
  }
  for (GalleryThumbnail*& t : thumbnails) {
    if (t != nullptr) t->Kill();
    t = nullptr;
  }
  ReleaseAni(ani);
}

void GalleryScreen::BuildPage() {
  // The old thumbnails play out their closing on their own while the new ones take over their
  // slots.
  for (GalleryThumbnail*& t : thumbnails)
    if (t != nullptr) t->BeginClose();
  for (int i = 0; i < kThumbnails; ++i) {
    ObjectParams p;
    // Slot 5 on page 2 becomes entry 37, at x 181 and y 156, with a delay of -8; each row down
    // starts four updates later than the one above.
    p[1] = 16 * page + i;
    p[2] = 148 * (i % 4) + 33;
    p[3] = 106 * (i / 4) + 50;
    p[8] = -4 * (i / 4 + 1);
    // A start of 0 or 1 keeps the thumbnails from all changing pictures on the same frame.
    p[9] = plat::Rand() % 2;
    thumbnails[i] = static_cast<GalleryThumbnail*>(AdvAddObject(NewThumbnail(), &p));
    if (i == focusedThumb) thumbnails[i]->Focus();
  }
  if (focusedThumb >= 0) OpenPopup();
}

// Of focusedTab and focusedThumb at most one is 0 or more; both focus methods clear the other, and
// Choose relies on it.
void GalleryScreen::FocusTab(int32_t index) {
  ClosePopup();
  if (focusedTab >= 0) tabs[focusedTab]->Unfocus();
  if (focusedThumb >= 0) thumbnails[focusedThumb]->Unfocus();
  focusedThumb = -1;
  focusedTab = index;
  tabs[index]->Focus();
  PlaySystem(1);
}

void GalleryScreen::FocusThumb(int32_t index) {
  ClosePopup();
  if (focusedTab >= 0) tabs[focusedTab]->Unfocus();
  if (focusedThumb >= 0) thumbnails[focusedThumb]->Unfocus();
  focusedTab = -1;
  focusedThumb = index;
  thumbnails[index]->Focus();
  // OpenPopup reads focusedThumb, so it comes after the new index is set; the old popup was closed
  // first because there is only one popup pointer.
  OpenPopup();
  PlaySystem(1);
}

void GalleryScreen::SetShown(int32_t shown) {
  for (GalleryTab* t : tabs) t->visible = shown;
  for (GalleryThumbnail* t : thumbnails)
    if (t != nullptr) t->visible = shown;
}

void GalleryScreen::Leave() {
  AdvFadeOut(20);
  SetShown(0);
  ClosePopup();
  if (Album()) {
    // Variable 63 carries the album's result: the chosen entry, or -1 when the player leaves
    // without choosing.
    if (g_GameState != nullptr) g_GameState->variables[63] = -1;
    state = 3;
  } else {
    state = 6;
  }
}

// Input is ignored until all sixteen thumbnails have finished appearing and no fade is running,
// which also guarantees that the slots used below are filled.
void GalleryScreen::Choose() {
  for (const GalleryThumbnail* t : thumbnails)
    if (t == nullptr || t->state != 1) return;
  if (ActiveTransition != nullptr) return;
  // With nothing focused yet, as on first opening, the first thumbnail takes the focus before
  // input is read.
  if (focusedTab < 0 && focusedThumb < 0) {
    focusedThumb = 0;
    thumbnails[0]->Focus();
    OpenPopup();
  }
  const int32_t mx = MouseRecord.x, my = MouseRecord.y;
  const int32_t i = focusedThumb;
  const bool leftClick = (MouseRecord.buttons & mousebits::PrimaryPressed) != 0;
  // The tabs sit both above the top row and below the bottom row. Going to them stores the grid
  // column, and leaving them stores the tab, so passing through returns to the same column: up
  // from slot 2 and up again lands on slot 14.
  if ((GamePad.repeat & kUp) != 0) {
    if (i >= 0 && i < 4) {
      column = i % 4;
      FocusTab(rememberedTab);
    } else if (i >= 0) {
      FocusThumb(i - 4);
    } else {
      rememberedTab = focusedTab;
      FocusThumb(12 + column);
    }
  } else if ((GamePad.repeat & kDown) != 0) {
    if (i >= 12) {
      column = i % 4;
      FocusTab(rememberedTab);
    } else if (i >= 0) {
      FocusThumb(i + 4);
    } else {
      rememberedTab = focusedTab;
      FocusThumb(column);
    }
  } else if ((GamePad.repeat & (kLeft | kRight)) != 0) {
    // Left is a step of 3 modulo 4, which wraps within the row: from slot 4 it goes to 7. For the
    // tabs the matching backward step is 2.
    const int32_t step = (GamePad.repeat & kLeft) != 0 ? 3 : 1;
    if (i >= 0)
      FocusThumb(i / 4 * 4 + (i % 4 + step) % 4);
    else
      FocusTab((focusedTab + (step == 3 ? 2 : 1)) % kTabs);
  } else if ((GamePad.pressed & kDecide) != 0 ||
             (leftClick && ((focusedTab >= 0 && tabs[focusedTab]->Contains(mx, my)) ||
                            (i >= 0 && thumbnails[i]->Contains(mx, my))))) {
    if (i >= 0) {
      if (thumbnails[i]->available == 0) {
        PlaySystem(5);
        return;
      }
      PlaySystem(2);
      AdvFadeOut(40);
      SetShown(0);
      if (Album()) {
        ClosePopup();
        if (g_GameState != nullptr) g_GameState->variables[63] = thumbnails[i]->entry;
      } else {
        variant = 0;
      }
      state = 3;
    } else if (focusedTab == 0 || focusedTab == 1) {
      PlaySystem(2);
      // Wraps both ways: back from page 0 of 3 gives page 2. State 1 then builds the new page.
      page = focusedTab == 0 ? (page + Pages() - 1) % Pages() : (page + 1) % Pages();
      KeepPage();
      state = 1;
    } else {
      PlaySystem(2);
      Leave();
    }
  } else if ((MouseRecord.buttons & mousebits::SecondaryPressed) != 0 || (GamePad.pressed & kCancel) != 0) {
    PlaySystem(4);
    Leave();
  } else if (MouseMoved != 0) {
    for (int k = 0; k < kTabs; ++k)
      if (k != focusedTab && tabs[k]->Contains(mx, my)) {
        FocusTab(k);
        return;
      }
    for (int k = 0; k < kThumbnails; ++k)
      if (k != focusedThumb && thumbnails[k]->Contains(mx, my)) {
        FocusThumb(k);
        return;
      }
  }
}

// States: 0 opening fade, 1 build the page, 2 choosing, 3 fading out of the grid after a choice, 4
// viewing a picture, 5 returning to the grid, 6 leaving the picture viewer. A state that follows a
// fade first waits for ActiveTransition to clear, so pictures are swapped only after the fade
// ends.
void GalleryScreen::Update() {
  switch (state) {
    case 0:
      if (ActiveTransition == nullptr) state = 1;
      break;
    case 1:
      BuildPage();
      state = 2;
      break;
    case 2:
      Choose();
      break;
    case 3:
      if (ActiveTransition != nullptr) break;
      // The album shows no picture itself: it ends here with its result already in variable 63.
      if (Album()) {
        AdvRemoveCg();
        Kill();
        break;
      }
      if (focusedThumb >= 0) AdvShowCg(thumbnails[focusedThumb]->KeptId(variant));
      AdvFadeIn(40);
      state = 4;
      break;
    case 4: {
      if (ActiveTransition != nullptr) break;
      const bool click = (MouseRecord.buttons & mousebits::PrimaryPressed) != 0;
      if ((GamePad.pressed & kDecide) != 0 || click) {
        // Each press moves to the entry's next kept picture; a negative id means there are no more
        // and leads back to the grid.
        ++variant;
        const int32_t next = focusedThumb >= 0 ? thumbnails[focusedThumb]->KeptId(variant) : -1;
        if (next < 0) {
          AdvFadeOut(40);
          state = 5;
        } else {
          AdvStartCrossfade(next, 80);
        }
        PlaySystem(2);
      } else if ((MouseRecord.buttons & mousebits::SecondaryPressed) != 0 || (GamePad.pressed & kCancel) != 0) {
        AdvFadeOut(40);
        state = 5;
        PlaySystem(4);
      }
      break;
    }
    case 5:
      if (ActiveTransition != nullptr) break;
      AdvRemoveCg();
      // The thumbnails were only hidden while viewing, so the page and the focus come back as they
      // were, without a rebuild.
      SetShown(1);
      AdvShowCg(kCgModeBackground);
      AdvFadeIn(40);
      state = 2;
      break;
    case 6:
      if (ActiveTransition != nullptr) break;
      AdvRemoveCg();
      Kill();
      break;
    default:
      break;
  }
}

void GalleryScreen::Draw() {
  ImageSurface* s = AdvRenderTarget;
  // The page counter belongs to the grid, so it is not drawn from state 3 on, while leaving or
  // viewing.
  if (state > 2 || s == nullptr || ani == nullptr) return;
  ani->DrawFrame(s, 427, 16, 2, page + 1, kDrawCopy, 256);
  ani->DrawFrame(s, 438, 16, 3, 0, kDrawCopy, 256);
  ani->DrawFrame(s, 449, 16, 2, Pages(), kDrawCopy, 256);
}

// ---------------------------------------------------------------------------
// The album's title popup
// ---------------------------------------------------------------------------

void CgAlbumScreen::OpenPopup() {
  // Only an available scene shows its title, so one not yet reached does not give it away.
  if (focusedThumb < 0 || thumbnails[focusedThumb] == nullptr || thumbnails[focusedThumb]->available == 0) return;
  const GalleryThumbnail* t = thumbnails[focusedThumb];
  if (t->entry < 0 || t->entry >= kSceneInfoRows) return;
  ObjectParams p;
  p[2] = t->x + 64;
  p[3] = t->y + 64;
  p.SetText(17, SceneInfo[t->entry].title);
  popup = AdvAddObject(new HelpChip, &p);
}

void CgAlbumScreen::ClosePopup() {
  if (popup != nullptr) popup->BeginClose();
  // The popup finishes closing on its own, so the pointer is dropped at once and a second call
  // does nothing.
  popup = nullptr;
}

ScreenObject* NewCgModeScreen() { return new CgModeScreen; }
ScreenObject* NewCgAlbumScreen() { return new CgAlbumScreen; }
