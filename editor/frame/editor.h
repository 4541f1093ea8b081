// The battle data editor's shared state and helpers: the window table and
// its roles, the current selections, the clamped integer reader, the action
// names, the combo fillers and the picker.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/services.h"
#include "platform/dialogs/dialogs.h"

namespace ed {

using plat::dlg::Handle;

enum Role : int { kRoleMechList = 0, kRoleRecord = 1, kRoleList = 2, kRoleItem = 3, kRoleReserved = 4, kRoles = 5 };
enum Mode : int { kModeNone = 0, kModeSkill = 1, kModeBullet = 2, kModeCpu = 3 };

constexpr int kWindowSlots = 8;
constexpr int kActionNames = 512;
constexpr const char* kActionPlaceholder = "---------------";

struct State {
  Handle windows[kWindowSlots] = {};
  int8_t roles[kRoles] = {-1, -1, -1, -1, -1};
  int mech = -1;
  int record = 0;
  int bullet = 0;
  int phase = 0;
  int frame = 0;
  int loop = 0;
  int spriteSet = -1;
  int mode = kModeNone;
  // Clipboards: a deep copy of a record, remembered indices.
  WazaRecord recordClip{};
  bool hasRecordClip = false;
  int bulletClip = -1, phaseClip = -1;
  int behaviorClip = -1, patternClip = -1, stepClip = -1, reactionClip = -1;
  // CPU editor selections.
  int behavior = 0, pattern = 0, step = 0, reaction = 0;
  std::vector<std::string> actionNames = std::vector<std::string>(kActionNames, kActionPlaceholder);
  int pickerMode = 0, pickerValue = 0;
};
State& S();

// Frees the record clipboard's phases.
void ClearRecordClip();

// --- windows and roles ------------------------------------------------------

// Destroys the role's window (if any).
void CloseRole(int role);
Handle RoleWindow(int role);
// Opens a modeless window for a role: the role's old window goes first; the
// window gets a free table entry (none free: refused with a debug line) and
// clears its entry and role when destroyed. `proc` gets every event.
Handle OpenInRole(int role, const plat::dlg::Template& t, plat::dlg::Proc proc);
int ED_FindFreeSlot();

// --- records, addressed at use ---------------------------------------------

MekaData* CurrentMech();  // null without a current mech
// The record the phase windows edit: the current mech's current record
// (skill and CPU modes) or the current bullet type (bullet mode); null when
// that index names none.
WazaRecord* CurrentRecord();
int RecordCount();
WazaPhase* CurrentPhase();
WazaPhaseFrame* CurrentFrame();
CpuData* CurrentCpu();

// --- the clamped integer reader --------------------------------------------

// Reads a control's text as a number: not a number (an unsigned read with a
// minus sign included) gives min; the value is clamped to min..max and then
// to what the field can hold (size 1, 2 or 4 bytes, signed or not) and
// stored little-endian.
int64_t ParseClamped(std::string_view text, bool signedRead, int64_t min, int64_t max, int size, bool fieldSigned);
void ReadIntRaw(Handle h, int id, bool signedRead, int64_t min, int64_t max, void* dest, int size, bool fieldSigned);
template <class T>
void ED_ReadInt(Handle h, int id, bool signedRead, int64_t min, int64_t max, T* dest) {
  ReadIntRaw(h, id, signedRead, min, max, dest, static_cast<int>(sizeof(T)), static_cast<T>(-1) < static_cast<T>(0));
}
// Shows a number in an edit.
void SetInt(Handle h, int id, int64_t v);
// Reads a stored field (size 1, 2 or 4, little-endian).
int64_t LoadField(const void* at, int size, bool fieldSigned);
void StoreField(void* at, int size, int64_t v);

// --- action names ------------------------------------------------------------

// "Dat\ActList\<stem>.txt": 1 read, 0 missing (every name the placeholder).
int ED_ActList_Load(std::string_view stemSjis);
// The loader's core over the file's text.
void ParseActionNames(std::string_view text, std::vector<std::string>& names);
const char* ActionName(int action);

// --- shared controls ------------------------------------------------------------

void ED_FillEffectCombo(Handle h, int id);
void ED_FillSeCombo(Handle h, int id);
void ED_FillVoiceCategoryCombo(Handle h, int id);
void ED_FillVoiceLineCombo(Handle h, int id);
// Selects `row` and keeps it inside the visible window of `visible` rows,
// backing the top off by `back`.
void ShowRow(Handle h, int id, int row, int visible, int back);
// The picker (dialog 142): lists CPU moves (mode 0) or the current mech's
// waza (mode 1) with the picker value selected; on OK or a double click the
// value is the row chosen, on Cancel it stays what the caller set.
void RunPicker(Handle owner);
// "%3d : %s".
std::string IndexName(int i, const char* name);
// A name of at most `bytes` bytes that ends on a whole character.
std::string FitName(std::string_view sjis, size_t bytes);
// A template of the editor's face ("ＭＳ Ｐゴシック" 9 pt); controls without
// a rectangle are flowed.
plat::dlg::Template Tmpl(int id, const char* captionSjis, int w, int h, std::vector<plat::dlg::Control> controls);
// The movement-behaviour row text of the CPU editor and the picker.
std::string MoveRow(const CpuData& cpu, int i);
// A debug line and, with a window, a message box.
void Refuse(Handle owner, const char* sjisText);

// --- windows ---------------------------------------------------------------------

void MechList_Open();
int ED_WazaEditor_Open(int mech);
void OpenPhaseList();
void OpenPhaseEditor();
void RefreshPhaseWindows();
void RefreshPhaseList();
void RefreshPhaseEditor();
int ED_CpuEditor_Open(int mech);
void OpenVoiceSettings();

}  // namespace ed
