// The phase editor (dialog 165) and the frame editor (dialog 115).
#include <cstdio>
#include <cstring>

#include "editor/detail/details.h"
#include "engine/services.h"

namespace ed {

namespace dlg = plat::dlg;
using K = dlg::Kind;

// PhaseForm addresses the phase by plain byte offsets, so a moved member must stop the build;
// otherwise the controls would silently read and write the wrong bytes.
static_assert(offsetof(WazaPhase, contact) == 1 && offsetof(WazaPhase, smokeThreshold) == 8 &&
              offsetof(WazaPhase, nextSlot) == 10 && offsetof(WazaPhase, thresholds) == 26);
// The same guard for FrameForm, which for example writes playSe as two bytes at 22 and
// voiceCategory as one byte at 28.
static_assert(offsetof(WazaPhaseFrame, dashAction) == 6 && offsetof(WazaPhaseFrame, flags) == 8 &&
              offsetof(WazaPhaseFrame, animType) == 9 && offsetof(WazaPhaseFrame, directionCorrection) == 10 &&
              offsetof(WazaPhaseFrame, armourRate) == 16 && offsetof(WazaPhaseFrame, drawValue) == 20 &&
              offsetof(WazaPhaseFrame, playSe) == 22 && offsetof(WazaPhaseFrame, seLoop) == 24 &&
              offsetof(WazaPhaseFrame, voiceCategory) == 28 && offsetof(WazaPhaseFrame, voiceLine) == 29 &&
              offsetof(WazaPhaseFrame, voiceProbability) == 30);

namespace {

constexpr int kFrameList = 1300;

// A null phase stays null through the cast, which is how a Base says there is nothing to edit.
uint8_t* PhaseBytes() { return reinterpret_cast<uint8_t*>(CurrentPhase()); }

// One row of four radios with consecutive ids, storing 0..3 by position. With first = 6108 the ids
// are 6108..6111 and 6111 is disabled. The radio labels are empty because a heading label above
// the rows names the columns.
Field Contact(const char* label, int first, int offset) {
  Field f = Radios(label, {first, first + 1, first + 2, first + 3}, {"", "", "", ""}, offset);
  f.disabled = {first + 3};
  return f;
}

// The form is passed as a function and called on the press, not while the table is built. The
// dialog's base is an offset into PhaseBytes rather than a fixed address, so the phase is looked
// up again at each use.
Field Detail(const char* label, int id, const Form& (*form)(), int offset) {
  return Button(label, id, [form, offset](Handle h, const Base&) { RunForm(h, form(), At(PhaseBytes, offset)); });
}

void OpenFrameEditor(Handle owner);

// Built once and used for the template, the filling and the commands, so the three agree. A number
// with an empty label is the threshold of the slot before it: edit 1019 writes byte 13 and edit
// 1025 the two bytes at 26. Some detail forms serve several places, such as RecoilForm at 198 and
// 212. FacingForm and LaserFacingForm both start at 80, so they edit the same bytes and a change
// in one shows in the other.
const Form& PhaseForm() {
  static const Form f{
      165, "技：アルゴリズム情報(WAZA_ALG_BRAIN)", 343, 335,
      {[] {
         // Checks map to bits 0..7 of byte 0 in this order, so 1408 is bit 4.
         Field b = Bits("", {1404, 1405, 1406, 1407, 1408, 1409, 1410, 1411},
                        {"着地時煙出す", "ﾐｻｲﾙ炎＆煙", "装甲弾き→動き停止", "浮遊状態維持", "（未定）", "ｽﾍﾟｼｬﾙ技演出",
                         "空ｷｬﾝｾﾙ", "ｷｬﾝｾﾙﾌﾗｸﾞ初期化"},
                        0);
         b.disabled = {1408};
         return b;
       }(),
       Label(" 重　通常  滑   無"), Contact("メカ(味方)", 6108, 1), Contact("メカ(敵)", 6100, 2),
       Contact("弾(味方)", 6112, 3), Contact("弾(敵)", 6104, 4), Contact("ＯＢＪ", 6116, 5), Contact("進禁", 6120, 6),
       Contact("画面端", 6124, 7), Num("煙出る速度", 1035, 8, 1, true, -128, 127), Label("ｱﾙｺﾞﾘｽﾞﾑを変化(１回)"),
       Num("空中時", 1016, 10, 1, true, -128, 127), Num("ｱﾙｺﾞﾘｽﾞﾑ終了時", 1017, 11, 1, true, -128, 127),
       Num("ｽﾌﾟﾗｲﾄｱﾆﾒ終了時", 1018, 12, 1, true, -128, 127), Num("指定ﾋｯﾄ以下(ｷｬﾗ)", 1019, 13, 1, true, -128, 127),
       Num("", 1025, 26, 2, true, -9999, 9999), Num("指定ﾋｯﾄ以下(兵器)", 1020, 14, 1, true, -128, 127),
       Num("", 1026, 28, 2, true, -9999, 9999), Label("ｱﾙｺﾞﾘｽﾞﾑを変化(随時)"),
       Num("地面着地時", 1021, 15, 1, true, -128, 127), Num("障害物ヒット時", 1022, 16, 1, true, -128, 127),
       Num("ｷｬﾗに指定ヒット時", 1023, 17, 1, true, -128, 127), Num("", 1027, 30, 2, true, -9999, 9999),
       Num("兵器に指定ヒット時", 1024, 18, 1, true, -128, 127), Num("", 1028, 32, 2, true, -9999, 9999),
       Num("指定距離内時", 1029, 19, 1, true, -128, 127), Num("", 1030, 34, 2, true, -9999, 9999),
       Num("指定距離外時", 1031, 20, 1, true, -128, 127), Num("", 1032, 36, 2, true, -9999, 9999),
       Num("原点NULL時", 1033, 21, 1, true, -128, 127), Num("ﾒｶｽﾌﾟﾗｲﾄNo変化時", 1034, 22, 1, true, -128, 127),
       Num("ﾒｶｱﾙｺﾞNo変化時", 1036, 23, 1, true, -128, 127), Num("ﾒｶ別技使用時", 1039, 24, 1, true, -128, 127),
       Num("総合ｶｳﾝﾀ到達時", 1042, 25, 1, true, -128, 127), Label("詳細設定"),
       Detail("ﾛｯｸ座標1(原点)", 5700, TargetForm, 344), Detail("ﾛｯｸ座標2(移動目標)", 5701, TargetForm, 360),
       Detail("ﾛｯｸ座標3(発射目標)", 1789, TargetForm, 376), Detail("速度", 5702, SpeedForm, 38),
       Detail("移動方向", 5703, MoveDirForm, 56), Detail("チップ向き", 5704, FacingForm, 80),
       Detail("チップ向き(ﾚｰｻﾞｰ用)", 5714, LaserFacingForm, 80), Detail("ジャンプ", 5705, JumpForm, 104),
       Detail("ヒット", 5706, HitForm, 150), Detail("のけぞり(ﾒｶ)", 5707, RecoilForm, 198),
       Detail("のけぞり(弾)", 5708, RecoilForm, 212),
       Button("弾発射", 5709, [](Handle h, const Base&) { RunFireDialog(h, At(PhaseBytes, 240)); }),
       Detail("画面拡縮", 5710, ZoomForm, 128), Detail("カメラ", 5711, CameraForm, 142),
       Detail("振動", 5712, VibrationForm, 324), Detail("残像", 5713, AfterimageForm, 328),
       Detail("常時ｴﾌｪｸﾄ", 1052, EffectForm, 226), Detail("着地ｴﾌｪｸﾄ", 1053, EffectForm, 232)}};
  return f;
}

// The values match the radio positions of the animation type in FrameForm; the three disabled ones
// there, 5..7, give an empty text.
const char* AnimShort(int type) {
  static const char* const kShort[5] = {"詰める　", "％増減　", "ループ　", "着地まで", "全弾発射"};
  return type >= 0 && type < 5 ? kShort[type] : "";
}

}  // namespace

// A negative waitMin hides the whole row behind dashes. Otherwise the marks come from the frame
// itself: flag values 4 and 8 are checks 5502 and 5503 of FrameForm, so flags = 12 shows both. A
// negative action means the action is left unchanged.
std::string FrameRow(const WazaPhaseFrame& fr, int i) {
  char row[400];
  if (fr.waitMin < 0) {
    std::snprintf(row, sizeof row, "[%d]  ----------------------------------------------", i);
  } else {
    std::snprintf(row, sizeof row, "[%d]  %s %s %s %s  dir:%d   %8s(wait: %03d-%03d)(armor:%03d)  (%02d)%s", i,
                  (fr.flags & 4) ? "的" : "--", (fr.flags & 8) ? "弾" : "--", fr.attackBoxes ? "当" : "--",
                  fr.playSe >= 0 ? "音" : "--", fr.directionCorrection, AnimShort(fr.animType), fr.waitMin,
                  fr.waitMax, fr.armourRate, fr.action, fr.action < 0 ? "（変更しない）" : ActionName(fr.action));
  }
  return row;
}

void FillFrameList(Handle h, int select) {
  WazaPhase* p = CurrentPhase();
  const int n = p && p->frames ? p->frameCount : 0;
  for (int i = 0; i < n; ++i) dlg::ListSetRow(h, kFrameList, i, FrameRow(p->frames[i], i));
  dlg::ListSetRow(h, kFrameList, n, "(´-｀).o○（新規作成）");
  while (dlg::ListCount(h, kFrameList) > n + 1) dlg::ListDelete(h, kFrameList, n + 1);
  dlg::ListSelect(h, kFrameList, select);
}

namespace {

void PhaseEditorProc(Handle h, const dlg::Event& e) {
  State& s = S();
  const Form& f = PhaseForm();
  if (e.note == dlg::Note::Init) {
    dlg::Move(h, 646, 0);
    FormFill(h, f, PhaseBytes);
    FillFrameList(h, 0);
    return;
  }
  if (e.note != dlg::Note::Command) return;
  if (e.id == dlg::IdCancel) {
    dlg::Destroy(h);
    return;
  }
  WazaPhase* p = CurrentPhase();
  const int count = p && p->frames ? p->frameCount : 0;
  if (e.id == kFrameList) {
    const int row = dlg::ListSelection(h, kFrameList);
    if (e.code == dlg::SelChange) {
      // Choosing the extra row selects the last frame: with 3 frames, row 3 gives 2. Without
      // frames it gives -1, which CurrentFrame answers with null.
      s.frame = std::min(row, count - 1);
    } else if (e.code == dlg::DoubleClick && p) {
      if (row >= 0 && row < count) {
        s.frame = row;
        OpenFrameEditor(h);
      } else if (row == count) {
        // Double-clicking the extra row appends a frame and selects it; the frame editor is not
        // opened for it.
        WAZA_Entry_Ins(p, count);
        s.frame = count;
      }
      // Refilled after the modal editor returns or a frame is added, because the row texts and the
      // frame count may have changed.
      FillFrameList(h, s.frame);
      RefreshPhaseList();
    }
    return;
  }
  if (e.id == 1040 && e.code == dlg::Clicked) {
    if (p && s.frame >= 0 && s.frame < count) {
      WAZA_Entry_Ins(p, s.frame);
      // The count read above is now out of date; FillFrameList reads the new one from the phase.
      FillFrameList(h, s.frame + 1);
      s.frame = s.frame + 1;
    }
    return;
  }
  if (e.id == 1041 && e.code == dlg::Clicked) {
    if (p && s.frame >= 0 && s.frame < count) {
      WAZA_Entry_Del(p, s.frame);
      // Reads the count again after the delete: removing frame 2 of 3 selects 1, and removing the
      // only frame gives -1, which the checks above refuse on the next press.
      s.frame = std::min(s.frame, p->frameCount - 1);
      FillFrameList(h, s.frame);
    }
    return;
  }
  FormCommand(h, f, PhaseBytes, e);
}

}  // namespace

void OpenPhaseEditor() {
  // Closed before the count is checked, so no phase editor stays open when there is no record to
  // edit.
  CloseRole(kRoleItem);
  if (RecordCount() < 1) return;
  dlg::Template t = FormTemplate(PhaseForm());
  // These three have no rectangle and are laid out by the flow. They are not fields of the form,
  // so PhaseEditorProc handles their ids before passing the rest to FormCommand.
  t.controls.push_back({K::ListBox, kFrameList, "", 0, 0, 0, 0, 0});
  t.controls.push_back({K::Button, 1040, "挿入", 0, 0, 0, 0, 0});
  t.controls.push_back({K::Button, 1041, "削除", 0, 0, 0, 0, 0});
  OpenInRole(kRoleItem, t, PhaseEditorProc);
}

void RefreshPhaseEditor() {
  Handle h = RoleWindow(kRoleItem);
  // The item role may hold a different dialog, whose controls must not be filled from this form.
  if (!h || dlg::TemplateOf(h) != 165) return;
  FormFill(h, PhaseForm(), PhaseBytes);
  FillFrameList(h, 0);
  S().frame = 0;
}

// --- the frame editor (dialog 115) ---------------------------------------------------

namespace {

// The same number as the phase editor's list; the two belong to separate dialogs, so they do not
// clash.
constexpr int kActionList = 1300;

// The two WAIT edits are read unsigned although the field is signed, so by ParseClamped's rule a
// typed minus counts as no number and gives the minimum, -999.
const Form& FrameForm() {
  static const Form f{
      115, "スプライト情報(SPR_BRAIN)", 254, 415,
      {Num("WAIT", 1151, 0, 2, true, -999, 9999, false), Num("WAIT", 1160, 2, 2, true, -999, 9999, false),
       Num("ﾀﾞｯｼｭ時", 1162, 6, 2, true, -9999, 9999),
       [] {
         Field b = Bits("", {5500, 5501, 5502, 5503, 5504, 5505, 5506, 5507},
                        {"影", "地面にめりこむ", "弾発射位置ﾛｯｸ", "弾発射", "高さ1/2しない影", "どこにいてもHIT", "未定",
                         "未定"},
                        8);
         b.disabled = {5506, 5507};
         return b;
       }(),
       [] {
         Field r = Radios("ｱﾆﾒﾀｲﾌﾟ", {5800, 5801, 5802, 5803, 5804, 5805, 5806, 5807},
                          {"指定ｳｪｲﾄに詰める", "指定％増減させる", "指定ｳｪｲﾄ間ﾙｰﾌﾟ", "地面に着地するまで",
                           "弾を撃ち終わるまで", "(未定)", "(未定)", "(未定)"},
                          9);
         r.disabled = {5805, 5806, 5807};
         return r;
       }(),
       Num("方向修正", 1148, 10, 1, false, 0, 99),
       [] {
         // The checks are not in bit order, so each names its bit in the 4-byte mask at 12: 6600
         // is bit 1 (value 2) and 6601 is bit 10 (value 1024). Both lists must stay the same
         // length and order.
         Field b = Bits("攻撃判定", {6600, 6601, 6602, 6603, 6604, 6605, 6606, 6607, 6608, 6609, 6610, 6611, 6612, 6613, 6614},
                        {"下段1", "下段2", "中段1", "中段2", "中段3", "中段4", "中段5", "上段1-1", "上段1-2", "上段2",
                         "上段3", "火器1", "火器2", "火器3", "火器4"},
                        12, 4, {1, 10, 2, 11, 16, 17, 18, 4, 12, 19, 20, 5, 6, 7, 8});
         return b;
       }(),
       Num("装甲効果率", 1192, 16, 1, true, -128, 127), Combo("ｱﾄﾘﾋﾞｭｰﾄ", 1051, Filler::Attribute, 18, 2, false),
       Num("値", 1158, 20, 2, false, 0, 9999), Combo("再生", 1052, Filler::Se, 22, 2),
       Bits("", {1047}, {"ﾙｰﾌﾟ"}, 24), Combo("停止", 1053, Filler::Se, 26, 2),
       Combo("種類", 1055, Filler::VoiceCategory, 28, 1), Combo("指定", 1056, Filler::VoiceLine, 29, 1),
       Num("発生確率", 1149, 30, 1, false, 0, 100),
       Button("拡大縮小", 1601, [](Handle h, const Base& b) { RunForm(h, ZoomForm(), At(b, 32)); })},
      true};
  return f;
}

std::string ActionRow(int n) {
  int patterns = 0, frames = 0;
  if (const AnimSequence* q = SPR_GetSequence(S().spriteSet, n)) {
    patterns = static_cast<int>(q->count());
    // A step lasts its duration plus one, so durations 3 and 4 count as 9 frames. An action
    // without a sequence shows zeros.
    for (const AnimStep& st : q->steps) frames += st.duration + 1;
  }
  char row[320];
  std::snprintf(row, sizeof row, "%03d  (P:%02d)  (F:%03d)  %s", n, patterns, frames, ActionName(n));
  return row;
}

void PreviewVoice(const WazaPhaseFrame& fr) {
  MekaData* m = CurrentMech();
  // A negative category or line names no single voice (none or random), so nothing is played; nor
  // is it for a mech with no voices loaded.
  if (fr.voiceCategory >= 0 && fr.voiceLine >= 0 && m && m->voiceLoadCount > 0)
    VOICE_Test(S().mech, fr.voiceCategory, fr.voiceLine);
}

void OpenFrameEditor(Handle owner) {
  const int record = S().mode == kModeBullet ? S().bullet : S().record;
  const int phase = S().phase, frame = S().frame;
  const int mode = S().mode;
  // The frame is found again by its indices at every use.
  Base base = [record, phase, frame, mode]() -> uint8_t* {
    State& s = S();
    // If the mode or the selected record or phase has changed since the dialog opened, this gives
    // null rather than the frame at the same index somewhere else.
    if (s.mode != mode || (mode == kModeBullet ? s.bullet : s.record) != record || s.phase != phase) return nullptr;
    WazaPhase* p = CurrentPhase();
    if (!p || !p->frames || frame >= p->frameCount) return nullptr;
    return reinterpret_cast<uint8_t*>(&p->frames[frame]);
  };
  WazaPhaseFrame backup{};
  // Edits go straight into the frame while the dialog is open, so Cancel needs this copy to undo
  // them.
  if (uint8_t* b = base()) std::memcpy(&backup, b, sizeof backup);
  const Form& f = FrameForm();
  dlg::Template t = FormTemplate(f);
  t.controls.insert(t.controls.begin(), dlg::Control{K::ListBox, kActionList, "", 4, 4, 140, 200, 0});
  const int result = dlg::RunModal(t, owner, [&f, base](Handle h, const dlg::Event& e) {
    auto* fr = reinterpret_cast<WazaPhaseFrame*>(base());
    if (e.note == dlg::Note::Init) {
      FormFill(h, f, base);
      dlg::ListAdd(h, kActionList, "【変更しない】");
      for (int n = 0; n < kActionNames; ++n) dlg::ListAdd(h, kActionList, ActionRow(n));
      // Row 0 means no change and action n is row n + 1, so action -1 selects row 0.
      if (fr) ShowRow(h, kActionList, fr->action + 1, 22, 11);
      return;
    }
    if (e.note != dlg::Note::Command) return;
    if (e.id == dlg::IdOk || e.id == dlg::IdCancel) {
      dlg::EndModal(h, e.id);
      return;
    }
    if (!fr) return;
    if (e.id == kActionList && e.code == dlg::SelChange) {
      // Kept from before the write: in bullet mode each action in use has a sprite registration,
      // so the new one is set and the old one deleted. Negative actions have none, and choosing
      // the same action again does nothing.
      const int old = fr->action;
      fr->action = static_cast<int16_t>(dlg::ListSelection(h, kActionList) - 1);
      if (S().mode == kModeBullet && fr->action != old) {
        if (fr->action >= 0) EFT_Spr_Set(fr->action);
        if (old >= 0) EFT_Spr_Del(old);
      }
      return;
    }
    FormCommand(h, f, base, e);
    // Runs after FormCommand, so the voice played is the one just chosen.
    if ((e.id == 1055 || e.id == 1056) && e.code == dlg::SelChange) PreviewVoice(*fr);
  });
  // Only Cancel undoes; OK leaves the frame as edited.
  if (result == dlg::IdCancel) {
    if (auto* fr = reinterpret_cast<WazaPhaseFrame*>(base())) {
      // The registrations follow the frame back to what it was.
      if (S().mode == kModeBullet && fr->action != backup.action) {
        if (backup.action >= 0) EFT_Spr_Set(backup.action);
        if (fr->action >= 0) EFT_Spr_Del(fr->action);
      }
      // Sound groups follow the undo too. If playSe went from 5 to 9, group 5 is loaded again and
      // 9 is unloaded; unchanged and negative values are skipped.
      for (auto [now, was] : {std::pair<int, int>{fr->playSe, backup.playSe}, {fr->stopSe, backup.stopSe}}) {
        if (now == was) continue;
        if (was >= 0) SE_LoadGroup(was);
        if (now >= 0) SE_UnloadGroup(now);
      }
      // Comes last, because the steps above compare the edited values still in the frame with the
      // backup.
      std::memcpy(fr, &backup, sizeof backup);
    }
  }
}

}  // namespace

}  // namespace ed
