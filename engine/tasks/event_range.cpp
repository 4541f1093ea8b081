/*
 * Keeps a fixed table of hot spots and turns the pointer position and button words into handler
 * calls. EVT_HitTest picks at most one range and moves the states on; EVT_CallStateHandlers and
 * EVT_DispatchButtons then act on those states, so they need a hit test before them. Ranges tied
 * to a sprite get their rectangle from the owner's sprite at each query. An owner is checked by
 * serial number before use, so a range can outlive its task.
 */
#include "engine/tasks/event_range.h"

#include <cstring>

#include "engine/tasks/motion_text_cp932.h"
#include "engine/sprites/sprite_link.h"
#include "engine/tasks/task.h"
#include "engine/shell/utility.h"

EventRange EventRanges[kEventRanges];

namespace {

// Result of the last hit test, -1 for none. The next test needs it to tell the range just left
// from those that were idle already.
int g_current = -1;

bool ValidSlot(int slot) { return slot >= 0 && slot < kEventRanges; }
bool InUse(const EventRange& r) { return r.kind != EVT_FREE; }
bool Active(const EventRange& r) { return InUse(r) && !r.disabled; }

// The owner while it is the same live task the range was made for.
TASK* LiveOwner(const EventRange& r) {
  // The active flag alone is not enough: the same TASK may be running again with a new serial, and
  // that life does not own the range.
  TASK* t = r.owner;
  if (!t || !t->active || t->serial != r.ownerSerial) return nullptr;
  return t;
}

// The handler still runs when its owner is gone; it then gets a null owner.
void Call(EvtHandler h, int slot) {
  if (h) h(slot, LiveOwner(EventRanges[slot]));
}

}  // namespace

void EVT_Init() {
  // All zero bytes are a valid empty table, since EVT_FREE is 0.
  std::memset(EventRanges, 0, sizeof EventRanges);
  g_current = -1;
}

int EVT_FindFree() {
  for (int i = 0; i < kEventRanges; ++i) {
    if (!InUse(EventRanges[i])) return i;
  }
  SYS_DebugPrint("%s", kTextEventRangesFull);
  return kEvtNoSlot;
}

// The layer is stored unchecked, but only 0 to 7 can be hit. A null rect leaves the coordinates of
// the slot's last use, so all four sides must then be set before the range is tested.
int EVT_Alloc(int kind, int ownerIndex, int layer, const int32_t* rect) {
  if (kind < EVT_RECT || kind > EVT_SPRITE_RECT) return kEvtNoSlot;
  const int slot = EVT_FindFree();
  if (slot < 0) return kEvtNoSlot;
  EventRange& r = EventRanges[slot];
  r.disabled = 0;
  r.kind = kind;
  r.owner = ownerIndex >= 0 ? TASK_Get(ownerIndex) : nullptr;
  r.ownerSerial = r.owner ? r.owner->serial : 0;
  r.layer = layer;
  r.state = EVT_IDLE;
  if (rect) std::memcpy(r.rect, rect, sizeof r.rect);
  return slot;
}

void EVT_Free(int slot) {
  if (!ValidSlot(slot)) return;
  EventRange& r = EventRanges[slot];
  r.disabled = 0;
  r.kind = EVT_FREE;
  // EVT_Alloc does not touch the handlers, so they must be cleared here or the next range in this
  // slot would inherit them.
  std::memset(r.onState, 0, sizeof r.onState);
  std::memset(r.onButton, 0, sizeof r.onButton);
  // Otherwise a new range in this slot could be reported as left at the next hit test without ever
  // having been entered.
  if (g_current == slot) g_current = -1;
}

void EVT_SetRect(int slot, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!ValidSlot(slot)) return;
  int32_t* d = EventRanges[slot].rect;
  const int32_t v[4] = {left, top, right, bottom};
  for (int i = 0; i < 4; ++i) {
    if (v[i] != -999) d[i] = v[i];
  }
}

void EVT_GetRect(int slot, int32_t* out) {
  if (!ValidSlot(slot) || !out) return;
  std::memcpy(out, EventRanges[slot].rect, sizeof EventRanges[slot].rect);
}

void EVT_SetFlag(int slot, uint8_t disabled) {
  if (ValidSlot(slot)) EventRanges[slot].disabled = disabled;
}

// A free slot reports 0 after EVT_Free, so 0 does not prove that the range is in use.
uint8_t EVT_IsDisabled(int slot) { return ValidSlot(slot) ? EventRanges[slot].disabled : 1; }

int EVT_GetState(int slot) { return ValidSlot(slot) ? EventRanges[slot].state : EVT_IDLE; }

int EVT_Current() { return g_current; }

int EVT_SetStateHandlers(int slot, EvtHandler entered, EvtHandler inside, EvtHandler left, EvtHandler idle) {
  if (!ValidSlot(slot) || !InUse(EventRanges[slot])) return 0;
  EvtHandler* h = EventRanges[slot].onState;
  h[0] = entered;
  h[1] = inside;
  h[2] = left;
  h[3] = idle;
  return 1;
}

int EVT_SetButtonHandlers(int slot, int cls, EvtHandler pressed, EvtHandler repeat, EvtHandler held,
                          EvtHandler released) {
  if (!ValidSlot(slot) || !InUse(EventRanges[slot]) || cls < 0 || cls > 4) return 0;
  EventRange& r = EventRanges[slot];
  r.onButton[EVT_PRESSED][cls] = pressed;
  r.onButton[EVT_REPEAT][cls] = repeat;
  r.onButton[EVT_HELD][cls] = held;
  r.onButton[EVT_RELEASED][cls] = released;
  return 1;
}

int EVT_GetRangeRect(int slot, int32_t* out) {
  if (!ValidSlot(slot) || !out) return 0;
  const EventRange& r = EventRanges[slot];
  switch (r.kind) {
    case EVT_RECT:
      std::memcpy(out, r.rect, sizeof r.rect);
      return 1;
    case EVT_SPRITE:
    case EVT_SPRITE_RECT: {
      const TASK* t = LiveOwner(r);
      const SpriteLink& link = SpriteLink_Get();
      if (!t || !t->disp || t->disp->sprite < 0 || !link.geometry) return 0;
      int32_t x = 0, y = 0, w = 0, h = 0;
      // A result of 1 is enough for the position, but the size is used only from 2 up. With a
      // sprite at (100, 50) of 40 x 20, the rect {-2, -2, 2, 2} gives 98, 48, 142, 72 for
      // EVT_SPRITE, where it widens the sprite's box, and 98, 48, 102, 52 for EVT_SPRITE_RECT,
      // where it is only moved.
      const int g = link.geometry(t->disp->sprite, &x, &y, &w, &h);
      if (r.kind == EVT_SPRITE) {
        if (g < 2) return 0;
        out[0] = x + r.rect[0];
        out[1] = y + r.rect[1];
        out[2] = x + w + r.rect[2];
        out[3] = y + h + r.rect[3];
      } else {
        if (g < 1) return 0;
        out[0] = r.rect[0] + x;
        out[1] = r.rect[1] + y;
        out[2] = r.rect[2] + x;
        out[3] = r.rect[3] + y;
      }
      return 1;
    }
    default:
      return 0;
  }
}

int EVT_HitTest(int32_t x, int32_t y) {
  int hit = -1;
  // Lower layers win, and within a layer the lower slot. All four edges count as inside, so 0 to
  // 10 covers 11 positions.
  for (int layer = 0; layer < kEventLayers && hit < 0; ++layer) {
    for (int i = 0; i < kEventRanges; ++i) {
      const EventRange& r = EventRanges[i];
      if (!Active(r) || r.layer != layer) continue;
      int32_t rc[4];
      if (EVT_GetRangeRect(i, rc) && x >= rc[0] && x <= rc[2] && y >= rc[1] && y <= rc[3]) {
        hit = i;
        break;
      }
    }
  }
  // A range under the pointer goes from entered to inside, then to left for one test and back to
  // idle. g_current must still hold the previous hit during this pass, so it is updated only
  // afterwards.
  for (int i = 0; i < kEventRanges; ++i) {
    EventRange& r = EventRanges[i];
    if (!Active(r)) continue;  // a disabled range keeps its state
    if (i == hit) {
      r.state = (r.state == EVT_ENTERED || r.state == EVT_INSIDE) ? EVT_INSIDE : EVT_ENTERED;
    } else if (i == g_current) {
      r.state = EVT_LEFT;
    } else {
      r.state = EVT_IDLE;
    }
  }
  g_current = hit;
  return hit;
}

void EVT_CallStateHandlers() {
  // Indexed by state, giving the place in onState: EVT_LEFT is 1 and selects entry 2. Handlers run
  // on every call, not only when the state changes.
  static constexpr int kHandlerOfState[4] = {3, 2, 0, 1};  // idle, left, entered, inside
  for (int i = 0; i < kEventRanges; ++i) {
    const EventRange& r = EventRanges[i];
    if (!Active(r) || r.state < 0 || r.state > 3) continue;
    Call(r.onState[kHandlerOfState[r.state]], i);
  }
}

// Takes a single event per call: mouse before pad, left before right, pressed before held. While a
// mouse button is down the pad is not looked at, even if no range handles the mouse event.
int EVT_DispatchButtons(VirtualPad pad, MouseState mouse) {
  int event = -1, cls = -1;
  const int32_t mb = mouse.buttons;
  if (mb & mousebits::PrimaryPressed) {
    event = EVT_PRESSED, cls = EVT_MOUSE_LEFT;
  } else if (mb & mousebits::PrimaryHeld) {
    event = EVT_HELD, cls = EVT_MOUSE_LEFT;
  } else if (mb & mousebits::SecondaryPressed) {
    event = EVT_PRESSED, cls = EVT_MOUSE_RIGHT;
  } else if (mb & mousebits::SecondaryHeld) {
    event = EVT_HELD, cls = EVT_MOUSE_RIGHT;
  } else {
    // In the order of the EVT_PRESSED to EVT_RELEASED values, so the index e is the event number.
    // Z is tried through all four words before X, and X before C.
    const uint16_t words[4] = {pad.pressed, pad.repeat, pad.held, pad.released};
    const uint16_t bits[3] = {padbits::Z, padbits::X, padbits::C};
    for (int b = 0; b < 3 && cls < 0; ++b) {
      for (int e = 0; e < 4; ++e) {
        if (words[e] & bits[b]) {
          event = e;
          cls = EVT_PAD_Z + b;
          break;
        }
      }
    }
  }
  if (cls < 0) return -1;
  for (int i = 0; i < kEventRanges; ++i) {
    const EventRange& r = EventRanges[i];
    if (!Active(r) || (r.state != EVT_ENTERED && r.state != EVT_INSIDE)) continue;
    const EvtHandler h = r.onButton[event][cls];
    // A hovered range without this handler does not swallow the event; the search goes on.
    if (!h) continue;
    Call(h, i);
    return i;
  }
  return -1;
}

void EVT_DrawDebug(void (*draw)(const int32_t* rect, int state)) {
  if (!draw) return;
  for (int i = 0; i < kEventRanges; ++i) {
    if (!Active(EventRanges[i])) continue;
    int32_t rc[4];
    if (EVT_GetRangeRect(i, rc)) draw(rc, EventRanges[i].state);
  }
}
