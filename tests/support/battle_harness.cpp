/*
 * Builds a small battle out of generated files and runs it one logic frame at a time on the
 * headless platform back ends. The constructor writes map, sprites and skills into a temporary
 * folder, starts the engine and loads them through the game's own loaders, so each file must be
 * written before the call that reads it. Place and Bullet add actors, Frame advances them and
 * StateHash condenses the outcome into one number. Most state lives in engine globals, so two
 * harnesses must not overlap, and the destructor unwinds the set-up even when it stopped halfway.
 */
#include "tests/support/battle_harness.h"

#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <string>

#include "battle/bullet/tama.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/window.h"
#include "tests/support/map_files.h"
#include "tests/support/sound_files.h"
#include "tests/support/sprite_engine.h"
#include "tests/support/sprite_files.h"

namespace testsupport {

namespace {

// Sequences 0 to 63 show the plain patterns; kHarnessStrikeAction (100) lies above them, so
// neither assignment in HarnessMechSprite overwrites the other.
constexpr int kMotionSequences = 64;

// The one small sheet every harness sprite set draws from.
std::vector<uint8_t> MechSheet() { return fixtures::MakeSheet(4, 4, [](int, int) { return uint16_t{0x1234}; }); }

// Resets the whole row first, so no field of an earlier kind survives. snprintf cuts a stem that
// is too long for its field and still terminates it.
void SetKind(int row, const char* stem) {
  MekaRoster[row] = MekaRosterRow{};
  std::snprintf(MekaRoster[row].name, sizeof MekaRoster[row].name, "%s", stem);
  std::snprintf(MekaRoster[row].stem, sizeof MekaRoster[row].stem, "%s", stem);
  MekaRoster[row].reward = 100;
}

fixtures::SprPattern Pattern(int sector, bool attack) {
  fixtures::SprPattern p;
  p.duration = 1;
  fixtures::SprPart part;
  part.dst = RECT{-2, -4, 2, 0};
  part.src = RECT{0, 0, 4, 4};
  p.parts.push_back(part);
  p.boxes[0] = RECT{-12, -40, 12, 0};
  p.boxes[4] = RECT{-8, -40, 8, 0};
  p.boxes[13] = RECT{-12, -8, 12, 8};
  if (attack) {
    // Sector 0 faces down (90 degrees), each further sector 45 degrees on.
    const int angle = sector * 45 + 90;
    // The division by 65536 takes the 16.16 fixed-point scale off again. Sector 0 (90 degrees)
    // gives the centre (0, 24) and the box (-10, 14)..(10, 34); sector 2 (180 degrees) gives (-24,
    // 0). Sectors 6 and 7 ask for 360 and 405 degrees, so the functions must accept angles past a
    // full turn.
    const int32_t cx = MTH_Cos(angle) * 24 / 65536, cy = MTH_Sin(angle) * 24 / 65536;
    p.boxes[2] = RECT{cx - 10, cy - 10, cx + 10, cy + 10};
  }
  return p;
}

}  // namespace

fixtures::SprSpec HarnessMechSprite() {
  fixtures::SprSpec s;
  s.names = {"harness"};
  // Patterns are numbered in the order they are pushed: 0 to 7 are the plain directions, 8 to 15
  // the attacking ones. The sequences below rely on this numbering.
  for (int g = 0; g < 2; ++g)
    for (int sector = 0; sector < 8; ++sector) s.patterns.push_back(Pattern(sector, g == 1));
  for (int a = 0; a < kMotionSequences; ++a) s.anims[a] = {{0, 4}, {0, 4}};
  // Step of six frames starting at pattern 8, the first of the attacking group.
  s.anims[kHarnessStrikeAction] = {{8, 6}};
  return s;
}

fixtures::SprSpec HarnessEffectSprite() {
  fixtures::SprSpec s;
  s.names = {"effect"};
  for (int i = 0; i < 48; ++i) {
    fixtures::SprPattern p = fixtures::OnePart(RECT{-2, -2, 2, 2}, RECT{0, 0, 4, 4});
    p.boxes[2] = RECT{-6, -6, 6, 6};
    p.boxes[4] = RECT{-4, -8, 4, 0};
    // A box without area: only its position counts, as a point 8 pixels out.
    p.boxes[8] = RECT{8, 0, 8, 0};
    p.boxes[13] = RECT{-4, -4, 4, 4};
    s.patterns.push_back(p);
  }
  for (int a = 0; a < 256; ++a) s.anims[a] = {{0, 2}};
  return s;
}

// Record, phase and frame are nested by copy, so a phase has to be complete before it goes into
// r.phases, and a frame before it goes into p.frames. Later changes to p or f would not reach the
// record.
fixtures::WazRecord HarnessStrike(int power, int frames, int cost) {
  fixtures::WazRecord r("strike");
  r.Put16(42, cost);
  r.Order({0});
  fixtures::WazPhase p;
  p.Put8(0, 0);           // no chain change
  p.Put16(154, power);
  p.Put8(161, 4);         // hit scale: re-hit delay and hit-stop
  p.Put8(162, 1);         // one hit on characters
  p.Put8(163, 254);       // never on weapons
  p.Put8(199, 1);         // recoil from the attacker to the victim
  p.Put8(201, 10);        // recoil count
  p.Put16(204, 1024);     // 4 px a frame
  p.Put16(206, 0);
  // In the same unit of 1/256 pixel as the speed above: 64 takes off 0.25 pixel a frame, so 1024
  // would need 16 frames to run down to zero.
  p.Put16(208, 64);
  fixtures::WazFrame f;
  // Equal minimum and maximum leave a single possible wait, so the length of the strike is exactly
  // the number asked for.
  f.Wait(frames, frames).Action(kHarnessStrikeAction);
  f.Put8(9, 2);           // timed as a loop for the wait
  f.Put32(12, 1 << 2);    // attack box 2
  f.Put8(16, 0);          // armour rate 0: no armour while striking
  p.frames = {f};
  r.phases = {p};
  return r;
}

void WriteArena(const TempFolder& folder, int32_t columns, int32_t rows, uint8_t solidBits,
                const std::vector<std::pair<int, int>>& solid,
                const std::vector<std::pair<int, int>>& spawnPoints) {
  fixtures::MapSpec m;
  m.chipSheet = "Bmp\\Map\\chips.bmp";
  m.width = static_cast<uint32_t>(columns * 16);
  m.height = static_cast<uint32_t>(rows * 16);
  m.areas[0] = RECT{0, 0, columns * 16, rows * 16};
  // Cells are appended row by row, which is what makes y * columns + x the right index for the
  // extra solid cells below. With 64 columns, cell (3, 2) is entry 131.
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      m.chips.push_back(static_cast<uint16_t>((x + y) % 8));
      const bool border = x == 0 || y == 0 || x == columns - 1 || y == rows - 1;
      m.attrA.push_back(border ? solidBits : 0);
      m.attrB.push_back(0);
    }
  // Cells outside the map are skipped without an error; inside it they take the same bits as the
  // border.
  for (auto [x, y] : solid)
    if (x >= 0 && y >= 0 && x < columns && y < rows) m.attrA[static_cast<size_t>(y * columns + x)] = solidBits;
  for (size_t i = 0; i < spawnPoints.size() && i < m.spawnPoints.size(); ++i)
    m.spawnPoints[i] = {spawnPoints[i].first, spawnPoints[i].second};
  // The map names this sheet with the ending .bmp while the folder holds it as .grp; keep the rest
  // of the two paths the same.
  folder.WriteGameFile("Bmp\\Map\\chips.grp", fixtures::MakeChipSheet(8, 8));
  folder.WriteGameFile("Bmp\\Map\\arena.map", fixtures::MakeMap(m));
}

void WriteHarnessKinds(const TempFolder& folder, const std::vector<fixtures::WazRecord>& skills0,
                       const std::vector<fixtures::WazRecord>& skills1) {
  // The roster is filled directly in memory, not read from a file. This has to happen before
  // MEKA_LoadData, and the constructor also takes the names of the ".cpu" files from these rows.
  for (MekaRosterRow& r : MekaRoster) r = MekaRosterRow{};
  folder.WriteGameFile("Bmp\\Meka\\harness.grp", MechSheet());
  const char* stems[2] = {"Hero", "Rival"};
  for (int row = 0; row < 2; ++row) {
    SetKind(row, stems[row]);
    const std::string stem = stems[row];
    folder.WriteGameFile("Bmp\\Meka\\" + stem + ".spr", fixtures::MakeSpr(HarnessMechSprite()));
    const auto& skills = row == 0 ? skills0 : skills1;
    folder.WriteGameFile("Dat\\Waza\\" + stem + ".waz",
                         fixtures::MakeWaz(skills.empty() ? std::vector<fixtures::WazRecord>{HarnessStrike()} : skills));
  }
}

bool StartBattleEngine() {
  int32_t fullScreen = 0;
  // The chain stops at the first part that fails, so later parts are not started on top of a
  // missing one.
  if (DD_Init(640, 480, 16, fullScreen) != 1 || TASK_InitPool() != 1 || SPR_Init() != 1) return false;
  // The pool was made afresh: a manager of an earlier run went with the old one.
  HIT_ColMgrTask = nullptr;
  SYS_ResetLoadouts();
  WAZA_Init();
  Map_Init();
  MEKA_ClearSlots();
  RunMask = 0xFF;
  return true;
}

void StopBattleEngine() {
  VEC_SetHooks({});
  SPR_SetOwnerHooks({});
  ShutSpriteEngine();
  DD_ReleaseAll();
  for (MekaRosterRow& r : MekaRoster) r = MekaRosterRow{};
}

// Bytes are taken by shifting, not from memory, so the result does not depend on the byte order of
// the machine.
void StateHasher::Mix(int64_t v) {
  for (int i = 0; i < 8; ++i) {
    h_ ^= static_cast<uint8_t>(v >> (8 * i));
    h_ *= 1099511628211ull;
  }
}

void StateHasher::MixMechs() {
  for (int id = 0; id < kMekaSlotCount; ++id) {
    TASK* t = MEKA_GetLive(id);
    const MekaDataBlock* m = MEKA_Block(t);
    if (m == nullptr) continue;
    // The slot number goes in as well, so two mechs that trade places change the hash even if
    // their values match.
    Mix(id);
    for (int i = 0; i < 3; ++i) Mix(t->motion->pos[i]);
    Mix(m->health);
    Mix(m->barsLeft);
    Mix(m->heat);
    Mix(m->special);
    Mix(m->motionState);
  }
}

BattleHarness::BattleHarness(const BattleHarnessOptions& o) {
  folder_ = std::make_unique<TempFolder>(true);
  plat::UseHeadless(true);
  plat::win::headless::Reset();
  // A display left by an earlier user of the process goes through the
  // engine, so that it knows its device is gone.
  if (g_Display.device) DD_ReleaseAll();
  plat::dd::headless::Reset();
  // Every harness writes the same relative file names, so contents cached by an earlier one must
  // not answer for the new folder.
  plat::fs::FlushCache();
  g_Display = DisplayState{};
  SYS_InitDataPath();
  if (o.sound) {
    plat::fakeclock::Enable(true);
    plat::fakeclock::Set(1000);
    const PcmSpec spec{44100, 16, 1};
    const std::vector<uint8_t> wav = MakeWav(spec, ConstantPcm(spec, 4410, 500));
    // A set, because several rows may share a name and each wave needs writing only once.
    std::set<std::string> names;
    for (int id = 0; id < kSeRows; ++id) names.insert(kSeInitialTable[id].name);
    for (const std::string& n : names) Write("SE\\" + n + ".wav", wav);
    if (SYS_InitSound() != 1) return;
    sound_ = true;
  }
  // The constructor returns early on failure instead of throwing, so ok_ stays false and the
  // destructor still runs.
  if (!StartBattleEngine()) return;
  BattleKind = 0;
  BattlePractice = 0;
  BattleClockStop = 0;
  BattleFrame = 0;
  plat::Srand(o.seed);
  // Every equipment slot of the player names skill 0.
  for (uint16_t& s : std::span<uint16_t>(PSB_CurrentList(&PilotSkills[0]), kEquipSlots)) s = 0;

  WriteArena(*folder_, o.columns, o.rows, o.solidBits, o.solid, o.spawnPoints);
  if (Map_Load("arena") != 1 || Map_SelectArea(0) != 1) return;
  view_ = Map_CreateView(0, 0, 0, 640, 480, 32);
  if (view_ == nullptr || HIT_ColMgr_Make() == nullptr) return;

  Write("Bmp\\Effect\\effect.grp", MechSheet());
  Write("Bmp\\Effect\\Effect.spr", fixtures::MakeSpr(HarnessEffectSprite()));
  EFT_Init();
  if (EffectSpriteSetSlot < 0) return;
  if (!o.bullets.empty()) {
    Write("Dat\\Waza\\Tama.dat", fixtures::MakeTama(o.bullets));
    if (TAMA_Data_Load(0) != 1) return;
  }
  if (o.voices) {
    std::map<std::pair<int, int>, std::string> lines;
    for (int c = 0; c < 12; ++c) lines[{c, 0}] = "line.wav";
    const PcmSpec spec{22050, 16, 1};
    Write("Se\\Voice\\line.wav", MakeWav(spec, ConstantPcm(spec, 2205, 800)));
    Write("Dat\\BatVoice\\Hero.dat", fixtures::MakeVoiceList(lines));
    Write("Dat\\BatVoice\\Rival.dat", fixtures::MakeVoiceList(lines));
  }
  WriteHarnessKinds(*folder_, o.skills0, o.skills1);
  for (int row = 0; row < 2; ++row) {
    const auto& cpu = row == 0 ? o.cpu0 : o.cpu1;
    // Written between filling the roster, which supplies the stem, and MEKA_LoadData, which loads
    // the kind.
    if (!cpu.empty()) Write("Dat\\Cpu\\" + std::string(MekaRoster[row].stem) + ".cpu", cpu);
    MEKA_LoadData(row, o.voices ? 1 : 0);
    if (MekaDataRows[row].waza == nullptr) return;
  }
  ok_ = true;
}

BattleHarness::~BattleHarness() {
  TASK_Del_Effects();
  EFT_Stream_Del(-1);
  // Bullet may have pointed the table at kind 1's records. The saved table must be back before
  // TAMA_Data_Del, or that call would work on records which WAZA_Record_Del releases further down.
  if (table_) g_BulletTable = saved_;
  TAMA_Data_Del();
  for (int id = 0; id < kMekaSlotCount; ++id)
    if (TASK* t = MEKA_GetLive(id)) TASK_Del(t);
  MEKA_ClearSlots();
  HIT_ColMgr_Del();
  for (int i = 0; i < kMapViews; ++i)
    if (TASK* v = Map_GetView(i)) TASK_Del(v);
  Map_Free();
  // A row can be loaded more than once, so it is unloaded until its count reaches zero.
  for (int row = 0; row < kMekaRosterRows; ++row)
    while (MekaDataRows[row].spriteCount) MEKA_UnloadData(row);
  for (int row = 0; row < kMekaRosterRows; ++row) {
    WAZA_Record_Del(row, -1);
    MekaDataRows[row] = MekaData{};
  }
  BattleClockStop = 0;
  EFT_Exit();
  StopBattleEngine();
  plat::dd::headless::Reset();
  if (sound_) {
    SYS_ShutdownSound();
    plat::fakeclock::Enable(false);
  }
}

TASK* BattleHarness::Place(int id, int team, int row, int type, int32_t x, int32_t y, int32_t z, int32_t direction,
                           int control) {
  // MEKA_Create takes the team before the slot, the reverse of Place's own order.
  TASK* t = MEKA_Create(team, id, row, 0, type, x, y, z, direction, control);
  if (t != nullptr && id == 0 && view_ != nullptr) Map_SetViewOwner(0, t);
  return t;
}

TASK* BattleHarness::Bullet(int32_t x, int32_t y, int team, int skill) {
  // Only the first call saves the table; saving again would replace saved_ with the borrowed
  // records and lose the original.
  if (!table_) {
    saved_ = g_BulletTable;
    g_BulletTable.records = MekaDataRows[1].waza;
    g_BulletTable.count = MekaDataRows[1].wazaCount;
    table_ = true;
  }
  TASK* t = TASK_Make(TT_TAMA, TASK_GROUP_BATTLE, sizeof(TamaData));
  if (t == nullptr) return nullptr;
  // An actor that lacks one of its blocks is deleted whole, and the caller gets null.
  if (!TASK_Display_Make(t) || !TASK_Motion_Make(t) || !TASK_Battle_Make(t)) {
    TASK_Del(t);
    return nullptr;
  }
  t->disp->sprite = SPR_FindFreeObject();
  SPR_CreatePatternObject(t->disp->sprite, t->index, 128, x, y, static_cast<int32_t>(MekaDataRows[1].spriteSet), 8);
  for (int k = 0; k < 4; ++k) t->motion->table[k] = VEC_Alloc(t, k);
  TASK_Motion_SetPos(t->motion, x, y, 0);
  BattleBlock* b = WAZA_Block(t);
  b->actorKind = 1;
  b->team = static_cast<uint8_t>(team);
  b->mechId = 1;
  // Zero is a valid view, skill and sound row, so -1 marks these fields as unset before WAZA_Start
  // runs.
  b->view = -1;
  b->skill = -1;
  for (int16_t& s : b->loopSe) s = -1;
  WAZA_Start(t, skill);
  // Set a second time so that the body is registered at the requested point, whatever starting the
  // skill did to the position.
  TASK_Motion_SetPos(t->motion, x, y, 0);
  HIT_Body_Set(t);
  return t;
}

void BattleHarness::Frame(uint16_t pad) {
  PAD_Poll(&GamePad, 0, pad);
  int mechAnim = 1, effectAnim = 1;
  // May change both flags, which are used only after the tasks have run, when the sprite
  // animations advance.
  Map_StepHitStop(&mechAnim, &effectAnim);
  MEKA_UpdateDistances();
  TASK_RunAll();
  SPR_UpdateAnims(mechAnim, effectAnim);
  ++BattleFrame;
  ++frame_;
}

uint64_t BattleHarness::StateHash() const {
  StateHasher h;
  h.MixMechs();
  // The generator's state reveals an extra or missing random draw before it shows in any mech.
  h.Mix(plat::GameRandom().State());
  return h.value();
}

}  // namespace testsupport
