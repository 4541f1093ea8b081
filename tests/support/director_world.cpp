/*
 * Starts the game headless on a temporary folder, steps it frame by frame and reads its state. The
 * constructor writes the files before the engine and the adventure start, then seeds the
 * generator, resets the clocks and enters GM_START; ok_ stays false if a checked step fails. The
 * static readers look at global engine state and not at an instance, so only one world should be
 * alive at a time.
 */
#include "tests/support/director_world.h"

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
#include "tests/support/cont_files.h"
#include "tests/support/menu_files.h"

namespace testsupport {

DirectorWorld::DirectorWorld(const std::string& script, uint32_t seed,
                             const std::vector<std::pair<int, int>>& spawnPoints,
                             const std::vector<fixtures::WazRecord>& skills0) {
  program_ = std::make_unique<HeadlessProgram>(1000);
  const HeadlessProgram& p = *program_;
  // Data paths from this world's folder, not from one an earlier world left.
  SYS_InitDataPath();
  AdventureData data;
  data.titleScript = script;
  if (!WriteAdventureData(p.folder().path(), data)) return;

  WriteArena(p.folder(), 64, 32, 1, {}, spawnPoints);
  WriteHarnessKinds(p.folder(), skills0);
  WriteMenuFiles(p.folder());
  WriteContinuousFiles(p.folder());
  if (!StartBattleEngine()) return;
  plat::input::headless::Reset();
  INP_Init();
  PAD_Init(&GamePad, nullptr, nullptr);
  if (AdvInit() != 1) return;
  // Seeding after AdvInit keeps any draws made during its start-up out of the sequence the frames
  // see.
  plat::Srand(seed);
  // Both clocks outlive a battle (and so a world): each world starts from 0.
  mSCR_Clock_Reset();
  BattleFrame = 0;
  BMENU_Init();
  EVT_Init();
  SYS_SetGameMode(GM_START);
  ok_ = true;
}

DirectorWorld::~DirectorWorld() {
  BAT_End();
  AdvExit();
  plat::input::headless::ClearKeys();
  INP_Shutdown();
  StopBattleEngine();
  // The program and its folder go last, after the engine that uses the files has stopped.
  program_.reset();
}

const std::string& DirectorWorld::folder() const { return program_->folder().path(); }
const TempFolder& DirectorWorld::files() const { return program_->folder(); }

void DirectorWorld::Frame(std::initializer_list<int> keys) {
  // Keys do not carry over: one held for two frames must be passed to both calls. The mouse stays
  // as last set.
  plat::input::headless::ClearKeys();
  for (int k : keys) plat::input::headless::SetKey(k, true);
  // One unit past FrameInterval, so more than a full interval has elapsed at each dispatch.
  plat::fakeclock::Advance(FrameInterval + 1);
  SYS_FrameDispatch();
}

void DirectorWorld::Mouse(int32_t x, int32_t y, bool left, bool right, bool middle) {
  plat::input::headless::SetMouseClient(x, y);
  plat::input::headless::SetMouseButtons(left, right, middle);
}

uint64_t DirectorWorld::StateHash() {
  StateHasher h;
  h.MixMechs();
  h.Mix(static_cast<int64_t>(BattleFrame));
  h.Mix(mSCR_Clock_Get(1));
  h.Mix(GameMode);
  h.Mix(AdvWaitMode);
  // Tells apart runs whose mechs still agree but whose generators have moved on differently.
  h.Mix(plat::GameRandom().State());
  return h.value();
}

int DirectorWorld::TaskCount() {
  int n = 0;
  for (int i = 0; i < kTaskCount; ++i)
    if (TASK_IsLive(i)) ++n;
  return n;
}

int DirectorWorld::BitmapCount() {
  int n = 0;
  // Counts entries and not references: a bitmap with three references adds one.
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
