/*
 * Asks a question with up to five options and stores the chosen option's number in a story
 * variable. SelectMenu makes one SelectMenuItem for each option that has text, waits until all of
 * them rest, then moves the highlight by pad or pointer. Each item runs its own animation and adds
 * its caption as a further screen object. The items use progress in turn as delay, slide measure
 * and highlight brightness, so a change of state has to reset it. After closing begins, menu and
 * items end independently.
 */
#include <algorithm>
#include <cstring>

#include "screens/menus/menus.h"
#include "screens/services.h"

namespace {

constexpr const char kSelectMenuAni[] = "SelectMenu.ani";
// The first option's text; the others follow in the next four places.
constexpr int kTextWords = 17;
constexpr uint16_t kDecide = 0x10, kUp = 0x1, kDown = 0x2;

void PlaySystem(int number) {
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

// The option's text as the plate shows it: at most 255 bytes, cut before a
// double-byte character that would not fit whole.
size_t CaptionLength(const char* text) {
  if (text == nullptr) return 0;
  size_t n = 0;
  while (text[n] != '\0') {
    // A lead byte right before the NUL counts as one byte, so the walk cannot step over the end of
    // the text.
    const size_t len = MessageLeadByte(static_cast<uint8_t>(text[n])) && text[n + 1] != '\0' ? 2 : 1;
    // At n = 254 a double-byte character would make 256 and is left out, while a single byte still
    // fits.
    if (n + len > SelectMenuItem::kTextSize - 1) break;
    n += len;
  }
  return n;
}

// Face or plate of an option: left end, joint, right end and the middle
// pieces between them.
void DrawPlate(ImageSurface* dst, AniFile* ani, int32_t width, int32_t left, int32_t joint, int32_t right,
               int32_t middle) {
  dst->Clear();
  if (ani == nullptr) return;
  ani->DrawFrame(dst, 0, 0, 0, left, kDrawCopy, 256);
  ani->DrawFrame(dst, 82, 0, 0, joint, kDrawCopy, 256);
  ani->DrawFrame(dst, width - 3, 0, 0, right, kDrawCopy, 256);
  // Middle pieces repeat every 16 pixels, and the last one is set against the right end,
  // overlapping if need be. For width 190 they stand at 85, 101 and so on to 165, then at 171.
  for (int32_t px = 85; px < width - 19; px += 16) ani->DrawFrame(dst, px, 0, 0, middle, kDrawCopy, 256);
  ani->DrawFrame(dst, width - 19, 0, 0, middle, kDrawCopy, 256);
}

}  // namespace

// ---------------------------------------------------------------------------
// SelectMenuItem
// ---------------------------------------------------------------------------

SelectMenuItem::~SelectMenuItem() {
  delete image;
  delete plate;
}

void SelectMenuItem::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  id = p[1];
  x = p[2];
  y = p[3];
  // A surface needs some width even when none was given.
  width = std::max(p[4], 1);
  progress = p[8];
  const size_t n = CaptionLength(p.Text(kTextWords));
  // The length is 0 for a missing text, which skips the copy, and at most 255, which leaves room
  // for the NUL.
  if (n > 0) std::memcpy(caption, p.Text(kTextWords), n);
  caption[n] = '\0';
  // The marker frames begin at 8, one for each place in the shown order.
  aniStep = p[9] + 8;
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kSelectMenuAni, 0) : nullptr;
  image = new ImageSurface(width, kHeight, 1);
  plate = new ImageSurface(width, kHeight, 1);
  // Two layers of the same shape: image is drawn additively as the face, plate with alpha beneath
  // its glow.
  DrawPlate(image, ani, width, 0, 2, 6, 4);
  DrawPlate(plate, ani, width, 1, 3, 7, 5);
}

void SelectMenuItem::Term() {
  delete image;
  image = nullptr;
  delete plate;
  plate = nullptr;
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

void SelectMenuItem::ForgetText() {
  // The caption is a screen object of its own, so it is told to close and the pointer dropped
  // rather than deleted.
  if (text != nullptr) text->BeginClose();
  text = nullptr;
}

void SelectMenuItem::Update() {
  // States: 0 delay, 1 sliding in, 2 resting, 3 waiting to close, 4 closing, 5 hiding, 6 hidden.
  switch (state) {
    case 0:
      if (progress > 0) {
        --progress;
      } else {
        state = 1;
        frames = 8;
        total = 36;
      }
      break;
    case 1:
      progress += frames;
      --frames;
      if (frames <= 0) {
        state = 2;
        ObjectParams m;
        m[0] = 0;
        m[1] = -1;
        m[2] = x + 91;
        m[3] = y + 8;
        m[8] = PackPixel(g_PixelFormat, 240, 240, 0);
        m[9] = kTextPlain;
        m[10] = 640;
        m[11] = 1;
        m[12] = 2;
        m.SetText(17, caption);
        // The caption appears once the layers have met. Hide drops it, so coming back through
        // state 1 makes a new one.
        text = AdvAddObjectFront(new MessageText, &m);
      }
      break;
    case 2:
      // While resting, progress is the highlight's brightness: it falls from 256 to 128 in eight
      // updates and stays there.
      if (highlight != 0 && progress > 128) progress -= 16;
      break;
    case 3:
      // Options leave one after another: option 3 waits 6 updates, option 0 none.
      if (progress < 2 * id) {
        ++progress;
      } else {
        progress = 0;
        frames = 12;
        total = 78;
        ForgetText();
        state = 4;
      }
      break;
    case 4:
    case 5:
      progress += frames;
      --frames;
      if (frames <= 0) {
        // Closing and hiding share this movement; closing ends in Kill, while hiding keeps the
        // item for Show.
        if (state == 4) {
          Kill();
        } else {
          state = 6;
        }
      }
      break;
    default:
      break;
  }
}

void SelectMenuItem::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || image == nullptr || plate == nullptr) return;
  const int32_t t = progress, T = total != 0 ? total : 1;
  switch (state) {
    case 1:
      // The face comes from 128 pixels on the left and the plate from 128 on the right, meeting at
      // x. The marker travels 64 pixels to x + 41.
      image->Draw(s, x - 128 + t * 128 / T, y, kDrawAdditive, t * 256 / T);
      plate->Draw(s, x + 128 - t * 128 / T, y, kDrawAlpha, t * 192 / T);
      if (ani != nullptr) ani->DrawFrame(s, x - 23 + t * 64 / T, y + 16, 0, aniStep, kDrawAdditive, t * 256 / T);
      break;
    case 2:
    case 3:
      image->Draw(s, x, y, kDrawAdditive, 256);
      plate->Draw(s, x, y, kDrawAlpha, 192);
      if (highlight != 0) {
        // Adding the face twice more makes the highlight stand out even at its resting brightness
        // of 128.
        image->Draw(s, x, y, kDrawAdditive, progress);
        image->Draw(s, x, y, kDrawAdditive, progress);
      }
      if (ani != nullptr) ani->DrawFrame(s, x + 41, y + 16, 0, aniStep, kDrawAdditive, 256);
      break;
    case 4:
    case 5:
      image->Draw(s, x - t * 128 / T, y, kDrawAdditive, 256 - t * 256 / T);
      plate->Draw(s, x + t * 128 / T, y, kDrawAlpha, 192 - t * 192 / T);
      if (ani != nullptr)
        ani->DrawFrame(s, x + 41 - t * 64 / T, y + 16, 0, aniStep, kDrawAdditive, 256 - t * 256 / T);
      break;
    default:
      break;
  }
}

void SelectMenuItem::BeginClose() {
  // The highlight must go first, because progress now counts the wait and Draw would take it for
  // brightness.
  StopHighlight();
  progress = 0;
  state = 3;
}

void SelectMenuItem::StartHighlight() {
  highlight = 1;
  progress = 256;
}

bool SelectMenuItem::Contains(int32_t px, int32_t py) const {
  return px >= x && px < x + width && py >= y && py < y + kHeight;
}

void SelectMenuItem::Hide() {
  StopHighlight();
  state = 5;
  progress = 0;
  frames = 12;
  total = 78;
  ForgetText();
}

void SelectMenuItem::Show() {
  state = 1;
  progress = 0;
  // Coming back takes 12 steps with their sum of 78, slower than the first appearance with 8 and
  // 36.
  frames = 12;
  total = 78;
}

// ---------------------------------------------------------------------------
// SelectMenu
// ---------------------------------------------------------------------------

void SelectMenu::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  ActiveSelectMenu = this;
  current = -1;
  id = p[1];
  int32_t shown = 0;
  size_t longest = 0;
  // A first pass counts and measures the options, since the common width and the top row depend on
  // all of them.
  for (int i = 0; i < kOptions; ++i) {
    const size_t n = CaptionLength(p.Text(kTextWords + i));
    if (n == 0) continue;
    ++shown;
    longest = std::max(longest, n);
  }
  // Nine pixels a byte plus 100 for the ends: a longest text of 20 bytes gives width 280 and left
  // edge 180.
  const int32_t w = 9 * static_cast<int32_t>(longest) + 100;
  const int32_t left = 320 - w / 2;
  int32_t place = 0;
  for (int i = 0; i < kOptions; ++i) {
    const char* caption = p.Text(kTextWords + i);
    if (CaptionLength(caption) == 0) continue;
    ObjectParams item;
    // The id is the option's original number, not its place on the screen. An option without text
    // leaves a null slot and does not shift the answers of those after it.
    item[1] = i;
    item[2] = left;
    // Rows are 48 apart and centred about 160: three options stand at 88, 136 and 184.
    item[3] = 160 - 24 * shown + 48 * place;
    item[4] = w;
    // Each further option starts four updates later.
    item[8] = 4 * place;
    item[9] = place;
    item.SetText(17, caption);
    items[i] = static_cast<SelectMenuItem*>(AdvAddObject(new SelectMenuItem, &item));
    ++place;
  }
  itemCount = shown;
  if (shown == 0) {
    // Nothing can be chosen: the question ends without an answer.
    SYS_DebugPrint("select menu: no option has a text; nothing is asked");
    BeginClose();
  }
}

void SelectMenu::Term() {
  if (ActiveSelectMenu == this) ActiveSelectMenu = nullptr;
}

void SelectMenu::MoveTo(int32_t option) {
  // Staying on the current option changes nothing, so neither the highlight nor the sound
  // restarts.
  if (option == current || option < 0 || option >= kOptions || items[option] == nullptr) return;
  if (current >= 0 && items[current] != nullptr) items[current]->StopHighlight();
  current = option;
  items[current]->StartHighlight();
  PlaySystem(1);
}

void SelectMenu::StepTo(int32_t option) {
  // Up and down always highlight anew, even when the walk comes back to the
  // current option (a question of one option).
  items[current]->StopHighlight();
  current = option;
  items[current]->StartHighlight();
  PlaySystem(1);
}

void SelectMenu::Answer() {
  // The stored answer is the option number 0..4. A variable number out of range is reported and
  // the answer dropped, but the question still closes.
  if (g_GameState != nullptr && id >= 0 && id < kStateVariables) {
    g_GameState->variables[id] = current;
  } else {
    SYS_DebugPrint("select menu: variable %d lies outside 0..%d; the answer %d is not kept", id,
                   kStateVariables - 1, current);
  }
  BeginClose();
  PlaySystem(2);
}

void SelectMenu::Update() {
  switch (state) {
    case 0: {
      int32_t first = -1;
      // Walking backwards leaves first at the lowest option present. One item that is not yet
      // resting puts the start off to a later update.
      for (int i = kOptions - 1; i >= 0; --i) {
        if (items[i] == nullptr) continue;
        if (items[i]->state != 2) return;
        first = i;
      }
      current = first;
      if (current >= 0) items[current]->StartHighlight();
      state = 1;
      break;
    }
    case 1: {
      const bool valid = current >= 0 && current < kOptions && items[current] != nullptr;
      // A click has to fall on the option that is already current; on another one it does not
      // answer.
      const bool click = (MouseRecord.buttons & mousebits::PrimaryPressed) != 0 && valid &&
                         items[current]->Contains(MouseRecord.x, MouseRecord.y);
      if (valid && ((GamePad.pressed & kDecide) != 0 || click)) {
        Answer();
      } else if ((GamePad.repeat & kUp) != 0 && valid) {
        int32_t o = current;
        // Steps over empty slots and wraps round: with options 0 and 3, up from 0 passes 4 and
        // stops at 3. It ends because the current slot itself is filled.
        do o = o == 0 ? kOptions - 1 : o - 1;
        while (items[o] == nullptr);
        StepTo(o);
      } else if ((GamePad.repeat & kDown) != 0 && valid) {
        int32_t o = current;
        do o = o == kOptions - 1 ? 0 : o + 1;
        while (items[o] == nullptr);
        StepTo(o);
      } else if (MouseMoved != 0) {
        for (int i = 0; i < kOptions; ++i) {
          if (items[i] != nullptr && i != current && items[i]->Contains(MouseRecord.x, MouseRecord.y)) {
            MoveTo(i);
            break;
          }
        }
      }
      break;
    }
    case 3:
      // The menu stays registered for 16 updates of closing. Later options may take longer and
      // finish without it: option 4 needs 8 to wait, 1 to switch and 12 to slide.
      if (++progress >= 16) {
        ActiveSelectMenu = nullptr;
        Kill();
      }
      break;
    default:
      break;
  }
}

void SelectMenu::BeginClose() {
  for (SelectMenuItem* item : items)
    if (item != nullptr) item->BeginClose();
  progress = 0;
  state = 3;
}

void SelectMenu::HideItems() {
  // Once closing has begun the items may have killed themselves, so their pointers must not be
  // used here.
  if (state == 3) return;
  for (SelectMenuItem* item : items)
    if (item != nullptr) item->Hide();
  // Update does nothing in state 2, so no input is taken while the options are hidden.
  state = 2;
}

void SelectMenu::ShowItems() {
  if (state == 3) return;
  for (SelectMenuItem* item : items)
    if (item != nullptr) item->Show();
  // Back in state 0 the menu waits for the items again and highlights the first option, not the
  // one chosen before.
  state = 0;
}

ScreenObject* NewSelectMenu() { return new SelectMenu; }
void SelectMenu_HideItems(ScreenObject* menu) {
  if (auto* m = dynamic_cast<SelectMenu*>(menu)) m->HideItems();
}
void SelectMenu_ShowItems(ScreenObject* menu) {
  if (auto* m = dynamic_cast<SelectMenu*>(menu)) m->ShowItems();
}
