/*
 * Runs the menu that stores the current run's replay in a slot or starts playback of a stored one.
 * Choosing a row opens a confirm dialog, and in load mode also a panel for picking the start
 * stage; Answer then acts on the dialog's result. Rows draw from ReplaySlotTable, which KeepRun
 * updates after a successful copy. The panel and its arrows are separate screen objects held by
 * plain pointers, so closing has to kill them and clear those pointers. The panel is stepped by
 * Update through opening, flash, choice and closing, with progress and frames changing meaning
 * between the states.
 */
#include "screens/replay_menu/replay_menu.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/files.h"
#include "screens/replay_menu/replay_texts.h"
#include "screens/services.h"

namespace {

constexpr const char kGameMenuAni[] = "GameMenu.ani";
constexpr int32_t kHoldForTens = 24;
// A kept replay is read whole before it is copied; no run's file comes near.
constexpr size_t kMaxReplayFile = size_t{64} << 20;

// Sound numbers start at 1, so number 0 would index before the table. A sound that is not loaded
// is skipped.
void PlaySystem(int number) {
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

uint16_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return PackPixel(g_PixelFormat, r, g, b); }

void Text(ImageSurface* image, int font, const char* text, int32_t x, int32_t y, uint16_t colour) {
  if (BitmapFont* f = AdvFonts[font]) f->DrawText(image, text, x, y, colour, Rgb(8, 8, 8), 8);
}

AniFile* AcquireMenuAni() {
  return AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kGameMenuAni, 0) : nullptr;
}

// Takes the pointer by reference and clears it, so a second call does nothing.
void ReleaseAni(AniFile*& ani) {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

// The name lives in one static buffer that the next call overwrites. KeepRun therefore finishes
// with the working name before it asks for the kept one.
const char* ReplayName(const char* format, int32_t number) {
  static char name[40];
  std::snprintf(name, sizeof name, format, number);
  return name;
}

// The file's last-write time into the slot's record.
void StampTime(ReplaySlotInfo& info, const char* name) {
  const auto path = plat::fs::ResolveExisting(name);
  struct stat st {};
  // If the file cannot be found or queried, the record keeps the date it had.
  if (!path || ::stat(path->c_str(), &st) != 0) return;
  std::tm t{};
  const std::time_t written = st.st_mtime;
  localtime_r(&written, &t);
  // The tm structure counts years from 1900 and months from 0, while the record holds calendar
  // values.
  info.year = t.tm_year + 1900;
  info.month = t.tm_mon + 1;
  info.day = t.tm_mday;
  info.hour = t.tm_hour;
  info.minute = t.tm_min;
  info.second = t.tm_sec;
}

}  // namespace

// ---------------------------------------------------------------------------
// ReplayRow
// ---------------------------------------------------------------------------

void ReplayRow::DrawRow(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  slot = std::clamp(p[12], 0, kReplaySlots - 1);
  char text[40];
  // Slot 98 prints as "99" and slot 99 as "100"; the third digit is made room for by starting 8
  // pixels further left.
  std::snprintf(text, sizeof text, slot < 99 ? "%02d" : "%03d", slot + 1);
  Text(image, 1, text, slot < 99 ? 52 : 44, 12, Rgb(255, 255, 255));
  const ReplaySlotInfo& info = ReplaySlotTable[slot];
  // A negative stage marks an empty slot. The hasData flag set in each branch is what ChooseRow
  // tests before it allows a load.
  if (info.stage < 0) {
    Text(image, 1, "NO DATA", 80, 12, Rgb(255, 128, 128));
    Text(image, 0, "--/--/--", 466, 15, Rgb(255, 255, 0));
    Text(image, 0, "--:--:--", 526, 15, Rgb(255, 255, 0));
    hasData = 0;
  } else {
    std::snprintf(text, sizeof text, "STAGE %d", info.stage + 1);
    Text(image, 1, text, 80, 12, Rgb(0, 255, 255));
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", info.year % 100, info.month % 100, info.day % 100);
    Text(image, 0, text, 466, 15, Rgb(255, 255, 0));
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", info.hour % 100, info.minute % 100, info.second % 100);
    Text(image, 0, text, 526, 15, Rgb(255, 255, 0));
    hasData = 1;
  }
  if (p[13] != 0) StartBlink();
}

// ---------------------------------------------------------------------------
// ReplayStageArrow
// ---------------------------------------------------------------------------

void ReplayStageArrow::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  kind = p[1];
  x = p[2];
  y = p[3];
  offset = 0;
  direction = kind == 0 ? 1 : -1;
  highlight = 0;
  level = 256;
  ani = AcquireMenuAni();
}

void ReplayStageArrow::Term() { ReleaseAni(ani); }

void ReplayStageArrow::Update() {
  offset += direction;
  // The offset turns round at 8 and at -8. Draw halves it, so the arrow moves at most 4 pixels
  // either way.
  if (offset <= -8 || offset >= 8) direction = -direction;
  // A highlighted arrow fades from 256 to 128 in eight updates and then stays there.
  if (highlight != 0 && level > 128) level -= 16;
}

void ReplayStageArrow::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || ani == nullptr) return;
  if (highlight != 0)
    ani->DrawFrame(s, x, y + offset / 2, 8, kind + 1, kDrawGlitch, level);
  else
    ani->DrawFrame(s, x, y + offset / 2, 8, kind + 1, kDrawCopy, 256);
}

void ReplayStageArrow::StartHighlight() {
  highlight = 1;
  level = 256;
}

bool ReplayStageArrow::Contains(int32_t px, int32_t py) const {
  // The hit area is 32 by 16 pixels around the arrow's resting point, so the bobbing does not move
  // it.
  return px >= x - 16 && px < x + 16 && py >= y - 8 && py < y + 8;
}

// ---------------------------------------------------------------------------
// ReplayStageSelector
// ---------------------------------------------------------------------------

void ReplayStageSelector::Init(const ObjectParams* params) {
  // These edges must stay kWidth by kHeight apart, because the surfaces have that size while the
  // digits and arrows are placed from the edges.
  left = 232, top = 276, right = 408, bottom = 341;
  // Opening adds 6, 5, 4, 3, 2 and 1 to progress, which makes the 21 in panelTotal. Changing one
  // of the two means changing the other.
  frames = 6;
  panelTotal = 21;
  progress = 0;
  state = 1;
  selected = 0;
  // The stored stage is 0-based, so a stored 4 offers five stages. The lower bound of 1 keeps
  // Step's wrap valid.
  stageCount = std::max(params != nullptr ? (*params)[8] + 1 : 1, 1);
  ani = AcquireMenuAni();
  image = new ImageSurface(kWidth, kHeight, 0);
  image->FillRect(0, 0, kWidth, kHeight, Rgb(0, 64, 0), kDrawCopy, 256);
  const uint16_t grid = Rgb(0, 128, 0);
  for (int32_t gx = 0; gx < kWidth; gx += 16) image->DrawVLine(gx, 0, kHeight - 1, grid, kDrawCopy, 256);
  for (int32_t gy = 0; gy < kHeight; gy += 16) image->DrawHLine(0, kWidth - 1, gy, grid, kDrawCopy, 256);
  image2 = new ImageSurface(kWidth, kHeight, 0);
}

void ReplayStageSelector::Term() {
  delete image2;
  image2 = nullptr;
  MenuWidget::Term();
}

void ReplayStageSelector::Step(int32_t by) {
  // The hold counter in frames decides the step size, so it has to be raised after the call, not
  // before.
  const int32_t step = frames >= kHoldForTens ? 10 : 1;
  selected += by * step;
  // Passing an end lands on the opposite end and drops the excess: with 15 stages, 8 plus 10 gives
  // 0, and 3 minus 10 gives 14.
  if (selected > stageCount - 1) selected = 0;
  if (selected < 0) selected = stageCount - 1;
  PlaySystem(1);
}

void ReplayStageSelector::Update() {
  switch (state) {
    case 1:
      progress += frames;
      if (--frames <= 0) {
        progress = 256;
        state = 2;
      }
      break;
    case 2:
      // From here progress is a brightness that falls from 256 to 0 in eight updates.
      progress -= 32;
      if (progress <= 0) {
        progress = 0;
        state = 3;
        // The arrows appear only once the panel accepts input. BeginClose allows for them being
        // null, since the dialog can be answered earlier.
        for (int k = 0; k < 2; ++k) {
          ObjectParams p;
          p[1] = k;
          p[2] = 320;
          p[3] = k == 0 ? top + 10 : bottom - 10;
          arrows[k] = static_cast<ReplayStageArrow*>(AdvAddObject(new ReplayStageArrow, &p));
        }
        frames = 0;  // the hold counter
      }
      break;
    case 3: {
      using namespace mousebits;
      const int32_t mx = MouseRecord.x, my = MouseRecord.y;
      const bool button = (MouseRecord.buttons & (PrimaryHeld | SecondaryHeld | MiddleHeld)) != 0;
      const bool onArrow = currentArrow != nullptr && currentArrow->Contains(mx, my);
      // Now progress counts the frames a button has been down on the current arrow, and leaving
      // the arrow or releasing resets it.
      progress = button && onArrow ? progress + 1 : 0;  // the click counter
      const uint16_t upDown = padbits::Up | padbits::Down;
      // The pad goes before the mouse, and Up before Down, so at most one step is made per update.
      if ((GamePad.repeat & padbits::Up) != 0) {
        Step(1);
        ++frames;
      } else if ((GamePad.repeat & padbits::Down) != 0) {
        Step(-1);
        ++frames;
      } else if ((GamePad.held & upDown) != 0) {
        // Frames between two pad repeats count as held too, otherwise the switch to steps of ten
        // would depend on the repeat rate.
        ++frames;
      } else if (button) {
        // Steps on frame 1, then on 7, 9, 11 and so on. A press that began on the arrow reaches 24
        // held frames at count 25, which is the first step of ten.
        if (onArrow && (progress == 1 || (progress > 6 && progress % 2 == 1))) Step(currentArrow->kind == 0 ? 1 : -1);
        ++frames;
      } else {
        // Nothing held: the next press starts from single steps again.
        frames = 0;
        // The current arrow changes only while nothing is held and the mouse has moved, so
        // dragging off a pressed arrow does not select the other one.
        if (MouseMoved != 0) {
          for (ReplayStageArrow* a : arrows) {
            if (a == nullptr || a == currentArrow || !a->Contains(mx, my)) continue;
            if (currentArrow != nullptr) currentArrow->highlight = 0;
            currentArrow = a;
            a->StartHighlight();
            PlaySystem(1);
            break;
          }
        }
      }
      break;
    }
    case 4:
      progress -= 32;
      if (progress <= 0) Kill();
      break;
    default:
      break;
  }
}

// The panel's place is in screen coordinates, and dx and dy are subtracted from it. Zeros draw on
// the screen, while left and top draw into image2 from its corner.
void ReplayStageSelector::DrawContent(ImageSurface* s, int32_t dx, int32_t dy, int32_t imageMode,
                                      int32_t level) const {
  image->Draw(s, left - dx, top - dy, imageMode, level);
  if (ani == nullptr) return;
  ani->DrawFrame(s, left + 48 - dx, top + 32 - dy, 8, 0, kDrawAdditive, level);
  int32_t n = selected + 1;
  // Digits go from right to left, 20 pixels apart: stage 12 puts the 2 at right - 24 and the 1 at
  // right - 44.
  for (int32_t px = right - 24; n > 0 || px == right - 24; px -= 20, n /= 10)
    ani->DrawFrame(s, px - dx, top + 32 - dy, 6, n % 10, kDrawAdditive, level);
}

void ReplayStageSelector::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || image == nullptr) return;
  switch (state) {
    case 1: {
      const int32_t T = panelTotal != 0 ? panelTotal : 1;
      // The frame grows about the panel's centre. At progress 6 of 21 it is 50 by 18 pixels.
      const int32_t w = kWidth * progress / T, h = kHeight * progress / T;
      const int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
      s->FrameRect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, Rgb(56, 179, 133), kDrawAdditive, 256);
      break;
    }
    case 2:
      DrawContent(s, 0, 0, kDrawGlitch, progress);
      break;
    case 3:
      DrawContent(s, 0, 0, kDrawCopy, 256);
      break;
    case 4:
      if (image2 == nullptr) break;
      // The closing picture is composed on its own surface and then added to the screen, with
      // progress as the level of both steps. The surface is cleared first because it still holds
      // the previous frame.
      image2->Clear();
      DrawContent(image2, left, top, kDrawGlitch, progress);
      image2->Draw(s, left, top, kDrawAdditive, progress);
      break;
    default:
      break;
  }
}

// Works from whatever state the panel is in; the fade then takes eight updates before the panel
// kills itself. The selected stage is left untouched.
void ReplayStageSelector::BeginClose() {
  state = 4;
  progress = 256;
  for (ReplayStageArrow*& a : arrows) {
    if (a != nullptr) a->Kill();
    a = nullptr;
  }
  currentArrow = nullptr;
}

// ---------------------------------------------------------------------------
// ReplayMenu
// ---------------------------------------------------------------------------

void ReplayMenu::Init(const ObjectParams* params) {
  selector = nullptr;
  SaveMenu::Init(params);
}

SaveRow* ReplayMenu::MakeRow() { return new ReplayRow; }
// Returns a reference, so a page the base class writes through it lands in g_SystemBlock.
// RowMemory works the same way.
int32_t& ReplayMenu::PageMemory() { return g_SystemBlock.ReplayMenuPage; }
int32_t& ReplayMenu::RowMemory() { return g_SystemBlock.ReplayMenuRow; }

void ReplayMenu::ChooseRow(SaveRow* row) {
  ObjectParams q;
  if (mode == 0) {
    // Only loading needs a filled row. The refusal returns before the state changes, so the menu
    // goes on choosing.
    if (row->hasData == 0) {
      PlaySystem(5);
      return;
    }
    PlaySystem(2);
    q.SetText(17, kReplayAskLoad);
    AdvAddObject(NewConfirmDialog(), &q);
    ObjectParams s;
    s[8] = ReplaySlotTable[row->Slot()].stage;
    selector = static_cast<ReplayStageSelector*>(AdvAddObject(new ReplayStageSelector, &s));
  } else {
    PlaySystem(2);
    q.SetText(17, kReplayAskSave);
    AdvAddObject(NewConfirmDialog(), &q);
  }
  state = kQuestion;
}

// The current run's working replay, checked and copied whole into the kept
// replay of the slot by atomic replace; false (reported, nothing written)
// when the copy has nothing whole to take.
bool ReplayMenu::KeepRun(int32_t slot) {
  const char* work = ReplayName(kReplayWorkFileFormat, AdvCurrentSlot + 1);
  std::vector<uint8_t> bytes;
  if (!plat::fs::ReadAll(SYS_MakePath("%s", work), bytes, kMaxReplayFile)) {
    SYS_DebugPrint("replay menu: \"%s\" cannot be read (%s); nothing is kept", work, plat::fs::LastError());
    return false;
  }
  // The load serves as the check: a working replay the reader rejects never replaces a kept one.
  // It also comes before RPL_Stage_Get is asked for the stage.
  if (RPL_Load(AdvCurrentSlot + 1, 0) == 0) return false;  // reported by the reader
  const char* kept = ReplayName(kReplayFileFormat, slot + 1);
  plat::fs::MakeDirs(SYS_MakePath("Replay"));
  if (!plat::fs::AtomicReplace(SYS_MakePath("%s", kept), bytes.data(), bytes.size())) {
    SYS_DebugPrint("replay menu: \"%s\" not written (%s)", kept, plat::fs::LastError());
    SYS_Notice("replay menu: \"%s\" not written (%s)", kept, plat::fs::LastError());
    return false;
  }
  ReplaySlotInfo& info = ReplaySlotTable[slot];
  info.stage = RPL_Stage_Get();
  // The time is read back from the file just written, so it has to follow the replace.
  StampTime(info, SYS_MakePath("%s", kept));
  AdvSaveConfig();
  return true;
}

// Acts on the confirm dialog's result. The chosen stage is read before the panel is told to close,
// and is 0 when there was no panel, as in save mode.
void ReplayMenu::Answer() {
  ReplayStageSelector* chosen = selector;
  const int32_t stage = chosen != nullptr ? chosen->selected : 0;
  if (selector != nullptr) selector->BeginClose();
  selector = nullptr;
  auto* row = dynamic_cast<SaveRow*>(current);
  // A non-zero result, or a current item that is not a row, returns to choosing without touching a
  // slot.
  if (ConfirmResult != 0 || row == nullptr) {
    state = kChoosing;
    return;
  }
  const int32_t slot = row->Slot();
  if (mode == 1) {
    if (KeepRun(slot)) {
      RebuildRow(row->id);
      PlaySystem(9);
    } else {
      PlaySystem(5);
      state = kChoosing;
    }
    return;
  }
  AdvWaitMode = 2;
  AdvSystemState = 18;
  AdvFadeOut(20);
  AdvRemoveCg();
  CloseChildren();
  Kill();
  if (ActiveSaveMenu == this) ActiveSaveMenu = nullptr;
  // The slot is passed counted from 1, like the number in the file name, while the stage stays
  // 0-based.
  CONT_SetSlot(slot + 1);
  CONT_SetReplayNo(stage);
}

ScreenObject* NewReplayMenu() { return new ReplayMenu; }
