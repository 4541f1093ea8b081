// Attack choice by button, distance and motion; the heat and special gauges;
// the combo; delayed defeat; the defeat sequence and its reward.
#include <algorithm>
#include <cstring>

#include "battle/mech/meka_internal.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"

using namespace meka;

namespace {

// The order of the buttons matters: the index found here is the column of a slot, so slots 0, 3, 6
// and 9 belong to Z, 1, 4, 7 and 10 to X, and 2, 5, 8 and 11 to C. Slot 12 stands outside this
// grid and needs the three buttons together.
constexpr uint16_t kButtons[3] = {padbits::Z, padbits::X, padbits::C};
constexpr int kSpecialSlot = 12;

// The mech kind's record of a skill, or null.
const WazaRecord* Record(TASK* t, int waza) {
  // The row is tested against kMekaRosterRows before it indexes MekaDataRows, and the skill
  // against the kind's own wazaCount, so callers get null for a bad number and must test for it.
  const BattleBlock* b = WAZA_Block(t);
  if (b == nullptr || b->rosterRow >= static_cast<uint32_t>(kMekaRosterRows)) return nullptr;
  const MekaData& d = MekaDataRows[b->rosterRow];
  if (d.waza == nullptr || waza < 0 || waza >= d.wazaCount) return nullptr;
  return &d.waza[waza];
}

bool ValidBase(int base) { return base >= 0 && base < kSkillRows; }

// The slot's skill with the grade added for the player's kind.
int SlotWaza(TASK* t, int slot) {
  MekaDataBlock* m = MEKA_Block(t);
  if (m->skillBlock == nullptr) return -1;
  // A forced grade wins over the earned one, and the earned grade counts up to 2. With base 20, no
  // forced grade and an earned grade of 3, the result is 22.
  int waza = WAZA_Base_Get(t, PSB_CurrentList(m->skillBlock)[slot]);
  if (WAZA_Block(t)->rosterRow == 0 && ValidBase(waza))
    waza += m->forcedGrade != 255 ? m->forcedGrade : std::min<int>(m->skillBlock->progress[waza].grade, 2);
  return waza;
}

}  // namespace

// Returns 1 when an attack was started or queued, -1 when a press was refused, which the callers
// answer with sound 5, and 0 when there was nothing to decide. With queue 1, as called during hit
// stop, a normal attack is only stored in queuedSlot, and CtrlPlayer starts it later.
int MEKA_ChooseWaza(TASK* t, int queue) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  if (m == nullptr || b == nullptr) return 0;
  TASK* target = MEKA_FirstTarget(t);
  if (target == nullptr || DownRuns(t) || m->posture == 3 || b->presentation) return 0;
  if (GamePad.source == 0) return 0;
  const uint16_t fresh = GamePad.pressed & (padbits::Z | padbits::X | padbits::C);
  if (fresh == 0) return 0;
  // Outside a combo the heat must have drained to 0 before the next attack is accepted.
  if (!m->comboFlag && m->heat > 0) return -1;
  // The last two history entries are added so that the three buttons need not go down in the same
  // frame. At least one of them must still be newly pressed now, because of the test on fresh
  // above.
  const uint16_t collected = static_cast<uint16_t>(
      (fresh | PAD_GetHistory(&GamePad, 1) | PAD_GetHistory(&GamePad, 2)) & (padbits::Z | padbits::X | padbits::C));
  int slot;
  if (collected == (padbits::Z | padbits::X | padbits::C)) {
    if (m->specialUsed || m->special < kSpecialFull) return -1;
    slot = kSpecialSlot;
  } else {
    if (queue == 1 && m->queuedSlot >= 0) return -1;
    // Inside a combo a further attack needs the chain flag and heat below 130.
    if (m->comboFlag && (!m->chainFlag || m->heat >= kHeatLimit)) return -1;
    int range;
    if (m->motionState == 4 && !m->wazaRunning) {
      range = 2;
    } else if (m->motionState == 2) {
      range = 3;
    } else {
      range = MTH_GetDist2(t->motion->ipos[0], t->motion->ipos[1], target->motion->ipos[0], target->motion->ipos[1]) <=
                      10000
                  ? 0
                  : 1;
    }
    // A used slot passes the press on to the same button in the next range. Near X is slot 1; if
    // that is used, 4, 7 and 10 are tried in turn, and when these are used too the press is
    // refused.
    int button = 0;
    while (button < 3 && !(fresh & kButtons[button])) ++button;
    slot = button + 3 * range;
    while (slot < 12 && m->slotUsed[slot]) slot += 3;
    if (slot >= 12) return -1;
  }
  const int waza = SlotWaza(t, slot);
  if (waza < 0) return -1;
  // The use is counted at the moment of choice, also for an attack that is only queued, so
  // CtrlPlayer must not count it again when it starts the queued slot.
  MEKA_CountWazaUse(t, slot, waza);
  // The special attack skips the queue and starts at once, even when it was chosen during hit
  // stop.
  if (queue == 1 && slot != kSpecialSlot) {
    m->queuedSlot = slot;
    m->lastSlot = static_cast<int8_t>(slot);
    return 1;
  }
  WAZA_Start(t, waza);
  b->equipSlot = static_cast<int8_t>(slot);
  HUD_SkillPanel_DrawRow(slot, 0);
  m->queuedSlot = -1;
  m->lastSlot = static_cast<int8_t>(slot);
  return 1;
}

// Marks the slot as used for this combo, then books experience and statistics in the pilot's skill
// block. Practice, battle kind 7 and mechs without a skill block stop after the slot counters.
void MEKA_CountWazaUse(TASK* t, int slot, int waza) {
  MekaDataBlock* m = MEKA_Block(t);
  if (m == nullptr || slot < 0 || slot >= kMekaAttackSlots) return;
  if (slot < 12) m->slotUsed[slot] = 1;
  ++m->slotUses[slot];
  if (BattlePractice == 1 || BattleKind == 7 || m->skillBlock == nullptr) return;
  const int base = WAZA_Base_Get(t, waza);
  const WazaRecord* r = Record(t, waza);
  if (r == nullptr || !ValidBase(base)) return;
  PilotSkillBlock& psb = *m->skillBlock;
  WazaProgress& p = psb.progress[base];
  // Repeated use of a slot divides the gain, and a longer combo raises it; each step is integer
  // arithmetic from left to right. An experience of 100 on the slot's third use with comboCount 5
  // gives 100 / 3 = 33, then 33 * 14 / 10 = 46.
  int e = static_cast<int>(r->experience) / std::max<int>(m->slotUses[slot], 1) * (m->comboCount + 9) / 10;
  if (r->group != 1) {
    e = std::max(e, 1);
    p.experience += e;
  }
  // Reads uses before it is raised: the first use adds 10, the second 9, and from the tenth on
  // each adds 1.
  p.proficiency += static_cast<int32_t>(std::max<int64_t>(10 - static_cast<int64_t>(p.uses), 1));
  ++p.uses;
  ++psb.useCount[base];
  if (t->motion->ipos[2] <= 0) {
    ++psb.groundAttacks;
  } else {
    ++psb.airAttacks;
  }
  TASK* target = MEKA_FirstTarget(t);
  const int64_t d2 = target != nullptr ? MTH_GetDist2(t->motion->ipos[0], t->motion->ipos[1], target->motion->ipos[0],
                                                      target->motion->ipos[1])
                                       : 0;
  // Without a target the distance was set to 0, so the attack counts as near.
  if (d2 >= 10000) {
    ++psb.farAttacks;
  } else {
    ++psb.nearAttacks;
  }
  if (r->type == 0) {
    ++psb.strikeAttacks;
  } else {
    ++psb.shootAttacks;
  }
}

int MEKA_GetWazaCost(TASK* t, int waza) {
  MekaDataBlock* m = MEKA_Block(t);
  const WazaRecord* r = Record(t, waza);
  if (m == nullptr || r == nullptr) return 0;
  int cost;
  switch (r->type) {
    case 0: cost = r->cost * m->strikeHeatRate / 100; break;
    case 1: cost = r->cost * m->shootHeatRate / 100; break;
    default: cost = r->cost; break;
  }
  if (m->type == 4) return std::min(cost, kHeatLimit);
  const int base = WAZA_Base_Get(t, waza);
  const int reduction = m->skillBlock != nullptr && ValidBase(base) ? m->skillBlock->progress[base].costReduction : 0;
  // The reduction cannot push the cost below a third, and the result is capped at 130. A cost of
  // 60 at a rate of 90 becomes 54; a reduction of 40 would leave 14, so the floor of 18 applies.
  return std::min(std::max(cost - reduction, cost / 3), kHeatLimit);
}

// Returns 0 while the gauge is between its ends, 2 when full, 1 when empty, and -1 when cooling is
// refused because a combo is running. The motion states ask for cooling each frame and rely on
// that refusal, so heat starts to fall only after MEKA_EndCombo.
int MEKA_AddHeat(TASK* t, int amount) {
  MekaDataBlock* m = MEKA_Block(t);
  if (m == nullptr) return 0;
  if (m->comboFlag && amount < 0) return -1;
  if (BattleKind == 7 && m->type == 4) amount = HELL_Gauge_Reduce(t, amount);
  const int before = m->heat;
  const int heat = before + amount;
  if (heat > 0 && heat < kHeatLimit) {
    m->heat = I16(heat);
    return 0;
  }
  if (heat >= kHeatLimit) {
    m->heat = kHeatLimit;
    return 2;
  }
  m->heat = 0;
  // Only the step from some heat down to 0 closes the combo's books; further cooling at 0 returns
  // 1 without repeating the reset.
  if (before > 0) {
    m->comboCount = 0;
    for (int16_t& c : m->comboList) c = -999;
    if (BattleBlock* b = WAZA_Block(t)) b->reserved453 = 0;
    if (m->type != 4)
      for (int row = 0; row < kMekaAttackSlots; ++row) HUD_SkillPanel_DrawRow(row, 1);
    if (BattleKind == 3) {
      m->special = kSpecialFull;
      const int team = WAZA_Block(t)->team;
      for (int id = 0; id < kMekaSlotCount; ++id) {
        TASK* o = MEKA_GetLive(id);
        MekaDataBlock* om = MEKA_Block(o);
        if (om == nullptr || WAZA_Block(o)->team == team) continue;
        om->health = kFullBar;
        om->barsLeft = om->barCount;
        om->comboBonus = 0;
        GAUGE_Damage_Clear(o);
      }
    }
  }
  return 1;
}

// At 10000 or more the gauge is full (landing on 10000 exactly counts).
int MEKA_AddSpecial(TASK* t, int amount) {
  MekaDataBlock* m = MEKA_Block(t);
  if (m == nullptr) return 0;
  if (BattleKind == 7 && m->type == 4) amount = HELL_Gauge_Scale(t, amount);
  const int before = m->special;
  const int after = std::clamp(before + amount, -32768, kSpecialFull);
  m->special = I16(after);
  // Reports the crossing only: 9900 plus 200 stops at 10000 and returns 1, and the next addition
  // returns 0 without the sound.
  if (after >= kSpecialFull && before < kSpecialFull) {
    SE_Play(7, 0);
    return 1;
  }
  return 0;
}

void MEKA_TickCombo(TASK* t) {
  MekaDataBlock* m = MEKA_Block(t);
  if (m == nullptr) return;
  // The timer is armed only when it is 0, so an idle spell does not restart it. It is set to 10
  // and lowered in the same call, so the tenth call ends the combo.
  if (m->comboFlag && m->heat > 0 && m->comboTimer == 0) {
    TASK* target = MEKA_FirstTarget(t);
    bool idle = target == nullptr;
    if (!idle && !m->wazaRunning) {
      const BattleBlock* tb = WAZA_Block(target);
      const MekaDataBlock* tm = MEKA_Block(target);
      // The hit marker: the target is in hit-stop or recoil from a hit.
      const bool marked = tb != nullptr && (tb->hitStop > 0 || tb->downFlag != 0);
      idle = !marked && (tm == nullptr || tm->motionState != 6);
    }
    if (idle) m->comboTimer = 10;
  }
  if (m->comboTimer > 0 && --m->comboTimer == 0) MEKA_EndCombo(t);
}

// Clearing comboFlag lets MEKA_AddHeat cool the mech and MEKA_AutoTarget change the target again.
// The heat itself stays, and type 4 keeps its used slots.
void MEKA_EndCombo(TASK* t) {
  MekaDataBlock* m = MEKA_Block(t);
  if (m == nullptr) return;
  m->comboFlag = 0;
  m->comboTimer = 0;
  m->specialUsed = 0;
  if (m->type != 4) {
    std::memset(m->slotUsed, 0, sizeof m->slotUsed);
    m->comboExtra = 0;
  }
  if (TASK* target = MEKA_FirstTarget(t)) GAUGE_Delay_Set(target, 10);
}

// Delayed defeat ----------------------------------------------------------------------------

int MEKA_HitDefeatTimer(TASK* a, TASK* victim) {
  // Returns 0 when the hit sets no timer, 2 for a victim of mech class 1 and 1 otherwise. Class 1
  // takes just the low byte plus 2, so 0x0114 gives 20 + 2 = 22 frames, and is written directly,
  // past the event check in MEKA_SetDefeatTimer.
  const WazaPhase* p = WAZA_CurrentPhase(a);
  MekaDataBlock* vm = MEKA_Block(victim);
  if (BattleKind == 3 || p == nullptr || p->hit.timedExplosion == 0 || vm == nullptr) return 0;
  const BattleBlock* vb = WAZA_Block(victim);
  if (MekaRoster[vb->rosterRow % kMekaRosterRows].mechClass == 1) {
    vm->defeatCountdown = I16((p->hit.timedExplosion & 0xFF) + 2);
    return 2;
  }
  MEKA_SetDefeatTimer(victim, p->hit.timedExplosion);
  TASK* owner = MEKA_GetLive(static_cast<int>(WAZA_Block(a)->mechId));
  MekaDataBlock* om = MEKA_Block(owner);
  if (om != nullptr && om->skillBlock != nullptr && vm->defeatCountdown > 0) ++om->skillBlock->finishingAttacks;
  return 1;
}

void MEKA_SetDefeatTimer(TASK* t, int frames) {
  MekaDataBlock* m = MEKA_Block(t);
  if (m == nullptr || frames <= 0) return;
  if (mSCR_Event_Check(3, static_cast<int>(WAZA_Block(t)->mechId), 0)) return;
  m->defeatCountdown = I16(std::min(frames, 32767));
}

// Returns 1 on the frame the countdown reaches 0. The control modes then return TASK_KILL, since
// MEKA_Defeat does not remove the task itself.
int MEKA_TickDefeatTimer(TASK* t) {
  MekaDataBlock* m = MEKA_Block(t);
  if (m == nullptr || m->defeatCountdown <= 0) return 0;
  if (--m->defeatCountdown > 0) return 0;
  if (WAZA_Block(t)->team == 1) sECNT_AllDead_Check();
  MEKA_Defeat(t, 1);
  return 1;
}

// The defeat sequence -------------------------------------------------------------------------

int MEKA_Defeat(TASK* t, int byTimer) {
  MekaDataBlock* m = MEKA_Block(t);
  BattleBlock* b = WAZA_Block(t);
  if (m == nullptr || b == nullptr) return 0;
  const int row = static_cast<int>(b->rosterRow % kMekaRosterRows);
  const int32_t x = t->motion->ipos[0], y = t->motion->ipos[1], z = t->motion->ipos[2];
  if (MekaRoster[row].lightBody == 0) {
    EFT_Make(t, byTimer ? 36 : 24, x, y, z);
    SE_Play(49, 0);
  } else {
    EFT_Make(t, 37, x, y, z);
    SE_Play(46, 0);
  }
  // In battle kind 1 a defeat ends with the effect and the team's count; it brings no reward and
  // does not end the battle.
  if (BattleKind == 1) {
    mSCR_Team_Leave(b->team);
    return 0;
  }
  TASK* player = MEKA_GetLive(0);
  const bool isPlayer = player == t;
  if (player != nullptr) {
    TASK* view = ViewOf(player);
    if (byTimer && MekaRoster[row].mechClass != 1) {
      Map_QuakeView(view, 20, 64);
      Map_SetQuakeDecay(view, 2048);
      Map_SetViewZoom(view, 512, 460, 8, 16);
      SE_Play(47, 0);
    } else {
      Map_QuakeOtherViewsAt(view, x, y - z, 1, 64);
      Map_SetQuakeDecay(view, 1536);
      Map_SetViewZoom(view, 384, 256, 4, 4);
    }
    if (!isPlayer && b->team != WAZA_Block(player)->team) {
      // In battle kind 0 a normal defeat pays 45 percent and one by timer 70; in the other kinds
      // it is 15 and 40. A roster reward of 100 is 1600 points, so 45 percent pays 720.
      const int percent = (BattleKind == 0 ? 45 : 15) + (byTimer ? 25 : 0);
      MEKA_GiveReward(t, MekaRoster[row].reward * 16, percent);
    }
    if (isPlayer) {
      Map_QuakeOtherViewsAt(view, x, y - z, 8, 64);
      Map_SetQuakeDecay(view, 2048);
      Map_SetViewTarget(view, 1, -999, -999, -999);
      Map_SetViewPointB(view, x, y - z);
      Map_SetViewSpeed(view, 999, 999, 0);
      Map_SetViewZoom(view, 512, 460, 1, 8);
    }
  }
  mSCR_Event_Check(4, static_cast<int>(b->mechId), 1);
  // The mech leaves its team before the enemy count is read below, because that count decides
  // whether the battle ends.
  mSCR_Team_Leave(b->team);
  if (isPlayer || mSCR_Enemy_Count() == 0) {
    if (player != nullptr) {
      HUD_Counter_Clear(player, 0);
      HUD_Counter_Clear(player, 1);
      if (b->team != WAZA_Block(player)->team) MEKA_GiveReward(t, 1200, 100);
    }
    BAT_EndCountdown_Set(40);
  }
  if (BattleKind == 5 && isPlayer) {
    CONT_Replay_Save();
    CONT_Reopen_Del(-1);
  }
  return 0;
}

// Pays each live mech of another team than t's that still has barsLeft at 0 or more. The sum goes
// to pendingRecovery, not straight to health, and is worked out in 64 bits and clamped so that it
// cannot wrap.
void MEKA_GiveReward(TASK* t, int points, int percent) {
  const BattleBlock* b = WAZA_Block(t);
  if (b == nullptr) return;
  const int64_t amount = static_cast<int64_t>(points) * percent / 100;
  for (int id = 0; id < kMekaSlotCount; ++id) {
    TASK* o = MEKA_GetLive(id);
    MekaDataBlock* om = MEKA_Block(o);
    if (om == nullptr || WAZA_Block(o)->team == b->team || om->barsLeft < 0) continue;
    om->pendingRecovery = static_cast<int32_t>(std::clamp<int64_t>(om->pendingRecovery + amount, INT32_MIN, INT32_MAX));
  }
}
