// Effect streams: schedules by interval, counts, mechs and spread, the
// busy and unused notices, and the snapshot records.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "battle_modes/services.h"
#include "platform/random.h"
#include "tests/battle/effect_env.h"

namespace {

// Each test starts a stream in a numbered slot, runs the scheduler and judges the stream by the
// effects it leaves behind or by its record. Streams are tasks' work too, so TASK_RunAll alone
// drives them, and deleting the effects between frames leaves the stream running. Sprite animation
// is not advanced here. SpawnFrames turns a run into a list of frame numbers, which the interval
// and count tests compare.
class EffectStreamTest : public EffectEnv {
 protected:
  // The frames (1-based) on which stream effects of the kind appeared.
  std::vector<int> SpawnFrames(int frames, int kind = 10) {
    std::vector<int> out;
    for (int f = 1; f <= frames; ++f) {
      const size_t before = EffectsOfKind(kind).size();
      TASK_RunAll();
      // Effects made this frame run their first turn later in the same pass.
      if (EffectsOfKind(kind).size() > before) out.push_back(f);
      // Clearing every frame keeps the size comparison honest: an effect that ended in the same
      // pass as a spawn would otherwise hide it.
      TASK_Del_Effects();
    }
    return out;
  }
};

TEST_F(EffectStreamTest, IntervalsSpaceTheEffects) {
  ASSERT_NE(EFT_Stream_Make(0, 10, kEftStreamEndless, 0), nullptr);
  EXPECT_EQ(SpawnFrames(4), (std::vector<int>{1, 2, 3, 4}));
  EFT_Stream_Del(0);
  ASSERT_NE(EFT_Stream_Make(0, 10, kEftStreamEndless, 2), nullptr);
  // An interval of 2 means two idle frames before each effect, the first included, hence every
  // third frame.
  EXPECT_EQ(SpawnFrames(9), (std::vector<int>{3, 6, 9}));
  EFT_Stream_Del(0);
  plat::Srand(5);
  ASSERT_NE(EFT_Stream_Make(0, 10, kEftStreamEndless, -3), nullptr);
  const std::vector<int> f = SpawnFrames(200);
  // A negative interval draws each wait from 0 to 3, so gaps run from 1 to 4; even at the longest
  // gap, 200 frames give 50 effects.
  ASSERT_GT(f.size(), 40u);
  std::set<int> gaps;
  for (size_t i = 1; i < f.size(); ++i) gaps.insert(f[i] - f[i - 1]);
  EXPECT_EQ(gaps, (std::set<int>{1, 2, 3, 4}));
}

TEST_F(EffectStreamTest, CountsEndTheStream) {
  TASK* s = EFT_Stream_Make(3, 10, 1, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SpawnFrames(3), (std::vector<int>{1}));
  EXPECT_EQ(EFT_Stream_Get(3), nullptr);
  EXPECT_EQ(EftStreamSlot[3], nullptr);
  // A count of 0 runs on until stopped.
  ASSERT_NE(EFT_Stream_Make(3, 10, 0, 0), nullptr);
  EXPECT_EQ(SpawnFrames(5).size(), 5u);
  EXPECT_NE(EFT_Stream_Get(3), nullptr);
}

TEST_F(EffectStreamTest, NoticesForBusyAndUnusedStreams) {
  ASSERT_NE(EFT_Stream_Make(1, 10, 5, 0), nullptr);
  // Take empties the captured output, so the notice found next must come from the refused second
  // Make.
  plat::debugcapture::Take();
  EXPECT_EQ(EFT_Stream_Make(1, 3, 5, 0), nullptr);
  char want[128];
  std::snprintf(want, sizeof want, kTextStreamBusy, 1);
  EXPECT_TRUE(Logged(want));
  EXPECT_EQ(EFT_Stream_Get(1)->kind, 10);
  EFT_Stream_SetPos(2, 1, 2, 3);
  std::snprintf(want, sizeof want, kTextStreamUnused, 2);
  EXPECT_TRUE(Logged(want));
  EFT_Stream_SetMeka(1, 7);
  std::snprintf(want, sizeof want, kTextStreamNoMech, 7);
  EXPECT_TRUE(Logged(want));
  EXPECT_EQ(EFT_Stream_Get(1)->mech, -1);
  EFT_Stream_Del(-1);
  // With no stream left, deleting all of them again must log nothing.
  EFT_Stream_Del(-1);
  EXPECT_EQ(plat::debugcapture::Take(), "");
  EXPECT_EQ(EFT_Stream_Make(8, 10, 1, 0), nullptr);
  EXPECT_EQ(EFT_Stream_Make(-1, 10, 1, 0), nullptr);
}

TEST_F(EffectStreamTest, FollowsAMechWithSpread) {
  TASK* mech = Mech(2, 300, 200);
  Height(mech, 10);
  ASSERT_NE(EFT_Stream_Make(0, 10, kEftStreamEndless, 0), nullptr);
  EFT_Stream_SetMeka(0, 2);
  EFT_Stream_SetSpread(0, 8);
  for (int i = 0; i < 50; ++i) {
    TASK_RunAll();
    const std::vector<TASK*> e = EffectsOfKind(10);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_LE(std::abs(e[0]->motion->ipos[0] - 300), 8);
    EXPECT_LE(std::abs(e[0]->motion->ipos[1] - 200), 8);
    // The height is the mech's 10 plus 48; spread moves only the other two axes.
    EXPECT_EQ(e[0]->motion->ipos[2], 58);
    TASK_Del_Effects();
  }
  // The mech goes: the stream stays where it last was.
  TASK_Del(mech);
  MekaSlot[2] = nullptr;
  TASK_RunAll();
  // Exactly 300 shows that spread goes into each effect's position and does not build up in the
  // stream's own.
  EXPECT_EQ(EFT_Stream_Get(0)->x, 300);
}

TEST_F(EffectStreamTest, SnapshotRestoresStreamsTwoAndFive) {
  ASSERT_NE(EFT_Stream_Make(2, 10, 7, 3), nullptr);
  EFT_Stream_SetPos(2, 11, 22, 33);
  ASSERT_NE(EFT_Stream_Make(5, 27, kEftStreamEndless, -4), nullptr);
  EFT_Stream_SetSpread(5, 6);
  for (int i = 0; i < 5; ++i) TASK_RunAll();
  const EftStreamState two = *EFT_Stream_Get(2), five = *EFT_Stream_Get(5);
  // The non-zero fill makes a stray write by the save visible at both edges of the records.
  std::vector<uint8_t> snap(BattleSnapshot::kSize, 0xAB);
  EFT_Stream_Save(snap.data());
  EFT_Stream_Del(-1);
  TASK_Del_Effects();
  EFT_Stream_Load(snap.data());
  for (int n = 0; n < kEftStreams; ++n) EXPECT_EQ(EFT_Stream_Get(n) != nullptr, n == 2 || n == 5) << n;
  EXPECT_EQ(std::memcmp(EFT_Stream_Get(2), &two, sizeof two), 0);
  EXPECT_EQ(std::memcmp(EFT_Stream_Get(5), &five, sizeof five), 0);
  // With interval 3 the first effect comes on frame 4, so five frames use one of the seven.
  EXPECT_EQ(EFT_Stream_Get(2)->count, 6);
  // Bytes outside the records are left alone.
  EXPECT_EQ(snap[kEftStreamSnapshotAt - 1], 0xAB);
  EXPECT_EQ(snap[kEftStreamSnapshotAt + 8 * 40], 0xAB);
}

TEST_F(EffectStreamTest, SnapshotRecordsFromAFileAreChecked) {
  std::vector<uint8_t> snap(BattleSnapshot::kSize, 0);
  // Writes a little-endian 32-bit field into a 40-byte record: put(2, 8, 32) sets bytes 112 to 115
  // past the start.
  auto put = [&](int rec, int field, int32_t v) {
    for (int i = 0; i < 4; ++i)
      snap[kEftStreamSnapshotAt + static_cast<size_t>(rec * 40 + field * 4 + i)] =
          static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  // A zeroed record would read as kind 0, so all are marked free before four are filled in.
  for (int n = 0; n < kEftStreams; ++n) put(n, 1, kEftStreamFree);
  put(0, 0, 6), put(0, 1, 10), put(0, 8, -1);     // names another slot
  put(1, 0, 1), put(1, 1, 43), put(1, 8, -1);     // unknown kind
  put(2, 0, 2), put(2, 1, 10), put(2, 8, 32);     // mech slot beyond the table
  put(3, 0, 3), put(3, 1, 10), put(3, 8, -1), put(3, 6, 0);  // good, endless by count 0
  EFT_Stream_Load(snap.data());
  // A refused record must not stop the later ones from loading, and slot 6, named by record 0,
  // stays empty.
  for (int n = 0; n < kEftStreams; ++n) EXPECT_EQ(EFT_Stream_Get(n) != nullptr, n == 3) << n;
  EXPECT_TRUE(Logged("refused"));
}

}  // namespace
