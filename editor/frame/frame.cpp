/*
 * Holds the editor's one shared State and the helpers its dialogs build on. A role holds the index
 * of a window entry and the entry holds the handle; opening a window closes the role's old one
 * first, and destroying it clears both. Records, phases and frames are found again from the mode
 * and the selected indices at each use, and each step of that lookup gives null when the one
 * before it did. Numbers go from control text through the clamp into little-endian bytes, and
 * action names are parsed from a text file into a fixed table.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "editor/frame/editor.h"
#include "editor/services.h"
#include "engine/services.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/window.h"

namespace ed {

namespace dlg = plat::dlg;

State& S() {
  static State s;
  return s;
}

// The flag guards the free, and the reset then drops the freed pointers, so a second call does
// nothing.
void ClearRecordClip() {
  State& s = S();
  if (s.hasRecordClip) WAZA_Record_Free(&s.recordClip);
  s.recordClip = WazaRecord{};
  s.hasRecordClip = false;
}

// --- windows and roles ------------------------------------------------------

int ED_FindFreeSlot() {
  // An entry whose window no longer exists counts as free even if its handle was never cleared.
  for (int i = 0; i < kWindowSlots; ++i)
    if (S().windows[i] == 0 || !dlg::Exists(S().windows[i])) return i;
  return -1;
}

Handle RoleWindow(int role) {
  if (role < 0 || role >= kRoles) return 0;
  const int slot = S().roles[role];
  return slot < 0 ? 0 : S().windows[slot];
}

// The role is set to -1 here as well as on the Destroy event, so it ends empty even when no window
// was left to send one.
void CloseRole(int role) {
  if (Handle h = RoleWindow(role)) dlg::Destroy(h);
  if (role >= 0 && role < kRoles) S().roles[role] = -1;
}

Handle OpenInRole(int role, const dlg::Template& t, dlg::Proc proc) {
  CloseRole(role);
  const int slot = ED_FindFreeSlot();
  if (slot < 0) {
    SYS_DebugPrint("editor: no free window entry for dialog %d", t.id);
    return 0;
  }
  // Shared ownership lets every copy of the wrapper call the same proc with the same captured
  // state.
  auto owned = std::make_shared<dlg::Proc>(std::move(proc));
  const Handle h = dlg::Create(t, 0, [owned, role](Handle w, const dlg::Event& e) {
    if (e.note == dlg::Note::Destroy) {
      State& s = S();
      for (int i = 0; i < kWindowSlots; ++i)
        if (s.windows[i] == w) {
          s.windows[i] = 0;
          // Cleared only while the role still points at this entry, so the late end of an old
          // window cannot detach a newer one.
          if (s.roles[role] == i) s.roles[role] = -1;
        }
    }
    (*owned)(w, e);
  });
  if (!h) {
    SYS_DebugPrint("editor: dialog %d: %s", t.id, dlg::LastError());
    return 0;
  }
  S().windows[slot] = h;
  S().roles[role] = static_cast<int8_t>(slot);
  return h;
}

// --- records ------------------------------------------------------------------

MekaData* CurrentMech() {
  const int m = S().mech;
  return m >= 0 && m < kMekaRosterRows ? &MekaDataRows[m] : nullptr;
}

// A table without records counts as 0, whatever its stored count says.
int RecordCount() {
  if (S().mode == kModeBullet) return g_BulletTable.records ? g_BulletTable.count : 0;
  MekaData* m = CurrentMech();
  return m && m->waza ? m->wazaCount : 0;
}

WazaRecord* CurrentRecord() {
  State& s = S();
  if (s.mode == kModeBullet) {
    if (!g_BulletTable.records || s.bullet < 0 || s.bullet >= g_BulletTable.count) return nullptr;
    return &g_BulletTable.records[s.bullet];
  }
  MekaData* m = CurrentMech();
  if (!m || !m->waza || s.record < 0 || s.record >= m->wazaCount) return nullptr;
  return &m->waza[s.record];
}

// Gives null when the record is null, has no phases or the index is out of range; CurrentFrame
// relies on this in turn.
WazaPhase* CurrentPhase() {
  WazaRecord* r = CurrentRecord();
  const int p = S().phase;
  if (!r || !r->phases || p < 0 || p >= r->phaseCount) return nullptr;
  return &r->phases[p];
}

WazaPhaseFrame* CurrentFrame() {
  WazaPhase* p = CurrentPhase();
  const int f = S().frame;
  if (!p || !p->frames || f < 0 || f >= p->frameCount) return nullptr;
  return &p->frames[f];
}

CpuData* CurrentCpu() {
  MekaData* m = CurrentMech();
  return m ? m->cpu : nullptr;
}

// --- the clamped integer reader --------------------------------------------

int64_t ParseClamped(std::string_view text, bool signedRead, int64_t min, int64_t max, int size, bool fieldSigned) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // In an unsigned read the minus stays unread, so no digits are found and the result is min.
  if (i < text.size() && text[i] == '-' && signedRead) {
    negative = true;
    ++i;
  }
  const size_t digits = i;
  int64_t v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Digits stop being added once v reaches 2^40. That cannot overflow, and the value is still
    // beyond what a 4-byte field holds, so it clamps to a limit.
    if (v < (int64_t{1} << 40)) v = v * 10 + (text[i] - '0');
    ++i;
  }
  const size_t end = i;
  while (i < text.size() && text[i] == ' ') ++i;
  // Empty text, a lone minus or trailing characters all count as no number: "12a" stops at the a
  // and gives min.
  if (end == digits || i != text.size()) {
    v = min;
  } else {
    v = std::clamp(negative ? -v : v, min, max);
  }
  const int bits = 8 * size;
  // A min..max wider than the field is cut to it: for a signed byte, 300 becomes 127 instead of
  // wrapping to 44.
  const int64_t lo = fieldSigned ? -(int64_t{1} << (bits - 1)) : 0;
  const int64_t hi = fieldSigned ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
  return std::clamp(v, lo, hi);
}

int64_t LoadField(const void* at, int size, bool fieldSigned) {
  uint64_t u = 0;
  const auto* b = static_cast<const uint8_t*>(at);
  for (int i = 0; i < size; ++i) u |= static_cast<uint64_t>(b[i]) << (8 * i);
  // Copies the sign bit upwards: bytes FE FF at size 2 read as 0xFFFE, bit 15 is set, and the
  // result is -2.
  if (fieldSigned && size < 8 && (u >> (8 * size - 1)) & 1u) u |= ~uint64_t{0} << (8 * size);
  return static_cast<int64_t>(u);
}

void StoreField(void* at, int size, int64_t v) {
  auto* b = static_cast<uint8_t*>(at);
  const auto u = static_cast<uint64_t>(v);
  for (int i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
}

void ReadIntRaw(Handle h, int id, bool signedRead, int64_t min, int64_t max, void* dest, int size, bool fieldSigned) {
  if (!dest) return;
  StoreField(dest, size, ParseClamped(dlg::GetText(h, id), signedRead, min, max, size, fieldSigned));
}

void SetInt(Handle h, int id, int64_t v) { dlg::SetText(h, id, std::to_string(v)); }

// --- action names ---------------------------------------------------------------

void ParseActionNames(std::string_view text, std::vector<std::string>& names) {
  names.assign(kActionNames, kActionPlaceholder);
  size_t n = 0, at = 0;
  while (at < text.size() && n < names.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    // Only the first 255 bytes of a line are used; the rest is dropped, since the next line starts
    // after the newline.
    std::string_view line = text.substr(at, std::min<size_t>(end - at, 255));
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line starting with a slash takes no index, so names after it do not shift.
    if (!line.empty() && line[0] == '/') continue;
    const size_t a = line.find_first_not_of(" \t\r\v\f");
    if (a != std::string_view::npos) {
      // Only the first word is the name: "abc def" gives "abc".
      const size_t b = line.find_first_of(" \t\r\v\f", a);
      names[n] = std::string(line.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a));
    }
    ++n;  // a blank line keeps its placeholder
  }
}

int ED_ActList_Load(std::string_view stemSjis) {
  std::vector<std::string>& names = S().actionNames;
  // Reset before reading, so a missing file does not leave the previous names in place.
  names.assign(kActionNames, kActionPlaceholder);
  const std::string path = std::string(SYS_DataPath()) + "Dat\\ActList\\" + std::string(stemSjis) + ".txt";
  std::vector<uint8_t> bytes;
  if (!plat::fs::ReadAll(path, bytes, 4u << 20)) return 0;
  ParseActionNames(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), names);
  return 1;
}

// The pointer belongs to the name table and must not be kept across a reload.
const char* ActionName(int action) {
  if (action < 0 || action >= kActionNames) return kActionPlaceholder;
  return S().actionNames[static_cast<size_t>(action)].c_str();
}

// --- shared helpers -------------------------------------------------------------

void ShowRow(Handle h, int id, int row, int visible, int back) {
  dlg::ListSelect(h, id, row);
  const int top = dlg::ListTop(h, id);
  // Scrolls only when the row is out of view. With 22 visible, back 11 and top 0, row 30 moves the
  // top to 19.
  if (row >= 0 && (row < top || row > top + visible)) dlg::ListSetTop(h, id, std::max(0, row - back));
}

std::string IndexName(int i, const char* name) {
  char buf[320];
  std::snprintf(buf, sizeof buf, "%3d : %s", i, name ? name : "");
  return buf;
}

// Stops at a NUL or before a character that would not fit whole: two double-byte characters in 3
// bytes give only the first.
std::string FitName(std::string_view sjis, size_t bytes) {
  size_t n = 0;
  while (n < sjis.size() && sjis[n] != '\0') {
    const size_t w = plat::IsSjisLead(static_cast<unsigned char>(sjis[n])) ? 2 : 1;
    if (n + w > bytes || n + w > sjis.size()) break;
    n += w;
  }
  return std::string(sjis.substr(0, n));
}

void Refuse(Handle owner, const char* sjisText) {
  SYS_DebugPrint("editor: %s", plat::Cp932ToUtf8(sjisText).c_str());
  dlg::MessageBox(owner, sjisText, "Editor", plat::win::mb::Ok | plat::win::mb::IconWarning);
}

}  // namespace ed

// --- services ------------------------------------------------------------------------

void ED_Init() {
  ed::State& s = ed::S();
  for (plat::dlg::Handle& h : s.windows) h = 0;
  // Roles need -1 because 0 is a valid window entry.
  for (int8_t& r : s.roles) r = -1;
  s.mech = -1;
  s.mode = ed::kModeNone;
}

void ED_MekaList_Open() { ed::MechList_Open(); }
