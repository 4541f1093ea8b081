#include "tests/support/director_world.h"

#include <cstdio>
#include <vector>

#include "adventure/services.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/random.h"
#include "tests/support/adventure_data.h"
#include "tests/support/battle_harness.h"
#include "tests/support/map_files.h"
#include "tests/support/sprite_files.h"

namespace testsupport {

namespace {

void Write(const HeadlessProgram& p, std::string rel, const std::vector<uint8_t>& data) {
  for (char& c : rel)
    if (c == '\\') c = '/';
  p.folder().WriteHostFile(rel, std::string(data.begin(), data.end()));
}

}  // namespace

DirectorWorld::DirectorWorld(const std::string& script, uint32_t seed) {
  program_ = std::make_unique<HeadlessProgram>(1000);
  const HeadlessProgram& p = *program_;
  AdventureData data;
  data.titleScript = script;
  if (!WriteAdventureData(p.folder().path(), data)) return;

  fixtures::MapSpec m;
  m.chipSheet = "Bmp\\Map\\chips.bmp";
  constexpr int kColumns = 64, kRows = 32;
  m.width = kColumns * 16;
  m.height = kRows * 16;
  m.areas[0] = RECT{0, 0, kColumns * 16, kRows * 16};
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) {
      m.chips.push_back(static_cast<uint16_t>((x + y) % 8));
      m.attrA.push_back((x == 0 || y == 0 || x == kColumns - 1 || y == kRows - 1) ? 1 : 0);
      m.attrB.push_back(0);
    }
  Write(p, "Bmp\\Map\\chips.grp", fixtures::MakeChipSheet(8, 8));
  Write(p, "Bmp\\Map\\arena.map", fixtures::MakeMap(m));
  Write(p, "Bmp\\Meka\\harness.grp", fixtures::MakeSheet(4, 4, [](int, int) { return uint16_t{0x1234}; }));
  const char* stems[2] = {"Hero", "Rival"};
  for (MekaRosterRow& r : MekaRoster) r = MekaRosterRow{};
  for (int row = 0; row < 2; ++row) {
    const std::string stem = stems[row];
    MekaRosterRow& r = MekaRoster[row];
    std::snprintf(r.name, sizeof r.name, "%s", stems[row]);
    std::snprintf(r.stem, sizeof r.stem, "%s", stems[row]);
    r.reward = 100;
    Write(p, "Bmp\\Meka\\" + stem + ".spr", fixtures::MakeSpr(HarnessMechSprite()));
    Write(p, "Dat\\Waza\\" + stem + ".waz", fixtures::MakeWaz({HarnessStrike()}));
  }

  int32_t fullScreen = 0;
  if (DD_Init(640, 480, 16, fullScreen) != 1 || TASK_InitPool() != 1 || SPR_Init() != 1) return;
  SYS_ResetLoadouts();
  WAZA_Init();
  Map_Init();
  MEKA_ClearSlots();
  RunMask = 0xFF;
  plat::input::headless::Reset();
  INP_Init();
  PAD_Init(&GamePad, nullptr, nullptr);
  if (AdvInit() != 1) return;
  plat::Srand(seed);
  // Both clocks outlive a battle (and so a world): each world starts from 0.
  mSCR_Clock_Reset();
  BattleFrame = 0;
  SYS_SetGameMode(GM_START);
  ok_ = true;
}

DirectorWorld::~DirectorWorld() {
  BAT_End();
  AdvExit();
  plat::input::headless::ClearKeys();
  INP_Shutdown();
  for (MekaRosterRow& r : MekaRoster) r = MekaRosterRow{};
  VEC_SetHooks({});
  SPR_SetOwnerHooks({});
  SPR_Shutdown();
  TASK_FreePool();
  for (int32_t i = 0; i < kBitmapCount; ++i) {
    while (SPR_BitmapTable[i].refs) {
      int32_t id = i;
      SPR_ReleaseBitmap(&id);
    }
    DD_FreeBackup(SPR_BitmapTable[i].backup);
  }
  DD_ReleaseAll();
  program_.reset();
}

void DirectorWorld::Frame(std::initializer_list<int> keys) {
  plat::input::headless::ClearKeys();
  for (int k : keys) plat::input::headless::SetKey(k, true);
  plat::fakeclock::Advance(FrameInterval + 1);
  SYS_FrameDispatch();
}

uint64_t DirectorWorld::StateHash() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<uint8_t>(v >> (8 * i));
      h *= 1099511628211ull;
    }
  };
  for (int id = 0; id < kMekaSlotCount; ++id) {
    TASK* t = MEKA_GetLive(id);
    const MekaDataBlock* m = MEKA_Block(t);
    if (m == nullptr) continue;
    mix(id);
    for (int i = 0; i < 3; ++i) mix(t->motion->pos[i]);
    mix(m->health);
    mix(m->barsLeft);
    mix(m->heat);
    mix(m->special);
    mix(m->motionState);
  }
  mix(static_cast<int64_t>(BattleFrame));
  mix(mSCR_Clock_Get(1));
  mix(GameMode);
  mix(AdvWaitMode);
  mix(plat::GameRandom().State());
  return h;
}

int DirectorWorld::TaskCount() {
  int n = 0;
  for (int i = 0; i < kTaskCount; ++i)
    if (TASK_IsLive(i)) ++n;
  return n;
}

int DirectorWorld::BitmapCount() {
  int n = 0;
  for (const BitmapEntry& e : SPR_BitmapTable)
    if (e.refs != 0) ++n;
  return n;
}

int DirectorWorld::SpriteSetCount() {
  int n = 0;
  for (const SpriteSet& s : SPR_Sets)
    if (s.loaded) ++n;
  return n;
}

}  // namespace testsupport
