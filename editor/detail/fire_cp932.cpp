// Dialog 119 (bullet firing) and dialog 177 (hit-box selection).
#include <cstddef>
#include <cstdio>

#include "editor/detail/details.h"
#include "engine/services.h"

namespace ed {

namespace dlg = plat::dlg;
using K = dlg::Kind;

namespace {

// The bullet list is no Field of the form: RunFireDialog adds it to the template and handles its
// selection itself.
constexpr int kBulletList = 1709;

const Form& FireFields() {
  static const Form f{119, "弾：発射情報(TAMA_FIRE)", 229, 289,
                      {[] {
                         // Values 0 to 2 are the normal bullet and the two lasers; the last three
                         // ids are disabled.
                         Field r = Radios("発射ﾀｲﾌﾟ", {3018, 3019, 3020, 3021, 3022, 3023},
                                          {"弾(通常)", "ﾚｰｻﾞｰ(通常)", "ﾚｰｻﾞｰ(ｳﾈｳﾈ)", "未定", "未定", "未定"}, 2);
                         r.disabled = {3021, 3022, 3023};
                         return r;
                       }(),
                       Radios("射程ﾀｲﾌﾟ", {1041, 1042}, {"打撃", "射撃"}, 3), Combo("発射効果音", 3000, Filler::Se, 4, 2),
                       Bits("", {1051, 1052, 1053, 1054, 1055, 1056, 1057, 1058},
                            {"壁あれば撃たない", "効果音確率1/2", "(未定)", "(未定)", "(未定)", "(未定)", "(未定)", "(未定)"}, 6),
                       Button("詳細情報", 1703,
                              [](Handle h, const Base& b) {
                                // Resolves the record at the moment of the click. FormCommand has
                                // already stored the last radio click in byte 2, so the choice
                                // follows what the dialog shows: 0 opens the shot form, any other
                                // value the laser form.
                                const uint8_t* at = b();
                                if (!at) return;
                                RunForm(h, at[2] == 0 ? ShotFireForm() : LaserFireForm(), b);
                              }),
                       Button("発射位置", 1673, [](Handle h, const Base& b) { RunForm(h, TargetForm(), At(b, 60)); }),
                       Button("発射位置ｴﾌｪｸﾄ", 1672, [](Handle h, const Base& b) { RunForm(h, EffectForm(), At(b, 76)); })},
                      true};
  return f;
}

// Row 0 stands for "no bullet", so bullet i sits in row i + 1 and a bulletType of -1 selects row
// 0. Without a bullet table the list holds just that first row.
void FillBullets(Handle h, const WazaFire& fire) {
  dlg::ListReset(h, kBulletList);
  dlg::ListAdd(h, kBulletList, "---（弾は撃たない）---");
  for (int i = 0; g_BulletTable.records && i < g_BulletTable.count; ++i) {
    char row[80];
    std::snprintf(row, sizeof row, "%3d  %s", i, FitName(g_BulletTable.records[i].name, 39).c_str());
    dlg::ListAdd(h, kBulletList, row);
  }
  ShowRow(h, kBulletList, fire.bulletType + 1, 22, 11);
}

// Turns a stored type into its record, or null for -1, an index past the table or a missing table.
// The selection handler relies on this to skip loading or freeing on the side that has no bullet.
const WazaRecord* Bullet(int type) {
  if (!g_BulletTable.records || type < 0 || type >= g_BulletTable.count) return nullptr;
  return &g_BulletTable.records[type];
}

}  // namespace

void RunFireDialog(Handle owner, Base base) {
  const Form& f = FireFields();
  dlg::Template t = FormTemplate(f);
  // The list goes in front of the form's own controls and brings its own position and size, while
  // FormTemplate leaves those at zero.
  t.controls.insert(t.controls.begin(), dlg::Control{K::ListBox, kBulletList, "", 4, 4, 120, 150, 0});
  dlg::RunModal(t, owner, [&f, base](Handle h, const dlg::Event& e) {
    // Asked for again on each event, since base may return a different address or null while the
    // dialog is open.
    auto* fire = reinterpret_cast<WazaFire*>(base());
    if (e.note == dlg::Note::Init) {
      FormFill(h, f, base);
      if (fire) FillBullets(h, *fire);
      return;
    }
    if (e.note != dlg::Note::Command) return;
    if (e.id == dlg::IdCancel || e.id == dlg::IdOk) {
      dlg::EndModal(h, e.id);
      return;
    }
    if (e.id == kBulletList && e.code == dlg::SelChange) {
      if (!fire) return;
      const int old = fire->bulletType;
      // Undoes the row offset: row 0 becomes -1, row 6 becomes bullet 5. Choosing the current
      // bullet again returns early, so its sounds and effects are neither loaded nor freed a
      // second time.
      const int now = dlg::ListSelection(h, kBulletList) - 1;
      if (now == old) return;
      fire->bulletType = static_cast<int16_t>(now);
      // The editor's current bullet follows the choice, but "no bullet" leaves it at the previous
      // one.
      if (now >= 0) S().bullet = now;
      // Loads for the new bullet, then frees for the old. Going from bullet 5 to row 0 only frees,
      // going from row 0 to bullet 5 only loads.
      if (const WazaRecord* r = Bullet(now)) {
        WAZA_Se_Load(r);
        WAZA_Eft_Load(r);
      }
      if (const WazaRecord* r = Bullet(old)) {
        WAZA_Se_Free(r);
        WAZA_Eft_Free(r);
      }
      ShowRow(h, kBulletList, now + 1, 22, 11);
      return;
    }
    FormCommand(h, f, base, e);
  });
}

// --- dialog 177 ------------------------------------------------------------------

namespace {

constexpr int kModeFirst = 5900, kOrderFirst = 1784, kBoxFirst = 5600, kBoxTextFirst = 1792;

// The four bytes of a target's hit-box selection.
struct BoxSel {
  uint8_t boxMode;
  uint8_t several;
  uint16_t boxMask;
};
static_assert(sizeof(BoxSel) == 4 && offsetof(WazaLockSpec, several) - offsetof(WazaLockSpec, boxMode) == 1 &&
              offsetof(WazaLockSpec, boxMask) - offsetof(WazaLockSpec, boxMode) == 2);

// Redraws the whole dialog state from the record. Radios are cleared first, so a mode or order
// outside the known range leaves its group empty. The order radios are enabled only in mode 2, and
// in modes other than 2 and 3 all boxes are unchecked and disabled.
void ShowBoxes(Handle h, const BoxSel& s) {
  for (int m = 0; m < 8; ++m) dlg::SetCheck(h, kModeFirst + m, false);
  if (s.boxMode < 8) dlg::CheckRadio(h, kModeFirst + s.boxMode);
  for (int o = 0; o < 4; ++o) dlg::SetCheck(h, kOrderFirst + o, false);
  if (s.several < 4) dlg::CheckRadio(h, kOrderFirst + s.several);
  const bool several = s.boxMode == 2, one = s.boxMode == 3;
  for (int o = 0; o < 4; ++o) dlg::Enable(h, kOrderFirst + o, several);
  for (int i = 0; i < 32; ++i) {
    // A mask of 16 bits has no place for boxes 16..31.
    dlg::Enable(h, kBoxFirst + i, one || (several && i < 16));
    bool on = false;
    if (several) on = i < 16 && ((s.boxMask >> i) & 1u);
    if (one) on = s.boxMask == i + 1;
    dlg::SetCheck(h, kBoxFirst + i, on);
  }
}

// Each box's place in the patterns the current phase's frames show: its
// left, bottom and height; a box empty in all of them is disabled.
void ShowBoxTexts(Handle h) {
  // Walks frames, their sequences, the steps and each step's pattern. When a box occurs in several
  // patterns, the text of the last one visited stays.
  bool seen[32] = {};
  WazaPhase* p = CurrentPhase();
  for (int f = 0; p && p->frames && f < p->frameCount; ++f) {
    const AnimSequence* q = SPR_GetSequence(S().spriteSet, p->frames[f].action);
    if (!q) continue;
    for (const AnimStep& st : q->steps) {
      const SpritePattern* pat = SPR_GetPattern(S().spriteSet, st.pattern);
      if (!pat) continue;
      for (int i = 0; i < 32; ++i) {
        const RECT& b = pat->boxes[i];
        // Four zeros mark an unused box, which must not count as seen.
        if (b.left == 0 && b.top == 0 && b.right == 0 && b.bottom == 0) continue;
        char text[48];
        std::snprintf(text, sizeof text, "x%03dy:%03dz:%03d", static_cast<int>(b.left), static_cast<int>(b.bottom),
                      static_cast<int>(b.bottom - b.top));
        dlg::SetText(h, kBoxTextFirst + i, text);
        seen[i] = true;
      }
    }
  }
  for (int i = 0; i < 32; ++i) dlg::Enable(h, kBoxTextFirst + i, seen[i]);
}

}  // namespace

void RunBoxSelection(Handle owner, Base base) {
  std::vector<dlg::Control> cs;
  const char* modes[8] = {"使用しない", "前回の判定", "設定（複数）", "設定（単体）", "(未定)", "(未定)", "(未定)", "(未定)"};
  cs.push_back({K::Static, -1, "処理タイプ", 0, 0, 0, 0, 0});
  // Group on the first radio of each run separates the modes from the orders below.
  for (int m = 0; m < 8; ++m) cs.push_back({K::Radio, kModeFirst + m, modes[m], 0, 0, 0, 0, m == 0 ? dlg::Group : 0u});
  const char* orders[4] = {"順番", "ﾙｰﾌﾟ", "ﾗﾝﾀﾞﾑ", "(未定)"};
  cs.push_back({K::Static, -1, "判定複数時", 0, 0, 0, 0, 0});
  for (int o = 0; o < 4; ++o) cs.push_back({K::Radio, kOrderFirst + o, orders[o], 0, 0, 0, 0, o == 0 ? dlg::Group : 0u});
  for (int i = 0; i < 32; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "%02d", i);
    cs.push_back({K::Check, kBoxFirst + i, name, 0, 0, 0, 0, 0});
    cs.push_back({K::Static, kBoxTextFirst + i, "", 0, 0, 0, 0, 0});
  }
  cs.push_back({K::Button, dlg::IdOk, "OK", 0, 0, 0, 0, dlg::Default});
  cs.push_back({K::Button, dlg::IdCancel, "キャンセル", 0, 0, 0, 0, 0});
  dlg::RunModal(Tmpl(177, "判定設定", 190, 289, std::move(cs)), owner, [base](Handle h, const dlg::Event& e) {
    auto* s = reinterpret_cast<BoxSel*>(base());
    if (e.note == dlg::Note::Init) {
      if (s) ShowBoxes(h, *s);
      ShowBoxTexts(h);
      return;
    }
    if (e.note != dlg::Note::Command) return;
    if (e.id == dlg::IdCancel || e.id == dlg::IdOk) {
      dlg::EndModal(h, e.id);
      return;
    }
    if (!s || e.code != dlg::Clicked) return;
    if (e.id >= kModeFirst && e.id < kModeFirst + 8) {
      s->boxMode = static_cast<uint8_t>(e.id - kModeFirst);
      // The mask is encoded differently in modes 2 and 3, so an old value would select the wrong
      // boxes. Clicking the active mode again clears it as well.
      if (s->boxMode == 2 || s->boxMode == 3) s->boxMask = 0;
      ShowBoxes(h, *s);
    } else if (e.id >= kOrderFirst && e.id < kOrderFirst + 4) {
      s->several = static_cast<uint8_t>(e.id - kOrderFirst);
    } else if (e.id >= kBoxFirst && e.id < kBoxFirst + 32) {
      const int i = e.id - kBoxFirst;
      if (s->boxMode == 2 && i < 16) {
        const auto bit = static_cast<uint16_t>(1u << i);
        // Reads the box's state after the click: with mask 5, checking box 3 gives 13.
        s->boxMask = static_cast<uint16_t>(dlg::IsChecked(h, e.id) ? (s->boxMask | bit) : (s->boxMask & ~bit));
      } else if (s->boxMode == 3) {
        // Clicking the chosen box again stores 0. Otherwise the new box replaces the old one, and
        // ShowBoxes then unchecks the former.
        s->boxMask = static_cast<uint16_t>(s->boxMask == i + 1 ? 0 : i + 1);
      }
      ShowBoxes(h, *s);
    }
  });
}

}  // namespace ed
