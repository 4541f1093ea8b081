// The skill and bullet record editors (dialogs 113, 118) and the phase list
// (dialog 162).
#include <cstdio>
#include <cstring>

#include "editor/forms/form.h"
#include "editor/services.h"
#include "engine/services.h"

namespace ed {

namespace dlg = plat::dlg;
using K = dlg::Kind;

// The forms below address record fields by plain byte offset, such as 42 for the cost, so moving
// one of these members has to fail the build here; otherwise the dialogs would edit the wrong
// bytes.
static_assert(offsetof(WazaRecord, group) == 40 && offsetof(WazaRecord, type) == 41 &&
              offsetof(WazaRecord, cost) == 42 && offsetof(WazaRecord, maxHits) == 44 &&
              offsetof(WazaRecord, actionCounter) == 46 && offsetof(WazaRecord, experience) == 48 &&
              offsetof(WazaRecord, height) == 56 && offsetof(WazaRecord, distanceClasses) == 60 &&
              offsetof(WazaRecord, heightClasses) == 61);

namespace {

// Text of the extra row below the last record; a double click on that row creates a record.
constexpr const char* kNewRecord = "--- (ﾟ∀ﾟ).o○（新規作成） ---";
constexpr int kNameBytes = 39;  // 40 bytes with the terminator

// Handed to FormFill and FormCommand as a function rather than a pointer, so the form asks for the
// current record again after the selection has changed or the list has been reloaded.
uint8_t* RecordBytes() { return reinterpret_cast<uint8_t*>(CurrentRecord()); }

// Control numbers of the parts that both dialogs have. The same number can mean different things
// in each: 1041 inserts in the skill dialog but deletes in the bullet dialog, and 1042 deletes in
// one and saves in the other. Compare events with Ids(), not with literal numbers.
struct RecordIds {
  int name, list, ins, del, remember, copy, save;
};
constexpr RecordIds kSkillIds{1492, 1862, 1041, 1042, 1860, 1861, 1512};
constexpr RecordIds kBulletIds{1159, 1128, 1040, 1041, 1665, 1666, 1042};

// Built once, on the first call, and shared afterwards. The number after a control's id is the
// byte offset in WazaRecord that the control edits.
const Form& SkillForm() {
  static const Form f{113, "技：本体(WAZA_BRAIN)", 219, 269,
                      {Radios("", {6210, 6211, 6212}, {"通常技", "超技", "回避技"}, 40),
                       Radios("", {1493, 1494, 1495}, {"打撃", "射撃", "特殊"}, 41),
                       Num("消費OH", 1496, 42, 2, false, 0, 1000, false), Num("最大HIT数", 1497, 44, 2, false, 0, 9999, false),
                       Num("総合行動カウンタ", 1499, 46, 2, false, 0, 65535, false),
                       Num("ＥＸＰ", 1498, 48, 2, false, 0, 9999, false), Num("距離", 1508, 52, 4, true, -9999, 9999),
                       Num("高さ", 1509, 56, 4, true, -9999, 9999),
                       [] {
                         // Eight boxes share the single byte at offset 60. The last five are
                         // labelled as undecided and are disabled, so the dialog offers three
                         // distance classes.
                         Field b = Bits("", {1934, 1935, 1936, 1937, 1938, 1939, 1940, 1941},
                                        {"近距離", "中距離", "遠距離", "未定", "未定", "未定", "未定", "未定"}, 60);
                         b.disabled = {1937, 1938, 1939, 1940, 1941};
                         return b;
                       }(),
                       [] {
                         Field b = Bits("", {1921, 1922, 1923, 1924, 1925, 1926, 1927, 1928},
                                        {"上", "中", "下", "未定", "未定", "未定", "未定", "未定"}, 61);
                         b.disabled = {1924, 1925, 1926, 1927, 1928};
                         return b;
                       }()}};
  return f;
}

// Bullets use the same record layout and offsets as skills, under other control ids. The group,
// cost and experience controls are shown but disabled, and the distance and height fields are left
// out.
const Form& BulletForm() {
  static const Form f{118, "弾：本体(TAMA_BRAIN)", 219, 269,
                      {[] {
                         Field r = Radios("", {1740, 1741, 1044}, {"通常技", "超技", "回避技"}, 40);
                         r.disabled = {1740, 1741, 1044};
                         return r;
                       }(),
                       Radios("", {1742, 1743, 1744}, {"打撃", "射撃", "特殊"}, 41),
                       [] {
                         Field n = Num("消費OH", 1753, 42, 2, false, 0, 1000, false);
                         n.disabled = {1753};
                         return n;
                       }(),
                       Num("最大HIT数", 1754, 44, 2, false, 0, 9999, false),
                       Num("総合行動カウンタ", 1756, 46, 2, false, 0, 65535, false),
                       [] {
                         Field n = Num("ＥＸＰ", 1755, 48, 2, false, 0, 9999, false);
                         n.disabled = {1755};
                         return n;
                       }()}};
  return f;
}

// The mode picks the ids, the form, the index and the file functions throughout the record editor,
// so it must be set before the window opens.
bool Bullets() { return S().mode == kModeBullet; }
const RecordIds& Ids() { return Bullets() ? kBulletIds : kSkillIds; }
const Form& RecordForm() { return Bullets() ? BulletForm() : SkillForm(); }
// Returns a reference into the shared state, so assigning to it moves the selection. Bullets and
// skills have separate indexes.
int& CurrentIndex() { return Bullets() ? S().bullet : S().record; }

void FillRecordList(Handle h) {
  const RecordIds& ids = Ids();
  const int n = RecordCount();
  const WazaRecord* recs = Bullets() ? g_BulletTable.records : (CurrentMech() ? CurrentMech()->waza : nullptr);
  // Rows are overwritten in place and the surplus is deleted afterwards. With 3 records, rows 0 to
  // 2 hold names, row 3 is the creation row, and rows are removed at index 4 until four remain.
  for (int i = 0; i < n; ++i) dlg::ListSetRow(h, ids.list, i, IndexName(i, FitName(recs[i].name, kNameBytes).c_str()));
  dlg::ListSetRow(h, ids.list, n, kNewRecord);
  while (dlg::ListCount(h, ids.list) > n + 1) dlg::ListDelete(h, ids.list, n + 1);
  ShowRow(h, ids.list, CurrentIndex(), 26, 13);
}

// Brings the windows in line with the current record; handlers call it after changing the index or
// the list. The loop and phase indexes belong to the record shown before, so they go back to 0
// before the phase windows are refilled.
void ShowRecord(Handle h) {
  State& s = S();
  s.loop = 0;
  s.phase = 0;
  const Form& f = RecordForm();
  FormFill(h, f, RecordBytes);
  WazaRecord* r = CurrentRecord();
  dlg::SetText(h, Ids().name, r ? FitName(r->name, kNameBytes) : std::string());
  FillRecordList(h);
  RefreshPhaseWindows();
}

// Only a list read from its file (or one whose file did not exist) is
// written: anything else would replace records that were never shown.
bool MaySave(Handle h) {
  if (Bullets() ? TAMA_FromFile() : WAZA_FromFile(S().mech)) return true;
  Refuse(h, Bullets() ? "弾のデータ(Tama.dat)を読み込んでいないので保存しません。"
                      : "技ファイルを読み込めなかったので保存しません。");
  return false;
}

// Writes a file the record list came from; a failure is shown and changes nothing.
bool SaveRecords(Handle h) {
  if (!MaySave(h)) return false;
  const int ok = Bullets() ? TAMA_Data_Save() : WAZA_File_Save(S().mech);
  if (!ok) Refuse(h, Bullets() ? "Tama.dat を保存できませんでした。" : "技ファイルを保存できませんでした。");
  return ok != 0;
}

// Handles both dialogs through Ids(). The list, name and button ids are tested first, and any
// other command falls through to FormCommand, which edits the record fields.
void RecordProc(Handle h, const dlg::Event& e) {
  State& s = S();
  const RecordIds& ids = Ids();
  if (e.note == dlg::Note::Init) {
    dlg::Move(h, 0, 505);
    // A skill remembered earlier stays in the shared state, so its copy button can start enabled.
    // For bullets the button starts disabled until something is remembered in this window.
    if (Bullets()) dlg::Enable(h, ids.copy, false);
    else dlg::Enable(h, ids.copy, s.hasRecordClip);
    ShowRecord(h);
    return;
  }
  if (e.note != dlg::Note::Command) return;
  const int n = RecordCount();
  // A reference into the state, while n is a count taken before the command runs. Branches that
  // add or remove records must call RecordCount() again.
  int& cur = CurrentIndex();
  const bool valid = cur >= 0 && cur < n;
  if (e.id == dlg::IdCancel) {
    dlg::Destroy(h);
  } else if (e.id == ids.name && e.code == dlg::Change) {
    if (WazaRecord* r = CurrentRecord()) {
      const std::string name = FitName(dlg::GetText(h, ids.name), kNameBytes);
      // The whole field is cleared first so that no tail of a longer old name stays behind.
      // FitName is given a limit of 39 bytes, which leaves the last byte as the terminator.
      std::memset(r->name, 0, sizeof r->name);
      std::memcpy(r->name, name.data(), name.size());
      dlg::ListSetRow(h, ids.list, cur, IndexName(cur, name.c_str()));
    }
  } else if (e.id == ids.list && e.code == dlg::SelChange) {
    const int row = dlg::ListSelection(h, ids.list);
    if (row >= 0 && row < n) {
      cur = row;
      if (n == 1) {
        OpenPhaseList();
        OpenPhaseEditor();
      }
      ShowRecord(h);
    }
  } else if (e.id == ids.list && e.code == dlg::DoubleClick) {
    // Row n is the creation row, so a double click on a real record does nothing. MaySave comes
    // first because creating a record goes through the file, and a list that was not read from its
    // file must not replace it.
    if (dlg::ListSelection(h, ids.list) != n || !MaySave(h)) return;
    const int ok = Bullets() ? TAMA_Data_Reload() : WAZA_File_SaveReload(s.mech);
    if (!ok) {
      Refuse(h, "保存できなかったので新規作成しませんでした。");
      return;
    }
    // The reload has changed the count, so it is read again to select the last record.
    cur = RecordCount() - 1;
    // A count of 1 means the list was empty before, and OpenPhaseList opens no window for an empty
    // list, so the phase windows are opened now.
    if (RecordCount() == 1) {
      OpenPhaseList();
      OpenPhaseEditor();
    }
    ShowRecord(h);
  } else if (e.id == ids.ins && e.code == dlg::Clicked) {
    if (!valid) return;
    if (Bullets()) TAMA_Type_Ins(cur);
    else WAZA_Record_Ins(s.mech, cur);
    ShowRecord(h);
  } else if (e.id == ids.del && e.code == dlg::Clicked) {
    if (!valid) return;
    if (Bullets()) TAMA_Type_Del(cur);
    else WAZA_Record_Del(s.mech, cur);
    // Keeps the index inside the shorter list. Deleting the last of 5 records leaves 4, so index 4
    // becomes 3; when none remain, the -1 is raised to 0.
    cur = std::min(cur, RecordCount() - 1);
    if (cur < 0) cur = 0;
    ShowRecord(h);
  } else if (e.id == ids.remember && e.code == dlg::Clicked) {
    if (!valid) return;
    if (Bullets()) {
      // For bullets just the index is remembered, so a later copy takes whatever record stands at
      // that position then.
      s.bulletClip = cur;
    } else {
      // A deep copy: the remembered record keeps its phases whatever happens
      // to the list afterwards.
      ClearRecordClip();
      // The result of the clone decides whether the copy branch will use the clip.
      s.hasRecordClip = WAZA_Record_Clone(*CurrentRecord(), &s.recordClip);
    }
    dlg::Enable(h, ids.copy, true);
    ShowRow(h, ids.list, std::min(cur + 1, n), 26, 13);
    if (cur + 1 < n) cur = cur + 1;
  } else if (e.id == ids.copy && e.code == dlg::Clicked) {
    if (!valid) return;
    if (Bullets()) {
      // Records may have been deleted since the index was remembered, so it is checked against the
      // present count.
      if (s.bulletClip >= 0 && s.bulletClip < n) TAMA_Type_Copy(s.bulletClip, cur);
    } else if (s.hasRecordClip) {
      WAZA_Record_Copy(s.mech, &s.recordClip, cur);
    }
    // Moving on to the next record lets repeated presses fill consecutive records; at the last one
    // the selection stays.
    if (cur + 1 < n) cur = cur + 1;
    ShowRecord(h);
  } else if (e.id == ids.save && e.code == dlg::Clicked) {
    SaveRecords(h);
  } else {
    FormCommand(h, RecordForm(), RecordBytes, e);
  }
}

}  // namespace

// Builds the window from the form of the current mode, then adds the name box in front and the
// list and buttons behind, with the ids RecordProc compares against.
void OpenRecordEditor() {
  const Form& f = RecordForm();
  dlg::Template t = FormTemplate(f);
  const RecordIds& ids = Ids();
  t.controls.insert(t.controls.begin(), {{K::Static, -1, "名前", 0, 0, 0, 0, 0}, {K::Edit, ids.name, "", 0, 0, 0, 0, 0}});
  const bool bullets = Bullets();
  t.controls.push_back({K::ListBox, ids.list, "", 0, 0, 0, 0, 0});
  t.controls.push_back({K::Button, ids.ins, "挿入", 0, 0, 0, 0, 0});
  t.controls.push_back({K::Button, ids.del, "削除", 0, 0, 0, 0, 0});
  t.controls.push_back({K::Button, ids.remember, "記憶", 0, 0, 0, 0, 0});
  t.controls.push_back({K::Button, ids.copy, "ｺﾋﾟｰ", 0, 0, 0, 0, 0});
  t.controls.push_back({K::Button, ids.save, bullets ? "Save" : "セーブ", 0, 0, 0, 0, 0});
  OpenInRole(kRoleRecord, t, RecordProc);
}

// --- the phase list (dialog 162) ----------------------------------------------------

namespace {

// The edit boxes map to loop members as follows: kEnd to slot, kStart to backSlot and kCount to
// count.
constexpr int kSteps = 1102, kPhases = 1103, kLoops = 1128, kEnd = 1200, kStart = 1202, kCount = 1205;

// Formats one step and draws a bar for each loop that encloses it. The bars string carries over
// from row to row, so rows must be built from step 0 upwards with the same string. A loop with
// backSlot 2 and slot 4 adds its bar at step 2, keeps it through step 4 and drops it at step 5.
std::string StepRow(const WazaRecord& r, int step, std::string& bars) {
  for (const WazaLoop& l : r.loops) {
    // A slot of 99 marks an unused loop, which draws no bar.
    if (l.slot == 99) continue;
    // The bars are identical, so cutting the last three characters closes a loop whichever one was
    // opened last.
    if (step == l.slot + 1 && bars.size() >= 3) bars.resize(bars.size() - 3);
    if (step == l.backSlot) bars += " | ";
  }
  char row[64];
  const int phase = r.phaseOrder[step];
  if (phase == 99) std::snprintf(row, sizeof row, "[%02d]%s  -----", step, bars.c_str());
  else std::snprintf(row, sizeof row, "[%02d]%s  %02d", step, bars.c_str(), phase);
  return row;
}

std::string PhaseRow(const WazaPhase& p, int i) {
  char row[64];
  // A negative waitMin ends the frame list. When the first frame already has one, the phase is
  // empty and shows dashes.
  if (p.frames && p.frameCount > 0 && p.frames[0].waitMin < 0) {
    std::snprintf(row, sizeof row, "[%02d]  -------", i);
    return row;
  }
  bool fires = false;
  // Looks for flag 8 up to the end mark or frameCount, whichever comes first, so frames behind the
  // mark do not count. A phase without a frame array skips the walk and shows no bullet.
  for (int f = 0; p.frames && f < p.frameCount && p.frames[f].waitMin >= 0; ++f)
    if (p.frames[f].flags & 8) fires = true;
  std::snprintf(row, sizeof row, "[%02d]  ○   %s", i, fires ? "弾" : "--");
  return row;
}

// The start is printed before the end: backSlot 2, slot 4 and count 3 in loop 0 give "[0]  02→04
// 003".
std::string LoopRow(const WazaLoop& l, int i) {
  char row[64];
  if (l.slot == 99) std::snprintf(row, sizeof row, "[%d]  -----------", i);
  else std::snprintf(row, sizeof row, "[%d]  %02d→%02d  %03d", i, l.backSlot, l.slot, l.count);
  return row;
}

void ShowLoopEdits(Handle h) {
  WazaRecord* r = CurrentRecord();
  const int l = S().loop;
  if (!r || l < 0 || l > 3) return;
  SetInt(h, kEnd, r->loops[l].slot);
  SetInt(h, kStart, r->loops[l].backSlot);
  SetInt(h, kCount, r->loops[l].count);
}

// Rewrites the three lists and selects the given rows. The edit boxes are filled from S().loop and
// not from the loop argument, so a caller that moves one must move the other.
void FillPhaseList(Handle h, int step, int phase, int loop) {
  WazaRecord* r = CurrentRecord();
  if (!r) {
    dlg::ListReset(h, kSteps);
    dlg::ListReset(h, kPhases);
    dlg::ListReset(h, kLoops);
    return;
  }
  std::string bars;
  // Ascending order matters here, because StepRow opens and closes the loop bars as it goes.
  for (int i = 0; i < 32; ++i) dlg::ListSetRow(h, kSteps, i, StepRow(*r, i, bars));
  // Without a phase array the count is taken as 0, which leaves just the creation row.
  const int n = r->phases ? r->phaseCount : 0;
  for (int i = 0; i < n; ++i) dlg::ListSetRow(h, kPhases, i, PhaseRow(r->phases[i], i));
  dlg::ListSetRow(h, kPhases, n, "(新規作成)");
  while (dlg::ListCount(h, kPhases) > n + 1) dlg::ListDelete(h, kPhases, n + 1);
  for (int i = 0; i < 4; ++i) dlg::ListSetRow(h, kLoops, i, LoopRow(r->loops[i], i));
  dlg::ListSelect(h, kSteps, step);
  dlg::ListSelect(h, kPhases, phase);
  dlg::ListSelect(h, kLoops, loop);
  ShowLoopEdits(h);
}

// Works in two stages: the first switch serves the lists and edit boxes and returns, and the
// second serves the buttons and takes clicks only. Changes go straight into the current record in
// memory; the record editor's save button writes them to the file.
void PhaseListProc(Handle h, const dlg::Event& e) {
  State& s = S();
  if (e.note == dlg::Note::Init) {
    dlg::Move(h, 390, 505);
    dlg::Enable(h, 1049, false);
    FillPhaseList(h, 0, 0, 0);
    return;
  }
  if (e.note != dlg::Note::Command) return;
  if (e.id == dlg::IdCancel) {
    dlg::Destroy(h);
    return;
  }
  // Looked up for each command, since the record editor can switch records while this window is
  // open.
  WazaRecord* r = CurrentRecord();
  if (!r) return;
  const int n = r->phases ? r->phaseCount : 0;
  const int step = dlg::ListSelection(h, kSteps);
  const int phase = dlg::ListSelection(h, kPhases);
  switch (e.id) {
    case kSteps:
      // Clicking an empty step moves the selection to the one right after the last used step
      // before it, so new entries follow on without a gap. With steps 0 to 2 used, a click on step
      // 10 selects step 3.
      if (e.code == dlg::SelChange && step >= 0 && r->phaseOrder[step] == 99) {
        int last = -1;
        for (int i = 0; i < step; ++i)
          if (r->phaseOrder[i] != 99) last = i;
        dlg::ListSelect(h, kSteps, std::min(last + 1, 31));
      }
      return;
    case kPhases:
      if (e.code == dlg::SelChange && phase >= 0) {
        // The creation row has no phase behind it, so selecting it shows the last phase instead:
        // with 3 phases, row 3 gives index 2.
        s.phase = std::min(phase, n - 1);
        RefreshPhaseEditor();
      } else if (e.code == dlg::DoubleClick && phase == n) {
        // Inserting at n appends. The refill then reads the new count, so selecting row n lands on
        // the new phase and no longer on the creation row.
        WAZA_Phase_Ins(r, n);
        FillPhaseList(h, step, n, s.loop);
        RefreshPhaseEditor();
      }
      return;
    case kLoops:
      if (e.code == dlg::SelChange) {
        int l = dlg::ListSelection(h, kLoops);
        // An unused row redirects to the one after the last used loop: with only loop 0 in use, a
        // click on row 3 selects row 1.
        if (l >= 0 && r->loops[l].slot == 99) {
          int last = -1;
          for (int i = 0; i < 4; ++i)
            if (r->loops[i].slot != 99) last = i;
          l = std::min(last + 1, 3);
          dlg::ListSelect(h, kLoops, l);
        }
        // Without a selection the previous loop stays current.
        if (l >= 0) s.loop = l;
        ShowLoopEdits(h);
      }
      return;
    case kEnd:
    case kStart:
    case kCount:
      if (e.code == dlg::Change && s.loop >= 0 && s.loop < 4) {
        WazaLoop& l = r->loops[s.loop];
        // Each box writes its own member as it is typed in. The upper limit of 32 stays below 99,
        // the mark for an unused loop, so a loop is cleared with its delete button instead.
        if (e.id == kEnd) ED_ReadInt(h, kEnd, false, 0, 32, &l.slot);
        if (e.id == kStart) ED_ReadInt(h, kStart, false, 0, 32, &l.backSlot);
        if (e.id == kCount) ED_ReadInt(h, kCount, false, 0, 255, &l.count);
        // Rewrites the loop's own row; the bars in the step list follow at the next FillPhaseList.
        dlg::ListSetRow(h, kLoops, s.loop, LoopRow(l, s.loop));
      }
      return;
    default: break;
  }
  if (e.code != dlg::Clicked) return;
  switch (e.id) {
    case 1040:  // 設定
      // Puts the selected phase into the selected step and advances both, so repeated presses lay
      // out consecutive phases. After the last phase the selection reaches the creation row, where
      // the phase < n test stops further presses.
      if (step >= 0 && phase >= 0 && phase < n) {
        r->phaseOrder[step] = static_cast<int8_t>(phase);
        FillPhaseList(h, std::min(step + 1, 31), std::min(phase + 1, n), s.loop);
      }
      break;
    case 1041:  // 削除 (step)
      if (step >= 0) {
        // Closes the gap by moving the later steps down. Deleting step 29 moves two entries, while
        // deleting step 31 moves none and leaves only the reset to 99.
        std::memmove(&r->phaseOrder[step], &r->phaseOrder[step + 1], static_cast<size_t>(31 - step));
        r->phaseOrder[31] = 99;
        FillPhaseList(h, step, phase, s.loop);
      }
      break;
    case 1044:  // 追加 (loop)
      if (s.loop >= 0 && s.loop < 4) {
        WazaLoop& l = r->loops[s.loop];
        ED_ReadInt(h, kEnd, false, 0, 32, &l.slot);
        ED_ReadInt(h, kStart, false, 0, 32, &l.backSlot);
        ED_ReadInt(h, kCount, false, 0, 255, &l.count);
        // Advances to the next loop after storing this one, and stays on 3, the last index.
        s.loop = std::min(s.loop + 1, 3);
        FillPhaseList(h, step, phase, s.loop);
      }
      break;
    case 1045:  // 削除 (loop)
      if (s.loop >= 0 && s.loop < 4) {
        // Later loops move up and the last becomes unused. The index stays, so it now points at
        // the loop that followed the deleted one.
        for (int i = s.loop; i < 3; ++i) r->loops[i] = r->loops[i + 1];
        r->loops[3] = WazaLoop{99, 99, 0};
        FillPhaseList(h, step, phase, s.loop);
      }
      break;
    case 1046:  // 挿入 (phase)
      if (phase >= 0 && phase < n) {
        WAZA_Phase_Ins(r, phase);
        FillPhaseList(h, step, phase, s.loop);
        RefreshPhaseEditor();
      }
      break;
    case 1047:  // 削除 (phase)
      if (phase >= 0 && phase < n) {
        WAZA_Phase_Del(r, phase);
        // The edited phase may have been the last: with 3 phases and index 2, a deletion leaves
        // index 1. When none remain the index is held at 0.
        s.phase = std::max(0, std::min<int>(s.phase, r->phaseCount - 1));
        FillPhaseList(h, step, std::min<int>(phase, r->phaseCount), s.loop);
        RefreshPhaseEditor();
      }
      break;
    case 1048:  // 記憶
      if (phase >= 0 && phase < n) {
        // An index and not a copy, and it is not tied to a record.
        s.phaseClip = phase;
        dlg::Enable(h, 1049, true);
        dlg::ListSelect(h, kPhases, std::min(phase + 1, n));
      }
      break;
    case 1049:  // ｺﾋﾟｰ
      // The remembered index is checked against this record's phases, because another record with
      // fewer phases may be current by now. Source and target both lie in the current record.
      if (phase >= 0 && phase < n && s.phaseClip >= 0 && s.phaseClip < n) {
        WAZA_Phase_Copy(r, s.phaseClip, phase);
        FillPhaseList(h, step, std::min(phase + 1, n), s.loop);
        RefreshPhaseEditor();
      }
      break;
    default: break;
  }
}

}  // namespace

void OpenPhaseList() {
  // Closing comes before the count test, so an empty record list leaves no old phase window
  // behind.
  CloseRole(kRoleList);
  if (RecordCount() < 1) return;
  OpenInRole(kRoleList,
             Tmpl(162, "技：アルゴリズムリスト(WAZA_ALG_LIST)", 143, 245,
                  {{K::ListBox, kSteps, "", 4, 4, 66, 150, 0},
                   {K::ListBox, kPhases, "", 74, 4, 66, 150, 0},
                   {K::Button, 1040, "設定", 4, 158, 32, 12, 0},
                   {K::Button, 1041, "削除", 38, 158, 32, 12, 0},
                   {K::Button, 1046, "挿入", 74, 158, 32, 12, 0},
                   {K::Button, 1047, "削除", 108, 158, 32, 12, 0},
                   {K::Button, 1048, "記憶", 74, 172, 32, 12, 0},
                   {K::Button, 1049, "ｺﾋﾟｰ", 108, 172, 32, 12, 0},
                   {K::ListBox, kLoops, "", 4, 174, 66, 40, 0},
                   {K::Static, -1, "終了", 4, 218, 20, 10, 0},
                   {K::Edit, kEnd, "", 24, 218, 20, 10, 0},
                   {K::Static, -1, "開始", 46, 218, 20, 10, 0},
                   {K::Edit, kStart, "", 66, 218, 20, 10, 0},
                   {K::Static, -1, "ﾙｰﾌﾟ数", 88, 218, 24, 10, 0},
                   {K::Edit, kCount, "", 112, 218, 26, 10, 0},
                   {K::Button, 1044, "追加", 74, 188, 32, 12, 0},
                   {K::Button, 1045, "削除", 108, 188, 32, 12, 0}}),
             PhaseListProc);
}

// Refills the lists and keeps the selected rows. The voice settings open in the same role, so the
// template number is checked before these controls are touched.
void RefreshPhaseList() {
  Handle h = RoleWindow(kRoleList);
  if (!h || dlg::TemplateOf(h) != 162) return;
  FillPhaseList(h, dlg::ListSelection(h, kSteps), dlg::ListSelection(h, kPhases), S().loop);
}

// Used when another record is shown: the old rows mean nothing there, so the selections return to
// the top.
void RefreshPhaseWindows() {
  Handle h = RoleWindow(kRoleList);
  if (h && dlg::TemplateOf(h) == 162) FillPhaseList(h, 0, 0, 0);
  RefreshPhaseEditor();
}

// Starts the skill editor on a mech's first record. The shared state is set before the windows
// open, because they choose their controls and contents from it.
int ED_WazaEditor_Open(int mech) {
  State& s = S();
  s.record = 0;
  s.mech = mech;
  s.loop = 0;
  s.phase = 0;
  s.mode = kModeSkill;
  MekaData* m = CurrentMech();
  s.spriteSet = m ? static_cast<int>(m->spriteSet) : -1;
  if (mech >= 0 && mech < kMekaRosterRows) {
    const MekaRosterRow& row = MekaRoster[mech];
    // strnlen bounds the read to the field, so a stem that fills it without a terminator is still
    // taken correctly.
    ED_ActList_Load(std::string(row.stem, strnlen(row.stem, sizeof row.stem)));
  }
  OpenRecordEditor();
  OpenPhaseList();
  OpenPhaseEditor();
  return 1;
}

}  // namespace ed

void ED_TamaEditor_Open() {
  ed::State& s = ed::S();
  s.mode = ed::kModeBullet;
  s.spriteSet = EffectSpriteSetSlot;
  s.loop = 0;
  s.phase = 0;
  // The bullet index survives from the last visit, unlike the skill index, which starts at 0; only
  // a negative value is reset.
  if (s.bullet < 0) s.bullet = 0;
  ed::ED_ActList_Load("ｴﾌｪｸﾄ");
  ed::OpenRecordEditor();
  ed::OpenPhaseList();
  ed::OpenPhaseEditor();
}
