/*
 * Runs the music room, where heard tracks can be played from two columns of fifteen rows and three
 * tabs play again, stop or leave. The screen's Update waits for the fade-in, adds the rows in
 * pairs, hands each frame to Choose, and after Leave waits for the fade-out before it removes the
 * picture and ends. Tabs and rows are separate objects that animate and draw themselves; the
 * screen tells them when to light up and asks them whether the pointer is inside. Once Choose has
 * run, exactly one tab or row is hovered, and key movement, clicks and decisions all start from
 * that one.
 */
#include "screens/soundmode/sound_mode.h"

#include <algorithm>

#include "engine/services.h"
#include "screens/services.h"

namespace {

constexpr const char kSoundModeAni[] = "SoundMode.Ani";
constexpr int32_t kBackgroundCg = 918;
constexpr uint16_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8, kDecide = 0x10, kCancel = 0x20;
// Left and top of each tab, indexed by its kind. Choose relies on this order: 0 plays the chosen
// track, 1 stops the music, 2 leaves.
constexpr int32_t kTabPositions[SoundModeScreen::kTabs][2] = {{386, 6}, {426, 6}, {585, 5}};

// Numbers count from 1, so number 1 plays entry 0 of the table. An empty entry is silently
// skipped.
void PlaySystem(int number) {
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

AniFile* AcquireAni() { return AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kSoundModeAni, 0) : nullptr; }
// Clears the caller's pointer as well, so a second call does nothing and each acquire is released
// at most once.
void ReleaseAni(AniFile*& ani) {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tabs
// ---------------------------------------------------------------------------

void SoundModeTab::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  layer = 1;
  kind = p[1];
  x = p[2];
  y = p[3];
  ani = AcquireAni();
}

void SoundModeTab::Term() { ReleaseAni(ani); }

void SoundModeTab::Update() {
  switch (state) {
    case 0:
      if (ActiveTransition == nullptr) state = 1;
      break;
    case 1:
      // A fresh highlight flashes at 256 and settles at 128 after eight updates, then holds there.
      if (highlighted != 0 && level > 128) level = std::max(level - 16, 128);
      break;
    case 2:
      // While closing, the level sinks by 16 an update, from 256 to 0 in sixteen, and the tab ends
      // itself at the bottom.
      level -= 16;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void SoundModeTab::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (shown == 0 || s == nullptr || ani == nullptr) return;
  ani->DrawFrame(s, x, y, 0, kind, kDrawCopy, 256);
  const SpriteCell* cell = ani->CellAt(0, kind);
  if (highlighted != 0 && cell != nullptr) {
    RECT r{};
    cell->GetBounds(&r, x, y);
    const uint16_t green = PackPixel(g_PixelFormat, 0, 255, 0);
    s->FillRect(r.left, r.top, r.right, r.bottom, green, kDrawAdditive, level);
    s->FrameRect(r.left, r.top, r.right, r.bottom, green, kDrawAdditive, level);
  }
}

void SoundModeTab::BeginClose() { state = 2; }

void SoundModeTab::Highlight() {
  highlighted = 1;
  level = 256;
}

// The hit area is the bounds of the tab's own cell, with right and bottom excluded. Without the
// animation no point hits, though the keys still reach the tab.
bool SoundModeTab::Contains(int32_t px, int32_t py) const {
  const SpriteCell* cell = ani != nullptr ? ani->CellAt(0, kind) : nullptr;
  if (cell == nullptr) return false;
  RECT r{};
  cell->GetBounds(&r, x, y);
  return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

// ---------------------------------------------------------------------------
// Track rows
// ---------------------------------------------------------------------------

SoundModeTrack::~SoundModeTrack() {
  delete row;
  delete bar;
}

// Composes the row once into two surfaces: the row itself and the bar laid over it when
// highlighted. Both are cleared before the animation is checked, so without it the row draws as
// empty surfaces.
void SoundModeTrack::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  layer = 1;
  track = p[1];
  x = p[2];
  y = p[3];
  heard = p[8];
  // The slide-in adds 8, 7, ... 1 to the progress, which makes 36, the total. Changing one of the
  // two numbers requires changing the other, or the row jumps at the end.
  frames = 8;
  total = 36;
  progress = 0;
  ani = AcquireAni();
  row = new ImageSurface(kWidth, kHeight, 1);
  bar = new ImageSurface(kWidth, kHeight, 1);
  row->Clear();
  bar->Clear();
  if (ani == nullptr) return;
  // An unheard track shows its number and plate darkened, and no title.
  const int32_t mode = heard != 0 ? kDrawCopy : kDrawDarken;
  const int32_t at = heard != 0 ? 256 : 128;
  ani->DrawFrame(row, 0, 0, 2, track, mode, at);
  ani->DrawFrame(row, 43, 0, 1, 0, mode, at);
  ani->DrawFrame(bar, 0, 0, 4, 0, mode, at);
  if (heard != 0) ani->DrawFrame(row, 170, 17, 3, track, kDrawAdditive, 256);
}

void SoundModeTrack::Term() {
  delete row;
  row = nullptr;
  delete bar;
  bar = nullptr;
  ReleaseAni(ani);
}

void SoundModeTrack::Update() {
  if (state == 0) {
    // Steps shrink each update, so the row slows as it arrives: progress runs 8, 15, 21, 26, 30,
    // 33, 35, 36, and the eighth update ends the slide.
    progress += frames;
    --frames;
    if (frames <= 0) state = 1;
  } else if (state == 1 && highlighted != 0 && level > 128) {
    level = std::max(level - 16, 128);
  }
}

void SoundModeTrack::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (shown == 0 || s == nullptr || row == nullptr) return;
  if (state == 0) {
    // The row drops in from 64 pixels above its place while fading in. At progress 8 it stands 50
    // pixels high (64 * 8 / 36 = 14) with alpha 56.
    row->Draw(s, x, y + 64 * progress / total - 64, kDrawAlpha, 256 * progress / total);
    return;
  }
  row->Draw(s, x, y, kDrawCopy, 256);
  if (highlighted == 0) return;
  // The plate is added over itself at the same offset of 43 that Init used, so the two must stay
  // aligned.
  if (ani != nullptr) ani->DrawFrame(s, x + 43, y, 1, 0, kDrawAdditive, level);
  bar->Draw(s, x, y, kDrawGlitch, level);
}

void SoundModeTrack::Highlight() {
  highlighted = 1;
  level = 256;
}

bool SoundModeTrack::Contains(int32_t px, int32_t py) const {
  return px >= x && px < x + kWidth && py >= y && py < y + kHeight;
}

// ---------------------------------------------------------------------------
// The screen
// ---------------------------------------------------------------------------

void SoundModeScreen::Init(const ObjectParams*) {
  ActiveSoundMode = this;
  layer = 1;
  hoveredTab = hoveredRow = -1;
  chosen = -1;
  ani = AcquireAni();
  if (ani == nullptr) SYS_DebugPrint("sound mode: \"%s\" could not be loaded; the screen is drawn without it", kSoundModeAni);
  for (int k = 0; k < kTabs; ++k) {
    ObjectParams p;
    p[1] = k;
    p[2] = kTabPositions[k][0];
    p[3] = kTabPositions[k][1];
    tabs[k] = static_cast<SoundModeTab*>(AdvAddObject(new SoundModeTab, &p));
  }
  AdvShowCg(kBackgroundCg);
  AdvFadeIn(20);
}

void SoundModeScreen::Term() {
  // Clears the register only if it still names this screen, so a successor is not unregistered.
  if (ActiveSoundMode == this) ActiveSoundMode = nullptr;
  for (SoundModeTab*& t : tabs) {
    if (t != nullptr) t->Kill();
    t = nullptr;
  }
  // Rows may still be null here if the screen ends before all of them were added.
  for (SoundModeTrack*& r : rows) {
    if (r != nullptr) r->Kill();
    r = nullptr;
  }
  ReleaseAni(ani);
}

// The old item is unlit before the indices change, as they are the only record of it. Setting one
// index and clearing the other keeps a single item hovered.
void SoundModeScreen::HoverTab(int32_t kind) {
  if (hoveredTab >= 0) tabs[hoveredTab]->Unhighlight();
  if (hoveredRow >= 0) rows[hoveredRow]->Unhighlight();
  hoveredRow = -1;
  hoveredTab = kind;
  tabs[kind]->Highlight();
  PlaySystem(1);
}

void SoundModeScreen::HoverRow(int32_t track) {
  if (hoveredTab >= 0) tabs[hoveredTab]->Unhighlight();
  if (hoveredRow >= 0) rows[hoveredRow]->Unhighlight();
  hoveredTab = -1;
  hoveredRow = track;
  rows[track]->Highlight();
  PlaySystem(1);
}

// Hides tabs and rows at once, so only the picture fades. It needs every row to exist, which holds
// because only Choose calls it.
void SoundModeScreen::Leave(int system) {
  AdvFadeOut(20);
  for (SoundModeTab* t : tabs) t->shown = 0;
  for (SoundModeTrack* r : rows) r->shown = 0;
  AdvFadeOutBgm(1000);
  PlaySystem(system);
  state = 3;
}

void SoundModeScreen::Choose() {
  // No input counts until the last row has finished sliding in.
  for (const SoundModeTrack* r : rows)
    if (r->state == 0) return;
  if (ActiveTransition != nullptr) return;
  // The first frame of input starts on row 0, lit without a sound. From here on, a negative row
  // index means that a tab is hovered.
  if (hoveredTab < 0 && hoveredRow < 0) {
    hoveredRow = 0;
    rows[0]->Highlight();
  }
  const int32_t mx = MouseRecord.x, my = MouseRecord.y;
  const bool leftClick = (MouseRecord.buttons & mousebits::PrimaryPressed) != 0;
  const bool rightClick = (MouseRecord.buttons & mousebits::SecondaryPressed) != 0;
  const int32_t t = hoveredRow;
  if ((GamePad.repeat & kUp) != 0) {
    if (t >= 0) {
      // Rows 0 and 15 head the two columns, so up from either returns to the remembered tab; from
      // row 16 it goes to 15.
      if (t % 15 == 0) HoverTab(lastTab); else HoverRow(t - 1);
    } else {
      lastTab = hoveredTab;
      HoverRow(14);
    }
  } else if ((GamePad.repeat & kDown) != 0) {
    if (t >= 0) {
      if (t % 15 == 14) HoverTab(lastTab); else HoverRow(t + 1);
    } else {
      lastTab = hoveredTab;
      HoverRow(0);
    }
  } else if ((GamePad.repeat & (kLeft | kRight)) != 0) {
    if (t >= 0) {
      // Sideways keeps the height and swaps columns: row 3 goes to 18 and back.
      HoverRow(t < 15 ? t + 15 : t - 15);
    } else {
      // Two steps forward among three tabs equal one step back, which avoids a negative remainder:
      // left from tab 0 gives 2.
      const int32_t step = (GamePad.repeat & kLeft) != 0 ? 2 : 1;
      HoverTab((hoveredTab + step) % kTabs);
    }
  } else if ((GamePad.pressed & kDecide) != 0 ||
             (leftClick && ((hoveredTab >= 0 && tabs[hoveredTab]->Contains(mx, my)) ||
                            (t >= 0 && rows[t]->Contains(mx, my))))) {
    if (hoveredTab == 0) {
      // Play before any choice only answers with the sound.
      if (chosen >= 0) AdvPlayBgm(chosen, 0);
      PlaySystem(2);
    } else if (hoveredTab == 1) {
      AdvStopBgm();
      PlaySystem(2);
    } else if (hoveredTab == 2) {
      Leave(2);
    } else if (rows[t]->heard == 0) {
      PlaySystem(5);
    } else {
      chosen = t;
      AdvPlayBgm(t, 0);
      PlaySystem(2);
    }
  } else if (rightClick || (GamePad.pressed & kCancel) != 0) {
    Leave(4);
  } else if (MouseMoved != 0) {
    // The hovered item is skipped, so moving within it does not restart its flash and sound. Over
    // empty ground the last highlight stays.
    for (int k = 0; k < kTabs; ++k)
      if (k != hoveredTab && tabs[k]->Contains(mx, my)) {
        HoverTab(k);
        return;
      }
    for (int r = 0; r < kTracks; ++r)
      if (r != hoveredRow && rows[r]->Contains(mx, my)) {
        HoverRow(r);
        return;
      }
  }
}

void SoundModeScreen::Update() {
  switch (state) {
    case 0:
      if (ActiveTransition == nullptr) {
        rowCounter = 0;
        state = 1;
      }
      break;
    case 1:
      // Each update adds one row to both columns, 0 with 15 up to 14 with 29, so the rows arrive
      // in a cascade. State 2 follows only after the fifteenth pair, which lets Choose use every
      // row unchecked.
      for (const int32_t track : {rowCounter, rowCounter + 15}) {
        ObjectParams p;
        p[1] = track;
        p[2] = SoundModeRowX(track);
        p[3] = SoundModeRowY(track);
        // Read once as the row is made; a flag that changes later does not alter a row already
        // shown.
        p[8] = g_SystemBlock.BgmHeardFlags[track] != 0 ? 1 : 0;
        rows[track] = static_cast<SoundModeTrack*>(AdvAddObject(new SoundModeTrack, &p));
      }
      if (++rowCounter > 14) state = 2;
      break;
    case 2:
      Choose();
      break;
    case 3:
      // The picture must stay until the fade-out has finished, or it would vanish in mid-fade.
      if (ActiveTransition == nullptr) {
        AdvRemoveCg();
        Kill();
      }
      break;
    default:
      break;
  }
}

ScreenObject* NewSoundModeScreen() { return new SoundModeScreen; }
