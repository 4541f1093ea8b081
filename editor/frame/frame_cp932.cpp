// The mech list, the picker and the combo fillers (texts in Shift-JIS).
#include <cstdio>
#include <cstring>

#include "editor/frame/editor.h"
#include "engine/services.h"

namespace ed {

namespace dlg = plat::dlg;
using K = dlg::Kind;

dlg::Template Tmpl(int id, const char* captionSjis, int w, int h, std::vector<dlg::Control> controls) {
  dlg::Template t;
  t.id = id;
  t.caption = captionSjis;
  t.width = w;
  t.height = h;
  t.font = "ＭＳ Ｐゴシック";
  t.pointSize = 9;
  t.controls = std::move(controls);
  return t;
}

// --- combo fillers ------------------------------------------------------------------

namespace {

// Numbers without a name still return a text, so the combo can list them all without gaps.
const char* EffectName(int kind) {
  switch (kind) {
    case 2: return "煙（地上）";
    case 3: return "メカ落下煙";
    case 5: return "ｼｮｯﾄｶﾞﾝ煙";
    case 6: return "土ころ";
    case 9: return "水しぶき";
    case 10: return "ﾋｯﾄﾏｰｸ(小)";
    case 11: return "ﾋｯﾄﾏｰｸ(中)";
    case 12: return "ﾋｯﾄﾏｰｸ(大)";
    case 13: return "ﾋｯﾄﾏｰｸ(特大)";
    case 14: return "機銃発射1";
    case 15: return "機銃発射2";
    case 16: return "機銃発射3";
    case 17: return "ﾋｯﾄﾏｰｸ(機銃ﾋｯﾄ)";
    case 18: return "ﾋｯﾄﾏｰｸ(ﾚｰｻﾞｰ1)";
    case 19: return "ﾋｯﾄﾏｰｸ(ﾚｰｻﾞｰ2)";
    case 20: return "ﾋｯﾄﾏｰｸ(実弾)";
    case 21: return "電撃(青)";
    case 22: return "電撃(緑)";
    case 24: return "メカ大破爆発";
    case 25: return "相殺1";
    case 26: return "相殺2";
    case 27: return "衝撃波";
    case 28: return "火花1";
    case 29: return "火花2";
    case 30: return "超技効果線";
    case 34: return "煙（空中）";
    case 35: return "煙（空中:大）";
    default: return "【使用不可】";
  }
}

constexpr const char* kNone = "無し";

}  // namespace

// A const array at namespace scope is private to its file by default; this extern declaration
// makes it visible to others.
extern const char* const kVoiceCategories[12];
const char* const kVoiceCategories[12] = {"攻撃", "回避", "迎撃", "超技使用", "ﾀﾞﾒｰｼﾞ小", "ﾀﾞﾒｰｼﾞ大",
                                          "復帰時", "戦闘開始時", "勝利時", "ＫＯ時", "挑発", "その他"};

void ED_FillEffectCombo(Handle h, int id) {
  dlg::ListReset(h, id);
  dlg::ListAdd(h, id, kNone);
  // Kind k sits at row k + 1, matching the stored = row - 1 rule of the combos: row 0 stores -1
  // for none, and kind 2 is row 3.
  for (int k = 0; k <= 42; ++k) dlg::ListAdd(h, id, EffectName(k));
  dlg::ListSelect(h, id, 0);
}

void ED_FillSeCombo(Handle h, int id) {
  dlg::ListReset(h, id);
  dlg::ListAdd(h, id, kNone);
  for (int i = 0; i < kSeRows; ++i) {
    const SeRow* r = SE_GetRow(i);
    // The length is bounded because a label may fill its array without a NUL. A missing row still
    // adds a line, or every later sound would be stored under the wrong number.
    dlg::ListAdd(h, id, r ? std::string(r->label, strnlen(r->label, sizeof r->label)) : std::string("----"));
  }
  dlg::ListAdd(h, id, "----");
  dlg::ListSelect(h, id, 0);
}

void ED_FillVoiceCategoryCombo(Handle h, int id) {
  dlg::ListReset(h, id);
  dlg::ListAdd(h, id, kNone);
  for (const char* c : kVoiceCategories) dlg::ListAdd(h, id, c);
  dlg::ListSelect(h, id, 0);
}

// Row 0 is the random choice and is stored as -1; the four numbered lines are stored as 0..3, so
// the line labelled 1 is 0.
void ED_FillVoiceLineCombo(Handle h, int id) {
  dlg::ListReset(h, id);
  dlg::ListAdd(h, id, "ﾗﾝﾀﾞﾑ");
  for (int i = 1; i <= 4; ++i) dlg::ListAdd(h, id, "音声" + std::to_string(i));
  dlg::ListSelect(h, id, 0);
}

// --- the mech list (dialog 137) -------------------------------------------------------

namespace {

constexpr int kMechListId = 1128;

void FillMechList(Handle h, int selected) {
  for (int i = 0; i < kMekaRosterRows; ++i) {
    const MekaRosterRow& r = MekaRoster[i];
    dlg::ListSetRow(h, kMechListId, i, IndexName(i, std::string(r.name, strnlen(r.name, sizeof r.name)).c_str()));
  }
  dlg::ListSelect(h, kMechListId, selected);
}

void LoadAndEdit(Handle h, bool cpu) {
  int row = dlg::ListSelection(h, kMechListId);
  // With nothing selected the first mech is loaded.
  if (row < 0) row = 0;
  S().mech = row;
  WAZA_Meka_Load(row);
  CPU_Meka_Load(row);
  // This closes the mech list itself too, so h must not be used from here on; only the row read
  // earlier is.
  for (int r = 0; r < kRoles; ++r) CloseRole(r);
  if (cpu) {
    ED_CpuEditor_Open(row);
  } else {
    ED_WazaEditor_Open(row);
  }
}

void MechListProc(Handle h, const dlg::Event& e) {
  State& s = S();
  if (e.note == dlg::Note::Init) {
    dlg::Move(h, 0, 505);
    // Opening the list with a mech loaded gives that mech up: its waza, its CPU data and the
    // record clipboard are freed, while the list still selects its row. Setting mech to -1
    // afterwards makes CurrentMech return null, so nothing reaches the freed data through it.
    if (s.mech >= 0) {
      const int m = s.mech;
      WAZA_Meka_Free(m);
      CPU_Meka_Free(m);
      ClearRecordClip();
      FillMechList(h, m);
      s.mech = -1;
    } else {
      FillMechList(h, 0);
    }
    return;
  }
  if (e.note != dlg::Note::Command) return;
  if (e.id == 1040 && e.code == dlg::Clicked) LoadAndEdit(h, false);
  else if (e.id == 1041 && e.code == dlg::Clicked) LoadAndEdit(h, true);
  else if (e.id == dlg::IdCancel) dlg::Destroy(h);
}

}  // namespace

void MechList_Open() {
  S().mode = kModeNone;
  // All editor windows go before the list opens, because the list's Init frees the data they show.
  for (int r = 0; r < kRoles; ++r) CloseRole(r);
  OpenInRole(kRoleMechList,
             Tmpl(137, "メカ一覧", 99, 289,
                  {{K::ListBox, kMechListId, "", 4, 4, 91, 260, 0},
                   {K::Button, 1040, "技", 4, 270, 44, 14, 0},
                   {K::Button, 1041, "行動", 51, 270, 44, 14, 0}}),
             MechListProc);
}

// --- the picker (dialog 142) -------------------------------------------------------------

void RunPicker(Handle owner) {
  State& s = S();
  // Taken before the dialog runs, since each selection change writes pickerValue at once and
  // Cancel needs the old value back.
  const int keep = s.pickerValue;
  dlg::RunModal(Tmpl(142, "ﾀﾞｲｱﾛｸﾞ", 243, 399,
                     {{K::ListBox, 1128, "", 4, 4, 235, 366, 0},
                      {K::Button, dlg::IdOk, "OK", 120, 378, 56, 14, dlg::Default},
                      {K::Button, dlg::IdCancel, "キャンセル", 182, 378, 56, 14, 0}}),
                owner, [keep](Handle h, const dlg::Event& e) {
                  State& st = S();
                  if (e.note == dlg::Note::Init) {
                    // In both modes the rows are added in index order from 0, so the selected row
                    // is the behaviour or waza index itself, with no conversion. Without data the
                    // list stays empty.
                    if (st.pickerMode == 0) {
                      if (CpuData* c = CurrentCpu())
                        for (int i = 0; i < c->behaviorCount; ++i) dlg::ListAdd(h, 1128, MoveRow(*c, i));
                    } else if (MekaData* m = CurrentMech(); m && m->waza) {
                      for (int i = 0; i < m->wazaCount; ++i)
                        dlg::ListAdd(h, 1128, IndexName(i, FitName(m->waza[i].name, 39).c_str()));
                    }
                    // Brings the caller's value into view with 11 rows above it; a negative value
                    // leaves the list unscrolled.
                    ShowRow(h, 1128, st.pickerValue, 22, 11);
                    return;
                  }
                  if (e.note != dlg::Note::Command) return;
                  if (e.id == 1128 && e.code == dlg::SelChange) {
                    st.pickerValue = dlg::ListSelection(h, 1128);
                  } else if (e.id == 1128 && e.code == dlg::DoubleClick) {
                    // The selection is read again here, so the result does not depend on a
                    // selection change having arrived first.
                    st.pickerValue = dlg::ListSelection(h, 1128);
                    dlg::EndModal(h, dlg::IdOk);
                  } else if (e.id == dlg::IdOk) {
                    // Nothing to store: pickerValue already holds the last selected row, or the
                    // caller's value when no row was touched.
                    dlg::EndModal(h, dlg::IdOk);
                  } else if (e.id == dlg::IdCancel) {
                    st.pickerValue = keep;  // Cancel keeps what the caller had
                    dlg::EndModal(h, dlg::IdCancel);
                  }
                });
}

}  // namespace ed
