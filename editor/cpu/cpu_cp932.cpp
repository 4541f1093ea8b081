// The enemy CPU editor: the head record (dialog 138), the list windows of
// movement behaviours, combos and counters (183, 184, 188), their item
// editors (182, 185, 141) and the condition dialogs (180, 181). Entries are
// named by index and found again at every use.
#include <cstdio>
#include <cstring>

#include "editor/forms/form.h"
#include "engine/services.h"

namespace ed {

namespace dlg = plat::dlg;
using K = dlg::Kind;

// The forms below reach record fields by raw byte offset, so a field that moved would make a
// control edit its neighbour. These checks stop the build instead. The head form, for example,
// writes the body type at 32 and the first sound at 34.
static_assert(offsetof(CpuData, values) == 0 && offsetof(CpuData, bodyKind) == 32 && offsetof(CpuData, se) == 34);
static_assert(offsetof(CpuCondition, minLevel) == 1 && offsetof(CpuCondition, minDistance) == 8 &&
              offsetof(CpuCondition, maxDistance) == 12 && offsetof(CpuCondition, lowerHeight) == 16 &&
              offsetof(CpuCondition, upperHeight) == 20 && offsetof(CpuCondition, ownExclusion) == 24 &&
              offsetof(CpuCondition, targetExclusion) == 28 && offsetof(CpuCondition, chancePerLevel) == 34);
static_assert(offsetof(CpuBehavior, motion) == 2 && offsetof(CpuBehavior, movement) == 3 &&
              offsetof(CpuBehavior, angleKind) == 8 && offsetof(CpuBehavior, turnKind) == 16 &&
              offsetof(CpuBehavior, turnFactor) == 24 && offsetof(CpuBehavior, verticalKind) == 28 &&
              offsetof(CpuBehavior, maxJumpHeight) == 36 && offsetof(CpuBehavior, steering) == 40 &&
              offsetof(CpuBehavior, spare) == 44 && offsetof(CpuBehavior, duration) == 50 &&
              offsetof(CpuBehavior, patternChance) == 52);
static_assert(offsetof(CpuStep, waza) == 2 && offsetof(CpuStep, countType) == 4 && offsetof(CpuStep, duration) == 6 &&
              offsetof(CpuStep, spare) == 8);
static_assert(offsetof(CpuReaction, number) == 2 && offsetof(CpuReaction, priority) == 4 &&
              offsetof(CpuReaction, minLevel) == 5 && offsetof(CpuReaction, chancePerLevel) == 8 &&
              offsetof(CpuReaction, delay) == 10 && offsetof(CpuReaction, delayPerLevel) == 12);

namespace {

constexpr const char* kNewEntry = "(´-｀).o○（新規作成）";
constexpr const char* kNoWaza = "-------";

const char* const kUndef = "未定";

// Pads the labels up to the number of controls, so that each bit or radio button has a text.
// Twelve names with a total of 16 gain four placeholders; a list already long enough is returned
// unchanged.
std::vector<const char*> Names(std::initializer_list<const char*> named, size_t total) {
  std::vector<const char*> v(named);
  while (v.size() < total) v.push_back(kUndef);
  return v;
}
// Consecutive control ids: Run(3193, 4) gives 3193, 3194, 3195 and 3196. The order matters,
// because a control's position in the list pairs it with its label and its value.
std::vector<int> Run(int first, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(first + i);
  return v;
}
Field Off(Field f, std::vector<int> ids) {
  f.disabled = std::move(ids);
  return f;
}

// --- entries, by index ---------------------------------------------------------

CpuBehavior* Behavior(int i) {
  // A null result covers a missing record, a missing array and an index outside 0 to count - 1, so
  // one pointer test is enough for a caller. The lookups below follow the same rule.
  CpuData* c = CurrentCpu();
  return c && c->behaviors && i >= 0 && i < c->behaviorCount ? &c->behaviors[i] : nullptr;
}
CpuPattern* Pattern(int i) {
  CpuData* c = CurrentCpu();
  return c && c->patterns && i >= 0 && i < c->patternCount ? &c->patterns[i] : nullptr;
}
CpuStep* Step(int p, int i) {
  // Goes through Pattern, so a bad pattern index gives null as well as a bad step index.
  CpuPattern* pt = Pattern(p);
  return pt && pt->steps && i >= 0 && i < pt->stepCount ? &pt->steps[i] : nullptr;
}
CpuReaction* Reaction(int i) {
  CpuData* c = CurrentCpu();
  return c && c->reactions && i >= 0 && i < c->reactionCount ? &c->reactions[i] : nullptr;
}
const WazaRecord* Waza(int i) {
  MekaData* m = CurrentMech();
  return m && m->waza && i >= 0 && i < m->wazaCount ? &m->waza[i] : nullptr;
}

// These four are passed to the forms as functions, not as addresses. The record is looked up from
// the current indices whenever the function runs, so an open window follows a change of row. A
// failed lookup stays null through the cast.
uint8_t* HeadBytes() { return reinterpret_cast<uint8_t*>(CurrentCpu()); }
uint8_t* BehaviorBytes() { return reinterpret_cast<uint8_t*>(Behavior(S().behavior)); }
uint8_t* StepBytes() { return reinterpret_cast<uint8_t*>(Step(S().pattern, S().step)); }
uint8_t* ReactionBytes() { return reinterpret_cast<uint8_t*>(Reaction(S().reaction)); }

// --- condition dialogs --------------------------------------------------------

const Form& StateForm() {
  // The three groups share one 4-byte word at offset 0: bits 0 to 15 for movement, 16 to 23 for
  // attack and 24 to 31 for the rest. The caller's base decides which word is edited, so the same
  // form serves conditions, behaviours and reactions.
  static const Form f{181, "メカ状態による発動条件", 159, 225,
                      {Bits("移動状態", Run(3193, 16),
                            Names({"地上：停止", "地上：歩行", "地上：ﾀﾞｯｼｭ", "地上：Sﾀﾞｯｼｭ", "空中：停止", "空中：歩行",
                                   "空中：ﾀﾞｯｼｭ", "空中：Sﾀﾞｯｼｭ", "のけぞり", "吹き飛び", "ダウン", "起き上がり"},
                                  16),
                            0, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
                       Bits("攻撃状態", Run(3225, 8),
                            Names({"ﾋｰﾄｹﾞｰｼﾞ０", "技使用中", "超技使用中", "コンボ処理中", "ﾋｰﾄｹﾞｰｼﾞ最大", "ﾋｰﾄｹﾞｰｼﾞ減少中"}, 8),
                            0, 4, {16, 17, 18, 19, 20, 21, 22, 23}),
                       Bits("その他", Run(3249, 8), Names({"障害物ある時", "障害物ない時"}, 8), 0, 4,
                            {24, 25, 26, 27, 28, 29, 30, 31})},
                      true};
  return f;
}

const Form& ConditionForm() {
  // Offsets count from the start of a condition, which lies inside a larger record. Opened from a
  // step the base is already 12 bytes in, so the button for the mech's own state edits the word at
  // 12 + 24 = 36 of that step; from a behaviour it is 56 + 24 = 80.
  static const Form f{180, "発動条件", 123, 129,
                      {Num("優先順位", 1863, 0, 1, false, -9999, 9999), Num("必要CPUﾚﾍﾞﾙ", 1864, 1, 1, true, -9999, 9999),
                       Num("指定HP以下で発動", 1865, 4, 4, true, -9999, 9999), Num("発動範囲", 1867, 8, 4, true, -9999, 9999),
                       Num("～", 1868, 12, 4, true, -9999, 9999), Num("高さ範囲", 1869, 16, 4, true, -9999, 9999),
                       Num("～", 1870, 20, 4, true, -9999, 9999),
                       Button("条件(自分)", 1040, [](Handle h, const Base& b) { RunForm(h, StateForm(), At(b, 24)); }),
                       Button("条件(敵)", 1041, [](Handle h, const Base& b) { RunForm(h, StateForm(), At(b, 28)); }),
                       Num("発動確率", 1871, 32, 2, true, -9999, 9999), Num("発動確率CPU補正", 1873, 34, 2, true, -9999, 9999)},
                      true};
  return f;
}

// --- item editors -----------------------------------------------------------------

const Form& BehaviorForm() {
  // The start condition begins at 56 and its last field is 2 bytes at 34, so it ends at 56 + 36 =
  // 92, where the end condition starts. That one is a bare state word, hence StateForm and not
  // ConditionForm.
  static const Form f{
      182, "CPU移動", 299, 225,
      {Bits("", Run(6500, 16),
            {"ﾀｲﾌﾟ：ﾀﾞｯｼｭ硬直なし", "標的：随時ﾁｪｯｸ", "位置加工：随時ﾁｪｯｸ", "位置加工：方向±ﾗﾝﾀﾞﾑ", kUndef, kUndef, kUndef,
             kUndef, kUndef, kUndef, kUndef, kUndef, kUndef, "上昇：完全浮遊", kUndef, kUndef},
            0, 2),
       Radios("ﾀｲﾌﾟ", Run(6400, 4), {"停止", "歩行", "ﾀﾞｯｼｭ", "ｼｮｰﾄﾀﾞｯｼｭ"}, 2),
       Radios("標的", Run(3161, 4), {"ﾗﾝﾀﾞﾑ位置", "攻撃目標", "味方", kUndef}, 3),
       Num("変数", 1868, 4, 4, true, -9999, 9999),
       Radios("位置加工", Run(3177, 4), {"なし", "回転", kUndef, kUndef}, 8), Num("変数", 1869, 12, 4, true, -9999, 9999),
       Radios("速度", Run(3185, 4), {"通常", "慣性", kUndef, kUndef}, 16), Num("移動速度", 1872, 20, 4, true, -9999, 9999),
       Num("慣性規模", 1874, 24, 4, true, -9999, 9999),
       Radios("上昇", Run(3201, 4), {"しない", "ｼﾞｬﾝﾌﾟ", "浮遊", kUndef}, 28), Num("変数", 1870, 32, 4, true, -9999, 9999),
       Num("変数", 1871, 36, 4, true, -9999, 9999),
       Radios("移動ｱﾙｺﾞﾘｽﾞﾑ", Run(3193, 4), {"通常", "壁よけ", kUndef, kUndef}, 40),
       Num("変数", 1873, 44, 2, true, -9999, 9999), Num("移動前の隙", 1875, 48, 2, true, -9999, 9999),
       Num("移動時間", 1876, 50, 2, true, -9999, 9999), Num("攻撃確率", 1877, 52, 2, true, -9999, 9999),
       Button("発動条件", 1041, [](Handle h, const Base& b) { RunForm(h, ConditionForm(), At(b, 56)); }),
       Button("終了条件", 1054, [](Handle h, const Base& b) { RunForm(h, StateForm(), At(b, 92)); })}};
  return f;
}

const Form& StepForm() {
  // The step's skill, at offset 2, is no field of this form, because its choices depend on the
  // mech. OpenItem adds list box 1891 for it, FillStepWaza fills the list and ItemProc stores the
  // selection.
  static const Form f{185, "CPU攻撃", 215, 285,
                      {Bits("", Run(1037, 8), Names({"動かなくする"}, 8), 0),
                       Radios("いつｷｬﾝｾﾙさせる？", Run(1875, 8), Names({"条件なし", "敵着地後", "自分着地後", "ﾋｯﾄ後"}, 8), 4, 2),
                       Num("時間", 1883, 6, 2, true, -9999, 9999), Num("CPUﾚﾍﾞﾙ補正値", 1884, 8, 2, true, -9999, 9999),
                       Num("割り込ませ確率", 1874, 10, 2, true, -9999, 9999),
                       Button("発動条件", 1886, [](Handle h, const Base& b) { RunForm(h, ConditionForm(), At(b, 12)); })}};
  return f;
}

const Form& ReactionForm() {
  // The target number at offset 2 is left out, since its meaning depends on the type radio at
  // offset 0. ShowReaction displays it and the picker changes it. Id 1924, the fourth type, is
  // disabled because that value has no meaning yet.
  static const Form f{141, "反撃", 199, 215,
                      {Off(Radios("ﾀｲﾌﾟ", Run(1921, 4), {"何もしない", "移動", "技", kUndef}, 0), {1924}),
                       Num("技の価値（優先順位）", 1927, 4, 1, false, -9999, 9999),
                       Num("必要CPUﾚﾍﾞﾙ", 1928, 5, 1, true, -9999, 9999), Num("発動確率", 1929, 6, 2, true, -9999, 9999),
                       Num("CPUﾚﾍﾞﾙ発動確率変化", 1930, 8, 2, true, -9999, 9999),
                       Num("出るまでの時間差", 1931, 10, 2, true, -9999, 9999),
                       Num("CPUﾚﾍﾞﾙ時間差変化", 1932, 12, 2, true, -9999, 9999),
                       Bits("攻撃", Run(1913, 6), {"打撃(下段)", "打撃(中段)", "打撃(上段)", "射撃(下段)", "射撃(中段)", "射撃(上段)"}, 14),
                       Bits("距離", Run(6300, 9),
                            {"近距離(横から)", "近距離(下方から)", "近距離(上空から)", "中距離(横から)", "中距離(下方から)",
                             "中距離(上空から)", "遠距離(横から)", "遠距離(下方から)", "遠距離(上空から)"},
                            16, 2),
                       Button("発動条件", 1933, [](Handle h, const Base& b) { RunForm(h, StateForm(), At(b, 20)); })},
                      true};
  return f;
}

std::string WazaText(int i) {
  const WazaRecord* w = Waza(i);
  return w ? FitName(w->name, 39) : std::string(kNoWaza);
}

// The type selects the table that the number indexes: 1 is a movement behaviour, 2 a skill. Other
// types ignore the number, and an index that no longer exists gives the dashes too.
std::string ReactionText(const CpuReaction& r) {
  if (r.type == 1) {
    CpuData* c = CurrentCpu();
    return c && Behavior(r.number) ? MoveRow(*c, r.number) : std::string(kNoWaza);
  }
  if (r.type == 2) return WazaText(r.number);
  return kNoWaza;
}

// Has to run again after a change of type, because the same number then names something else:
// number 3 shows behaviour 3 under type 1 and skill 3 under type 2.
void ShowReaction(Handle h) {
  CpuReaction* r = Reaction(S().reaction);
  dlg::SetText(h, 1925, r ? ReactionText(*r) : std::string(kNoWaza));
  // Only a move or a skill has something to choose.
  dlg::Enable(h, 1926, r && (r->type == 1 || r->type == 2));
}

// Rows are added in skill order with none skipped, so a row's position is the skill's index.
// ItemProc relies on this when it stores the list selection as the skill number; sorting or
// filtering the list would break it.
void FillStepWaza(Handle h) {
  dlg::ListReset(h, 1891);
  MekaData* m = CurrentMech();
  for (int i = 0; m && m->waza && i < m->wazaCount; ++i)
    dlg::ListAdd(h, 1891, IndexName(i, FitName(m->waza[i].name, 39).c_str()));
  if (CpuStep* s = Step(S().pattern, S().step)) ShowRow(h, 1891, s->waza, 22, 11);
}

// The three item editors share one window role, so the template id tells which one is open. Runs
// when the window is created and again when the list window moves to another entry.
void FillItem(Handle h) {
  switch (dlg::TemplateOf(h)) {
    case 182: FormFill(h, BehaviorForm(), BehaviorBytes); break;
    case 185:
      FormFill(h, StepForm(), StepBytes);
      FillStepWaza(h);
      break;
    case 141:
      FormFill(h, ReactionForm(), ReactionBytes);
      ShowReaction(h);
      break;
    default: break;
  }
}

void ItemProc(Handle h, const dlg::Event& e) {
  const int t = dlg::TemplateOf(h);
  const Form& f = t == 182 ? BehaviorForm() : t == 185 ? StepForm() : ReactionForm();
  const Base base = t == 182 ? Base(BehaviorBytes) : t == 185 ? Base(StepBytes) : Base(ReactionBytes);
  if (e.note == dlg::Note::Init) {
    dlg::Move(h, 646, 0);
    FillItem(h);
    return;
  }
  if (e.note != dlg::Note::Command) return;
  // OK closes only the reaction editor; in the other two it goes on to the form's own command
  // handling.
  if (e.id == dlg::IdCancel || (t == 141 && e.id == dlg::IdOk)) {
    dlg::Destroy(h);
    return;
  }
  if (t == 185 && e.id == 1891 && e.code == dlg::SelChange) {
    if (CpuStep* s = Step(S().pattern, S().step)) s->waza = static_cast<int16_t>(dlg::ListSelection(h, 1891));
    return;
  }
  if (t == 141 && e.id == 1926 && e.code == dlg::Clicked) {
    CpuReaction* r = Reaction(S().reaction);
    if (!r || (r->type != 1 && r->type != 2)) return;
    // The picker counts from 0: type 1 (movement) becomes mode 0 and type 2 (skill) becomes mode
    // 1.
    S().pickerMode = r->type - 1;
    S().pickerValue = r->number;
    RunPicker(h);
    // The reaction is looked up again after the picker returns, so that a pointer taken before it
    // ran is not written through. If the entry is gone, the choice is dropped.
    if ((r = Reaction(S().reaction)) != nullptr) r->number = static_cast<int16_t>(S().pickerValue);
    ShowReaction(h);
    return;
  }
  FormCommand(h, f, base, e);
  // The command may have changed the type radio, which alters both the text shown and whether the
  // change button is enabled.
  if (t == 141) ShowReaction(h);
}

// Closes the previous item editor first, then extends the form's template with the controls that
// the form tables cannot describe. The additions go into a local template, so the shared static
// form stays as it was.
void OpenItem(int templateId) {
  CloseRole(kRoleItem);
  const Form& f = templateId == 182 ? BehaviorForm() : templateId == 185 ? StepForm() : ReactionForm();
  dlg::Template t = FormTemplate(f);
  if (templateId == 185) t.controls.insert(t.controls.begin(), dlg::Control{K::ListBox, 1891, "", 0, 0, 0, 0, 0});
  if (templateId == 141) {
    // The position counts the controls that FormTemplate made from the form, so changing the
    // fields at the start of ReactionForm moves the place where this text and button land.
    t.controls.insert(t.controls.begin() + 5, {{K::Static, 1925, kNoWaza, 0, 0, 0, 0, 0},
                                               {K::Button, 1926, "行動変更", 0, 0, 0, 0, 0}});
  }
  OpenInRole(kRoleItem, t, ItemProc);
}

void RefillItem() {
  if (Handle h = RoleWindow(kRoleItem)) FillItem(h);
}

// --- list windows ---------------------------------------------------------------------

struct ListKind {
  // Describes one list to the shared code: control ids, the editor opened for an entry, and the
  // operations on the data. This lets FillList and ListCommand serve all four lists. The current
  // and clip functions return references into the editor state, so assigning to the result moves
  // the cursor or the remembered row. copyOver takes the source first, then the destination.
  int list, ins, del, remember, copy;
  int item;  // item editor template
  int (*count)();
  std::string (*row)(int);
  void (*insert)(int);
  void (*remove)(int);
  void (*copyOver)(int, int);
  int& (*current)();
  int& (*clip)();
};

// Gives 0 when the array is missing, whatever the stored count says. FillList and ListCommand take
// their limits from these functions.
int BehaviorCount() {
  CpuData* c = CurrentCpu();
  return c && c->behaviors ? c->behaviorCount : 0;
}
int PatternCount() {
  CpuData* c = CurrentCpu();
  return c && c->patterns ? c->patternCount : 0;
}
int StepCount() {
  CpuPattern* p = Pattern(S().pattern);
  return p && p->steps ? p->stepCount : 0;
}
int ReactionCount() {
  CpuData* c = CurrentCpu();
  return c && c->reactions ? c->reactionCount : 0;
}

// The row functions may only be called with an index below the matching count; most of them use
// the entry without testing it.
std::string BehaviorRow(int i) { return MoveRow(*CurrentCpu(), i); }
std::string PatternRow(int i) {
  char row[48];
  std::snprintf(row, sizeof row, "[%02d]  %02d wpn", i, Pattern(i)->stepCount);
  return row;
}
std::string StepRow(int i) {
  const CpuStep* s = Step(S().pattern, i);
  char row[160];
  // A step whose skill number matches no skill of the mech shows dashes. Otherwise the row gives
  // the start chance, the interrupt chance and the name, with chances padded to four digits: 50
  // appears as 0050.
  if (!Waza(s->waza)) std::snprintf(row, sizeof row, "[%02d]  -------------------", i);
  else
    std::snprintf(row, sizeof row, "[%02d] (確率%04d %%) (割込%04d %%) %s", i, s->condition.chance, s->switchChance,
                  WazaText(s->waza).c_str());
  return row;
}
std::string ReactionRow(int i) {
  char row[32];
  std::snprintf(row, sizeof row, "[%02d]  %8s", i, "TEST");
  return row;
}

const ListKind kBehaviors{1868, 1871, 1872, 1869, 1870, 182, BehaviorCount, BehaviorRow,
                          [](int i) { CPU_Behavior_Ins(CurrentCpu(), i); },
                          [](int i) { CPU_Behavior_Del(CurrentCpu(), i); },
                          [](int a, int b) { CPU_Behavior_Copy(CurrentCpu(), a, b); },
                          []() -> int& { return S().behavior; }, []() -> int& { return S().behaviorClip; }};
const ListKind kPatterns{1129, 1889, 1890, 1887, 1888, 185, PatternCount, PatternRow,
                         [](int i) { CPU_Pattern_Ins(CurrentCpu(), i); },
                         [](int i) { CPU_Pattern_Del(CurrentCpu(), i); },
                         [](int a, int b) { CPU_Pattern_Copy(CurrentCpu(), a, b); },
                         []() -> int& { return S().pattern; }, []() -> int& { return S().patternClip; }};
// Each operation works on the pattern that is current when it is called, so one must exist.
// ListCommand sees to that: without a pattern StepCount is 0, no row counts as an entry and the
// buttons do nothing, and appending tests Pattern itself. The remembered step is likewise an index
// within the current pattern.
const ListKind kSteps{1245, 1873, 1874, 1875, 1876, 185, StepCount, StepRow,
                      [](int i) { CPU_Step_Ins(Pattern(S().pattern), i); },
                      [](int i) { CPU_Step_Del(Pattern(S().pattern), i); },
                      [](int a, int b) { CPU_Step_Copy(Pattern(S().pattern), a, b); },
                      []() -> int& { return S().step; }, []() -> int& { return S().stepClip; }};
const ListKind kReactions{1942, 1943, 1944, 1945, 1946, 141, ReactionCount, ReactionRow,
                          [](int i) { CPU_Reaction_Ins(CurrentCpu(), i); },
                          [](int i) { CPU_Reaction_Del(CurrentCpu(), i); },
                          [](int a, int b) { CPU_Reaction_Copy(CurrentCpu(), a, b); },
                          []() -> int& { return S().reaction; }, []() -> int& { return S().reactionClip; }};

void FillList(Handle h, const ListKind& k, int select) {
  // Steps cannot exist without a combo, so the list holds one message row instead of the row for a
  // new entry.
  if (&k == &kSteps && !Pattern(S().pattern)) {
    dlg::ListReset(h, k.list);
    dlg::ListAdd(h, k.list, "まずコンボを登録すれ。");
    return;
  }
  const int n = k.count();
  // Rows are overwritten in place, then the new-entry row goes to position n and any surplus is
  // deleted. Going from 5 entries to 4 leaves 6 old rows: 0 to 3 are rewritten, 4 becomes the
  // new-entry row and 5 is removed. A lone message row is replaced in the same way.
  for (int i = 0; i < n; ++i) dlg::ListSetRow(h, k.list, i, k.row(i));
  dlg::ListSetRow(h, k.list, n, kNewEntry);
  while (dlg::ListCount(h, k.list) > n + 1) dlg::ListDelete(h, k.list, n + 1);
  dlg::ListSelect(h, k.list, select);
}

// A pattern became current: its steps, its flag and its first step.
void PatternChosen(Handle h) {
  // Step 0 is set before anything is drawn or opened, because the step editor finds its record
  // through both the pattern and the step index. An old step number could point past the end of
  // the new pattern.
  S().step = 0;
  FillList(h, kSteps, 0);
  CpuPattern* p = Pattern(S().pattern);
  dlg::SetCheck(h, 1865, p && p->word != 0);
  // The open editor belongs to a step of the previous pattern. It is closed even when the new
  // pattern has no steps and nothing opens in its place.
  CloseRole(kRoleItem);
  if (p && p->stepCount > 0) OpenItem(185);
}

// Returns true when the event belonged to this list, even if nothing was done. ListProc uses the
// result to decide whether to offer the event to the second list of the combo window.
bool ListCommand(Handle h, const ListKind& k, const dlg::Event& e) {
  const int n = k.count();
  const int row = dlg::ListSelection(h, k.list);
  // Row n is the new-entry row, so it is not an entry and the four buttons ignore it, as they do a
  // missing selection.
  const bool entry = row >= 0 && row < n;
  int& cur = k.current();
  if (e.id == k.list) {
    if (e.code == dlg::SelChange && entry) {
      cur = row;
      if (&k == &kPatterns) PatternChosen(h);
      else RefillItem();
    } else if (e.code == dlg::DoubleClick && row == n && (&k != &kSteps || Pattern(S().pattern))) {
      // A double click on the last row appends. The cursor moves to the new index before the
      // editor is opened or refilled, since that index is how the editor finds its record.
      k.insert(n);
      cur = n;
      FillList(h, k, n);
      if (&k == &kPatterns) {
        PatternChosen(h);
      } else {
        // An editor that is already open is kept and only refilled, so it is not closed and
        // rebuilt for each new entry.
        if (!RoleWindow(kRoleItem)) OpenItem(k.item);
        RefillItem();
      }
    }
    return true;
  }
  if (e.code != dlg::Clicked) return false;
  if (e.id == k.ins) {
    if (!entry) return true;
    k.insert(row);
    // The cursor steps down with the entry it was on: inserting at row 2 leaves the selection at
    // row 3.
    FillList(h, k, row + 1);
    cur = row + 1;
  } else if (e.id == k.del) {
    if (!entry) return true;
    k.remove(row);
    FillList(h, k, row);
    // Deleting the last of 5 entries, row 4, leaves the new-entry row highlighted while the cursor
    // falls back to 3. Deleting the only entry would give -1, so it is raised to 0, an index that
    // the lookups answer with null.
    cur = std::min(row, k.count() - 1);
    if (cur < 0) cur = 0;
  } else if (e.id == k.remember) {
    if (!entry) return true;
    // Remembers the row number, not the contents, so a later copy takes whatever entry has that
    // number by then. The selection moves on to the next row, ready for the copy.
    k.clip() = row;
    dlg::ListSelect(h, k.list, row + 1);
    if (row + 1 < n) cur = row + 1;
  } else if (e.id == k.copy) {
    // The remembered row is checked against the present count, because entries may have been
    // deleted since. A negative value means that there is nothing to copy.
    if (!entry || k.clip() < 0 || k.clip() >= n) return true;
    k.copyOver(k.clip(), row);
    FillList(h, k, std::min(row + 1, n));
    if (row + 1 < n) cur = row + 1;
  } else {
    return false;
  }
  // After a change to the combos the current one may be a different combo, so its steps are loaded
  // afresh. After a change to the steps the combo list is redrawn, because its rows show the
  // number of steps.
  if (&k == &kPatterns) PatternChosen(h);
  else if (&k == &kSteps) FillList(h, kPatterns, S().pattern);
  RefillItem();
  return true;
}

void ListProc(Handle h, const dlg::Event& e) {
  const int t = dlg::TemplateOf(h);
  if (e.note == dlg::Note::Init) {
    // Only the combo window holds two lists. The combos are filled first, and the steps and the
    // check box follow from the current combo.
    if (t == 184) {
      dlg::Move(h, 266, 505);
      FillList(h, kPatterns, 0);
      FillList(h, kSteps, 0);
      CpuPattern* p = Pattern(S().pattern);
      dlg::SetCheck(h, 1865, p && p->word != 0);
    } else {
      dlg::Move(h, 264, 505);
      FillList(h, t == 183 ? kBehaviors : kReactions, 0);
    }
    return;
  }
  if (e.note != dlg::Note::Command) return;
  if (e.id == dlg::IdCancel) {
    dlg::Destroy(h);
    return;
  }
  if (t == 184) {
    if (e.id == 1865 && e.code == dlg::Clicked) {
      if (CpuPattern* p = Pattern(S().pattern)) p->word = dlg::IsChecked(h, 1865) ? 1 : 0;
      return;
    }
    // The combo list gets the event first; the step list sees it only if the combos did not claim
    // it.
    if (!ListCommand(h, kPatterns, e)) ListCommand(h, kSteps, e);
    return;
  }
  ListCommand(h, t == 183 ? kBehaviors : kReactions, e);
}

void OpenList(int templateId) {
  std::vector<dlg::Control> cs;
  // Adds the list box and four buttons of one list, with ids taken from its ListKind, so that
  // ListCommand recognises them. The combo window calls it twice.
  auto buttons = [&cs](const ListKind& k) {
    cs.push_back({K::ListBox, k.list, "", 0, 0, 0, 0, 0});
    cs.push_back({K::Button, k.ins, "挿入", 0, 0, 0, 0, 0});
    cs.push_back({K::Button, k.del, "削除", 0, 0, 0, 0, 0});
    cs.push_back({K::Button, k.remember, "記憶", 0, 0, 0, 0, 0});
    cs.push_back({K::Button, k.copy, "ｺﾋﾟｰ", 0, 0, 0, 0, 0});
  };
  const char* caption = "";
  int w = 214, hgt = 249;
  if (templateId == 183) {
    caption = "ＣＰＵ移動リスト";
    buttons(kBehaviors);
  } else if (templateId == 188) {
    caption = "ＣＰＵ反撃リスト";
    buttons(kReactions);
  } else {
    caption = "ＣＰＵコンボリスト";
    w = 203;
    hgt = 289;
    buttons(kPatterns);
    cs.push_back({K::Check, 1865, "OFF：単体  ON：割り込み可", 0, 0, 0, 0, 0});
    buttons(kSteps);
  }
  OpenInRole(kRoleList, Tmpl(templateId, caption, w, hgt, std::move(cs)), ListProc);
}

// --- the head (dialog 138) --------------------------------------------------------------

const Form& HeadForm() {
  // The first fourteen fields are seven pairs of 2-byte values, the unlabelled box being the
  // second of its pair: the strike power pair lies at 12 and 14. The six sounds fill offsets 34 to
  // 45 in the same 2-byte steps.
  static const Form f{
      138, "敵アルゴリズム作成", 149, 219,
      {Num("耐久力", 1201, 0, 2, true, -9, 130), Num("", 1226, 2, 2, true, 0, 9999, false),
       Num("装甲", 1203, 4, 2, true, 0, 9999, false), Num("", 1228, 6, 2, true, 0, 9999, false),
       Num("防御力", 1263, 8, 2, true, 0, 9999, false), Num("", 1265, 10, 2, true, 0, 9999, false),
       Num("打撃：威力", 1213, 12, 2, true, 0, 20, false), Num("", 1238, 14, 2, true, 0, 9999, false),
       Num("打撃：ﾋｰﾄ率", 1217, 16, 2, true, 0, 9999, false), Num("", 1242, 18, 2, true, 0, 9999, false),
       Num("射撃：威力", 1219, 20, 2, true, 0, 20, false), Num("", 1244, 22, 2, true, 0, 9999, false),
       Num("射撃：ﾋｰﾄ率", 1223, 24, 2, true, 0, 9999, false), Num("", 1249, 26, 2, true, 0, 9999, false),
       Off(Radios("ﾒｶの型", Run(1033, 4), {"ｽﾀﾝﾀﾞｰﾄﾞ", "多脚型", "(未定)", "(未定)"}, 32), {1035, 1036}),
       Combo("歩行", 1947, Filler::Se, 34, 2), Combo("ﾀﾞｯｼｭ1", 1053, Filler::Se, 36, 2),
       Combo("ﾀﾞｯｼｭ2", 1054, Filler::Se, 38, 2), Combo("ﾀﾞｯｼｭ3", 1056, Filler::Se, 40, 2),
       Combo("Sﾀﾞｯｼｭ", 1057, Filler::Se, 42, 2), Combo("ﾀﾞｳﾝ", 1058, Filler::Se, 44, 2),
       Button("保存", 1040,
              [](Handle h, const Base&) {
                // Saving is refused if the CPU data did not come from its file, so that a file
                // which failed to load is not overwritten.
                if (!CPU_FromFile(S().mech)) {
                  Refuse(h, "CPUファイルを読み込めなかったので保存しません。");
                  return;
                }
                if (!CPU_File_Save(S().mech)) Refuse(h, "CPUファイルを保存できませんでした。");
              }),
       Button("音声設定", 1042, [](Handle, const Base&) { OpenVoiceSettings(); }),
       Button("移動設定", 1043,
              [](Handle, const Base&) {
                // The cursor is reset before the list opens, as the editor reads it. The explicit
                // close matters when the list is empty: no new editor opens then, and one left
                // from another list would stay on screen.
                S().behavior = 0;
                OpenList(183);
                CloseRole(kRoleItem);
                if (BehaviorCount() > 0) OpenItem(182);
              }),
       Button("攻撃設定", 1044,
              [](Handle, const Base&) {
                // Both indices are cleared before StepCount is asked, because it counts the steps
                // of the current pattern.
                S().pattern = 0;
                S().step = 0;
                OpenList(184);
                CloseRole(kRoleItem);
                if (StepCount() > 0) OpenItem(185);
              }),
       Button("迎撃設定", 1045,
              [](Handle, const Base&) {
                S().reaction = 0;
                OpenList(188);
                CloseRole(kRoleItem);
                if (ReactionCount() > 0) OpenItem(141);
              })}};
  return f;
}

void HeadProc(Handle h, const dlg::Event& e) {
  if (e.note == dlg::Note::Init) {
    dlg::Move(h, 0, 505);
    FormFill(h, HeadForm(), HeadBytes);
    return;
  }
  if (e.note != dlg::Note::Command) return;
  if (e.id == dlg::IdCancel) {
    dlg::Destroy(h);
    return;
  }
  FormCommand(h, HeadForm(), HeadBytes, e);
}

}  // namespace

std::string MoveRow(const CpuData& cpu, int i) {
  // An index without an entry gives an empty string, so other callers need no range check of their
  // own.
  if (!cpu.behaviors || i < 0 || i >= cpu.behaviorCount) return {};
  const CpuBehavior& b = cpu.behaviors[i];
  static const char* const kType[4] = {"停", "歩", "Ｄ", "Ｓ"};
  static const char* const kTarget[4] = {"適当", "目標", "味方", "未定"};
  static const char* const kTurn[4] = {"－", "回", "未定", "未定"};
  static const char* const kSteer[4] = {"－－", "壁避", "未定", "未定"};
  static const char* const kSpeed[4] = {"－－", "慣性", "未定", "未定"};
  static const char* const kRise[4] = {"－", "Ｊ", "浮", "未定"};
  // The stored kinds are plain numbers from the data, so a value outside 0 to 3 shows as blank and
  // does not read past the label table.
  auto pick = [](const char* const* names, int v) { return v >= 0 && v < 4 ? names[v] : ""; };
  char row[160];
  // The field names mislead here: angleKind holds the position adjustment and turnKind the speed
  // kind, as in BehaviorForm at offsets 8 and 16. Chance 40 and duration 25 in entry 3 start the
  // row with [03], 040% and 025f.
  std::snprintf(row, sizeof row, "[%02d] %03d%%｜%03df｜%2s｜%4s｜%2s｜%4s｜%4s｜%2s", i, b.start.chance, b.duration,
                pick(kType, b.motion), pick(kTarget, b.movement), pick(kTurn, b.angleKind), pick(kSteer, b.steering),
                pick(kSpeed, b.turnKind), pick(kRise, b.verticalKind));
  return row;
}

int ED_CpuEditor_Open(int mech) {
  State& s = S();
  // The mech and mode are stored before CurrentMech is called, so that the lookup answers for the
  // new mech.
  s.mech = mech;
  s.mode = kModeCpu;
  MekaData* m = CurrentMech();
  s.spriteSet = m ? static_cast<int>(m->spriteSet) : -1;
  // Indices from the previous mech could lie outside the new one's lists, so all four restart at
  // 0. The list and item windows are closed for the same reason: they find their records through
  // the current state and would otherwise edit the new mech's data.
  s.behavior = s.pattern = s.step = s.reaction = 0;
  CloseRole(kRoleList);
  CloseRole(kRoleItem);
  CloseRole(kRoleRecord);
  OpenInRole(kRoleRecord, FormTemplate(HeadForm()), HeadProc);
  return 1;
}

}  // namespace ed
