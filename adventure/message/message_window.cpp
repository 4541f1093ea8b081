/*
 * Runs message windows and what they carry: the speaker's text, name plate, ruled lines, face icon
 * and edge traces. Windows, texts and faces are found through shared arrays indexed by window id,
 * so the id is checked before the slots are used. A window grows from its centre, stays open, and
 * then closes for good or hides and reappears, with its contents following those changes. Showing
 * a message replaces the text, face, lines and page marker of that id, and later clicks lay out
 * more text and rule the new lines. Closing objects fade over several updates and then kill
 * themselves, so pointers to them are dropped as soon as the close begins.
 */
#include "adventure/message/message_window.h"

#include <algorithm>
#include <cstring>

#include "adventure/images/image_surface.h"
#include "adventure/media/ani_file.h"
#include "adventure/media/sound_buffer.h"
#include "adventure/message/message_text.h"
#include "adventure/objects/object_manager.h"
#include "adventure/objects/ptr_list.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/services.h"
#include "adventure/settings/system_block.h"
#include "adventure/state/game_state.h"
#include "adventure/adv_debug.h"
#include "screens/services.h"

namespace {

constexpr const char kMessageAni[] = "Message.ani";

bool ValidWindow(int32_t id) { return id >= 0 && id < kMessageWindowSlots; }

// A 64-bit place or size saturated to 32 bits.
int32_t Narrow(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Gives null for an id out of range, an empty slot, or an object in the slot that is not a
// MessageWindow, so callers need just one null test.
MessageWindow* WindowAt(int32_t id) {
  return ValidWindow(id) ? dynamic_cast<MessageWindow*>(MessageWindows[id]) : nullptr;
}

uint16_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return PackPixel(g_PixelFormat, r, g, b); }

// The windows on screen as the save and the click mark read them.
class WindowSource final : public MessageWindowSource {
 public:
  // When there is no window, out is left as the caller passed it. When there is a window but no
  // text, the reset record keeps its default text fields.
  bool Window(int slot, MessageWindowRecord& out) const override {
    const MessageWindow* w = WindowAt(slot);
    if (w == nullptr) return false;
    out = MessageWindowRecord{};
    out.present = true;
    out.left = w->left, out.top = w->top, out.right = w->right, out.bottom = w->bottom;
    out.type = w->type;
    if (const auto* text = dynamic_cast<const MessageText*>(TextAreas[slot])) {
      out.sourceText = text->Source();
      out.plainText = text->PlainText();
      out.speaker = text->speaker;
      out.textFinished = text->Complete();
    }
    return true;
  }
};
// Holds no data of its own and reads the slots at each call, so one instance serves whichever
// windows exist.
const WindowSource g_windowSource;

// Compares the stored mark of the current scenario entry with the command count. The test is
// strict: a mark of 12 counts as read at command 11 but not at 12. Indexes outside the mark table
// count as unread.
bool ReadBefore() {
  const GameState* g = g_GameState;
  if (g == nullptr) return false;
  const int32_t s = g->scenarioIndex, e = g->entry;
  if (s < 0 || s >= kReadMarkScenarios || e < 0 || e >= kReadMarkEntries) return false;
  return g_SystemBlock.ReadMarks[s][e] > g->savedCommandCount;
}

}  // namespace

// Answers -1 when no window holds the id, which keeps that case apart from type 0.
int32_t MessageWindowType(int32_t id) {
  const MessageWindow* w = WindowAt(id);
  return w != nullptr ? w->type : -1;
}

void MessageWindowTopLeft(int32_t id, int32_t& left, int32_t& top) {
  const MessageWindow* w = WindowAt(id);
  left = w != nullptr ? w->left : 0;
  top = w != nullptr ? w->top : 0;
}

ScreenObject* NewMessageWindow() { return new MessageWindow; }

// ---------------------------------------------------------------------------
// MessageWindow
// ---------------------------------------------------------------------------

MessageWindow::~MessageWindow() { delete children; }

// The corners are clamped first, then the size and centre are worked out in 64 bits so that sums
// and differences cannot overflow. x and y are the centre of the box, not its corner, because Draw
// and OnOpened measure outwards from them. The id must be set before LoadFrame, which enters the
// window in its slot.
void MessageWindow::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  layer = 6;
  id = p[1];
  type = p[0];
  left = std::clamp(p[8], kCornerMinX, kCornerMaxX);
  top = std::clamp(p[9], kCornerMinY, kCornerMaxY);
  right = std::clamp(p[10], kCornerMinX, kCornerMaxX);
  bottom = std::clamp(p[11], kCornerMinY, kCornerMaxY);
  boxWidth = Narrow(int64_t{right} - left);
  boxHeight = Narrow(int64_t{bottom} - top);
  x = Narrow((int64_t{left} + right) / 2);
  y = Narrow((int64_t{top} + bottom) / 2);
  value = 0;
  windowState = kWindowOpening;
  step = 8;
  fullValue = kFullValue;
  LoadFrame(params);
}

// Compares with this as well as checking the id, so a window never clears a slot that another
// window of the same id holds.
bool MessageWindow::InSlot() const { return ValidWindow(id) && MessageWindows[id] == this; }

void MessageWindow::LoadFrame(const ObjectParams*) {
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kMessageAni, 1) : nullptr;
  aniSeq = 0;
  if (ValidWindow(id)) {
    // An occupied slot is not taken over. The earlier window must have left it, through Kill or
    // Term, before a new one with the same id can be found there.
    if (MessageWindows[id] == nullptr) MessageWindows[id] = this;
  } else {
    AdvDebugReport("MessageWindow: window id %d outside 0..%d; not entered in the window slots", id,
                   kMessageWindowSlots - 1);
  }
  AdvMessageWindowSource = &g_windowSource;
  traces[0] = traces[1] = nullptr;
  namePlate = nullptr;
  delete children;
  children = new PtrList;
  // In this class width and height are not the box size, which is in boxWidth and boxHeight. They
  // are the current offset of the two sliding frame pieces, moved by SlideStep.
  width = height = 0;
  count = 0;
  progress = 0;
  state = 0;
}

void MessageWindow::Term() {
  OnTerm();
  // What the window drew is given back only now: until the sweep it is still
  // updated and drawn.
  if (AdvAniBank != nullptr && ani != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
  // Kill has normally emptied the slot already, and a successor may be in it by now, hence the
  // ownership test.
  if (InSlot()) MessageWindows[id] = nullptr;
  KillTraces();
  if (namePlate != nullptr) namePlate->BeginClose();
  namePlate = nullptr;
  delete children;
  children = nullptr;
}

void MessageWindow::Kill() {
  ReleaseFrame();
  ScreenObject::Kill();
}

void MessageWindow::ReleaseFrame() {
  // The slot is left at once (the wait for a window to close and a new
  // window of the same id read it this frame); the frame and the children
  // list stay until Term.
  if (InSlot()) MessageWindows[id] = nullptr;
}

void MessageWindow::KillTraces() {
  for (ScreenObject*& t : traces) {
    if (t != nullptr) t->Kill();
    t = nullptr;
  }
}

void MessageWindow::BeginClose() {
  // A second close request must not restart the countdown, or the window would take longer to go.
  if (windowState == kWindowClosing) return;
  windowState = kWindowClosing;
  fullValue = value = kFullValue;
  step = 8;
  CloseChildren();
}

void MessageWindow::Hide() {
  if (windowState == kWindowHiding || windowState == kWindowHidden) return;
  windowState = kWindowHiding;
  // Hiding starts from the full size even if the window was still opening.
  fullValue = value = kFullValue;
  step = 8;
  HideChildren();
}

void MessageWindow::Reappear() {
  if (windowState == kWindowReappearing || windowState == kWindowOpen) return;
  // Just the frame grows at first. The contents come back through RestoreChildren when Update
  // reaches the last step.
  windowState = kWindowReappearing;
  value = 0;
  step = 8;
  fullValue = kFullValue;
}

// The text and the face icon are not closed here. They stay in their slots, whereas the name
// plate, lines and traces go with the window.
void MessageWindow::CloseChildren() {
  if (namePlate != nullptr) namePlate->BeginClose();
  namePlate = nullptr;
  CloseRuledLines();
  KillTraces();
}

void MessageWindow::HideChildren() {
  if (!ValidWindow(id)) return;
  if (auto* text = dynamic_cast<MessageText*>(TextAreas[id])) text->Hide(1);
  // The page marker is shared by all windows, so it is touched only when this window is the one
  // being waited on.
  if (WaitTarget == id && PageMarker != nullptr) PageMarker->state = 2;
  if (auto* icon = dynamic_cast<MessageIcon*>(FaceIcons[id])) icon->Hide(1);
  if (namePlate != nullptr) namePlate->Hide(1);
  if (children != nullptr)
    for (void* c = children->First(); c != nullptr; c = children->Next()) static_cast<TextUnderline*>(c)->Hide();
  KillTraces();
}

void MessageWindow::RestoreChildren() {
  if (!ValidWindow(id)) return;
  if (WaitTarget == id)
    if (auto* marker = dynamic_cast<PageWaitMarker*>(PageMarker)) marker->Show();
  if (auto* text = dynamic_cast<MessageText*>(TextAreas[id])) text->Restore();
  if (auto* icon = dynamic_cast<MessageIcon*>(FaceIcons[id])) icon->Reappear();
  if (namePlate != nullptr) namePlate->Restore();
  if (children != nullptr)
    for (void* c = children->First(); c != nullptr; c = children->Next())
      static_cast<TextUnderline*>(c)->Restore();
  OnOpened();
}

// Starts two traces that together go round the box: one from the top left over the top right to
// the bottom right, the other from the bottom right over the bottom left back to the top left.
// Existing traces block a second pair, which is why closing and hiding kill them and clear the
// pointers.
void MessageWindow::OnOpened() {
  if (type != 0 && type != 1) return;
  if (traces[0] != nullptr || traces[1] != nullptr) return;
  const int64_t hw = boxWidth / 2, hh = boxHeight / 2;
  // The far edges are one less because right and bottom are exclusive. With x = 100 and boxWidth =
  // 50, the trace runs from 75 to 124.
  const int32_t l = Narrow(x - hw), t = Narrow(y - hh), r = Narrow(x - 1 + hw), b0 = Narrow(y - 1 + hh);
  const int32_t a[] = {l, t, r, t, r, b0, -1, -1};
  const int32_t b[] = {r, b0, l, b0, l, t, -1, -1};
  const int32_t* lists[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    ObjectParams p;
    p[8] = 8;
    p[9] = 8;
    p[10] = 24, p[11] = 100, p[12] = 77;
    // The point lists are locals of this method, so the pointers are valid only until it returns.
    p.SetPointer(22, lists[i]);
    p.SetPointer(24, nullptr);
    traces[i] = AdvAddObject(NewPolylineTrace(), &p);
  }
}

// Moves the offset with a falling speed. A slide from 0 to -11 has progress 6, 11, 15, 18, 20, 21
// out of 21, which gives -3, -5, -7, -9, -10, -11.
void MessageWindow::SlideStep() {
  if (count <= 0) return;
  progress += count;
  --count;
  const int32_t total = slideTotal != 0 ? slideTotal : 1;
  width = slideStartX + (slideTargetX - slideStartX) * progress / total;
  height = slideStartY + (slideTargetY - slideStartY) * progress / total;
}

void MessageWindow::StartSlide(int32_t tx, int32_t ty) {
  slideStartX = width;
  slideStartY = height;
  slideTargetX = tx;
  slideTargetY = ty;
  count = 6;
  // The total must equal the sum of the countdown, 6+5+4+3+2+1 = 21, or the slide would not end on
  // its target. Change count and slideTotal together.
  slideTotal = 21;
  progress = 0;
}

void MessageWindow::Update() {
  // Types 2 and 3 open and close within a single update, as any window does while skipping.
  const bool instant = type == 2 || type == 3;
  switch (windowState) {
    case kWindowOpening:
      // The step shrinks by one per update, so starting from 8 the size gains 8, 7, down to 1 over
      // eight updates: fast at first, then settling.
      value += step;
      --step;
      if (step <= 0 || SkipActive != 0 || instant) {
        step = 0;
        value = fullValue;
        OnOpened();
        windowState = kWindowOpen;
      }
      break;
    case kWindowClosing:
      value -= step;
      --step;
      if (step <= 0 || SkipActive != 0 || instant) {
        value = 0;
        step = 0;
        // Kill frees the slot at once, so the id can be used again before Term has run.
        Kill();
      }
      break;
    case kWindowHiding:
      value -= step;
      --step;
      // Hiding ends without Kill: the window keeps its slot and its contents and waits for
      // Reappear. Skipping does not shorten this or the reappearing.
      if (step <= 0) windowState = kWindowHidden;
      break;
    case kWindowReappearing:
      value += step;
      --step;
      if (step <= 0) {
        RestoreChildren();
        windowState = kWindowOpen;
      }
      break;
    default:
      break;
  }
  SlideStep();
}

void MessageWindow::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s != nullptr && windowState != kWindowHidden && (type == 0 || type == 1)) {
    const int32_t v = std::clamp(value, 0, kFullValue);
    // Half the box scaled by the opening value, multiplied in 64 bits. For boxWidth 400 the half
    // width is 200 at full value and 100 at half of it, so the box grows evenly about its centre.
    const int64_t hw = int64_t{boxWidth} * v / (2 * kFullValue), hh = int64_t{boxHeight} * v / (2 * kFullValue);
    const int32_t bl = Narrow(x - hw), bt = Narrow(y - hh), br = Narrow(x + hw), bb = Narrow(y + hh);
    // Opacity follows the same value, from 0 to 256, so the frame fades while it changes size.
    const int32_t level = v * 256 / kFullValue;
    if (type == 0) {
      if (ani != nullptr) {
        ani->DrawFrame(s, bl, bt, 0, 4, kDrawAlpha, level);
        ani->DrawFrame(s, bl, bt, 0, 5, kDrawAlpha, level);
        ani->DrawFrame(s, bl, bt, 0, 2, kDrawAdditive, level);
        ani->DrawFrame(s, bl, bt, 0, 3, kDrawAdditive, level);
        ani->DrawFrame(s, br, bb, 0, 6, kDrawAdditive, level);
        ani->DrawFrame(s, br, bb, 0, 7, kDrawAdditive, level);
        ani->DrawFrame(s, Narrow(int64_t{bl} + width), Narrow(int64_t{bt} + height), 0, 0, kDrawAdditive, level);
        ani->DrawFrame(s, Narrow(int64_t{bl} + width), Narrow(int64_t{bt} + height), 0, 1, kDrawAdditive, level);
      }
      // Type 0 gets a fill of up to 192 out of 256, while type 1 has no frame pieces and stops at
      // 128.
      s->FillRectScanlines(bl, bt, br, bb, Rgb(24, 100, 77), Rgb(16, 50, 32), kDrawAlpha, v * 192 / kFullValue);
    } else {
      s->FillRectScanlines(bl, bt, br, bb, Rgb(24, 100, 77), Rgb(16, 50, 32), kDrawAlpha, v * 128 / kFullValue);
    }
    if (ani != nullptr && (ReadBefore() || MenuBar_Kind(ActiveMenuBar) == 2))
      ani->DrawFrame(s, br - 12, bt + 2, 0, 8, kDrawAdditive, level);
  }
  DrawExtra();
}

// ---------------------------------------------------------------------------
// Showing a message
// ---------------------------------------------------------------------------

void MessageWindow::ShowMessage(int32_t speaker, const char* text, int32_t hideFirst) {
  // Clears what belonged to the previous message before building the new one. Old objects get
  // BeginClose and fade out by themselves, while the slots are emptied at once for their
  // successors.
  if (!ValidWindow(id)) return;
  for (ScreenObject** slot : {&TextAreas[id], &FaceIcons[id]}) {
    if (*slot != nullptr) (*slot)->BeginClose();
    *slot = nullptr;
  }
  CloseRuledLines();
  ObjectParams p;
  p[0] = speaker;
  p[1] = id;
  p[2] = left + 2;
  p[3] = top + 2;
  p[8] = AdvGetTextColour(speaker);
  p[9] = kTextWindow;
  p[10] = right - left;
  p[11] = 1;
  p[12] = g_SystemBlock.TextSpeed;
  p.SetText(17, text != nullptr ? text : "");
  // The slot is the window's before the layout runs (the layout's centring
  // and face hand-on look the window up).
  auto* messageText = new MessageText;
  TextAreas[id] = messageText;
  AdvAddObject(messageText, &p);
  AdvPushBackLog(static_cast<uint32_t>(speaker), text != nullptr ? text : "");
  if (type != 2 && type != 3) {
    // A new message starts again at the top, so the mark left by the old text must be reset or its
    // lines would be taken as already ruled.
    ruledLineMark = 0;
    AddRuledLines();
  }
  UpdateNamePlate(speaker);
  // There is one page marker for all windows. The old one is dropped even for types 2 and 3, which
  // get no new one.
  if (PageMarker != nullptr) PageMarker->BeginClose();
  PageMarker = nullptr;
  if (type != 2 && type != 3) PageMarker = AdvAddObject(new PageWaitMarker, nullptr);
  if (hideFirst != 0) {
    // Hides text and face without animation so that they do not show before the window has grown.
    // The end of the reappearing then restores them.
    messageText->Hide(0);
    if (auto* icon = dynamic_cast<MessageIcon*>(FaceIcons[id])) icon->Hide(0);
    Reappear();
  }
}

void MessageWindow::AddRuledLines() {
  if (!ValidWindow(id) || children == nullptr) return;
  auto* text = dynamic_cast<MessageText*>(TextAreas[id]);
  if (text == nullptr) return;
  for (int32_t i = 0; i < text->GlyphCount(); ++i) {
    Glyph* g = text->GlyphAt(i);
    // Adds one line for each new row. Glyphs at y 10, 10, 34 give lines for 10 and 34, and because
    // the mark stays at 34, a later call rules only rows further down. Glyphs in font 0 are passed
    // over.
    if (g->fontIndex == 0 || g->y <= ruledLineMark) continue;
    ruledLineMark = g->y;
    ObjectParams p;
    p[2] = text->leftMargin;
    p[3] = g->y + MessageFontHeight(g->fontIndex) + 1;
    // This is the x of the line's right end, not a length. TextUnderline keeps it in width and
    // draws up to it.
    p[4] = right - 4;
    // The first glyph of the row is handed over so that the line starts to appear when that glyph
    // does.
    p.SetPointer(22, g);
    children->Append(AdvAddObject(new TextUnderline, &p));
  }
}

// Returns 1 when there is no text or the text is finished. On 0 the text may have laid out more
// rows, so lines are added for them.
int32_t MessageWindow::Advance() {
  auto* text = ValidWindow(id) ? dynamic_cast<MessageText*>(TextAreas[id]) : nullptr;
  if (text == nullptr) return 1;
  if (text->Advance() != 0) return 1;
  if (type != 2 && type != 3) AddRuledLines();
  return 0;
}

void MessageWindow::FinishAndContinue() {
  auto* text = ValidWindow(id) ? dynamic_cast<MessageText*>(TextAreas[id]) : nullptr;
  if (text == nullptr) return;
  text->FinishAndContinue();
  if (type != 2 && type != 3) AddRuledLines();
}

void MessageWindow::UpdateNamePlate(int32_t speaker) {
  if (type != 0) return;
  const char* name = "";
  if (g_GameState != nullptr && speaker >= 0 && speaker < kNameEntries) name = g_GameState->names[speaker];
  // The length is bounded by the field size, so a name filling the whole field needs no
  // terminator. The std::string copy below supplies one.
  const size_t length = strnlen(name, kNameSize);
  if (length > 0) {
    if (namePlate != nullptr) {
      namePlate->BeginClose();
      namePlate = nullptr;
    } else {
      // The frame pieces slide aside only when a plate first appears. Replacing one plate with
      // another leaves them where they are.
      StartSlide(-11, -11);
      state = 1;
    }
    std::string copy(name, length);
    ObjectParams p;
    p[0] = 0;
    p[1] = 0;
    // Centres the name in a strip 184 wide that starts 35 right of the window, counting one half
    // width per byte. Eight bytes at a half width of 12 take 96, so the offset is 35 + 44 = 79.
    p[2] = left + 35 + (184 - static_cast<int32_t>(length) * MessageFontWidth(1)) / 2;
    p[3] = top - 35;
    p[8] = AdvGetTextColour(speaker);
    p[9] = kTextNamePlate;
    p[10] = 640;
    p[11] = 1;
    p[12] = g_SystemBlock.TextSpeed;
    p.SetText(17, copy.c_str());
    namePlate = static_cast<MessageText*>(AdvAddObject(new MessageText, &p));
  } else if (namePlate != nullptr) {
    RemoveNamePlate();
  }
}

void MessageWindow::RemoveNamePlate() {
  if (namePlate == nullptr) return;
  // Slides the frame pieces back to their resting place, undoing the move made when the plate
  // appeared.
  StartSlide(0, 0);
  state = 0;
  namePlate->BeginClose();
  namePlate = nullptr;
}

void MessageWindow::CloseRuledLines() {
  if (children == nullptr) return;
  // The lines fade and kill themselves after leaving the list, so the window must not reach them
  // again.
  for (void* c = children->First(); c != nullptr; c = children->Next())
    static_cast<ScreenObject*>(c)->BeginClose();
  children->RemoveAll();
}

// ---------------------------------------------------------------------------
// TextUnderline
// ---------------------------------------------------------------------------

void TextUnderline::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  x = p[2];
  y = p[3];
  width = p[4];
  glyph = p.Pointer<const Glyph>(22);
  colour = PackPixel(g_PixelFormat, 57, 178, 132);
  state = 0;
  total = 36;
}

void TextUnderline::Update() {
  switch (state) {
    // Waits, drawing nothing, until the row's first glyph starts. Alive must be asked before the
    // state is read, since the text may have deleted the glyph.
    case 0:
      // The glyph belongs to the text; one that is gone counts as started.
      if (glyph == nullptr || !Glyph::Alive(glyph) || glyph->state != kGlyphWaiting) {
        glyph = nullptr;
        progress = 0;
        frames = 8;
        total = 36;
        state = 1;
      }
      break;
    // The frame count is added and then lowered: 8+7+...+1 = 36, or 4+3+2+1 = 10 for the short
    // moves. total has to match the starting value of frames.
    case 1:
      progress += frames;
      --frames;
      if (frames <= 0) state = 2;
      break;
    case 3:
      progress += frames;
      --frames;
      if (frames <= 0 || SkipActive != 0) Kill();
      break;
    case 4:
      progress += frames;
      --frames;
      // State 5 is hidden: nothing is drawn, but the object lives on until Restore or BeginClose.
      if (frames <= 0) state = 5;
      break;
    default:
      break;
  }
}

void TextUnderline::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || total <= 0) return;
  const int32_t v = std::clamp(progress, 0, total);
  switch (state) {
    case 1: {
      // The line rises 8 pixels into place while fading in. At progress 18 of 36, d is 4, so it is
      // drawn at y + 4 with opacity 128.
      const int32_t d = v * 8 / total;
      s->FillRect(x, y - d + 8, width, y - d + 9, colour, kDrawAlpha, v * 256 / total);
      break;
    }
    case 2:
      s->FillRect(x, y, width, y + 1, colour, kDrawCopy, 256);
      break;
    case 3:
    case 4:
      s->FillRect(x, y, width, y + 1, colour, kDrawAlpha, 256 - v * 256 / total);
      break;
    default:
      break;
  }
}

void TextUnderline::BeginClose() {
  progress = 0;
  state = 3;
  frames = 4;
  total = 10;
  glyph = nullptr;
  if (SkipActive != 0) Kill();
}

void TextUnderline::Restore() {
  // Uses the short run of four updates and forgets the glyph, so a restored line does not wait for
  // the text again.
  progress = 0;
  state = 1;
  frames = 4;
  total = 10;
  glyph = nullptr;
}

void TextUnderline::Hide() {
  progress = 0;
  state = 4;
  frames = 4;
  total = 10;
  glyph = nullptr;
}

// ---------------------------------------------------------------------------
// MessageIcon
// ---------------------------------------------------------------------------

MessageIcon::~MessageIcon() {
  delete cell;
  // Only a placeholder belongs to the icon. A cached picture is given back in Term, not deleted.
  if (placeholder != 0) delete image;
}

void MessageIcon::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  windowId = p[1];
  x = p[2];
  y = p[3];
  if (const char* name = p.Text(17)) std::strncpy(pictureName, name, sizeof pictureName - 1);
  ImageCache* cache = AdvImageCache();
  image = cache != nullptr ? cache->Acquire(AdvGroups[kGroupFace], pictureName, 0) : nullptr;
  placeholder = 0;
  // If the picture cannot be had, a blank 48 by 48 surface takes its place, so the cell below has
  // an image to refer to.
  if (image == nullptr) {
    image = new ImageSurface(48, 48, 0);
    placeholder = 1;
  }
  const int32_t rect[6] = {0, 0, 48, 48, 24, 24};
  cell = new SpriteCell(image, rect);
  state = 0;
  progress = 0;
}

void MessageIcon::Term() {
  // ShowMessage may already have put another icon in the slot, so it is cleared only if it still
  // holds this one.
  if (ValidWindow(windowId) && FaceIcons[windowId] == this) FaceIcons[windowId] = nullptr;
  delete cell;
  cell = nullptr;
  if (placeholder != 0) {
    delete image;
  } else if (image != nullptr) {
    if (ImageCache* cache = AdvImageCache()) cache->Release(image);
  }
  // Clearing the pointer and the flag keeps the destructor from deleting the image a second time.
  image = nullptr;
  placeholder = 0;
}

void MessageIcon::Update() {
  switch (state) {
    case 0:
      // Four updates of 64 take the icon from 0 to 256. Closing and hiding run the same way down,
      // but closing ends in Kill while hiding rests in state 4.
      progress += 64;
      if (progress >= 256) {
        progress = 256;
        state = 1;
      }
      break;
    case 2:
      progress -= 64;
      if (progress <= 0) {
        progress = 0;
        Kill();
      }
      break;
    case 3:
      progress -= 64;
      if (progress <= 0) {
        progress = 0;
        state = 4;
      }
      break;
    default:
      break;
  }
}

void MessageIcon::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || cell == nullptr || image == nullptr) return;
  // The placeholder is filled anew at each draw, so the noise keeps changing.
  if (placeholder != 0) image->FillRect(0, 0, 48, 48, 0, kDrawGlitch, 256);
  if (state == 1)
    cell->Draw(s, x, y, kDrawCopy, 256);
  else
    cell->Draw(s, x, y, kDrawAlpha, std::clamp(progress, 0, 256));
}

void MessageIcon::BeginClose() {
  state = 2;
  if (SkipActive != 0) Kill();
}

void AdvHideWindows() {
  // Empty slots need no test, because dynamic_cast of a null pointer gives null.
  for (ScreenObject* w : MessageWindows)
    if (auto* window = dynamic_cast<MessageWindow*>(w)) window->Hide();
}

void AdvReappearWindows() {
  for (ScreenObject* w : MessageWindows)
    if (auto* window = dynamic_cast<MessageWindow*>(w)) window->Reappear();
}
