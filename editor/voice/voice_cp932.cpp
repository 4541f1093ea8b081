// The battle voice settings (dialog 166): the current mech's 48 voice names
// on a copy of their list, written on OK.
#include <cstdio>
#include <cstring>
#include <memory>

#include "editor/frame/editor.h"
#include "engine/services.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/window.h"

namespace ed {

// Twelve categories with four names each make up the 48 rows of the list.
extern const char* const kVoiceCategories[12];

namespace {

namespace dlg = plat::dlg;
using K = dlg::Kind;

constexpr int kList = 1515;

// Edits stay in this copy until OK writes them, so closing the dialog any other way discards them.
struct VoiceCopy {
  BattleVoiceList list{};
  BattleVoiceTail tail;  // what the file holds after the names, written back with them
  int read = 0;          // VOICE_List_Read's answer
};
// Exists from Init to Destroy; VoiceProc ignores commands while it is null.
std::unique_ptr<VoiceCopy> g_copy;

// Row k maps to category k / 4 and name k % 4. Row 13 is the second name of category 3 and is
// labelled (2). An empty name shows as dashes.
std::string VoiceRow(int k) {
  const char* name = g_copy->list.names[k / 4][k % 4];
  char row[96];
  std::snprintf(row, sizeof row, "%10s(%d) : %s", kVoiceCategories[k / 4], k % 4 + 1, name[0] ? name : "------");
  return row;
}

void FillVoices(Handle h, int select) {
  for (int k = 0; k < 48; ++k) dlg::ListSetRow(h, kList, k, VoiceRow(k));
  dlg::ListSelect(h, kList, select);
}

// The folder the battle voices play from, as a host path.
std::string VoiceFolder() {
  // A folder that cannot be resolved gives an empty string, which VoiceName turns into a refusal.
  return plat::fs::Resolve(std::string(SYS_DataPath()) + "Se\\Voice").value_or(std::string());
}

// The chosen file's name when it lies in the voice folder and fits a name
// field in Shift-JIS; otherwise nothing.
std::optional<std::string> VoiceName(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : hostPath.substr(0, slash);
  const std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  const std::string voices = VoiceFolder();
  // The folder must match exactly, so a file in a subfolder is refused as well: the list stores a
  // bare name with no path.
  if (voices.empty() || folder != voices) return std::nullopt;
  auto sjis = plat::Utf8ToCp932Exact(name);
  // 31 bytes leave room for the terminator in the 32-byte field. The length is measured after
  // conversion, since one character can take two bytes in Shift-JIS.
  if (!sjis || sjis->empty() || sjis->size() > 31 || !plat::fs::IsSafeDataName(*sjis)) return std::nullopt;
  return sjis;
}

// Lets the user choose a file, plays it and stores its name in the copy. Cancelling or a refused
// name leaves the row as it was.
void PickVoice(Handle h, int row) {
  if (row < 0 || row >= 48) return;
  dlg::FileRequest r;
  r.folder = VoiceFolder();
  r.filters = {{"WAV Files(*.wav)", "*.wav"}, {"All Files(*.*)", "*.*"}};
  const auto chosen = dlg::ChooseFile(h, r);
  if (!chosen) return;
  const auto name = VoiceName(*chosen);
  if (!name) {
    Refuse(h, "Se\\Voice の中の、31バイトまでの名前のファイルを選んでください。");
    return;
  }
  SND_PlayFileOnce(SYS_MakePath("Se\\Voice\\%s", name->c_str()));
  char* field = g_copy->list.names[row / 4][row % 4];
  std::memset(field, 0, 32);
  std::memcpy(field, name->data(), name->size());
  FillVoices(h, row);
}

void Save(Handle h) {
  // Data behind the names that was not held whole cannot be written back, so saving stops before
  // the file is touched.
  if (!g_copy->tail.whole) {
    Refuse(h, "ボイスの設定ファイルの名前の後ろにあるデータが大きすぎて残せないため、保存しません。");
    return;
  }
  // A negative answer means the old file could not be read, so the user must agree before it is
  // replaced.
  if (g_copy->read < 0 &&
      dlg::MessageBox(h, "ボイスの設定ファイルを読み込めませんでした。置き換えますか？", "メカのボイス設定",
                      plat::win::mb::YesNo | plat::win::mb::IconQuestion) != plat::win::mb::IdYes)
    return;
  // On failure the dialog stays open with the edits intact, so OK can be tried again.
  if (!VOICE_List_Write(S().mech, g_copy->list, g_copy->tail)) {
    Refuse(h, "ボイスの設定ファイルを保存できませんでした。");
    return;
  }
  dlg::Destroy(h);
}

void VoiceProc(Handle h, const dlg::Event& e) {
  if (e.note == dlg::Note::Init) {
    dlg::Move(h, 16, 16);
    g_copy = std::make_unique<VoiceCopy>();
    g_copy->read = VOICE_List_Read(S().mech, &g_copy->list, &g_copy->tail);
    FillVoices(h, 0);
    return;
  }
  if (e.note == dlg::Note::Destroy) {
    g_copy.reset();
    return;
  }
  if (e.note != dlg::Note::Command || !g_copy) return;
  const int row = dlg::ListSelection(h, kList);
  if (e.id == kList && e.code == dlg::DoubleClick) {
    PickVoice(h, row);
  } else if (e.id == 1040 && e.code == dlg::Clicked && row >= 0 && row < 48) {
    // Clearing the field makes the name empty; the file on disk changes only with OK.
    std::memset(g_copy->list.names[row / 4][row % 4], 0, 32);
    FillVoices(h, row);
  } else if (e.id == dlg::IdOk) {
    Save(h);
  } else if (e.id == dlg::IdCancel) {
    dlg::Destroy(h);
  }
}

}  // namespace

void OpenVoiceSettings() {
  OpenInRole(kRoleList,
             Tmpl(166, "メカのボイス設定", 111, 439,
                  {{K::ListBox, kList, "", 4, 4, 103, 400, 0},
                   {K::Button, 1040, "削除", 4, 408, 32, 14, 0},
                   {K::Button, dlg::IdOk, "OK", 40, 408, 32, 14, dlg::Default},
                   {K::Button, dlg::IdCancel, "キャンセル", 75, 408, 32, 14, 0}}),
             VoiceProc);
}

}  // namespace ed
