/*
 * Asks a two-way question in a band that grows from the middle of the screen, and leaves the
 * answer in ConfirmResult. Init adds the text, two buttons and two edge lines as separate screen
 * objects and keeps plain pointers to them. Update opens the band, waits for the first button to
 * arrive, takes input, then shrinks the band and kills the dialog. ActiveConfirmDialog points to
 * the dialog from Init until BeginClose, so the answer is written before BeginClose is called.
 */
#include <algorithm>
#include <cstring>

#include "screens/menus/menus.h"
#include "screens/services.h"
#include "screens/widgets/widgets.h"

namespace {

constexpr const char kConfirmationAni[] = "Confirmation.ani";
constexpr uint16_t kDecide = 0x10, kCancel = 0x20, kLeftRight = 0xC;

void PlaySystem(int number) {
  // Sound numbers count from 1 while the table starts at 0; an empty slot stays silent.
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

// The button starts at fromX, rests at toX and leaves towards exitX, 20 lines lower than it stood.
MenuWidget* AddButton(int32_t kind, int32_t fromX, int32_t toX, int32_t exitX, int32_t tick) {
  ObjectParams p;
  p[1] = kind;
  p[2] = fromX, p[3] = 190;
  p[4] = toX, p[5] = 190;
  p[8] = exitX, p[9] = 210;
  p[10] = 0, p[11] = tick;
  p.SetText(17, kConfirmationAni);
  return static_cast<MenuWidget*>(AdvAddObject(new MenuWidget, &p));
}

ScreenObject* AddEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The pair -1, -1 marks the end of the point list.
  const int32_t points[] = {x0, y0, x1, y1, -1, -1};
  ObjectParams p;
  p[8] = 8;
  p[9] = 8;
  p[10] = 56, p[11] = 179, p[12] = 133;
  p.SetPointer(22, points);
  p.SetPointer(24, nullptr);
  return AdvAddObject(NewPolylineTrace(), &p);
}

}  // namespace

void ConfirmDialog::Init(const ObjectParams* params) {
  frames = 8;
  total = 36;
  current = -1;
  ActiveConfirmDialog = this;
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kConfirmationAni, 1) : nullptr;

  const char* question = params != nullptr && params->Text(17) != nullptr ? params->Text(17) : "";
  const int32_t length = static_cast<int32_t>(std::min<size_t>(std::strlen(question), 640));
  ObjectParams m;
  m[0] = 0;
  m[1] = -1;
  // Centres the question in a width of 490, counting bytes: 20 bytes in a font 12 wide would start
  // at (490 - 240) / 2 = 125.
  m[2] = (490 - length * MessageFontWidth(1)) >> 1;
  m[3] = 140;
  m[8] = PackPixel(g_PixelFormat, 240, 240, 0);
  m[9] = kTextPlain;
  m[10] = 640;
  m[11] = 1;
  m[12] = 2;
  m.SetText(17, question);
  text = AdvAddObject(new MessageText, &m);

  // The buttons cross the screen from opposite sides: the first comes from the right to 216, the
  // second from the left to 344.
  buttons[0] = AddButton(0, 640, 216, -240, 2);
  buttons[1] = AddButton(1, -80, 344, 800, 3);
  // The edges lie at 96 and 224, which is 160 less and plus the full band height of 64.
  traces[0] = AddEdge(0, 96, 639, 96);
  traces[1] = AddEdge(639, 224, 0, 224);
  PlaySystem(6);
}

void ConfirmDialog::Term() {
  // Compared first, because another dialog may have registered itself since this one began to
  // close.
  if (ActiveConfirmDialog == this) ActiveConfirmDialog = nullptr;
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
}

void ConfirmDialog::Update() {
  const int32_t t = total != 0 ? total : 1;
  switch (state) {
    case 0:
      progress += frames;
      --frames;
      // Half the height of the band: the first step gives 8 * 64 / 36 = 14, the last one 64.
      height = progress * 64 / t;
      if (frames <= 0) {
        current = 0;
        buttons[0]->StartBlink();
        state = 1;
      }
      break;
    case 1:
      // No input is taken until the first button reports state 1.
      if (buttons[0]->state == 1) state = 2;
      break;
    case 2: {
      MenuWidget* on = buttons[current];
      const int32_t mx = MouseRecord.x, my = MouseRecord.y;
      // A click answers when it hits the current button; elsewhere it does not count.
      const bool click = (MouseRecord.buttons & mousebits::PrimaryPressed) != 0 && on->HitTestRect(mx, my);
      if (click || (GamePad.pressed & kDecide) != 0) {
        ConfirmResult = on->id;
        BeginClose();
        PlaySystem(2);
      } else if ((MouseRecord.buttons & mousebits::SecondaryPressed) != 0 || (GamePad.pressed & kCancel) != 0) {
        // Cancelling gives 1, the number with which the second button was made.
        ConfirmResult = 1;
        BeginClose();
        PlaySystem(4);
      } else if ((GamePad.repeat & kLeftRight) != 0) {
        on->StopBlink();
        // Left and right do the same, since with two buttons either one leads to the other.
        current = 1 - current;
        buttons[current]->StartBlink();
        PlaySystem(1);
      } else if (MouseMoved != 0) {
        for (int i = 0; i < 2; ++i) {
          if (i == current || !buttons[i]->HitTestRect(mx, my)) continue;
          buttons[current]->StopBlink();
          buttons[i]->StartBlink();
          current = i;
          PlaySystem(1);
        }
      }
      break;
    }
    case 3:
      progress -= frames;
      --frames;
      height = progress * 64 / t;
      if (frames <= 0) Kill();
      break;
    default:
      break;
  }
}

void ConfirmDialog::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr) return;
  const int32_t t = total != 0 ? total : 1;
  const int32_t h = height;
  const int32_t level = std::clamp(progress * 256 / t, 0, 256);
  uint16_t band = 0;
  if (state == 3) {
    const auto grey = static_cast<uint32_t>(std::min(255, level));
    // The band is black while it opens and stands. On closing it flashes up white and darkens as
    // progress runs out.
    band = PackPixel(g_PixelFormat, grey, grey, grey);
  }
  if (h > 0) s->FillRect(0, 160 - h, 640, 160 + h, band, kDrawAlpha, 160);
  if (ani != nullptr) {
    ani->DrawFrame(s, 0, 160 - h, 0, 0, kDrawAdditive, level);
    ani->DrawFrame(s, 217 - 2 * h, 181 - h, 0, 1, kDrawAdditive, level);
  }
}

// Starts the closing from full height. A second call is ignored, as it would restart the
// shrinking.
void ConfirmDialog::BeginClose() {
  // The children close with the dialog and are not touched again.
  if (state == 3) return;
  if (text != nullptr) text->BeginClose();
  text = nullptr;
  for (MenuWidget*& b : buttons) {
    if (b != nullptr) b->BeginClose();
    b = nullptr;
  }
  state = 3;
  // Twelve steps from 12 down to 1 add up to 78, so progress ends at exactly 0.
  frames = 12;
  total = 78;
  progress = 78;
  if (ActiveConfirmDialog == this) ActiveConfirmDialog = nullptr;
  for (ScreenObject*& trace : traces) {
    if (trace != nullptr) trace->BeginClose();
    trace = nullptr;
  }
}

ScreenObject* NewConfirmDialog() { return new ConfirmDialog; }
