// Computer-opponent behaviour: each frame a computer mech runs its kind's
// program in three layers: behaviours (how it moves), patterns (sequences of
// skills) and reactions (counters to an opponent's skill). Choices are drawn
// by per-mille weights that grow with the mech's level.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "battle/cpu/cpu_internal.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/random.h"

namespace {

// Headings in a motion vector are kept in 1/256 degree, so 90 degrees is stored as 23040. Divide
// by this before comparing with whole degrees, and multiply when storing a heading.
constexpr int kAngle = 256;
// Smaller priority numbers are more urgent. With nothing current this value is the limit, so a
// candidate is let in with any priority up to 999.
constexpr int kNoPriority = 999;
// Rounds of a draw among several entrants before the heaviest is taken: far
// beyond what a fair draw needs, so only weights that would pick several
// entrants every round reach it.
constexpr int kMaxRounds = 64;

// Motion states of the mech task and the mech vectors this module drives.
constexpr int kStand = 0, kWalk = 1, kDash = 2, kBrake = 3, kRush = 4, kDown = 6, kGetUp = 7;
// Index of the vector that steering and speed control write to, reached through Vec0.
constexpr int kVecOwn = 0;
// A skill whose group byte is 1 may be chosen only once the mech's special value has reached this
// amount.
constexpr int kSpecialFull = 10000;
// Heat from this value upwards is a state of its own in the exclusion mask (bit 20 instead of bit
// 19).
constexpr int kHeatLimit = 130;

// Two switches shared by all computer mechs: the first covers reactions, behaviours and movement,
// the second covers patterns.
int g_moveOn = 1;
int g_patternOn = 1;

int Rand() { return plat::Rand(); }

// The remainder keeps the sign of its dividend in C++, so -30 stays -30 and needs the added turn
// to become 330.
int Wrap360(int a) {
  a %= 360;
  return a < 0 ? a + 360 : a;
}

// Null for a missing state or a row outside the roster table. The record finders below accept that
// null, so calls can be chained without a check between them.
CpuData* DataOf(const CpuState* s) {
  if (s == nullptr || s->row < 0 || s->row >= kMekaRosterRows) return nullptr;
  return MekaDataRows[s->row].cpu;
}

// The records of the current indices; null when an index names nothing (the
// editor may have shortened a list since).
CpuBehavior* BehaviorAt(CpuData* d, int i) {
  return d != nullptr && d->behaviors != nullptr && i >= 0 && i < d->behaviorCount ? &d->behaviors[i] : nullptr;
}
CpuPattern* PatternAt(CpuData* d, int i) {
  return d != nullptr && d->patterns != nullptr && i >= 0 && i < d->patternCount ? &d->patterns[i] : nullptr;
}
CpuStep* StepAt(CpuPattern* p, int i) {
  return p != nullptr && p->steps != nullptr && i >= 0 && i < p->stepCount ? &p->steps[i] : nullptr;
}
CpuReaction* ReactionAt(CpuData* d, int i) {
  return d != nullptr && d->reactions != nullptr && i >= 0 && i < d->reactionCount ? &d->reactions[i] : nullptr;
}

// The pointer leads into the live list, and an insertion replaces that array. Take a copy before
// calling anything that may edit the list.
CpuBehavior* CurrentBehavior(CpuState* s) { return BehaviorAt(DataOf(s), s->behavior); }
CpuStep* CurrentStep(CpuState* s) { return StepAt(PatternAt(DataOf(s), s->pattern), s->step); }

// A behaviour still waiting out its start delay counts as well, because its index is already
// stored then.
int BehaviorPriority(CpuState* s) {
  const CpuBehavior* b = CurrentBehavior(s);
  return b != nullptr ? b->start.priority : kNoPriority;
}
int StepPriority(CpuState* s) {
  const CpuStep* st = CurrentStep(s);
  return st != nullptr ? st->condition.priority : kNoPriority;
}

MotionVector* Vec0(TASK* t) { return t->motion != nullptr ? t->motion->table[kVecOwn] : nullptr; }

// Only a height of exactly 0 counts as ground.
bool OnGround(const TASK* t) { return t->motion != nullptr && t->motion->ipos[2] == 0; }

int Level(TASK* t) { return MEKA_Block(t)->level; }

// For example chance 500 with 20 per level and minimum level 5 gives 600 at level 10. Below the
// minimum level the second term turns negative and lowers the weight.
int Weight(int chance, int perLevel, int level, int minLevel) { return chance + perLevel * (level - minLevel); }

bool WazaOfKind1Runs(TASK* t) {
  const WazaRecord* r = WAZA_Running(t);
  return r != nullptr && r->group == 1;
}

// The group byte of skill n of the mech's kind, -1 when there is none.
int WazaGroup(TASK* t, int n) {
  // The row is unsigned, so a negative number stored in it becomes huge and fails the range test
  // too. The -1 result never equals group 1, so callers can compare without a separate check.
  const BattleBlock* b = WAZA_Block(t);
  if (b == nullptr || b->rosterRow >= static_cast<uint32_t>(kMekaRosterRows)) return -1;
  const MekaData& d = MekaDataRows[b->rosterRow];
  if (d.waza == nullptr || n < 0 || n >= d.wazaCount) return -1;
  return d.waza[n].group;
}

}  // namespace

// Weighted choice ---------------------------------------------------------------------------

int CPU_Draw(CpuEntrant* entrants, int count, int mode) {
  // A lone entrant wins without another roll. The choosers in this file admit an entrant only
  // after it has passed a roll against its own weight.
  if (count <= 0) return -1;
  if (count == 1) return entrants[0].index;
  // While two entrants would be picked every round, halve every weight.
  auto heavy = [&] {
    // An entrant of 1000 or more is picked in every round. One such entrant can still end up alone
    // when the others miss, but two never can.
    int n = 0;
    for (int i = 0; i < count; ++i) n += entrants[i].weight >= 1000 ? 1 : 0;
    return n;
  };
  // Weights 2400 and 1500 become 1200 and 750 after one pass, which leaves a single heavy entrant
  // and ends the loop.
  while (heavy() >= 2)
    for (int i = 0; i < count; ++i) entrants[i].weight /= 2;
  // In the single-draw mode the first round decides, whatever it yields.
  const int rounds = mode == kCpuDrawOnce ? 1 : kMaxRounds;
  int last = -1;
  for (int round = 0; round < rounds; ++round) {
    int picks = 0;
    // Cleared for each round, so a round without picks reports -1 and not the pick of the round
    // before.
    last = -1;
    for (int i = 0; i < count; ++i)
      if (entrants[i].weight > Rand() % 1000) {
        ++picks;
        last = entrants[i].index;
      }
    // Repeating until one stands alone favours heavy entrants more than their ratio suggests. With
    // weights 500 and 250 the chances of a lone pick are 0.5 x 0.75 and 0.5 x 0.25, that is 3 to
    // 1.
    if (picks == 1) return last;
    // With several picks the single-draw mode takes the one latest in the list, and with none it
    // returns -1.
    if (mode == kCpuDrawOnce) return last;
  }
  // Never one pick alone: the heaviest entrant, the first among equals.
  int best = 0;
  // The strict comparison keeps the earlier entrant when weights are equal.
  for (int i = 1; i < count; ++i)
    if (entrants[i].weight > entrants[best].weight) best = i;
  return entrants[best].index;
}

// Conditions ----------------------------------------------------------------------------------

int CPU_CheckExclude(TASK* t, uint32_t mask, int forBehavior) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  // Nothing can be excluded without these blocks, so the answer is 1, meaning allowed.
  if (m == nullptr || b == nullptr || t->motion == nullptr) return 1;
  const CpuState* s = CPU_State_Of(t);
  // A low byte of 0xFF bars all eight standing and moving states, on the ground and in the air.
  // For behaviours it therefore means waiting until the running one has used up its time: once the
  // countdown is below 1 the byte is dropped.
  if (forBehavior && s != nullptr && s->behaviorCountdown < 1 && (mask & 0xFF) == 0xFF) mask &= ~0xFFu;
  const bool ground = t->motion->ipos[2] == 0;
  const bool down = b->downFlag != 0;
  const int state = m->motionState;
  uint32_t now = 0;
  if (!down) {
    // Ground states use bits 0 to 3 and air states bits 4 to 7, so walking on the ground is bit 1
    // and dashing or braking in the air is bit 6.
    const int base = ground ? 0 : 4;
    if (state == kStand) now |= 1u << base;
    if (state == kWalk) now |= 1u << (base + 1);
    if (state == kDash || state == kBrake) now |= 1u << (base + 2);
    if (state == kRush) now |= 1u << (base + 3);
  } else {
    now |= ground ? 1u << 8 : 1u << 9;
  }
  // These two depend on the motion state alone and can be set together with the bits for a mech
  // that is down.
  if (state == kDown) now |= 1u << 10;
  if (state == kGetUp) now |= 1u << 11;
  // The heat bits can overlap: heat 140 without the combo flag sets both bit 20 and bit 21.
  if (m->heat == 0) now |= 1u << 16;
  if (m->wazaRunning) now |= 1u << 17;
  // Set in addition to bit 17, so a mask can bar group 1 skills alone or every running skill.
  if (m->wazaRunning && WazaOfKind1Runs(t)) now |= 1u << 18;
  if (m->comboFlag && m->heat > 0 && m->heat < kHeatLimit) now |= 1u << 19;
  if (m->heat >= kHeatLimit) now |= 1u << 20;
  if (!m->comboFlag && m->heat > 0) now |= 1u << 21;
  // The line test is called only when the mask asks about it. Bit 25 stands for a clear line and
  // bit 24 for a blocked one.
  if (mask & (3u << 24)) now |= BAT_LineClear_Get(t) ? 1u << 25 : 1u << 24;
  // One shared bit is enough to refuse. A mech getting up sets bit 11 (0x800), which a mask of
  // 0xC00 contains, so the result is 0.
  return (mask & now) == 0 ? 1 : 0;
}

// All tests must pass for a 1. The caller passes the priority of what is running now, and forStep
// tells a pattern step from a behaviour.
int CPU_CheckCond(TASK* t, const CpuCondition* c, int priority, int forStep) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  if (m == nullptr || b == nullptr || c == nullptr || t->motion == nullptr) return 0;
  // Equal priority passes, so a candidate can replace something just as urgent but not something
  // more urgent.
  if (c->priority > priority) return 0;
  if (m->level < c->minLevel) return 0;
  if (m->barsLeft >= c->barsLeftLimit) return 0;
  const WazaLockPoint& lock = b->lock[1];
  // The distance is measured to the lock point, not to the target's own position. 64-bit values
  // are needed because the square of a difference above 46340 no longer fits in 32 bits.
  const int64_t dx = static_cast<int64_t>(lock.x) - t->motion->ipos[0];
  const int64_t dy = static_cast<int64_t>(lock.y) - t->motion->ipos[1];
  const int64_t d2 = dx * dx + dy * dy;
  // Comparing squares avoids a root. Both ends are inclusive: with limits 300 and 500, a distance
  // of exactly 500 still passes.
  if (d2 < static_cast<int64_t>(c->minDistance) * c->minDistance) return 0;
  if (d2 > static_cast<int64_t>(c->maxDistance) * c->maxDistance) return 0;
  TASK* target = MEKA_FirstTarget(t);
  const BattleBlock* tb = WAZA_Block(target);
  if (tb != nullptr) {
    // The height band is laid around the middle of the mech's own body. With no target block the
    // height tests and the target's mask are skipped.
    const int64_t h = static_cast<int64_t>(t->motion->ipos[2]) + b->bodyHeight / 2;
    const int64_t z = lock.z;
    if (h + c->lowerHeight > z + tb->bodyHeight) return 0;
    if (h + c->upperHeight < z - b->bodyDepth) return 0;
  }
  // The flag is inverted because the rule for a used-up countdown applies to behaviours only, not
  // to steps.
  if (!CPU_CheckExclude(t, c->ownExclusion, !forStep)) return 0;
  if (tb != nullptr && !CPU_CheckExclude(target, c->targetExclusion, !forStep)) return 0;
  return 1;
}

// Behaviours ---------------------------------------------------------------------------------

namespace {

// Movement start, point update, angle start and step, speed, steering and
// vertical handlers, indexed by behaviour bytes; a value outside a table
// names an empty entry.
using Handler = void (*)(TASK*, CpuState*, const CpuBehavior&);

// The indices come from behaviour data and may lie outside the table. Such a value and an empty
// entry both do nothing.
void Dispatch(std::span<const Handler> table, int index, TASK* t, CpuState* s, const CpuBehavior& b) {
  if (index < 0 || static_cast<size_t>(index) >= table.size()) return;
  if (const Handler h = table[static_cast<size_t>(index)]) h(t, s, b);
}

// The heading starts anywhere from 0 to 359 degrees, with a turn of -16 to 16 degrees per update.
void WanderStart(TASK*, CpuState* s, const CpuBehavior&) {
  s->wanderAngle = static_cast<int16_t>(Rand() % 360);
  s->wanderTurn = static_cast<int8_t>(Rand() % 33 - 16);
}

// A link is stored instead of the task pointer. FollowPoint resolves it at each use and handles a
// target that no longer exists.
void FollowStart(TASK* t, CpuState* s, const CpuBehavior&) { s->moveTarget = WAZA_Link(MEKA_FirstTarget(t)); }

// The point handlers leave an absolute point; the caller makes it relative.
void WanderPoint(TASK* t, CpuState* s, const CpuBehavior&) {
  const int32_t* p = t->motion->ipos;
  // The point lies 100 units ahead on the wander heading. Sine and cosine are scaled by 65536, so
  // at 60 degrees the cosine 32768 times 100, shifted by 16, gives 50.
  s->pointX = p[0] + static_cast<int32_t>((static_cast<int64_t>(MTH_Cos(s->wanderAngle)) * 100) >> 16);
  s->pointY = p[1] + static_cast<int32_t>((static_cast<int64_t>(MTH_Sin(s->wanderAngle)) * 100) >> 16);
  s->pointZ = p[2];
  s->wanderAngle = static_cast<int16_t>(Wrap360(s->wanderAngle + s->wanderTurn));
  // The turn drifts by -2 to 2 per update, which bends the path smoothly. Leaving the range -8 to
  // 7 resets it to 0, so 7 + 2 = 9 makes the mech go straight for one update.
  int turn = s->wanderTurn + 2 - Rand() % 5;
  if (turn < -8 || turn > 7) turn = 0;
  s->wanderTurn = static_cast<int8_t>(turn);
}

void FollowPoint(TASK* t, CpuState* s, const CpuBehavior&) {
  TASK* target = WAZA_LinkTask(s->moveTarget);
  const int32_t* p = t->motion->ipos;
  if (target == nullptr || target->motion == nullptr) {
    // The target is gone: the point stays where it was relative to the mech.
    s->pointX += p[0];
    s->pointY += p[1];
    s->pointZ += p[2];
    return;
  }
  s->pointX = target->motion->ipos[0];
  s->pointY = target->motion->ipos[1];
  s->pointZ = target->motion->ipos[2];
}

void AngleStart(TASK*, CpuState* s, const CpuBehavior& b) {
  s->behaviorAngle = b.angle;
  // With flag 8 the angle changes sides on about half of the starts, so the mech circles left or
  // right unpredictably.
  if ((b.flags & 8) && Rand() % 2 == 0) s->behaviorAngle = -s->behaviorAngle;
}

// The (absolute) point turned about the mech by the behaviour angle, the way
// headings turn (clockwise on the screen).
void AngleRotate(TASK* t, CpuState* s, const CpuBehavior&) {
  const int64_t cx = t->motion->ipos[0], cy = t->motion->ipos[1];
  // The point must still be absolute here, so this has to run before MakeRelative. A point 100
  // units along x turned by 90 degrees ends up 100 units along y.
  const int64_t dx = s->pointX - cx, dy = s->pointY - cy;
  const int64_t c = MTH_Cos(s->behaviorAngle), n = MTH_Sin(s->behaviorAngle);
  s->pointX = static_cast<int32_t>(cx + ((dx * c - dy * n) >> 16));
  s->pointY = static_cast<int32_t>(cy + ((dx * n + dy * c) >> 16));
}

void SpeedSet(TASK* t, CpuState*, const CpuBehavior& b) {
  MEKA_Block(t)->speedClass = static_cast<int16_t>(b.speedClass & 0xFFFF);
}

// Sets how fast the mech turns and slows it while it faces away from its wanted heading. The
// further off it is, the faster it turns and the slower it moves.
void TurnStep(TASK* t, CpuState*, const CpuBehavior& b) {
  MotionVector* v = Vec0(t);
  if (v == nullptr) return;
  MotionComponent& dir = v->comp[VEC_DIR];
  // The difference is brought into -180 to 180 so that the short way round counts: current 350
  // against wanted 10 gives 340, which becomes -20.
  int d = ((dir.current - dir.base - dir.offset) / kAngle) % 360;
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  const int ad = std::abs(d);
  // With a factor of 20 and 20 degrees off, the step is 401, about 1.6 degrees. The added 1 gives
  // a step of 1 and not 0 when the heading already matches.
  dir.step = b.turnFactor * ad + 1;
  MotionComponent& speed = v->comp[VEC_SPEED];
  // The speed drops in proportion to the error: a base of 1800 loses 900 at 90 degrees and all of
  // it at 180.
  speed.offset = -(speed.base / 180) * ad;
  // A step of 0 has no sign to turn towards the target speed, so it is given a size first.
  if (speed.step == 0) speed.step = 256;
  const int32_t target = speed.base + speed.offset;
  speed.step = speed.current <= target ? std::abs(speed.step) : -std::abs(speed.step);
}

void SteerDirect(TASK* t, CpuState* s, const CpuBehavior&) {
  // The stored point must already be relative to the mech, since the angle is taken from the
  // origin.
  if (MotionVector* v = Vec0(t)) v->comp[VEC_DIR].base = MTH_GetAngle(0, 0, s->pointX, s->pointY) * kAngle;
}

// Heads straight for the point when the line is clear and otherwise feels its way round the
// obstacle. The search distance kept in the battle block carries over between frames and adapts to
// how tight the place is.
void SteerAvoid(TASK* t, CpuState* s, const CpuBehavior&) {
  MotionVector* v = Vec0(t);
  BattleBlock* b = WAZA_Block(t);
  if (v == nullptr || b == nullptr) return;
  MotionComponent& dir = v->comp[VEC_DIR];
  const int32_t x = t->motion->ipos[0], y = t->motion->ipos[1];
  if (Map_CheckLine(x, y, x + s->pointX, y + s->pointY, 0)) {
    dir.base = MTH_GetAngle(0, 0, s->pointX, s->pointY) * kAngle;
    return;
  }
  int32_t steps = 0;
  // When the sweep succeeds the present heading is kept, and the search reaches 20 further next
  // time as long as it is below 300.
  if (Map_CheckSweep(t, v, b->searchDistance, 0, &steps)) {
    if (b->searchDistance < 300) b->searchDistance += 20;
    return;
  }
  // Around the wall: the nearest heading whose line is clear, the minus side first.
  const int32_t heading = dir.current / kAngle;
  // Headings are tried at -15, +15, -30, +30 and so on up to 180 degrees from the current one. If
  // none is clear, the wanted heading stays as it was.
  for (int k = 15; k <= 180; k += 15) {
    bool found = false;
    for (int sign : {-1, 1}) {
      const int32_t a = Wrap360(heading + sign * k);
      const int32_t px = x + static_cast<int32_t>((static_cast<int64_t>(MTH_Cos(a)) * b->searchDistance) >> 16);
      const int32_t py = y + static_cast<int32_t>((static_cast<int64_t>(MTH_Sin(a)) * b->searchDistance) >> 16);
      if (Map_CheckLine(x, y, px, py, 0)) {
        dir.base = a * kAngle;
        found = true;
        break;
      }
    }
    if (found) break;
  }
  // A shorter probe fits into tighter places, so the distance shrinks from 300 to 200, 100 and 0
  // over successive frames. At 0 the mech snaps to the wanted heading without turning gradually.
  b->searchDistance = std::max(b->searchDistance - 100, 0);
  if (b->searchDistance == 0) dir.current = dir.base;
}

void VertJump(TASK* t, CpuState* s, const CpuBehavior& beh) {
  BattleBlock* b = WAZA_Block(t);
  int32_t h = beh.jumpHeight;
  // With this flag the target height comes on top. It is relative here, because the point was made
  // relative before the vertical handler is called.
  if (beh.flags & 0x2000) h += s->pointZ;
  // A height under 16 or above the behaviour's maximum means no jump at all: the value is refused,
  // not clamped.
  if (h < 16 || h > beh.maxJumpHeight) return;
  // The speed is proportional to the height still to climb: a height of 100 from the ground gives
  // 1600.
  b->verticalSpeed = (h - t->motion->ipos[2]) * 16;
  if (OnGround(t)) {
    // Ten effects are scattered within 8 units of the feet on each axis, and only for a jump that
    // leaves the ground.
    for (int i = 0; i < 10; ++i) {
      const int32_t dx = Rand() % 17 - 8, dy = Rand() % 17 - 8;
      EFT_Make(t, 2, t->motion->ipos[0] + dx, t->motion->ipos[1] + dy, 0);
    }
  }
  MEKA_SetAnim(0, t, 26, 1, 0);
}

void VertHover(TASK* t, CpuState*, const CpuBehavior&) { MEKA_SetAnim(0, t, 48, 1, 1); }

void VertHoverStep(TASK* t, CpuState*, const CpuBehavior& beh) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  // A running skill takes control of the height unless its current phase has flag 8.
  if (m->wazaRunning) {
    const WazaPhase* p = WAZA_CurrentPhase(t);
    if (p == nullptr || !(p->flags & 8)) return;
  }
  if (beh.flags & 0x2000) {
    b->verticalSpeed = 128;
    return;
  }
  const int32_t z = t->motion->ipos[2];
  // A mech on the ground with a hover height under 16 is left there.
  if (OnGround(t) && beh.jumpHeight < 16) return;
  // The speed follows the remaining distance and falls off within 128 units of the wanted height.
  // From 100 to 300 it would be 1600 and is held at 1024; above the wanted height it turns
  // negative.
  b->verticalSpeed = std::clamp((beh.jumpHeight - z) * 8, -1024, 1024);
}

// Each behaviour byte indexes a pair of tables, one used when the behaviour starts and one used
// while it runs. The entries of a pair must stay in step.
constexpr Handler kMoveTable[kCpuMovementKinds] = {WanderStart, FollowStart, FollowStart};
constexpr Handler kMoveTableB[kCpuMovementKinds] = {WanderPoint, FollowPoint, FollowPoint};
constexpr Handler kAngleStart[kCpuAngleKinds] = {nullptr, AngleStart};
constexpr Handler kAngleStep[kCpuAngleKinds] = {nullptr, AngleRotate};
constexpr Handler kSpeedStart[kCpuSpeedKinds] = {SpeedSet, SpeedSet};
constexpr Handler kTurnStep[kCpuSpeedKinds] = {nullptr, TurnStep};
constexpr Handler kTargetTable[kCpuSteeringKinds] = {SteerDirect, SteerAvoid};
// Jumping acts only at the start, while hovering acts at the start and then on each frame.
constexpr Handler kTableA[kCpuVerticalKinds] = {nullptr, VertJump, VertHover};
constexpr Handler kTableB[kCpuVerticalKinds] = {nullptr, nullptr, VertHoverStep};

// Must run exactly once after a point handler, since a second call would subtract the position
// again.
void MakeRelative(TASK* t, CpuState* s) {
  s->pointX -= t->motion->ipos[0];
  s->pointY -= t->motion->ipos[1];
  s->pointZ -= t->motion->ipos[2];
}

}  // namespace

int CPU_Behavior_Choose(TASK* t) {
  CpuState* s = CPU_State_Of(t);
  CpuData* d = DataOf(s);
  if (d == nullptr || d->behaviors == nullptr) return -1;
  const int priority = BehaviorPriority(s);
  std::vector<CpuEntrant> in;
  for (int i = 0; i < d->behaviorCount; ++i) {
    // The current behaviour is left out, so it can be replaced but never restarted by this choice.
    if (i == s->behavior) continue;
    const CpuCondition& c = d->behaviors[i].start;
    if (!CPU_CheckCond(t, &c, priority, 0)) continue;
    const int w = Weight(c.chance, c.chancePerLevel, Level(t), c.minLevel);
    // Each candidate first has to pass a roll of its own, and those that pass then compete in the
    // draw. An empty list gives -1.
    if (w > Rand() % 1000) in.push_back({i, w});
  }
  return CPU_Draw(in.data(), static_cast<int>(in.size()), kCpuDrawUntilOne);
}

void CPU_Behavior_Start(TASK* t, int i) {
  CpuState* s = CPU_State_Of(t);
  const CpuBehavior* found = BehaviorAt(DataOf(s), i);
  if (found == nullptr) return;
  // A copy: the editor may grow the list while this runs.
  const CpuBehavior b = *found;
  s->behavior = static_cast<int16_t>(i);
  s->elapsed = 0;
  s->behaviorCountdown = b.duration;
  s->spare = 0;
  // The order matters: the point handlers need the target or wander heading, the rotation needs an
  // absolute point, and steering and jumping need a relative one.
  Dispatch(kMoveTable, b.movement, t, s, b);
  Dispatch(kAngleStart, b.angleKind, t, s, b);
  Dispatch(kMoveTableB, b.movement, t, s, b);
  Dispatch(kAngleStep, b.angleKind, t, s, b);
  MakeRelative(t, s);
  Dispatch(kSpeedStart, b.turnKind, t, s, b);
  Dispatch(kTargetTable, b.steering, t, s, b);
  Dispatch(kTableA, b.verticalKind, t, s, b);
  static constexpr int kStates[4] = {kStand, kWalk, kDash, kRush};
  // A motion byte outside 0 to 3 leaves the mech's motion state alone.
  if (b.motion >= 0 && b.motion < 4) MEKA_SetMotion(t, kStates[b.motion]);
  if (MotionVector* v = Vec0(t)) v->comp[VEC_DIR].step = 0;
  // Set here so that a reaction can start a behaviour directly, without the start delay.
  s->behaviorPhase = 2;
}

int CPU_Behavior_Keep(TASK* t) {
  CpuState* s = CPU_State_Of(t);
  const CpuBehavior* b = CurrentBehavior(s);
  if (b == nullptr) return 0;
  // The old value is tested, so a duration of 50 allows 51 successful calls. The exclusion test
  // after it already sees the lowered countdown.
  const int32_t was = s->behaviorCountdown--;
  return was >= 0 && CPU_CheckExclude(t, b->continueMask, 1) ? 1 : 0;
}

void CPU_Behavior_End(TASK* t) {
  CpuState* s = CPU_State_Of(t);
  const CpuBehavior* b = CurrentBehavior(s);
  // Dashes and rushes end in the braking state unless flag 1 is set; everything else goes straight
  // to standing.
  const bool brake = b != nullptr && !(b->flags & 1) && (b->motion == 2 || b->motion == 3);
  MEKA_SetMotion(t, brake ? kBrake : kStand);
  // Callers must set the behaviour phase themselves, and must store a successor's index after this
  // call and not before it.
  s->behavior = -1;
}

void CPU_Behavior_Run(TASK* t) {
  CpuState* s = CPU_State_Of(t);
  MekaDataBlock* m = MEKA_Block(t);
  // A step that took over the movement clears this flag, and behaviours then wait until its skill
  // has ended.
  if (!s->ready) {
    if (m->wazaRunning) return;
    s->ready = 1;
  }
  // The phases are 0 for choosing, 1 for the start delay and 2 for running. The tests follow one
  // another without else, so one call can pass through all three.
  if (s->behaviorPhase == 0) {
    const int i = CPU_Behavior_Choose(t);
    if (i < 0) return;
    s->behavior = static_cast<int16_t>(i);
    s->behaviorCountdown = CurrentBehavior(s)->startDelay;
    s->behaviorPhase = 1;
  }
  if (s->behaviorPhase == 1) {
    if (CurrentBehavior(s) == nullptr) {
      s->behavior = -1;
      s->behaviorPhase = 0;
      return;
    }
    // A delay of 0 starts in the same call, a delay of 3 in the fourth.
    if (--s->behaviorCountdown >= 0) return;
    CPU_Behavior_Start(t, s->behavior);
  }
  if (s->behaviorPhase == 2) {
    if (CurrentBehavior(s) == nullptr) {
      s->behavior = -1;
      s->behaviorPhase = 0;
      return;
    }
    // A new choice is made every frame, so an equally or more urgent behaviour can interrupt the
    // running one. The countdown is lowered only when none was found.
    const int next = CPU_Behavior_Choose(t);
    if (next < 0 && CPU_Behavior_Keep(t)) {
      ++s->elapsed;
      return;
    }
    CPU_Behavior_End(t);
    if (next >= 0) {
      s->behavior = static_cast<int16_t>(next);
      s->behaviorCountdown = CurrentBehavior(s)->startDelay;
      s->behaviorPhase = 1;
    } else {
      s->behaviorPhase = 0;
    }
  }
}

void CPU_Move_Step(TASK* t) {
  CpuState* s = CPU_State_Of(t);
  const CpuBehavior* found = CurrentBehavior(s);
  if (found == nullptr || s->behaviorPhase != 2) return;
  const CpuBehavior b = *found;
  // Flag 2 recomputes the point each frame, and flag 4 also turns it by the behaviour angle again.
  // Without flag 2 the relative offset from the start is kept.
  if (b.flags & 2) {
    Dispatch(kMoveTableB, b.movement, t, s, b);
    if (b.flags & 4) Dispatch(kAngleStep, b.angleKind, t, s, b);
    MakeRelative(t, s);
  }
  // Turning runs before steering and so measures against the wanted heading of the frame before.
  // The first frame has one too, because starting a behaviour already steers.
  Dispatch(kTurnStep, b.turnKind, t, s, b);
  Dispatch(kTargetTable, b.steering, t, s, b);
  Dispatch(kTableB, b.verticalKind, t, s, b);
}

// Patterns -----------------------------------------------------------------------------------

int CPU_Pattern_Choose(TASK* t, int repeat) {
  CpuState* s = CPU_State_Of(t);
  CpuData* d = DataOf(s);
  MekaDataBlock* m = MEKA_Block(t);
  if (d == nullptr || d->patterns == nullptr) return -1;
  const int priority = StepPriority(s);
  std::vector<CpuEntrant> in;
  for (int i = 0; i < d->patternCount; ++i) {
    if (i == s->pattern) continue;
    // The first step's condition decides whether the whole pattern may start, so a pattern without
    // steps is never chosen.
    const CpuStep* first = StepAt(&d->patterns[i], 0);
    if (first == nullptr) continue;
    // Group 1 skills need a full special value that has not been used.
    if (WazaGroup(t, first->waza) == 1 && (m->special < kSpecialFull || m->specialUsed)) continue;
    const CpuCondition& c = first->condition;
    if (!CPU_CheckCond(t, &c, priority, 1)) continue;
    const int w = Weight(c.chance, c.chancePerLevel, Level(t), c.minLevel);
    if (w > Rand() % 1000) in.push_back({i, w});
  }
  // Starting from idle makes a single draw, which may leave no pattern when several compete.
  // Switching from a running pattern draws until one wins.
  return CPU_Draw(in.data(), static_cast<int>(in.size()), repeat ? kCpuDrawUntilOne : kCpuDrawOnce);
}

void CPU_Step_Start(TASK* t, int pattern, int step) {
  CpuState* s = CPU_State_Of(t);
  const CpuStep* st = StepAt(PatternAt(DataOf(s), pattern), step);
  if (st == nullptr) return;
  s->step = static_cast<int16_t>(step);
  s->pattern = static_cast<int16_t>(pattern);
  s->stepCountdown = st->duration;
  const int waza = st->waza;
  // With flag 1 the skill has the mech to itself: the behaviour ends and stays off until the skill
  // is over. Otherwise the movement goes on beside it.
  if (st->flags & 1) {
    if (CurrentBehavior(s) != nullptr) CPU_Behavior_End(t);
    s->behavior = -1;
    s->ready = 0;
    s->behaviorPhase = 0;
  } else {
    s->ready = 1;
  }
  WAZA_Start(t, waza);
}

int CPU_Step_Check(TASK* t) {
  CpuState* s = CPU_State_Of(t);
  CpuPattern* p = PatternAt(DataOf(s), s->pattern);
  const CpuStep* next = StepAt(p, s->step + 1);
  // The running step's priority is the limit, so a following step with a larger number is refused
  // and the pattern ends there.
  if (next == nullptr || !CPU_CheckCond(t, &next->condition, StepPriority(s), 1)) return 0;
  CPU_Step_Start(t, s->pattern, s->step + 1);
  return 1;
}

void CPU_Step_Clear(TASK* t) {
  CpuState* s = CPU_State_Of(t);
  s->step = -1;
  s->pattern = -1;
  s->stepCountdown = 0;
}

void CPU_Pattern_Reset(TASK* t) {
  CpuState* s = CPU_State_Of(t);
  // Tasks without a computer state are accepted and ignored. CPU_Step_Clear reads the state
  // unchecked, so the test has to come first.
  if (s == nullptr) return;
  CPU_Step_Clear(t);
  s->patternPhase = 0;
}

void CPU_Pattern_Run(TASK* t) {
  CpuState* s = CPU_State_Of(t);
  MekaDataBlock* m = MEKA_Block(t);
  switch (s->patternPhase) {
    case 0: {
      const CpuBehavior* b = CurrentBehavior(s);
      // Patterns begin only while a behaviour is current, and that behaviour sets the chance per
      // frame in thousandths.
      if (b == nullptr || b->patternChance <= Rand() % 1000) return;
      const int p = CPU_Pattern_Choose(t, 0);
      if (p < 0) return;
      CPU_Step_Start(t, p, 0);
      s->patternPhase = 1;
      return;
    }
    case 1: {
      const CpuStep* st = CurrentStep(s);
      if (st == nullptr) {
        CPU_Step_Clear(t);
        s->patternPhase = 2;
        return;
      }
      TASK* target = MEKA_FirstTarget(t);
      // Count type 1 runs the countdown only while the target is on the ground, type 2 only while
      // the mech itself is, and other values on every frame.
      const bool counts = st->countType == 1 ? target != nullptr && OnGround(target)
                          : st->countType == 2 ? OnGround(t)
                                               : true;
      if (counts) --s->stepCountdown;
      // After the countdown the step still waits for the chain flag, so the next skill starts only
      // when the present one allows it.
      if (s->stepCountdown >= 0 || !m->chainFlag) return;
      // A switch to another pattern is tried before the next step. With the default of 100 that
      // happens in about one case in ten, and if no pattern qualifies the present one goes on.
      if (st->switchChance > Rand() % 1000) {
        const int p = CPU_Pattern_Choose(t, 1);
        if (p >= 0) {
          CPU_Step_Start(t, p, 0);
          return;
        }
      }
      if (CPU_Step_Check(t)) return;
      CPU_Step_Clear(t);
      s->patternPhase = 2;
      return;
    }
    case 2:
      // No new pattern is looked for until the last skill has finished.
      if (!m->wazaRunning) s->patternPhase = 0;
      return;
    default:
      s->patternPhase = 0;
      return;
  }
}

// Reactions -----------------------------------------------------------------------------------

int CPU_Reaction_Choose(TASK* target, int attackKind, int range, int height) {
  CpuState* s = CPU_State_Of(target);
  CpuData* d = DataOf(s);
  if (d == nullptr || d->reactions == nullptr) return -1;
  // Range classes 1, 2, 4 become rows 0, 1, 2, and height classes 2, 4, 1 become columns 0, 1, 2.
  // Range 2 with height 4 is therefore bit 3 x 1 + 1 = 4, or 0x10.
  const int row = range == 1 ? 0 : range == 2 ? 1 : 2;
  const int column = height == 2 ? 0 : height == 4 ? 1 : 2;
  const uint16_t bit = static_cast<uint16_t>(1u << (3 * row + column));
  std::vector<CpuEntrant> in;
  for (int i = 0; i < d->reactionCount; ++i) {
    const CpuReaction& r = d->reactions[i];
    if (!(r.attackBits & attackKind) || !(r.rangeHeightMask & bit)) continue;
    // The minimum level only shifts the weight here. It is enforced when the reaction comes due.
    const int w = Weight(r.chance, r.chancePerLevel, Level(target), r.minLevel);
    if (w > Rand() % 1000) in.push_back({i, w});
  }
  return CPU_Draw(in.data(), static_cast<int>(in.size()), kCpuDrawUntilOne);
}

void CPU_Reaction_Start(TASK* target, int i) {
  CpuState* s = CPU_State_Of(target);
  const CpuReaction* r = ReactionAt(DataOf(s), i);
  if (r == nullptr) return;
  // A reaction that is still waiting is replaced, and its countdown starts over.
  s->reaction = static_cast<int16_t>(i);
  s->reactionPhase = 1;
  // A negative value per level makes strong mechs answer sooner: 30 with -1 per level is 20 frames
  // at level 10.
  s->reactionCountdown = r->delay + r->delayPerLevel * Level(target);
}

void CPU_Reaction_Reset(TASK* t) {
  CpuState* s = CPU_State_Of(t);
  s->reaction = -1;
  s->reactionPhase = 0;
}

void CPU_Reaction_Run(TASK* t) {
  CpuState* s = CPU_State_Of(t);
  MekaDataBlock* m = MEKA_Block(t);
  // A finished reaction stays in phase 2 until the next call, which clears it.
  if (s->reactionPhase == 2) {
    CPU_Reaction_Reset(t);
    return;
  }
  if (s->reactionPhase != 1) return;
  const CpuReaction* found = ReactionAt(DataOf(s), s->reaction);
  if (found == nullptr) {
    CPU_Reaction_Reset(t);
    return;
  }
  if (--s->reactionCountdown >= 0) return;
  const CpuReaction r = *found;
  const int level = Level(t);
  // Type 1 answers with a behaviour and type 2 with a skill. Conditions are tested only now, after
  // the delay, because the mech's state may have changed since the attack.
  if (r.type == 1) {
    if (level >= r.minLevel && r.priority <= BehaviorPriority(s) && CPU_CheckExclude(t, r.exclusionMask, 1) &&
        BehaviorAt(DataOf(s), r.number) != nullptr) {
      CPU_Behavior_Start(t, r.number);
      if (Rand() % 100 < 30) VOICE_Play(t, 1, -1);
    }
  } else if (r.type == 2) {
    const bool special = WazaGroup(t, r.number) == 1;
    if (m->chainFlag && level >= r.minLevel && (!special || m->special >= kSpecialFull) &&
        r.priority <= StepPriority(s) && CPU_CheckExclude(t, r.exclusionMask, 0)) {
      WAZA_Start(t, r.number);
      // The pattern layer is made to wait until this skill is over, so the two do not start skills
      // against each other.
      s->patternPhase = 2;
      if (Rand() % 100 < 30) VOICE_Play(t, 2, -1);
    }
  }
  // A reaction whose conditions failed is used up as well and is not tried again.
  s->reactionPhase = 2;
}

int CPU_CheckReaction(TASK* attacker) {
  const BattleBlock* ab = WAZA_Block(attacker);
  const MekaDataBlock* am = MEKA_Block(attacker);
  if (ab == nullptr || attacker->motion == nullptr) return 0;
  TASK* target = WAZA_LinkTask(ab->lock[1].target);
  const MekaDataBlock* tm = MEKA_Block(target);
  // Only a mech of type 4 carries a computer state, so attacks on others need no reaction.
  if (tm == nullptr || tm->type != 4 || CPU_State_Of(target) == nullptr || target->motion == nullptr) return 0;
  const WazaRecord* rec = WAZA_Running(attacker);
  if (rec == nullptr) return 0;
  const int64_t dx = static_cast<int64_t>(target->motion->ipos[0]) - attacker->motion->ipos[0];
  const int64_t dy = static_cast<int64_t>(target->motion->ipos[1]) - attacker->motion->ipos[1];
  int64_t d = dx * dx + dy * dy;
  // A rushing attacker counts as closer. At 110 units the square 12100 becomes 9075, which falls
  // into the nearest class.
  if (am != nullptr && am->motionState == kRush) d -= d / 4;
  // The limits are squares: up to 100 units is class 1, up to 250 is class 2 and anything beyond
  // is class 4.
  const int range = d <= 10000 ? 1 : d < 62501 ? 2 : 4;
  if (!(rec->distanceClasses & range)) return 0;
  const int32_t dz = attacker->motion->ipos[2] - target->motion->ipos[2];
  // An attacker more than 64 below gives 1, one at least 64 above gives 4, and those between give
  // 2.
  const int height = dz < -64 ? 1 : dz < 64 ? 2 : 4;
  if (!(rec->heightClasses & height)) return 0;
  const int kind = rec->type == 0 ? 0x07 : 0x38;
  const int i = CPU_Reaction_Choose(target, kind, range, height);
  if (i >= 0) CPU_Reaction_Start(target, i);
  // A 1 means the attack reaches this range and height, even when the target chose no reaction.
  return 1;
}

// The per-frame entry and the switches --------------------------------------------------------

CpuState* CPU_State_Of(TASK* t) {
  MekaDataBlock* m = MEKA_Block(t);
  // The state pointer is read for type 4 only, so callers can use a null result as the test for a
  // computer mech.
  return m != nullptr && m->type == 4 ? static_cast<CpuState*>(m->cpuState) : nullptr;
}

void CPU_State_Init(TASK* t) {
  CpuState* s = CPU_State_Of(t);
  const BattleBlock* b = WAZA_Block(t);
  if (s == nullptr || b == nullptr) return;
  *s = CpuState{};
  // 0 would name the first record of each list, so none has to be -1.
  s->behavior = s->step = s->pattern = s->reaction = -1;
  s->ready = 1;
  s->row = static_cast<int32_t>(b->rosterRow);
}

void CpuAiStep(TASK* t) {
  CpuState* s = CPU_State_Of(t);
  MekaDataBlock* m = MEKA_Block(t);
  const BattleBlock* b = WAZA_Block(t);
  if (s == nullptr || b == nullptr || t->motion == nullptr || DataOf(s) == nullptr) return;
  // A mech that is down or getting up skips everything, which also halts its countdowns.
  if (b->downFlag != 0 || m->motionState == kDown || m->motionState == kGetUp) return;
  if (g_moveOn) {
    // Reactions go first so that a behaviour they start is already seen by the behaviour layer,
    // and the movement step then acts on the outcome of both.
    CPU_Reaction_Run(t);
    CPU_Behavior_Run(t);
    CPU_Move_Step(t);
  }
  const MekaData& kind = MekaDataRows[s->row];
  if (kind.waza != nullptr && kind.wazaCount > 0 && MEKA_FirstTarget(t) != nullptr && g_patternOn)
    CPU_Pattern_Run(t);
}

void CPU_Debug_Set(int move, int pattern) {
  auto apply = [](int& flag, int v) {
    // -999 leaves a switch as it is, 2 flips it, 0 turns it off and any other value turns it on.
    if (v == -999) return;
    flag = v == 2 ? !flag : (v != 0);
  };
  const int before = g_moveOn;
  apply(g_moveOn, move);
  apply(g_patternOn, pattern);
  // Nothing updates the movement once it is off, so computer mechs are put into the standing state
  // at the moment of the change.
  if (before && !g_moveOn) {
    for (int id = 0; id < kMekaSlotCount; ++id) {
      TASK* t = MEKA_GetLive(id);
      const MekaDataBlock* m = MEKA_Block(t);
      if (m != nullptr && m->type == 4) MEKA_SetMotion(t, kStand);
    }
  }
}

int CPU_Debug_Get(int which) { return which == 0 ? g_moveOn : g_patternOn; }
