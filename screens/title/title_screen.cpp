/*
 * Runs the title as a state machine and the attract card as a timed show. TitleScreen waits for
 * its fade-in, creates the logo, maker picture and menu items as separate objects, then turns
 * mouse and pad input into a highlight or a choice. It keeps plain pointers to these children and
 * reads the last item's state to learn when input may start. The load and options screens suspend
 * choosing until their global pointers are null again; other choices leave a number for the script
 * and end the title.
 */
#include "screens/title/title.h"

#include <algorithm>
#include <cstdlib>

#include "engine/services.h"
#include "platform/random.h"
#include "screens/services.h"

namespace {

constexpr int32_t kFull = 256;
constexpr const char kLogoAni[] = "TITLE_LOGO.ani";
constexpr const char kMenuAni[] = "TITLE_MENU.ani";
constexpr const char kMakerPicture[] = "TITLE_ZEFA2002.bmp";
constexpr const char kDemoAni[] = "Demo.ani";
constexpr const char kDemoSound[] = "Title03.wav";
constexpr int32_t kLoadStarted = 7;  // the system state of a load begun from the load menu
constexpr uint32_t kScriptRuns = 1;  // the wait mode that lets the script run

// Numbers start at 1, since the table is indexed with number - 1; an empty slot plays nothing.
void PlaySystem(int number) {
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

// Returns null when there is no bank or the load fails. The objects keep that null and their Draw
// tests for it, so a missing member costs only the picture.
AniFile* AcquireAni(const char* name, int32_t key, const char* who) {
  AniFile* ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), name, key) : nullptr;
  if (ani == nullptr) SYS_DebugPrint("%s: \"%s\" cannot be loaded; it is not drawn", who, name);
  return ani;
}
// Clears the caller's pointer, so a second Term releases nothing twice.
void ReleaseAni(AniFile*& ani) {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

bool NewLeftClick() { return (MouseRecord.buttons & mousebits::PrimaryPressed) != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Logo and maker picture
// ---------------------------------------------------------------------------

void TitleLogo::Init(const ObjectParams*) {
  ani_ = AcquireAni(kLogoAni, 1, "TitleLogo");
  x = 320;
  y = 384;
  progress = 0;
  layer = 1;
}

// Steps of 16 reach 256 in 16 updates, after which the logo rests in state 1; state 4 counts down
// at the same pace.
void TitleLogo::Update() {
  if (state == 0) {
    progress += 16;
    if (progress >= kFull) {
      progress = kFull;
      state = 1;
    }
  } else if (state == 4) {
    progress -= 16;
    if (progress <= 0) Kill();
  }
}

void TitleLogo::Draw() {
  if (dead != 0 || ani_ == nullptr || AdvRenderTarget == nullptr) return;
  ani_->DrawFrame(AdvRenderTarget, x, y, 0, 0, kDrawAdditive, progress);
  ani_->DrawFrame(AdvRenderTarget, x, y, 0, 1, kDrawAlpha, progress);
}

// Closing starts from full strength even when the fade-in was not finished.
void TitleLogo::BeginClose() {
  state = 4;
  progress = kFull;
}

void TitleLogo::Term() { ReleaseAni(ani_); }

void MakerLogoPicture::Init(const ObjectParams*) {
  ImageCache* cache = AdvImageCache();
  image = cache != nullptr ? cache->Acquire(AdvMainGroup(), kMakerPicture, 1) : nullptr;
  if (image == nullptr) SYS_DebugPrint("MakerLogoPicture: \"%s\" cannot be loaded; it is not drawn", kMakerPicture);
  x = 320;
  y = 450;
  progress = kFull;
  layer = 1;
}

// Progress is the amount of tearing: 256 is widest and invisible, 0 is straight and fully shown.
// Closing counts up from whatever is left, so a close while the picture settles does not jump.
void MakerLogoPicture::Update() {
  if (state == 0) {
    if (progress > 0) progress = std::max(0, progress - 16);
  } else if (state == 1) {
    progress += 16;
    if (progress >= kFull) Kill();
  }
}

void MakerLogoPicture::Draw() {
  if (dead != 0 || image == nullptr || AdvRenderTarget == nullptr) return;
  const int32_t h = image->height;
  const int32_t m = h / 2;
  for (int32_t r = 0; r < h; ++r) {
    // Each row takes a new offset in each call: with progress 256 a Rand of 200 gives 200 - 128 =
    // 72. It is then scaled by the distance from the middle row, which stays in place. The test
    // for 0 also keeps the remainder from dividing by zero.
    const int32_t d = progress > 0 ? plat::Rand() % progress - progress / 2 : 0;
    // A picture under two rows has no half height to tear about.
    const int32_t shift = m > 0 ? std::abs(r - m) * d / m : 0;
    const RECT row{0, r, image->width, r + 1};
    image->DrawRect(AdvRenderTarget, x + shift, y + r, &row, kDrawAdditive, kFull - progress);
  }
}

void MakerLogoPicture::BeginClose() { state = 1; }

void MakerLogoPicture::Term() {
  if (image != nullptr && AdvImageCache() != nullptr) AdvImageCache()->Release(image);
  image = nullptr;
}

// ---------------------------------------------------------------------------
// Menu items
// ---------------------------------------------------------------------------

void TitleMenu::Init(const ObjectParams* params) {
  ani_ = AcquireAni(kMenuAni, 1, "TitleMenu");
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  kind = std::clamp(p[1], 0, TitleScreen::kItems - 1);
  x = p[2];
  y = p[3];
  aniStep = kind;
  // Serves first as the start delay: item 0 does not wait, item 8 waits eight updates, so the
  // items come in one after another.
  progress = kind;
  layer = 1;
  // Must agree with the current = 0 that TitleScreen starts from.
  highlighted = kind == 0 ? 1 : 0;
  enabled = TitleScreen::ItemEnabled(kind) ? 1 : 0;
}

void TitleMenu::Update() {
  switch (state) {
    case 0:
      if (progress > 0) {
        --progress;
        break;
      }
      progress = 0;
      // Steps of 8, 7 and so on down to 1 add up to the total of 36, a slide that slows toward its
      // end.
      frames = 8;
      total = 36;
      state = 1;
      PlaySystem(6);
      break;
    case 1:
      progress += frames;
      if (--frames <= 0) {
        // The slide is over and progress now means the highlight's level, hence the jump from 36
        // to 256.
        progress = kFull;
        state = 2;
      }
      break;
    case 2:
      // A new highlight starts at 256 and sinks to 128 in eight updates, where it stays.
      if (highlighted != 0 && progress > 128) progress = std::max(128, progress - 16);
      break;
    case 3:
      progress += frames;
      if (--frames <= 0) Kill();
      break;
    default:
      break;
  }
}

void TitleMenu::Draw() {
  if (dead != 0 || ani_ == nullptr || AdvRenderTarget == nullptr) return;
  const int32_t mode = enabled != 0 ? kDrawAdditive : kDrawAlpha;
  const int32_t level = enabled != 0 ? kFull : 128;
  switch (state) {
    case 1:
      // Starts 120 pixels left of its place; after the first step of 8 the offset is -120 + 8 *
      // 120 / 36 = -94.
      ani_->DrawFrame(AdvRenderTarget, x - 120 + progress * 120 / total, y, 0, kind, mode, level);
      break;
    case 2:
      ani_->DrawFrame(AdvRenderTarget, x, y, 0, kind, mode, level);
      if (highlighted != 0) ani_->DrawFrame(AdvRenderTarget, x, y, 1, kind, kDrawAdditive, progress);
      break;
    case 3:
      ani_->DrawFrame(AdvRenderTarget, x - progress * 120 / total, y, 0, kind, mode, level);
      break;
    default:
      break;
  }
}

void TitleMenu::BeginClose() {
  state = 3;
  // Progress held the highlight's level until now and has to count the slide from 0 again.
  progress = 0;
  frames = 8;
  total = 36;
}

void TitleMenu::Term() { ReleaseAni(ani_); }

// Only for an item in state 2: during a slide progress is the position, and 256 would throw the
// item far off its place.
void TitleMenu::StartHighlight() {
  highlighted = 1;
  progress = kFull;
}

// The right and bottom edges are outside. Without its ani file an item cannot be hit by the mouse,
// though the pad can still choose it.
bool TitleMenu::Contains(int32_t px, int32_t py) const {
  const SpriteCell* cell = ani_ != nullptr ? ani_->CellAt(0, kind) : nullptr;
  if (cell == nullptr) return false;
  RECT r{};
  cell->GetBounds(&r, x, y);
  return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

// ---------------------------------------------------------------------------
// Title screen
// ---------------------------------------------------------------------------

bool TitleScreen::ItemEnabled(int32_t item) {
  const int32_t* unlock = g_SystemBlock.UnlockFlags;
  // Items 2 and 3 share one word, and items not named here are never locked. A locked item is
  // still shown and can be highlighted; Choosing refuses it.
  switch (item) {
    case 2:
    case 3:
      return unlock[3] != 0;
    case 4:
      return unlock[0] != 0;
    case 5:
      return unlock[2] != 0;
    case 6:
      return unlock[1] != 0;
    default:
      return true;
  }
}

void TitleScreen::Init(const ObjectParams*) {
  if (g_GameState != nullptr) g_GameState->Reset();
  SYS_ResetLoadouts();
  AdvClearBackLog();
  // Null children let BeginClose run before state 0 has created them.
  logo = nullptr;
  maker = nullptr;
  std::fill(std::begin(items), std::end(items), nullptr);
  current = 0;
  AdvShowCg(kBackground);
  AdvFadeIn(20);
  if (ActiveMenuBar != nullptr) MenuBar_SetKind(ActiveMenuBar, 0);
}

void TitleScreen::Term() { AdvWaitMode = kScriptRuns; }

// Ends the children at once, without their closing animations, and leaves the screen's own state
// to the caller.
void TitleScreen::BeginClose() {
  if (logo != nullptr) logo->Kill();
  if (maker != nullptr) maker->Kill();
  for (TitleMenu* item : items) {
    if (item != nullptr) item->Kill();
  }
}

void TitleScreen::Update() {
  if (dead != 0) return;
  switch (state) {
    case 0: {
      if (ActiveTransition != nullptr) break;
      logo = new TitleLogo;
      AdvAddObject(logo, nullptr);
      maker = new MakerLogoPicture;
      AdvAddObject(maker, nullptr);
      int32_t row = 16;
      for (int32_t i = 0; i < kItems; ++i) {
        // A left-out item keeps a null slot and takes no row, so item 4 then stands at y 118
        // instead of 152.
        if (i == 3 && UpdateLevel2 == 0) continue;
        ObjectParams p;
        p[1] = i;
        p[2] = 12;
        p[3] = row;
        row += 34;
        items[i] = new TitleMenu;
        AdvAddObject(items[i], &p);
      }
      current = 0;
      state = 1;
      break;
    }
    case 1:
      // Item 8 has the longest delay, so once it has arrived the others have too. Input before
      // that could overwrite the progress of a slide.
      if (items[kItems - 1] == nullptr || items[kItems - 1]->state >= 2) state = 2;
      break;
    case 2:
      Choosing();
      break;
    case 3:
      if (ActiveTransition == nullptr) Kill();
      break;
    case 4:
      // A closed menu is not enough: while a load begun from it is under way, the title must not
      // take input again.
      if (ActiveSaveMenu == nullptr && AdvSystemState != kLoadStarted) {
        AdvFinishTransition();
        state = 5;
        // Undoes the play mode that Choose set for items 2 and 3.
        AdvPlayMode = 0;
      }
      break;
    case 5:
      if (ActiveTransition == nullptr) state = 2;
      break;
    case 6:
      if (ActiveConfigScreen == nullptr) {
        AdvFinishTransition();
        state = 5;
      }
      break;
    default:
      break;
  }
}

// The present item or an empty slot changes nothing and makes no sound, which also covers a walk
// in Choosing that finds no other item.
void TitleScreen::MoveTo(int32_t item) {
  if (item == current || items[item] == nullptr) return;
  if (items[current] != nullptr) items[current]->StopHighlight();
  current = item;
  items[current]->StartHighlight();
  PlaySystem(1);
}

void TitleScreen::Choosing() {
  TitleMenu* here = items[current];
  // A click counts only on the item already highlighted. The hover test comes last, so a click
  // made while moving onto another item just highlights that item.
  const bool click = NewLeftClick() && here != nullptr && here->Contains(MouseRecord.x, MouseRecord.y);
  if (click || (GamePad.pressed & padbits::Z) != 0) {
    if (here == nullptr || here->enabled == 0) {
      PlaySystem(5);
      return;
    }
    Choose(current);
    PlaySystem(3);
    return;
  }
  if ((GamePad.repeat & padbits::Up) != 0) {
    int32_t i = current;
    // Adding kItems - 1 steps back without a negative remainder: 0 goes to 8. Empty slots are
    // passed over, so without item 3 the step from 4 ends at 2.
    do i = (i + kItems - 1) % kItems;
    while (items[i] == nullptr && i != current);
    MoveTo(i);
    return;
  }
  if ((GamePad.repeat & padbits::Down) != 0) {
    int32_t i = current;
    do i = (i + 1) % kItems;
    while (items[i] == nullptr && i != current);
    MoveTo(i);
    return;
  }
  // A pointer at rest is ignored, or it would pull the highlight back after a move by the pad.
  if (MouseMoved != 0) {
    for (int32_t i = 0; i < kItems; ++i) {
      if (i != current && items[i] != nullptr && items[i]->Contains(MouseRecord.x, MouseRecord.y)) {
        MoveTo(i);
        break;
      }
    }
  }
}

void TitleScreen::Choose(int32_t item) {
  switch (item) {
    case 1:
    case 2:
    case 3: {
      ScreenObject* menu = NewSaveMenu();
      // Tested before the play mode, the fade or the state is touched, so a failure leaves the
      // title in state 2.
      if (menu == nullptr) {
        SYS_DebugPrint("TitleScreen: the load menu could not be made; the title goes on choosing");
        return;
      }
      if (item == 2) AdvPlayMode = 1;
      if (item == 3) AdvPlayMode = 5;
      AdvStartCaptureFade(20, 0);
      ObjectParams p;
      p[8] = 0;
      AdvAddObject(menu, &p);
      // The menu must be in ActiveSaveMenu by the next Update, as state 4 takes null for closed;
      // state 6 relies on ActiveConfigScreen in the same way.
      state = 4;
      return;
    }
    case 7: {
      ScreenObject* config = NewConfigScreen();
      if (config == nullptr) {
        SYS_DebugPrint("TitleScreen: the configuration screen could not be made; the title goes on choosing");
        return;
      }
      AdvStartCaptureFade(20, 0);
      AdvAddObject(config, nullptr);
      state = 6;
      return;
    }
    default:
      // The children go at once, the item number becomes the script's result, and state 3 keeps
      // the screen alive until the fade-out ends.
      AdvFadeOut(20);
      BeginClose();
      state = 3;
      if (g_GameState != nullptr) g_GameState->variables[kVarConfirmResult] = item;
      AdvRemoveCg();
      return;
  }
}

// ---------------------------------------------------------------------------
// Attract card
// ---------------------------------------------------------------------------

void DemoController::Init(const ObjectParams*) {
  ActiveDemo = this;
  progress = 0;
  AdvAddObject(new DemoScreen, nullptr);
  if (ScreenObject* heartbeat = AdvMakeHeartbeat()) AdvAddObject(heartbeat, nullptr);
}

void DemoController::Update() {
  if (dead != 0) return;
  if (++progress >= kFrames) Kill();
}

void DemoController::Term() {
  if (ActiveDemo == this) ActiveDemo = nullptr;
}

void DemoScreen::Init(const ObjectParams*) {
  ani_ = AcquireAni(kDemoAni, 1, "DemoScreen");
  sound_ = AdvSoundCache != nullptr ? AdvSoundCache->Acquire(AdvMainGroup(), kDemoSound) : nullptr;
  if (sound_ == nullptr) SYS_DebugPrint("DemoScreen: \"%s\" cannot be loaded; the card is silent", kDemoSound);
  // Eight updates of opening and 512 / 16 = 32 of flash make 40, the same length as
  // DemoController::kFrames; the two counters are separate and have to be changed together.
  progress = 8;
  layer = 1;
}

void DemoScreen::Update() {
  if (dead != 0) return;
  if (state == 0) {
    if (--progress <= 0) {
      if (sound_ != nullptr) sound_->PlayOnce();
      state = 1;
      progress = 512;
    }
  } else {
    progress -= 16;
    if (progress < 1) Kill();
  }
}

void DemoScreen::Draw() {
  if (dead != 0 || ani_ == nullptr || AdvRenderTarget == nullptr) return;
  if (state == 0) {
    // At progress 8 the card is flat at y 272; at 1 it has 224 / 256 of its height at y 244. Its
    // level falls from 256 to 32 meanwhile, before the flash begins at 512.
    ani_->DrawFrameScaled(AdvRenderTarget, 320, 240 + 4 * progress, 256, (8 - progress) * 32, 1, 0, kDrawAdditive,
                          progress * 32);
  } else {
    ani_->DrawFrame(AdvRenderTarget, 320, 240, 1, 0, kDrawAdditive, progress);
  }
}

void DemoScreen::Term() {
  if (sound_ != nullptr && AdvSoundCache != nullptr) AdvSoundCache->Release(sound_);
  sound_ = nullptr;
  ReleaseAni(ani_);
}

ScreenObject* NewTitleScreen() { return new TitleScreen; }
ScreenObject* NewDemoController() { return new DemoController; }
