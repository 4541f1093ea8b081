// The equipment and weapon development screen: the 13 skill slots of the
// player's current equipment set, the ten set tabs, the skill and weapon
// lists with their detail texts, and the choice of what is developed next;
// the demo arena behind it shows the selected skill. Registered in
// ActiveEquipment from Init to Term; closing rewrites the dive-point slot.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "adventure/services.h"

class ScrollBar;
class EquipmentScreen;

namespace equipment {

constexpr int kSlots = 13;       // 12 skills and the weapon slot 12
constexpr int kSets = 10;
constexpr int kWeapons = 21;     // rows 192..212
constexpr int kWeaponRow = 192;
constexpr int kMaxSkills = 64;
constexpr int kDecorations = 11;
constexpr int kInfoRecords = 85;  // 64 skills, then the 21 weapons
constexpr size_t kInfoSize = 240;
constexpr size_t kInfoFileSize = 20400;
static_assert(kInfoRecords * kInfoSize == kInfoFileSize);
constexpr const char* kInfoFile = "EquipmentInfo.dat";
constexpr const char* kAniFile = "Equipment.ani";

// One detail text: the record's bytes up to its end, cut after a whole
// character when the record has none.
using InfoText = std::array<char, kInfoSize + 1>;
using InfoTexts = std::array<InfoText, kInfoRecords>;
// Reads the records a file holds whole; the rest stay empty. The number of
// whole records.
int ReadInfo(const uint8_t* data, size_t size, InfoTexts& out);

// Item states of a panel.
enum ItemState : int32_t { kFree = 0, kEquipped = 1, kDeveloping = 2, kDevelopable = 3, kLocked = 4 };
// Availability bytes of a skill row.
constexpr uint8_t kRowLocked = 1, kRowDevelopable = 2, kRowObtained = 5;

// Home places: slot i (0..12), list entry k (skills and weapons alike), set
// tab k.
struct Point {
  int32_t x, y;
  bool operator==(const Point&) const = default;
};
Point SlotHome(int i);
Point ListHome(int k);
Point TabHome(int k);

// The item state of skill entry k (record 3k) and weapon entry k (row
// 192 + k) from the play mode, the pending loadout entry, the row's
// availability, the weapon's obtained flag and the state it had.
int32_t SkillState(int k, int32_t playMode, int32_t pending, uint8_t row, int32_t current);
int32_t WeaponState(int k, int32_t playMode, int32_t pending, uint8_t row, int32_t flag, int32_t current);

// The slot cursor: slots 0..12, or a set tab (kTab + set).
constexpr int kTab = 100;
enum Direction { kUp, kDown, kLeft, kRight };
// Where a cursor move goes (a tab's sideways move is the set switch).
int SlotMove(int from, Direction d, int currentSet);
// Where a move in the three-column list of n entries goes.
int GridMove(int from, Direction d, int n);
// The scroll position a thumb drag gives: start + dy x rows / 133.
int32_t DragPosition(int32_t start, int32_t dy, int32_t rows);

// The panel of a pending loadout entry: (false) when it names none.
bool PendingPanel(int32_t pending, int listLength, bool* weapon, int* index);

}  // namespace equipment

// A panel of the screen. Creation record: [1] kind, [2] x, [3] y, [8] item
// number, [9] index, [11] item state, pointer [24] the scroll bar (lists).
class EquipmentSlotPanel : public ScreenObject {
 public:
  enum Kind : int32_t {
    kSlot = 0, kTabKind = 2, kFrame = 3, kRowLabel = 4, kColumnLabel = 5, kSkillEntry = 6, kInfo = 7, kWeaponEntry = 9
  };
  ~EquipmentSlotPanel() override;
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  bool IsList() const { return kind == kSkillEntry || kind == kWeaponEntry; }
  bool IsItem() const { return kind == kSlot || kind == kSkillEntry || kind == kInfo || kind == kWeaponEntry; }
  // The item shown, its values fetched and the panel drawn again.
  void SetItem(int32_t item, int32_t itemState);
  void SetState(int32_t itemState);
  void Select(bool on);
  void Show();
  void Hide();
  void Close();
  // Glides from (fx, fy) to (tx, ty); then it stays (or hides).
  void MoveTo(int32_t fx, int32_t fy, int32_t tx, int32_t ty, bool hideAtEnd);
  bool Contains(int32_t px, int32_t py) const;
  bool Still() const { return state == 1 || state == 7; }
  bool Shown() const { return state != 3; }
  void Render();

  int32_t kind = 0;
  int32_t homeX = 0, homeY = 0;
  int32_t item = -1;
  int32_t index = 0;
  int32_t slotIndex = -1;
  int32_t itemState = 0;
  bool selected = false;
  int32_t highlight = 0;
  bool current = false;
  int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;
  ScreenObject* scrollBar = nullptr;  // not owned
  char name[64] = {};
  int32_t level = 0, experience = 0, fullCost = 0, reducedCost = 0;
  std::unique_ptr<ImageSurface> surface, label;
  int32_t blink = 0, blinkStep = 8;
  int32_t jitter = 0, jitterPhase = 0, jitterStep = 1;
  int32_t step = 8;

 private:
  int32_t ScrolledY() const;
  void Begin(int32_t next);
};

class EquipmentScreen : public ScreenObject {
 public:
  enum State : int32_t {
    kStart = 0, kOnSlots = 1, kSkillList = 2, kSkillDrag = 3, kSlotDetail = 4, kSkillDetail = 5, kWeaponList = 6,
    kWeaponDetail = 7, kWeaponDrag = 8, kSkillAsk = 9, kWeaponAsk = 10
  };
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;

  int32_t listLength = 63;
  EquipmentSlotPanel* slots[equipment::kSlots] = {};
  EquipmentSlotPanel* skills[equipment::kMaxSkills] = {};
  EquipmentSlotPanel* weapons[equipment::kWeapons] = {};
  EquipmentSlotPanel* frames[16] = {};
  EquipmentSlotPanel* tabs[equipment::kSets] = {};
  EquipmentSlotPanel* info[2] = {};
  ScreenObject* scrollBar = nullptr;  // not owned
  EquipmentSlotPanel* selectedSlot = nullptr;
  EquipmentSlotPanel* selectedSkill = nullptr;
  EquipmentSlotPanel* selectedWeapon = nullptr;
  EquipmentSlotPanel* selectedTab = nullptr;
  ScreenObject* notice = nullptr;  // not owned
  int32_t dragPosition = 0, dragY = 0;
  int32_t blinkLevel = 0, blinkStep = 16;
  std::unique_ptr<equipment::InfoTexts> texts;

 private:
  EquipmentSlotPanel* AddPanel(int32_t kind, int32_t x, int32_t y, int32_t item, int32_t index, int32_t itemState);
  void ReadTexts();
  const char* TextOf(int32_t item) const;
  EquipmentSlotPanel* EntryOf(int32_t item) const;
  EquipmentSlotPanel* ListCursor() const;
  EquipmentSlotPanel** List(int* n) const;
  void LoadSlots();
  void ShowFrame(bool on);
  void ShowList(bool on);
  void SelectSlot(EquipmentSlotPanel* p, bool demonstrate);
  void SelectTab(int set);
  void SelectEntry(EquipmentSlotPanel* p);
  void SwitchSet(int set);
  void OpenNotice(const char* text);
  void CloseNotice();
  void SlotInput();
  void ListInput();
  void Equip(EquipmentSlotPanel* entry);
  void LeaveList(int sound);
  void DragStep();
  void DetailStep();
  void AskStep();
  bool ListOpen() const { return state == kSkillList || state == kWeaponList; }
};
