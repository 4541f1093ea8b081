// The equipment and weapon development screen: its panels, the slot and
// list cursors, the detail texts, the development question and the rewrite
// of the dive-point slot on close.
#include <algorithm>
#include <vector>

#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "screens/equipment/equipment.h"
#include "screens/equipment/equipment_texts.h"
#include "screens/services.h"

using namespace equipment;

namespace {

constexpr int32_t kDiveSlot = 997;
// Weapon k has its obtained flag at ItemGot[29 + k], thus 29..49.
constexpr int kFirstWeaponFlag = 29;
constexpr int32_t kPadUp = 0x1, kPadDown = 0x2, kPadLeft = 0x4, kPadRight = 0x8;
constexpr int32_t kPadDecide = 0x10, kPadCancel = 0x20, kPadDetail = 0x40;
constexpr int32_t kListTop = 291;
// Sound numbers count from 1; Play subtracts 1 to index AdvSystemSounds, so 0 must not be passed.
enum Sound { kMove = 1, kOpen = 2, kBack = 4, kRefused = 5, kShows = 6, kChosen = 7 };

void Play(int number) {
  if (SoundBuffer* s = AdvSystemSounds[number - 1]) s->PlayOnce();
}

bool LeftClick() { return (MouseRecord.buttons & mousebits::PrimaryPressed) != 0; }
bool RightClick() { return (MouseRecord.buttons & mousebits::SecondaryPressed) != 0; }
bool Pad(int32_t bits) { return (GamePad.pressed & bits) != 0; }
bool Repeat(int32_t bits) { return (GamePad.repeat & bits) != 0; }

uint16_t* CurrentSet() { return PSB_CurrentList(&PilotSkills[0]); }
int CurrentSetNumber() { return std::clamp<int>(PilotSkills[0].currentList, 0, kSets - 1); }
// Slots are stored unsigned; the cast turns 0xFFFF into -1, which the panels treat as empty.
int32_t SlotItem(int i) { return static_cast<int16_t>(CurrentSet()[i]); }
// A record outside the table reads as state 0 instead of touching foreign memory.
uint8_t Row(int32_t record) {
  return record >= 0 && record < kSkillRows ? PilotSkills[0].progress[record].state : 0;
}
// Without a game state there is no pending development, given as -1.
int32_t Pending() { return g_GameState != nullptr ? g_GameState->pendingLoadout : -1; }

// Outlives the screen, so a bad text file is reported once and not at each opening.
bool g_infoReported = false;

}  // namespace

ScreenObject* NewEquipmentScreen() { return new EquipmentScreen; }

// The indices filled here must match those EquipmentSlotPanel::Init reads. Only list entries
// receive the scroll bar, so it has to exist before they are added.
EquipmentSlotPanel* EquipmentScreen::AddPanel(int32_t kind, int32_t px, int32_t py, int32_t item, int32_t index,
                                              int32_t itemState) {
  ObjectParams p;
  p[1] = kind;
  p[2] = px;
  p[3] = py;
  p[8] = item;
  p[9] = index;
  p[11] = itemState;
  if (kind == EquipmentSlotPanel::kSkillEntry || kind == EquipmentSlotPanel::kWeaponEntry)
    p.SetPointer(24, scrollBar);
  auto* panel = static_cast<EquipmentSlotPanel*>(AdvAddObject(new EquipmentSlotPanel, &p));
  return panel;
}

void EquipmentScreen::Init(const ObjectParams*) {
  layer = 2;
  // Set before anything else is built: the bar's rows, the number of skill panels and the lookups
  // in EntryOf depend on it.
  listLength = ContentAlwaysOn != 0 ? 63 : 62;
  ActiveEquipment = this;
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kAniFile, 1) : nullptr;
  if (ani == nullptr) SYS_DebugPrint("EquipmentScreen: \"%s\" cannot be loaded; the screen runs bare", kAniFile);
  ObjectParams b;
  b[2] = 612, b[3] = 480, b[8] = 612, b[9] = kListTop, b[10] = 612, b[11] = 480, b[12] = 0, b[13] = 7;
  // Rows of three entries plus one: 22 for 63 skills, 21 for 62. DragStep computes the same number
  // and must stay in agreement.
  b[14] = listLength / 3 + 1;
  scrollBar = AdvAddObject(NewScrollBar(), &b);

  // Slots begin empty; LoadSlots below fills them from the current set.
  for (int i = 0; i < kSlots; ++i) {
    const Point h = SlotHome(i);
    slots[i] = AddPanel(EquipmentSlotPanel::kSlot, h.x, h.y, -1, i, kFree);
  }
  for (int k = 0; k < kSets; ++k) {
    const Point h = TabHome(k);
    tabs[k] = AddPanel(EquipmentSlotPanel::kTabKind, h.x, h.y, k, k, 0);
  }
  // Two frames, six row labels and three column labels take 11 of the 16 places. The rest stay
  // null, which is why loops over frames test each pointer.
  int f = 0;
  for (int32_t fx : {252, 446}) {
    frames[f] = AddPanel(EquipmentSlotPanel::kFrame, fx, 25, 0, f, 0);
    ++f;
  }
  for (int k = 0; k < 6; ++k) frames[f++] = AddPanel(EquipmentSlotPanel::kRowLabel, 1, 25 + 27 * k, k, k, 0);
  for (int k = 0; k < 3; ++k) frames[f++] = AddPanel(EquipmentSlotPanel::kColumnLabel, 58 + 194 * k, 160, k, k, 0);
  // Entry k stands for record 3k, so three neighbouring records share one entry; EntryOf and
  // TextOf divide by 3 to get back.
  for (int k = 0; k < listLength; ++k) {
    const Point h = ListHome(k);
    skills[k] = AddPanel(EquipmentSlotPanel::kSkillEntry, h.x, h.y, 3 * k, k, kFree);
  }
  for (int k = 0; k < kWeapons; ++k) {
    const Point h = ListHome(k);
    weapons[k] = AddPanel(EquipmentSlotPanel::kWeaponEntry, h.x, h.y, kWeaponRow + k, k, kFree);
  }
  // Made hidden and left of the screen; MoveTo brings them in when a list or detail opens.
  for (EquipmentSlotPanel*& p : info) p = AddPanel(EquipmentSlotPanel::kInfo, -194, 0, 0, 0, 0);

  // Must come before the state pass below: it marks the equipped entries, and SkillState and
  // WeaponState are handed that mark as the current state.
  LoadSlots();
  for (int k = 0; k < listLength; ++k)
    skills[k]->SetItem(3 * k, SkillState(k, AdvPlayMode, Pending(), Row(3 * k), skills[k]->itemState));
  for (int k = 0; k < kWeapons; ++k)
    weapons[k]->SetItem(kWeaponRow + k, WeaponState(k, AdvPlayMode, Pending(), Row(kWeaponRow + k),
                                                     g_SystemBlock.ItemGot[kFirstWeaponFlag + k],
                                                     weapons[k]->itemState));
  tabs[CurrentSetNumber()]->current = true;
  ReadTexts();
  BMENU_Arena_Play(SlotItem(0));
  Play(kShows);
  state = kStart;
}

void EquipmentScreen::ReadTexts() {
  texts = std::make_unique<InfoTexts>();
  // One byte more than the proper size, so a file that is too long reads as 20401 bytes and fails
  // the size check below instead of passing unnoticed.
  std::vector<uint8_t> bytes(kInfoFileSize + 1);
  size_t n = 0;
  FileStream s;
  const bool opened = AdvMainGroup() != nullptr && s.OpenMember(AdvMainGroup(), kInfoFile);
  if (opened) n = s.Read(bytes.data(), bytes.size());
  // A short file still yields the records it holds whole; the others stay empty texts.
  const int whole = ReadInfo(bytes.data(), n, *texts);
  if ((!opened || n != kInfoFileSize) && !g_infoReported) {
    g_infoReported = true;
    if (!opened) {
      SYS_DebugPrint("EquipmentScreen: \"%s\" cannot be read; the detail texts are empty", kInfoFile);
    } else {
      SYS_DebugPrint("EquipmentScreen: \"%s\" holds %zu bytes, not %zu; %d of %d records are read", kInfoFile, n,
                     kInfoFileSize, whole, kInfoRecords);
    }
  }
}

// Skill texts come first, weapon texts from record 64 on: item 31 gives record 10, item 200 gives
// 64 + 8 = 72. An item without a record gives an empty string, not null.
const char* EquipmentScreen::TextOf(int32_t item) const {
  if (texts == nullptr) return "";
  int record = -1;
  if (item >= kWeaponRow && item < kWeaponRow + kWeapons) {
    record = kMaxSkills + item - kWeaponRow;
  } else if (item >= 0 && item < kWeaponRow) {
    record = item / 3;
  }
  return record >= 0 && record < kInfoRecords ? (*texts)[record].data() : "";
}

// Null for an empty slot and for a skill beyond the list: with 62 entries, item 186 would be entry
// 62 and has none. Callers have to check.
EquipmentSlotPanel* EquipmentScreen::EntryOf(int32_t item) const {
  if (item >= kWeaponRow && item < kWeaponRow + kWeapons) return weapons[item - kWeaponRow];
  if (item >= 0 && item < kWeaponRow && item / 3 < listLength) return skills[item / 3];
  return nullptr;
}

// The screen state alone decides which list is meant. So state must be a list's state before
// ShowList(true), and may become kOnSlots only after ShowList(false); otherwise the wrong panels
// move.
EquipmentSlotPanel** EquipmentScreen::List(int* n) const {
  const bool weapon = state == kWeaponList || state == kWeaponDetail || state == kWeaponDrag || state == kWeaponAsk;
  *n = weapon ? kWeapons : listLength;
  return weapon ? const_cast<EquipmentSlotPanel**>(weapons) : const_cast<EquipmentSlotPanel**>(skills);
}

// Follows the same rule as List, so state has to be set before this is asked too.
EquipmentSlotPanel* EquipmentScreen::ListCursor() const {
  const bool weapon = state == kWeaponList || state == kWeaponDetail || state == kWeaponDrag || state == kWeaponAsk;
  return weapon ? selectedWeapon : selectedSkill;
}

// The slot panels from the current set, and the list entries' equipped marks.
void EquipmentScreen::LoadSlots() {
  // Marks from the former set are taken off first, or its skills would still look equipped after a
  // switch.
  for (int k = 0; k < listLength; ++k)
    if (skills[k] != nullptr && skills[k]->itemState == kEquipped) skills[k]->SetState(kFree), skills[k]->slotIndex = -1;
  for (EquipmentSlotPanel* w : weapons)
    if (w != nullptr && w->itemState == kEquipped) w->SetState(kFree), w->slotIndex = -1;
  for (int i = 0; i < kSlots; ++i) {
    const int32_t item = SlotItem(i);
    slots[i]->SetItem(item, kFree);
    EquipmentSlotPanel* entry = EntryOf(item);
    // Slots 0..11 accept skills and slot 12 a weapon; an item of the wrong sort marks no entry.
    const bool fits = entry != nullptr && ((i < 12) == (item < kWeaponRow));
    if (fits && (entry->itemState == kFree || entry->itemState == kEquipped)) {
      entry->slotIndex = i;
      entry->SetState(kEquipped);
    } else if (fits) {
      entry->slotIndex = i;
    }
  }
}

void EquipmentScreen::ShowFrame(bool on) {
  for (EquipmentSlotPanel* p : slots) on ? p->Show() : p->Hide();
  for (EquipmentSlotPanel* p : tabs) on ? p->Show() : p->Hide();
  for (EquipmentSlotPanel* p : frames)
    if (p != nullptr) on ? p->Show() : p->Hide();
  if (on) Play(kShows);
}

void EquipmentScreen::ShowList(bool on) {
  int n = 0;
  EquipmentSlotPanel** list = List(&n);
  for (int k = 0; k < n; ++k) on ? list[k]->Show() : list[k]->Hide();
  if (on) {
    ScrollBar_SlideIn(scrollBar);
    Play(kShows);
  } else {
    ScrollBar_SlideOut(scrollBar);
  }
}

// The cursor is on a slot or on a tab, not on both, so choosing one clears the other; SlotInput
// tells them apart by which pointer is set. Null leaves no cursor at all.
void EquipmentScreen::SelectSlot(EquipmentSlotPanel* p, bool demonstrate) {
  if (selectedSlot != nullptr) selectedSlot->Select(false);
  if (selectedTab != nullptr) selectedTab->Select(false);
  selectedTab = nullptr;
  selectedSlot = p;
  if (p == nullptr) return;
  p->Select(true);
  if (demonstrate) BMENU_Arena_Play(p->item);
}

void EquipmentScreen::SelectTab(int set) {
  if (selectedSlot != nullptr) selectedSlot->Select(false);
  if (selectedTab != nullptr) selectedTab->Select(false);
  selectedSlot = nullptr;
  selectedTab = tabs[set];
  selectedTab->Select(true);
}

// Each list has its own cursor, so reopening one returns to the entry last chosen there. The
// second info panel mirrors the entry, and a locked entry isn't demonstrated in the arena.
void EquipmentScreen::SelectEntry(EquipmentSlotPanel* p) {
  EquipmentSlotPanel*& cursor = p->kind == EquipmentSlotPanel::kWeaponEntry ? selectedWeapon : selectedSkill;
  if (cursor != nullptr) cursor->Select(false);
  cursor = p;
  p->Select(true);
  info[1]->SetItem(p->item, p->itemState);
  if (p->itemState != kLocked) BMENU_Arena_Play(p->item);
}

void EquipmentScreen::SwitchSet(int set) {
  // The set has to change first, since LoadSlots and CurrentSetNumber both read the current one.
  WAZA_EquipSet_Select(set);
  LoadSlots();
  for (EquipmentSlotPanel* t : tabs) t->current = false;
  tabs[CurrentSetNumber()]->current = true;
  SelectTab(CurrentSetNumber());
  Play(kOpen);
}

void EquipmentScreen::OpenNotice(const char* text) {
  ObjectParams p;
  p.SetText(17, text);
  p[9] = 0;
  notice = AdvAddObject(NewNoticeWindow(), &p);
}

// The window closes in its own time; the pointer is dropped at once so that nobody uses it after
// that.
void EquipmentScreen::CloseNotice() {
  if (notice != nullptr) notice->BeginClose();
  notice = nullptr;
}

void EquipmentScreen::Update() {
  BMENU_Arena_Step();
  // The list cursor's glow swings between 0 and 256, sixteen updates each way, and rests while no
  // list is open.
  if (ListOpen()) {
    blinkLevel += blinkStep;
    if (blinkLevel >= 256 || blinkLevel <= 0) {
      blinkLevel = std::clamp(blinkLevel, 0, 256);
      blinkStep = -blinkStep;
    }
  }
  switch (state) {
    case kStart: {
      // Over this screen the bar is made shown (4) rather than sliding in.
      const int32_t bar = scrollBar != nullptr ? scrollBar->state : 1;
      if (bar != 1 && bar != 4) break;
      SelectSlot(slots[0], false);
      // Both list cursors are set before any input is taken. SlotInput uses ListCursor without a
      // null test and relies on this.
      selectedSkill = skills[0];
      selectedSkill->Select(true);
      selectedWeapon = weapons[0];
      selectedWeapon->Select(true);
      state = kOnSlots;
      break;
    }
    case kOnSlots:
      SlotInput();
      break;
    case kSkillList:
    case kWeaponList:
      ListInput();
      break;
    case kSkillDrag:
    case kWeaponDrag:
      DragStep();
      break;
    case kSlotDetail:
    case kSkillDetail:
    case kWeaponDetail:
      DetailStep();
      break;
    case kSkillAsk:
    case kWeaponAsk:
      AskStep();
      break;
    default:
      break;
  }
}

// Handles at most one action per update, in order: decide on a slot, decide on a tab, detail,
// leave, cursor move, mouse hover. The order matters for the right button, which asks for detail
// over the selected slot and leaves the screen elsewhere.
void EquipmentScreen::SlotInput() {
  EquipmentSlotPanel* slot = selectedSlot;
  const bool onSlot = slot != nullptr && slot->Contains(MouseRecord.x, MouseRecord.y);
  if (slot != nullptr && ((LeftClick() && onSlot) || Pad(kPadDecide))) {
    const bool weapon = slot->index == 12;
    ShowFrame(false);
    info[0]->SetItem(slot->item, kFree);
    // The info panel starts where the slot stands, so the slot seems to fly to the corner while
    // the frame rises away.
    info[0]->MoveTo(slot->x, slot->y, 0, 0, false);
    // From here on ListCursor and ShowList refer to the list being opened.
    state = weapon ? kWeaponList : kSkillList;
    EquipmentSlotPanel* cursor = ListCursor();
    info[1]->SetItem(cursor->item, cursor->itemState);
    info[1]->MoveTo(-200, 40, 0, 40, false);
    ShowList(true);
    BMENU_Arena_LayoutTop();
    blinkLevel = 0, blinkStep = 16;
    Play(kOpen);
    return;
  }
  if (selectedTab != nullptr && ((LeftClick() && selectedTab->Contains(MouseRecord.x, MouseRecord.y)) ||
                                 Pad(kPadDecide))) {
    SwitchSet(selectedTab->item);
    return;
  }
  if (slot != nullptr && ((RightClick() && onSlot) || Pad(kPadDetail))) {
    info[0]->SetItem(slot->item, kFree);
    info[0]->MoveTo(slot->x, slot->y, 0, 0, false);
    ShowFrame(false);
    OpenNotice(TextOf(slot->item));
    BMENU_Arena_LayoutTop();
    state = kSlotDetail;
    Play(kOpen);
    return;
  }
  // Close, unlike Hide, lets each panel remove itself after its rise; Term spares panels in that
  // state.
  if (RightClick() || Pad(kPadCancel)) {
    SelectSlot(nullptr, false);
    for (EquipmentSlotPanel* p : frames)
      if (p != nullptr) p->Close();
    for (EquipmentSlotPanel* p : tabs) p->Close();
    for (EquipmentSlotPanel* p : slots) p->Close();
    Play(kBack);
    Kill();
    return;
  }
  // Slots and tabs share one number range for SlotMove: the tab of set 3 is 103.
  const int from = selectedTab != nullptr ? kTab + selectedTab->item : (slot != nullptr ? slot->index : 0);
  for (auto [bit, d] : {std::pair{kPadUp, kUp}, {kPadDown, kDown}, {kPadLeft, kLeft}, {kPadRight, kRight}}) {
    if (!Repeat(bit)) continue;
    const int to = SlotMove(from, d, CurrentSetNumber());
    // A move that leads nowhere ends the step without a sound.
    if (to == from) return;
    if (to >= kTab) {
      if (from >= kTab) {
        SwitchSet(to - kTab);  // sideways on a tab: as a decide on that tab
      } else {
        SelectTab(to - kTab);
      }
    } else {
      SelectSlot(slots[to], true);
    }
    Play(kMove);
    return;
  }
  // Tested only when the mouse has moved; a resting pointer would otherwise pull the cursor back
  // after each pad move.
  if (MouseMoved != 0) {
    for (EquipmentSlotPanel* p : slots)
      if (p->Contains(MouseRecord.x, MouseRecord.y)) {
        if (p != selectedSlot) SelectSlot(p, true);
        return;
      }
    for (EquipmentSlotPanel* t : tabs)
      if (t->Contains(MouseRecord.x, MouseRecord.y)) {
        if (t != selectedTab) SelectTab(t->item);
        return;
      }
  }
}

// The first info panel leaves to the left, the second glides to the slot's home and hides there as
// the frame returns. ShowList(false) still needs the list state, so state changes after it.
void EquipmentScreen::LeaveList(int sound) {
  info[0]->MoveTo(info[0]->x, info[0]->y, -200, 0, true);
  if (selectedSlot != nullptr) info[1]->MoveTo(info[1]->x, info[1]->y, selectedSlot->homeX, selectedSlot->homeY, true);
  ShowList(false);
  ShowFrame(true);
  BMENU_Arena_LayoutLow();
  state = kOnSlots;
  Play(sound);
}

// Keeps three things in agreement: the stored set, the slot panels and the entries' marks with
// their slotIndex.
void EquipmentScreen::Equip(EquipmentSlotPanel* entry) {
  EquipmentSlotPanel* slot = selectedSlot;
  if (slot == nullptr) return;
  const int s = slot->index;
  const int32_t old = slot->item;
  if (entry->itemState == kEquipped && entry->slotIndex != s && entry->slotIndex >= 0 && entry->slotIndex < kSlots) {
    // Equipped elsewhere: the two slots trade items.
    const int other = entry->slotIndex;
    // Example: slot 2 holds item 30 and the chosen item 45 sits in slot 5. Slot 5 gets 30, slot 2
    // gets 45, and the entry of 30 now notes slot 5. If slot 2 was empty, slot 5 becomes empty.
    WAZA_EquipSet_Put(other, old);
    WAZA_EquipSet_Put(s, entry->item);
    slots[other]->SetItem(old, kFree);
    if (EquipmentSlotPanel* was = EntryOf(old); was != nullptr && was->itemState == kEquipped) was->slotIndex = other;
  } else if (entry->slotIndex != s || entry->itemState != kEquipped) {
    WAZA_EquipSet_Put(s, entry->item);
    if (EquipmentSlotPanel* was = EntryOf(old); was != nullptr && was->itemState == kEquipped) {
      was->slotIndex = -1;
      was->SetState(kFree);
    }
  }
  entry->slotIndex = s;
  entry->SetState(kEquipped);
  // Read back from the set, so the panel shows what is really stored.
  slot->SetItem(SlotItem(s), kFree);
}

void EquipmentScreen::ListInput() {
  int n = 0;
  EquipmentSlotPanel** list = List(&n);
  EquipmentSlotPanel* entry = ListCursor();
  const bool weapon = state == kWeaponList;
  const bool onEntry = entry != nullptr && entry->Contains(MouseRecord.x, MouseRecord.y);
  if (entry != nullptr && ((LeftClick() && onEntry) || Pad(kPadDecide))) {
    // A developable entry leads to the question, a free or equipped one goes into the slot, and
    // one being developed or locked is refused.
    switch (entry->itemState) {
      case kDevelopable: {
        ShowList(false);
        OpenNotice(TextOf(entry->item));
        ObjectParams q;
        q.SetText(17, kEquipmentAskDevelop);
        AdvAddObject(NewConfirmDialog(), &q);
        state = weapon ? kWeaponAsk : kSkillAsk;
        Play(kOpen);
        break;
      }
      case kFree:
      case kEquipped:
        Equip(entry);
        LeaveList(kChosen);
        break;
      default:
        Play(kRefused);
        break;
    }
    return;
  }
  if (LeftClick()) {
    const int32_t hit = ScrollBar_HitTest(scrollBar, MouseRecord.x, MouseRecord.y);
    if (hit == 0 || hit == 1) {
      // Seven rows of 27 pixels make 189, the height of the visible list, so one click turns a
      // whole page.
      ScrollBar_SetPosition(scrollBar, ScrollBar_Position(scrollBar) + (hit == 0 ? -7 : 7));
      return;
    }
    if (hit == 2) {
      // The starting position and mouse height are kept for DragStep, which measures the whole
      // drag from them.
      dragPosition = ScrollBar_Position(scrollBar);
      dragY = MouseRecord.y;
      state = weapon ? kWeaponDrag : kSkillDrag;
      return;
    }
  }
  if (entry != nullptr && ((RightClick() && onEntry) || Pad(kPadDetail))) {
    if (entry->itemState == kLocked) {
      Play(kRefused);
      return;
    }
    info[0]->MoveTo(info[0]->x, info[0]->y, -200, 0, true);
    info[1]->MoveTo(info[1]->x, info[1]->y, 0, 0, false);
    ShowList(false);
    OpenNotice(TextOf(entry->item));
    state = weapon ? kWeaponDetail : kSkillDetail;
    Play(kOpen);
    return;
  }
  if (RightClick() || Pad(kPadCancel)) {
    LeaveList(kBack);
    return;
  }
  const int from = entry != nullptr ? entry->index : 0;
  for (auto [bit, d] : {std::pair{kPadUp, kUp}, {kPadDown, kDown}, {kPadLeft, kLeft}, {kPadRight, kRight}}) {
    if (!Repeat(bit)) continue;
    const int to = GridMove(from, d, n);
    // Puts the cursor's row fourth of the seven visible ones: entry 20 is in row 6 and asks for
    // position 3. Sideways moves leave the bar alone.
    if (d == kUp || d == kDown) ScrollBar_SetPosition(scrollBar, to / 3 - 3);
    SelectEntry(list[to]);
    Play(kMove);
    return;
  }
  // Entries scrolled above the list area are clipped from view but would still answer Contains, so
  // the pointer must be inside the area.
  if (MouseMoved != 0 && MouseRecord.y >= kListTop && MouseRecord.y < 480) {
    for (int k = 0; k < n; ++k)
      if (list[k] != entry && list[k]->Contains(MouseRecord.x, MouseRecord.y)) {
        SelectEntry(list[k]);
        return;
      }
  }
}

void EquipmentScreen::DragStep() {
  const bool weapon = state == kWeaponDrag;
  if ((MouseRecord.buttons & mousebits::PrimaryHeld) != 0) {
    const int32_t rows = listLength / 3 + 1;
    // Uses the total distance since the press, not the change since the last update, so rounding
    // doesn't pile up.
    ScrollBar_SetPosition(scrollBar, DragPosition(dragPosition, MouseRecord.y - dragY, rows));
    return;
  }
  state = weapon ? kWeaponList : kSkillList;
  blinkLevel = 0, blinkStep = 16;
}

void EquipmentScreen::DetailStep() {
  const bool decide = (MouseRecord.buttons & (mousebits::PrimaryPressed | mousebits::SecondaryPressed |
                                              mousebits::MiddlePressed)) != 0 ||
                      Pad(kPadDecide | kPadCancel | kPadDetail);
  // Input counts only once the notice window has reached its state 3; earlier presses are ignored.
  if (notice == nullptr || notice->state != 3 || !decide) return;
  CloseNotice();
  Play(kBack);
  // A slot's detail returns to the frame. A list's detail puts both info panels back in their
  // places and sets the list state before showing the list.
  if (state == kSlotDetail) {
    info[0]->MoveTo(info[0]->x, info[0]->y, -200, 0, true);
    ShowFrame(true);
    BMENU_Arena_LayoutLow();
    state = kOnSlots;
    return;
  }
  const bool weapon = state == kWeaponDetail;
  info[0]->MoveTo(info[0]->x, info[0]->y, 0, 0, false);
  info[1]->MoveTo(info[1]->x, info[1]->y, 0, 40, false);
  state = weapon ? kWeaponList : kSkillList;
  ShowList(true);
}

// Runs each update while the question is open and acts once the dialog is gone. Any answer brings
// the list back; only a result of 0 goes on to record the choice.
void EquipmentScreen::AskStep() {
  if (ActiveConfirmDialog != nullptr) return;
  const bool weapon = state == kWeaponAsk;
  CloseNotice();
  state = weapon ? kWeaponList : kSkillList;
  ShowList(true);
  if (ConfirmResult != 0) return;
  EquipmentSlotPanel* chosen = ListCursor();
  if (chosen == nullptr || g_GameState == nullptr) return;
  bool formerWeapon = false;
  int former = 0;
  // Only one development can be pending, so the former one becomes developable again. Its state is
  // set before the chosen one's; should both be the same panel, it ends as developing.
  if (PendingPanel(g_GameState->pendingLoadout, listLength, &formerWeapon, &former)) {
    EquipmentSlotPanel* p = formerWeapon ? weapons[former] : skills[former];
    p->SetState(kDevelopable);
  }
  chosen->SetState(kDeveloping);
  g_GameState->pendingLoadout = chosen->item;
  Play(kChosen);
}

void EquipmentScreen::Draw() {
  if (ani == nullptr || AdvRenderTarget == nullptr || !ListOpen()) return;
  ani->DrawFrame(AdvRenderTarget, 96, 33, 9, 0, kDrawAdditive, blinkLevel);
}

// Every pointer may be null here: the skill array is longer than the list, and frames has unused
// places. List entries and info panels are killed at once.
void EquipmentScreen::Term() {
  // The frame's panels leaving with their rise-out finish it on their own.
  for (EquipmentSlotPanel* p : slots)
    if (p != nullptr && p->state != 4) p->Kill();
  for (EquipmentSlotPanel* p : skills)
    if (p != nullptr) p->Kill();
  for (EquipmentSlotPanel* p : weapons)
    if (p != nullptr) p->Kill();
  for (EquipmentSlotPanel* p : frames)
    if (p != nullptr && p->state != 4) p->Kill();
  for (EquipmentSlotPanel* p : tabs)
    if (p != nullptr && p->state != 4) p->Kill();
  for (EquipmentSlotPanel* p : info)
    if (p != nullptr) p->Kill();
  if (scrollBar != nullptr) scrollBar->Kill();
  scrollBar = nullptr;
  CloseNotice();
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
  // Cleared only if it still names this screen, so another one registered meanwhile isn't lost.
  if (ActiveEquipment == this) ActiveEquipment = nullptr;
  // Equip and SwitchSet change only the data in memory; this rewrite carries it into the save
  // slot. A result of 0 is reported and the screen closes all the same.
  if (AdvRewriteSaveSlot(kDiveSlot) == 0)
    SYS_DebugPrint("EquipmentScreen: the dive point (slot %d) cannot be rewritten; the equipment stays in memory only",
                   kDiveSlot);
}
