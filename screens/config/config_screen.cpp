/*
 * Runs the options screen: it lays out the list, moves the cursor, scrolls, and writes each change
 * to g_SystemBlock as it is made. Init builds the rows and items from the current settings, and
 * Update then acts on the mouse and pad according to `state`. State 0 waits for the opening slide,
 * 1 takes input, 2 drags the scroll bar, 3 waits for the confirm dialog, 4 and 6 capture a key or
 * joystick button, and 5 is a pause of one frame. Item ids tie everything together: the same
 * number indexes `items`, the navigation grid, the choice lines and the help texts. BeginClose
 * stores the scroll position and cursor for the next Init.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/services.h"
#include "screens/config/config.h"
#include "screens/config/config_texts.h"
#include "screens/menus/menus.h"
#include "screens/services.h"

namespace {

constexpr uint16_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8, kDecide = 0x10, kCancel = 0x20;
constexpr int kEscape = 0x01;

// Sounds are numbered from 1, so number 1 is entry 0 of the array. A sound that was not loaded is
// skipped.
void PlaySystem(int number) {
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

// The choice lines: their first item id, the values of their buttons, the
// button width and spacing, and the settings word.
struct ChoiceLine {
  int32_t firstId;
  int32_t count;
  int32_t values[4];
  int32_t width, spacing;
};
constexpr ChoiceLine kChoiceLines[13] = {
    {3, 4, {-1, 0, 1, 2}, 100, 112},  {7, 2, {1, 0}, 160, 225},     {9, 2, {1, 0}, 160, 225},
    {11, 2, {0, 1}, 160, 225},        {16, 4, {1, 2, 3, 4}, 100, 112}, {20, 2, {1, 0}, 160, 225},
    {22, 3, {1, 2, 3}, 140, 150},     {25, 2, {1, 0}, 160, 225},     {13, 3, {64, 128, 256}, 140, 150},
    {27, 2, {1, 0}, 160, 225},        {29, 2, {1, 0}, 160, 225},     {35, 2, {1, 0}, 160, 225},
    {37, 2, {1, 0}, 160, 225},
};
constexpr int kScreenModeLine = 1, kMovieLine = 11, kDirectionLine = 12;

int32_t* SettingWord(int line) {
  SystemBlock& b = g_SystemBlock;
  switch (line) {
    case 0: return &b.BattleDifficulty;
    case 1: return &b.ScreenMode;
    case 2: return &b.MenuShortcut;
    case 3: return &b.SkipMode;
    case 4: return &b.TextSpeed;
    case 5: return &b.PunctuationWait;
    case 6: return &b.FadeSpeed;
    case 7: return &b.HelpChips;
    case 8: return &b.BackLogSize;
    case 9: return reinterpret_cast<int32_t*>(&b.BattleVoices);
    case 10: return reinterpret_cast<int32_t*>(&b.MapTransparency);
    default: return &b.MovieQuality;
  }
}

// The line of a choice button and its index in it; -1 when not a choice.
int ChoiceLineOf(int32_t id, int32_t* index) {
  // Ids outside the thirteen ranges give -1 and leave `index` unset.
  for (int l = 0; l < 13; ++l) {
    const ChoiceLine& c = kChoiceLines[l];
    if (id >= c.firstId && id < c.firstId + c.count) {
      *index = id - c.firstId;
      return l;
    }
  }
  return -1;
}

// Either set replaces the first eight entries of KeyMap as a whole. Entry 0 tells them apart, so
// the screen checks it for 0xD0 to see which one is in use.
constexpr uint16_t kCursorKeys[8] = {0xD0, 0xFFFF, 0xCB, 0xFFFF, 0xC8, 0xFFFF, 0xCD, 0xFFFF};
constexpr uint16_t kKeypadKeys[8] = {0x50, 0x4F, 0x4B, 0x47, 0x48, 0x49, 0x4D, 0x51};

// Numbers from 1 for display: mask 0x8 gives 4. A mask with none of the low 16 bits set gives 17.
int32_t LowestButton(uint32_t mask) {
  for (int32_t b = 0; b < 16; ++b)
    if ((mask & (1u << b)) != 0) return b + 1;
  return 17;
}

void ButtonLabel(uint32_t mask, char (&out)[32]) { std::snprintf(out, sizeof out, kConfigButtonFormat, LowestButton(mask)); }

// Passes both maps to the pad again. It is called after each change of KeyMap or PadMap.
void ReinitPad() { PAD_Init(&GamePad, g_SystemBlock.KeyMap, g_SystemBlock.PadMap); }

// The navigation grid: lines of item ids in screen order, each ended by -1.
struct GridLine {
  // Unused places after the -1 are zero, which is a valid item id, so a scan has to stop at the
  // -1.
  int32_t ids[8];
};
std::vector<GridLine> BuildGrid() {
  // The order is that of the screen, not of the ids: button 3 comes last in its line, and the line
  // of 13 to 15 comes after 25 and 26.
  std::vector<GridLine> g = {{{0, -1}},          {{1, -1}},         {{2, -1}},         {{4, 5, 6, 3, -1}},
                             {{7, 8, -1}},       {{9, 10, -1}},     {{11, 12, -1}},    {{16, 17, 18, 19, -1}},
                             {{20, 21, -1}},     {{22, 23, 24, -1}}, {{25, 26, -1}},    {{13, 14, 15, -1}},
                             {{27, 28, -1}},     {{29, 30, -1}},    {{35, 36, -1}},    {{37, 38, -1}}};
  // Each colour slider is a line of its own, so up and down pass through the channels one by one,
  // and left and right are free to change the value.
  for (int32_t id = 39; id <= 68; ++id) g.push_back({{id, -1}});
  for (int32_t id = 70; id <= 82; id += 4) g.push_back({{id, id + 1, id + 2, id + 3, -1}});
  for (int32_t id = 86; id <= 98; ++id) g.push_back({{id, -1}});
  // Item 105 is visited between 98 and 99, because the grid follows the screen and has to match
  // the order in which the rows are laid out.
  g.push_back({{105, -1}});
  for (int32_t id = 99; id <= 104; ++id) g.push_back({{id, -1}});
  for (int32_t id = 106; id <= 135; ++id) g.push_back({{id, -1}});
  return g;
}
const std::vector<GridLine>& Grid() {
  static const std::vector<GridLine> grid = BuildGrid();
  return grid;
}
int GridLineOf(int32_t id, int* column) {
  // A plain search over the grid. When the id is in no line the result is -1 and `column` is left
  // as it was.
  const auto& g = Grid();
  for (size_t l = 0; l < g.size(); ++l)
    for (int c = 0; c < 8 && g[l].ids[c] >= 0; ++c)
      if (g[l].ids[c] == id) {
        *column = c;
        return static_cast<int>(l);
      }
  return -1;
}

// An 8-bit channel level of a display pixel.
int32_t ChannelValue(uint16_t pixel, uint16_t mask, int shift, int loss) {
  // The bits lost in the display format come back as zeros: a five-bit level of 31 with a loss of
  // 3 gives 248, not 255.
  return ((pixel & mask) >> shift) << loss;
}

// The word a voice switch (70..85) turns: speakers 1..15, then all others.
int32_t* VoiceWord(int32_t itemId) {
  // Item 70 turns word 1 and item 84 word 15. Item 85 is the one for all other speakers.
  return itemId < 85 ? &g_SystemBlock.VoiceEnable[itemId - 69] : &g_SystemBlock.VoiceEnableOthers;
}

// The toggles' groups: six items of which one is on, and a pair never both on.
constexpr int32_t kGroupFirst = 99, kGroupLast = 104, kPairFirst = 114;

}  // namespace

int32_t ConfigMusicVolume(int32_t v) { return AdvBgmVolume(v); }
// The scale is linear in hundredths of a decibel: 128 gives 0, 64 gives -2500 and 1 gives -4960.
// Zero is taken out separately, since the formula would give only -5000 there.
int32_t ConfigVoiceVolume(int32_t v) { return v == 0 ? -10000 : (5 * v - 640) * 1000 / 128; }

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

void ConfigScreen::Init(const ObjectParams*) {
  ActiveConfigScreen = this;
  for (auto& r : rows) r = nullptr;
  for (auto& i : items) i = nullptr;
  for (auto& w : swatches) w = nullptr;
  helpChip = nullptr;
  // Taken from the real display before Build, which picks the selected button of the screen mode
  // line from this word.
  g_SystemBlock.ScreenMode = SYS_IsFullScreen() != 0 ? 1 : 0;
  ObjectParams t;
  t[1] = 3;
  titleBar = AdvAddObject(new MenuTitleBar, &t);
  Build();

  ObjectParams c;
  c[1] = kClose;
  c[2] = 589, c[3] = 36;
  c[4] = 589, c[5] = 4;
  c[8] = 589, c[9] = -28;
  c[10] = 1, c[11] = 0;
  c.SetText(17, "MenuTitle.ani");
  items[kClose] = static_cast<MenuWidget*>(AdvAddObject(new MenuWidget, &c));

  ObjectParams b;
  b[2] = 640, b[3] = 40;
  b[8] = 612, b[9] = 40, b[10] = 640, b[11] = 472;
  // One page is 432 lines. A shorter list is reported as one full page, so the content is never
  // smaller than the page.
  b[12] = 0, b[13] = 432, b[14] = std::max(contentHeight, 432);
  scrollBar = static_cast<ScrollBar*>(AdvAddObject(NewScrollBar(), &b));

  // Needs the rows, items and scroll bar in place, because it moves them by the difference from
  // the current scroll. A stored position beyond the present list is clamped.
  ScrollTo(g_SystemBlock.ConfigScroll);
  const int32_t saved = g_SystemBlock.ConfigCursor;
  // The stored id may be -1, saved when the close button was current, or may name an item not
  // created this time. Both fall back to the first slider.
  current = saved >= 0 && saved < kItems && items[saved] != nullptr ? items[saved] : items[0];
  if (current != nullptr) current->StartBlink();
  state = 0;
  PlaySystem(6);
}

void ConfigScreen::Build() {
  // Running y of the list before scrolling, starting at the top of the list area. Each block adds
  // its own height, and the total gives contentHeight.
  int32_t yy = 40;
  int row = 0;
  // Rows from kFirstItemRow on are the collected-item lines.
  auto heading = [&](int32_t k) {
    ObjectParams p;
    p[1] = row;
    p[2] = 128, p[3] = yy, p[4] = 0, p[5] = yy, p[8] = 128, p[9] = yy;
    p[12] = k;
    // Full rows are dropped so that the headings cannot run into the slots of the collected items.
    // The height is added either way, which keeps the layout unchanged.
    if (row < kFirstItemRow) rows[row++] = AdvAddObject(new ConfigRowA, &p);
    yy += 56;
  };
  // Does not advance yy, because the controls of the same line are placed next at the same height.
  // The caller adds the line height.
  auto label = [&](const char* text, int32_t style, int32_t from, int32_t to) {
    ObjectParams p;
    p[1] = row;
    p[2] = from, p[3] = yy, p[4] = to, p[5] = yy, p[8] = from, p[9] = yy;
    p[12] = style, p[13] = 130;
    p.SetText(18, text);
    if (row < kFirstItemRow) rows[row++] = AdvAddObject(new ConfigLabelRow, &p);
  };
  auto button = [&](int32_t itemId, int32_t bx, int32_t buttonWidth, bool selected, const char* text) {
    ObjectParams p;
    p[1] = itemId;
    // The place in the list is in words 4 and 5. Words 2, 3, 8 and 9 hold the same height 128
    // pixels to the left, so the button moves only sideways.
    p[2] = bx - 128, p[3] = yy, p[4] = bx, p[5] = yy, p[8] = bx - 128, p[9] = yy;
    p[12] = selected ? 1 : 0, p[13] = buttonWidth;
    p.SetText(18, text);
    items[itemId] = static_cast<MenuWidget*>(AdvAddObject(new ConfigItemC, &p));
  };

  heading(2);
  const int32_t volumes[3] = {g_SystemBlock.BgmVolume, g_SystemBlock.VoiceVolume, g_SystemBlock.SeVolume};
  for (int v = 0; v < 3; ++v) {
    label(kConfigVolumeLabels[v], 1, -104, 24);
    ObjectParams p;
    p[1] = v;
    // The slider is placed 63 pixels right of and 18 below its label, at both ends of the
    // movement, so the two travel together.
    p[2] = -104 + 63, p[3] = yy + 18, p[4] = 24 + 63, p[5] = yy + 18, p[8] = -104 + 63, p[9] = yy + 18;
    p[12] = volumes[v], p[13] = 128;
    items[v] = static_cast<MenuWidget*>(AdvAddObject(new ConfigItemD, &p));
    yy += 48;
  }
  yy += 24;
  heading(3);

  // The screen mode line is left out when the desktop has another colour depth than the game. A
  // desktop depth of 0 does not rule it out.
  const bool windowPossible = g_Display.desktopDepth == 0 || g_Display.desktopDepth == g_Display.depth;
  const bool movie = AdvMainGroup() != nullptr && AdvMainGroup()->Find("Opening2.mpg") != nullptr;
  for (int l = 0; l < 13; ++l) {
    // A skipped line takes no height and leaves its items null, so other code has to test them
    // before use.
    if (l == kScreenModeLine && !windowPossible) continue;
    if (l == kMovieLine && !movie) continue;
    if (l == kDirectionLine) heading(4);
    const ChoiceLine& c = kChoiceLines[l];
    label(kConfigChoiceTexts[l].label, 0, -112, 16);
    // A stored value that matches none of the line's values leaves the whole line unselected.
    const int32_t now = l == kDirectionLine ? (g_SystemBlock.KeyMap[0] == 0xD0 ? 1 : 0) : *SettingWord(l);
    for (int k = 0; k < c.count; ++k)
      button(c.firstId + k, 162 + k * c.spacing, c.width, c.values[k] == now, kConfigChoiceTexts[l].buttons[k]);
    yy += 56;
  }
  // Items 39 to 42 show KeyMap entries 8 to 11. They are created selected so that they are drawn
  // at full level, not as an unchosen option.
  for (int k = 0; k < 4; ++k) {
    label(kConfigKeyLabels[k], 0, -112, 16);
    char name[24];
    AdvKeyCodeName(g_SystemBlock.KeyMap[8 + k], name);
    button(39 + k, 162, 200, true, name);
    yy += 56;
  }
  heading(5);
  for (int k = 0; k < 4; ++k) {
    label(kConfigKeyLabels[k], 0, -112, 16);
    char name[32];
    // Items 43 to 46 stand for PadMap entries 8 to 11 in the same way.
    ButtonLabel(g_SystemBlock.PadMap[8 + k], name);
    button(43 + k, 162, 200, true, name);
    yy += 56;
  }

  heading(1);
  const PixelFormat& f = g_PixelFormat;
  for (int c = 0; c < 7; ++c) {
    const uint16_t entry = g_SystemBlock.TextPalette[c];
    ObjectParams p;
    p[1] = row;
    p[2] = -112, p[3] = yy, p[4] = 16, p[5] = yy, p[8] = -112, p[9] = yy;
    // The swatch pieces of the seven colours start at 7, so colour 0 uses piece 7 and colour 6
    // piece 13.
    p[12] = 2, p[13] = c + 7, p[14] = entry;
    if (row < kFirstItemRow) {
      swatches[c] = static_cast<ConfigLabelRow*>(AdvAddObject(new ConfigLabelRow, &p));
      rows[row++] = swatches[c];
    }
    const int32_t channels[3] = {ChannelValue(entry, f.redMask, f.redShift, f.redLoss),
                                 ChannelValue(entry, f.greenMask, f.greenShift, f.greenLoss),
                                 ChannelValue(entry, f.blueMask, f.blueShift, f.blueLoss)};
    for (int ch = 0; ch < 3; ++ch) {
      ObjectParams q;
      // Colour 2, channel 1 becomes item 47 + 6 + 1 = 54. ApplyColour and ShowHelp undo this with
      // a division by 3.
      q[1] = 47 + 3 * c + ch;
      // All three sliders of a colour get the same position; ConfigItemB shifts its track by its
      // channel.
      q[2] = -112, q[3] = yy, q[4] = 16, q[5] = yy, q[8] = -112, q[9] = yy;
      q[12] = ch, q[13] = channels[ch];
      items[47 + 3 * c + ch] = static_cast<MenuWidget*>(AdvAddObject(new ConfigItemB, &q));
    }
    yy += 56;
  }
  {
    ObjectParams p;
    p[1] = kReset;
    p[2] = 64, p[3] = yy, p[4] = 192, p[5] = yy, p[8] = 64, p[9] = yy;
    p[12] = 1, p[13] = 320;
    p.SetText(18, kConfigResetLabel);
    items[kReset] = static_cast<MenuWidget*>(AdvAddObject(new ConfigItemC, &p));
    yy += 56;
  }

  heading(6);
  for (int k = 0; k < 16; ++k) {
    // Four switches to a line, at x 10, 160, 310 and 460. The height advances only after the
    // fourth.
    button(70 + k, 10 + 150 * (k % 4), 120, *VoiceWord(70 + k) != 0, kConfigSpeakers[k]);
    if (k % 4 == 3) yy += 56;
  }

  heading(7);
  const SystemBlock& b = g_SystemBlock;
  // Rows start at 40 of 90 and toggles at 86, below the close button at 136, so both arrays have
  // room for 50 item records at most.
  for (int n = 0; n < kItemInfoRows; ++n) {
    ObjectParams p;
    p[1] = kFirstItemRow + n;
    p[2] = -112, p[3] = yy, p[4] = 16, p[5] = yy, p[8] = -112, p[9] = yy;
    p[12] = b.ItemGot[n] != 0 ? 1 : 0, p[13] = b.ItemMark[n] != 0 ? 1 : 0;
    rows[kFirstItemRow + n] = AdvAddObject(new ConfigHintRow, &p);
    const uint32_t kind = ItemInfo[n].kind;
    // A line gets a toggle only once its item is collected. Records 28 and 29 are let in whatever
    // their kind: they become items 114 and 115, the pair handled in Toggle.
    if (b.ItemGot[n] != 0 && (kind == 0 || kind == 2 || n == 28 || n == 29)) {
      ObjectParams q;
      q[1] = kFirstToggle + n;
      q[2] = 560 - 128, q[3] = yy - 6, q[4] = 560, q[5] = yy - 6, q[8] = 560 - 128, q[9] = yy - 6;
      q[12] = b.ItemOn[n] != 0 ? 1 : 0;
      items[kFirstToggle + n] = static_cast<MenuWidget*>(AdvAddObject(new ConfigItemA, &q));
    }
    yy += 32;
  }
  contentHeight = yy - 40;
}

void ConfigScreen::Term() {
  // The chip belongs to the manager by now (a scene reset sweeps it with us).
  helpChip = nullptr;
  if (ActiveConfigScreen == this) ActiveConfigScreen = nullptr;
}

void ConfigScreen::BeginClose() {
  // Stored before anything closes. The cursor is -1 for the close button, which makes the next
  // Init start on the first slider.
  g_SystemBlock.ConfigScroll = scroll;
  g_SystemBlock.ConfigCursor = current == items[kClose] ? -1 : CurrentId();
  HideHelp();
  if (titleBar != nullptr) titleBar->BeginClose();
  for (ScreenObject* r : rows)
    if (r != nullptr) r->BeginClose();
  for (MenuWidget* i : items)
    if (i != nullptr) i->BeginClose();
  if (scrollBar != nullptr) scrollBar->BeginClose();
  if (ActiveConfigScreen == this) ActiveConfigScreen = nullptr;
  // The screen ends itself at once, while the rows, items and bars have each been told to close on
  // their own.
  Kill();
}

int32_t ConfigScreen::CurrentId() const {
  // Falls back to 0, the id of the first slider, when nothing is current, so a result of 0 alone
  // does not prove that the slider is selected.
  for (int i = 0; i < kItems; ++i)
    if (items[i] != nullptr && items[i] == current) return i;
  return 0;
}

void ConfigScreen::ScrollTo(int32_t position) {
  // The last page stays filled: content of 2000 lines scrolls to 1568 at most, and content shorter
  // than a page does not scroll.
  const int32_t maxScroll = std::max(contentHeight - 432, 0);
  position = std::clamp(position, 0, maxScroll);
  // Set even when the list does not move, so that the bar always shows the clamped position.
  if (scrollBar != nullptr) scrollBar->SetPosition(position);
  const int32_t change = position - scroll;
  scroll = position;
  if (change == 0) return;
  for (ScreenObject* r : rows)
    if (auto* w = static_cast<MenuWidget*>(r)) w->MoveToY(w->y - change);
  // Stops before the close button, which stays fixed while the list moves.
  for (int i = 0; i < kClose; ++i)
    if (items[i] != nullptr) items[i]->MoveToY(items[i]->y - change);
}

void ConfigScreen::MoveCursor(MenuWidget* to) {
  // Moving to the current item is ignored, so its blink is not restarted.
  if (to == nullptr || to == current) return;
  if (current != nullptr) current->StopBlink();
  current = to;
  current->StartBlink();
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

void ConfigScreen::Update() {
  const int32_t mx = MouseRecord.x, my = MouseRecord.y, mb = MouseRecord.buttons;
  switch (state) {
    case 0:
      // Input starts only when the close button has reached its state 1.
      if (items[kClose] == nullptr || items[kClose]->state == 1) {
        state = 1;
        ShowHelp();
      }
      return;
    case 3:
      // The dialog answers through ConfirmResult, which is read only after the dialog is gone. A
      // result of 0 resets the colours, and other results leave them alone.
      if (ActiveConfirmDialog != nullptr) return;
      if (ConfirmResult == 0) ResetColours();
      state = 1;
      return;
    case 2:
      if ((mb & mousebits::PrimaryHeld) == 0) {
        state = 1;
        return;
      }
      // Mouse travel is scaled from the 376-pixel bar to the list: with content of 4320 lines, 47
      // pixels move it by 540. Counting from the anchor keeps rounding errors from adding up
      // during the drag.
      ScrollTo(static_cast<int32_t>(static_cast<int64_t>(my - anchorY) * std::max(contentHeight, 432) / 376 +
                                    anchorPosition));
      return;
    case 4:
    case 6:
      Step(state);
      return;
    case 5:
      // One idle frame after a capture, so the key or button just assigned does not act on the
      // screen straight away.
      state = 1;
      return;
    default:
      break;
  }
  if (state != 1) return;

  // The scroll bar is tested before the items. Hits 0 and 1 turn a page back or forward, and 2
  // starts a drag from the present position.
  if ((mb & mousebits::PrimaryPressed) != 0 && scrollBar != nullptr) {
    const int32_t hit = scrollBar->HitTest(mx, my);
    if (hit == 0 || hit == 1) {
      ScrollTo(scroll + (hit == 0 ? -432 : 432));
      HideHelp();
      return;
    }
    if (hit == 2) {
      HideHelp();
      state = 2;
      anchorY = my;
      anchorPosition = scroll;
      return;
    }
  }
  // A click counts only on the current item, which the mouse has already picked by moving over it.
  // The decide button works wherever the mouse is.
  const bool clicked = (mb & mousebits::PrimaryPressed) != 0 && current != nullptr && current->HitTestAni(mx, my);
  if (clicked || (GamePad.pressed & kDecide) != 0) {
    Decide(clicked);
    return;
  }
  if ((mb & mousebits::SecondaryPressed) != 0 || (GamePad.pressed & kCancel) != 0) {
    HideHelp();
    BeginClose();
    PlaySystem(4);
    return;
  }
  const uint16_t r = GamePad.repeat;
  if ((r & (kUp | kDown | kLeft | kRight)) != 0) {
    // One direction per frame: up goes before down, vertical before horizontal, and right before
    // left.
    if ((r & kUp) != 0)
      UpDown(true);
    else if ((r & kDown) != 0)
      UpDown(false);
    else
      LeftRight((r & kRight) == 0);
    PlaySystem(1);
    ShowHelp();
    return;
  }
  // Only a moving mouse picks an item, so a resting pointer does not pull the cursor back after a
  // key press.
  if (MouseMoved != 0) {
    for (MenuWidget* i : items) {
      if (i == nullptr || i == current || !i->HitTestAni(mx, my)) continue;
      MoveCursor(i);
      PlaySystem(1);
      ShowHelp();
    }
  }
}

void ConfigScreen::UpDown(bool up) {
  if (current == items[kClose]) {
    // The close button is not in the grid. Up leads from it to the colour reset and down to the
    // first slider.
    MoveCursor(items[up ? 68 : 0] != nullptr ? items[up ? 68 : 0] : items[0]);
    return;
  }
  int column = 0;
  const int line = GridLineOf(CurrentId(), &column);
  if (line < 0) return;
  const auto& g = Grid();
  const int n = static_cast<int>(g.size());
  int l = line;
  for (int k = 0; k < n; ++k) {
    // Adding n - 1 is a step back that wraps without going negative. Lines whose first item was
    // not created are passed over, such as a missing movie line or the toggles of items not
    // collected.
    l = (l + (up ? n - 1 : 1)) % n;
    if (items[g[l].ids[0]] != nullptr) break;
  }
  const GridLine& to = g[l];
  MenuWidget* next = nullptr;
  if (to.ids[1] < 0) {
    next = items[to.ids[0]];
  } else if (to.ids[0] >= 69 && to.ids[0] <= 85) {
    // Between two voice lines the cursor keeps its column. Coming from any other line it starts at
    // the first switch.
    const bool wasVoice = g[line].ids[0] >= 69 && g[line].ids[0] <= 85;
    next = items[to.ids[wasVoice ? column : 0]];
  } else {
    // On a choice line the cursor lands on the selected button. If none is selected `next` stays
    // null and the cursor does not move.
    for (int c = 0; c < 8 && to.ids[c] >= 0; ++c)
      if (auto* b = dynamic_cast<ConfigItemC*>(items[to.ids[c]]); b != nullptr && b->selected != 0) {
        next = b;
        break;
      }
  }
  if (next == nullptr) return;
  MoveCursor(next);
  // Adding the scroll turns the screen height into a list position. An item at 500 with scroll 300
  // asks for 584, which brings it to 216 unless the end of the list is reached.
  ScrollTo(next->GetHomeY() + scroll - 216);
}

void ConfigScreen::LeftRight(bool left) {
  const int32_t itemId = CurrentId();
  if (current == items[kClose]) return;
  if (itemId <= 2) {
    auto* d = static_cast<ConfigItemD*>(current);
    // Left and right change a slider by 4 of 128, and the new value is applied at once.
    d->value = std::clamp(d->value + (left ? -4 : 4), 0, 128);
    ApplyVolume(itemId, d->value);
    return;
  }
  if (itemId >= 47 && itemId <= 67) {
    auto* c = static_cast<ConfigItemB*>(current);
    // Steps of 8 reach 0 and 240 exactly.
    c->value = std::clamp(c->value + (left ? -8 : 8), 0, ConfigItemB::kMaximum);
    ApplyColour(itemId);
    return;
  }
  int column = 0;
  const int line = GridLineOf(itemId, &column);
  if (line < 0) return;
  const GridLine& g = Grid()[line];
  int n = 0;
  while (n < 8 && g.ids[n] >= 0) ++n;
  for (int k = 1; k < n; ++k) {
    // Wraps around the line and skips missing items: left from column 0 of four goes to column 3.
    // This moves only the cursor; the choice itself is made in Decide.
    const int c = (column + (left ? n - k : k)) % n;
    if (items[g.ids[c]] != nullptr) {
      MoveCursor(items[g.ids[c]]);
      return;
    }
  }
}

void ConfigScreen::ApplyVolume(int32_t slider, int32_t v) {
  if (slider == 0) {
    g_SystemBlock.BgmVolume = v;
    AdvApplyBgmVolume(v);
  } else if (slider == 1) {
    g_SystemBlock.VoiceVolume = v;
    // Entry 7 is the sound PlaySystem would call 8. Its volume is set before it plays, so the
    // player hears the new level.
    if (SoundBuffer* sample = AdvSystemSounds[7]) {
      if (sample->buffer != nullptr) SND_SetVolume(sample->buffer, ConfigVoiceVolume(v));
      sample->PlayOnce();
    }
  } else {
    g_SystemBlock.SeVolume = v;
    // Sound effects use the voice scale for the cache, while SE_SetVolume takes a range of 0 to
    // 50: a setting of 64 gives 25.
    if (AdvSoundCache != nullptr) AdvSoundCache->SetVolume(ConfigVoiceVolume(v));
    SE_SetVolume(50 * v / 128);
  }
}

void ConfigScreen::ChooseButton(int32_t itemId) {
  int32_t index = 0;
  const int l = ChoiceLineOf(itemId, &index);
  if (l < 0) return;
  const ChoiceLine& c = kChoiceLines[l];
  const int32_t value = c.values[index];
  if (l == kDirectionLine) {
    const int32_t now = g_SystemBlock.KeyMap[0] == 0xD0 ? 1 : 0;
    // Choosing the set already in use changes nothing and does not start the pad again.
    if (now == value) return;
    // Only the eight direction entries are replaced. The assigned keys from entry 8 on are kept.
    std::copy(value != 0 ? kCursorKeys : kKeypadKeys, (value != 0 ? kCursorKeys : kKeypadKeys) + 8,
              g_SystemBlock.KeyMap);
    ReinitPad();
  } else {
    int32_t* word = SettingWord(l);
    if (*word == value) return;
    *word = value;
    if (l == kScreenModeLine) {
      SYS_SetDisplayMode(g_Display.width, g_Display.height, g_Display.depth, value);
      // The display may refuse the switch: the setting follows the real mode.
      *word = SYS_IsFullScreen() != 0 ? 1 : 0;
      // Selection is compared with the mode now in force, not with the button pressed, so a
      // refused switch shows the old choice.
      for (int k = 0; k < c.count; ++k)
        if (auto* b = static_cast<ConfigItemC*>(items[c.firstId + k])) b->selected = c.values[k] == *word ? 1 : 0;
      return;
    }
  }
  for (int k = 0; k < c.count; ++k)
    if (auto* b = static_cast<ConfigItemC*>(items[c.firstId + k])) b->selected = k == index ? 1 : 0;
}

void ConfigScreen::Decide(bool fromMouse) {
  const int32_t chosen = current == items[kClose] ? kClose : CurrentId();
  if (chosen <= 2) {
    // With the decide button there is no position to read, so a slider keeps its value and only
    // the sound plays.
    if (fromMouse) {
      auto* d = static_cast<ConfigItemD*>(current);
      d->SetFromMouse(MouseRecord.x, MouseRecord.y);
      ApplyVolume(chosen, d->value);
    }
  } else if (chosen >= 39 && chosen <= 46) {
    ObjectParams p;
    p.SetText(17, chosen <= 42 ? kConfigKeyPrompt : kConfigButtonPrompt);
    if (ScreenObject* box = NewAnimatedBox()) AdvAddObject(box, &p);
    if (chosen <= 42) {
      // The screen's own `id` carries the KeyMap entry to Step: item 39 gives 8 and item 42 gives
      // 11. Joystick items subtract 35 and reach the same 8 to 11.
      this->id = chosen - 31;
      state = 4;
      // Keys already held count as old, so the press that opened the prompt is not taken as the
      // new key.
      for (int k = 0; k < 256; ++k) keyFlags[k] = INP_IsKeyDown(k) != 0 ? 1 : 0;
    } else {
      this->id = chosen - 35;
      state = 6;
      int32_t jx = 0, jy = 0;
      uint32_t buttons = 0;
      // The buttons held now are remembered for the same reason. If the joystick cannot be read,
      // none count as held.
      buttonWord = INP_GetJoystick(0, &jx, &jy, &buttons) != 0 ? buttons : 0;
    }
  } else if (chosen >= 47 && chosen <= 67) {
    if (fromMouse) {
      static_cast<ConfigItemB*>(current)->SetFromMouse(MouseRecord.x, MouseRecord.y);
      ApplyColour(chosen);
    }
  } else if (chosen == kReset) {
    ObjectParams q;
    q.SetText(17, kConfigResetQuestion);
    AdvAddObject(NewConfirmDialog(), &q);
    // Update waits in this state until the dialog has closed, and resets the colours only then.
    state = 3;
  } else if (chosen >= 70 && chosen <= 85) {
    int32_t* word = VoiceWord(chosen);
    *word = *word != 0 ? 0 : 1;
    if (auto* b = static_cast<ConfigItemC*>(items[chosen])) b->selected = *word;
  } else if (chosen >= kFirstToggle && chosen < kClose) {
    Toggle(chosen);
  } else if (chosen == kClose) {
    BeginClose();
  } else {
    ChooseButton(chosen);
  }
  PlaySystem(2);
}

// The palette entry of a colour line from its three sliders, and its swatch.
void ConfigScreen::ApplyColour(int32_t slider) {
  // Three sliders share a palette entry: item 54 gives (54 - 47) / 3 = 2.
  const int32_t c = (slider - 47) / 3;
  auto level = [&](int ch) {
    auto* b = static_cast<ConfigItemB*>(items[47 + 3 * c + ch]);
    return b != nullptr ? b->value : 0;
  };
  const PixelFormat& f = g_PixelFormat;
  // The reverse of ChannelValue: each level loses its low bits before it is shifted into place.
  // With a loss of 3, a level of 203 is stored as 25 and would read back as 200.
  const uint16_t entry = static_cast<uint16_t>(((level(0) >> f.redLoss) << f.redShift) |
                                               ((level(1) >> f.greenLoss) << f.greenShift) |
                                               ((level(2) >> f.blueLoss) << f.blueShift));
  g_SystemBlock.TextPalette[c] = entry;
  if (swatches[c] != nullptr) swatches[c]->SetColour(entry);
}

void ConfigScreen::ResetColours() {
  // The palette is rebuilt first, and the sliders and swatches are then set from the stored
  // entries, so they show what is really in use.
  AdvBuildTextPalette();
  const PixelFormat& f = g_PixelFormat;
  for (int c = 0; c < 7; ++c) {
    const uint16_t entry = g_SystemBlock.TextPalette[c];
    // A channel can read back above the slider's maximum, for example 248, and is therefore
    // limited to 240 below. The palette entry itself is not changed by that.
    const int32_t channels[3] = {ChannelValue(entry, f.redMask, f.redShift, f.redLoss),
                                 ChannelValue(entry, f.greenMask, f.greenShift, f.greenLoss),
                                 ChannelValue(entry, f.blueMask, f.blueShift, f.blueLoss)};
    for (int ch = 0; ch < 3; ++ch)
      if (auto* b = static_cast<ConfigItemB*>(items[47 + 3 * c + ch])) b->value = std::min(channels[ch], ConfigItemB::kMaximum);
    if (swatches[c] != nullptr) swatches[c]->SetColour(entry);
  }
}

// A collected item's toggle: the first six flip alone, one of the group of
// six is always the chosen one, and of the pair at most one is on.
void ConfigScreen::Toggle(int32_t itemId) {
  int32_t* on = g_SystemBlock.ItemOn;
  auto set = [&](int32_t toggle, int32_t value) {
    // The stored word and the visible mark change together. The word is written even when the item
    // has no toggle on the screen.
    on[toggle - kFirstToggle] = value;
    if (auto* a = static_cast<ConfigItemA*>(items[toggle])) a->selected = value;
  };
  if (itemId < kFirstToggle + 6) {
    set(itemId, on[itemId - kFirstToggle] != 0 ? 0 : 1);
  } else if (itemId >= kGroupFirst && itemId <= kGroupLast) {
    // Choosing the one already on leaves it on, so this group cannot be emptied from here.
    // ExclusiveItem repeats the choice as 1 to 6: item 99 gives 1.
    for (int32_t t = kGroupFirst; t <= kGroupLast; ++t) set(t, t == itemId ? 1 : 0);
    g_SystemBlock.ExclusiveItem = itemId - (kGroupFirst - 1);
  } else if (itemId == kPairFirst || itemId == kPairFirst + 1) {
    // Turning one of the pair on turns the other off, but turning it off leaves both off. Toggles
    // outside these three groups do not react.
    if (on[itemId - kFirstToggle] != 0) {
      set(itemId, 0);
    } else {
      set(itemId, 1);
      set(itemId == kPairFirst ? kPairFirst + 1 : kPairFirst, 0);
    }
  }
}

// ---------------------------------------------------------------------------
// Help chips
// ---------------------------------------------------------------------------

void ConfigScreen::HideHelp() {
  if (helpChip != nullptr) helpChip->BeginClose();
  // The pointer is dropped as soon as the chip starts to close, so it is not told to close again
  // later.
  helpChip = nullptr;
}

void ConfigScreen::ShowHelp() {
  // The old chip goes first, so at most one is held, and the early returns below leave none.
  HideHelp();
  if (current == nullptr || current == items[kClose]) return;
  const int32_t itemId = CurrentId();
  std::string help;
  if (itemId >= 47 && itemId <= 67) {
    help = std::string(kConfigColourOwners[(itemId - 47) / 3]) + kConfigColourHelpMiddle +
           kConfigColourChannels[(itemId - 47) % 3] + kConfigColourHelpEnd;
  } else if (itemId <= kReset) {
    // Items outside all these ranges keep an empty text, but a chip is still created for them.
    help = kConfigHelpLines[itemId];
  } else if (itemId >= 70 && itemId <= 85) {
    help = std::string(kConfigSpeakers[itemId - 70]) + kConfigVoiceHelpEnd;
  } else if ((itemId >= kFirstToggle && itemId < kFirstToggle + 6) || (itemId >= kGroupFirst && itemId <= kGroupLast) ||
             itemId == kPairFirst || itemId == kPairFirst + 1) {
    const ItemInfoRow& record = ItemInfo[itemId - kFirstToggle];
    help = std::string(record.name, strnlen(record.name, sizeof record.name)) + kConfigOptionHelpEnd;
  }
  const int32_t w = current->image != nullptr ? current->image->width : 0;
  const int32_t h = current->image != nullptr ? current->image->height : 0;
  // The chip normally points at the middle of the picture, a little below centre. Wide or shifted
  // items get fixed offsets instead.
  int32_t hx = current->x + w / 2, hy = current->y + h / 2 + 4;
  if (itemId < 4) {
    hx = current->x + 40, hy = current->y + 12;
  } else if (itemId >= 47 && itemId <= 67) {
    // Follows the slider's track: it starts at x + 142 for channel 0 and 152 further for each next
    // one, so the chip points 58 pixels into it.
    hx = current->x + 200 + 152 * ((itemId - 47) % 3), hy = current->y + 32;
  } else if (itemId >= kFirstToggle) {
    hx = current->x + 25, hy = current->y + 12;
  }
  // Nothing is shown for an item scrolled off the screen.
  if (hy < 0 || hy > 479) return;
  ObjectParams p;
  p[2] = hx, p[3] = hy;
  p.SetText(17, help.c_str());
  helpChip = AdvAddObject(new HelpChip, &p);
}

// A key (state 4) or joystick-button (state 6) capture.
void ConfigScreen::Step(int32_t capture) {
  const int32_t entry = id;
  auto closePrompt = [] {
    if (ActiveBox != nullptr) ActiveBox->BeginClose();
  };
  // Tested before the key scan, so escape always cancels and cannot be assigned. The maps are left
  // as they were.
  if ((MouseRecord.buttons & mousebits::SecondaryPressed) != 0 || INP_IsKeyDown(kEscape) != 0) {
    PlaySystem(4);
    closePrompt();
    state = 1;
    return;
  }
  if (capture == 4) {
    for (int k = 0; k < 256; ++k) {
      if (INP_IsKeyDown(k) == 0) {
        // Once released, a key that was held when the prompt opened can be pressed again and
        // taken.
        keyFlags[k] = 0;
        continue;
      }
      // Only a fresh press counts. A key without a name is refused with a sound, then marked as
      // held so that the sound plays once per press.
      if (keyFlags[k] == 0) {
        char name[24];
        if (AdvKeyCodeName(static_cast<uint32_t>(k), name) != 0) {
          closePrompt();
          PlaySystem(2);
          const uint16_t old = g_SystemBlock.KeyMap[entry];
          // If another of the four entries already has this key, it receives the old key of this
          // one. With A on entry 8 and B on entry 10, pressing B for entry 8 puts A on entry 10,
          // so no key serves two entries.
          for (int e = 8; e < 12; ++e)
            if (e != entry && g_SystemBlock.KeyMap[e] == k) {
              g_SystemBlock.KeyMap[e] = old;
              char other[24];
              AdvKeyCodeName(old, other);
              if (auto* b = static_cast<ConfigItemC*>(items[e + 31])) b->SetText(other);
            }
          g_SystemBlock.KeyMap[entry] = static_cast<uint16_t>(k);
          if (auto* b = static_cast<ConfigItemC*>(items[entry + 31])) b->SetText(name);
          ReinitPad();
          // Goes through the idle frame before normal input returns.
          state = 5;
          return;
        }
        PlaySystem(5);
      }
      keyFlags[k] = 1;
    }
    return;
  }
  int32_t jx = 0, jy = 0;
  uint32_t buttons = 0;
  // Without a reading the prompt stays open and the remembered buttons are kept.
  if (INP_GetJoystick(0, &jx, &jy, &buttons) == 0) return;
  // Buttons down now that were not down in the last reading, limited to the 16 that a PadMap mask
  // can hold.
  const uint32_t fresh = buttons & ~buttonWord & 0xFFFF;
  buttonWord = buttons;
  if (fresh == 0) return;
  // Back to a bit number from 0. If several buttons arrive together the lowest wins: 0x6 gives bit
  // 1 and mask 0x2.
  const int32_t b = LowestButton(fresh) - 1;
  const uint16_t mask = static_cast<uint16_t>(1u << b);
  closePrompt();
  PlaySystem(2);
  const uint16_t old = g_SystemBlock.PadMap[entry];
  char label[32];
  // The same exchange as for keys, so the four entries do not end up sharing a button. Entry e is
  // shown by item e + 35.
  for (int e = 8; e < 12; ++e)
    if (e != entry && g_SystemBlock.PadMap[e] == mask) {
      g_SystemBlock.PadMap[e] = old;
      ButtonLabel(old, label);
      if (auto* w = static_cast<ConfigItemC*>(items[e + 35])) w->SetText(label);
    }
  g_SystemBlock.PadMap[entry] = mask;
  ButtonLabel(mask, label);
  if (auto* w = static_cast<ConfigItemC*>(items[entry + 35])) w->SetText(label);
  ReinitPad();
  state = 5;
}

// Only creates the object; the rows and items come into being in Init.
ScreenObject* NewConfigScreen() { return new ConfigScreen; }
