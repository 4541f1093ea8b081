// The skill phase engine: starts a skill on a mech or bullet, steps it once a
// frame through its phases and frames, decides every phase change by the
// current phase's transition slots, keeps the frames' looping sound effects
// and counts special-skill presentations.
#include <cstdlib>
#include <cstring>
#include <new>

#include "battle/bullet/tama.h"
#include "battle/services.h"
#include "battle/skill/waza_text.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/random.h"

namespace {

// Length of a skill's slot list: the slot number indexes phaseOrder, so WAZA_Phase_Enter must
// range-check it before each lookup.
constexpr int kSlots = 32;
// Entry of the motion table that carries a skill's own movement. Entry 0 is the one that receives
// the facing when the skill is cancelled.
constexpr int kSkillVector = 3;
// Phase entries one call follows at most: every slot once for each of the
// loop counts it can take. Slots that lead into each other for ever stop here.
constexpr int kMaxEntries = kSlots * 4 * 256;

// BlitMode flags of the draw attributes 0..14.
constexpr uint32_t kDrawFlags[15] = {0,     0x1,   0x2,    0x4,    0x8,   0x400, 0x800, 0x10,
                                     0x1000, 0x2000, 0x20, 0x40, 0x80, 0x100, 0x200};

// Height is ipos[2], and below 1 counts as ground. A task without motion counts as grounded here,
// yet it can never pass JustLanded, which needs a height above 0 in prev.
bool OnGround(const TASK* t) { return t->motion == nullptr || t->motion->ipos[2] < 1; }
bool JustLanded(const TASK* t) { return t->motion != nullptr && t->motion->prev[2] > 0 && t->motion->ipos[2] < 1; }

SpriteObject* Sprite(TASK* t) { return t->disp != nullptr ? SPR_GetObject(t->disp->sprite) : nullptr; }

TASK* ViewOf(const BattleBlock& b) {
  TASK* v = TASK_Get(b.view);
  return v != nullptr && v->type == TT_MAP ? v : nullptr;
}


// The records an actor runs skills of, and their count.
WazaRecord* Records(const BattleBlock& b, int* count) {
  // Actor kind 1 takes the shared bullet table; other kinds index the roster by rosterRow. A row
  // outside the roster gives null and a count of 0, which callers treat as having no skills.
  if (b.actorKind == 1) {
    *count = g_BulletTable.count;
    return g_BulletTable.records;
  }
  if (b.rosterRow >= static_cast<uint32_t>(kMekaRosterRows)) {
    *count = 0;
    return nullptr;
  }
  *count = MekaDataRows[b.rosterRow].wazaCount;
  return MekaDataRows[b.rosterRow].waza;
}

// BattleClockStop: each actor lowers it once for the one raise it made, and
// never below 0. A raise made before the count was set back to 0 by battle
// control (begin, exit, the demo arena) lowers nothing.
int32_t g_clockRaised = 0;  // raises made since the last reset seen
// Generation number of the raises. An actor's raise counts only while its stored clockEpoch equals
// this.
uint8_t g_clockEpoch = 0;

// Detects a reset from outside: the count can be lower than our own raises only if someone else
// set it back. For example, with two raises and the count set to 0, 0 < 2 starts a new epoch and
// drops g_clockRaised to 0, so both old raises become void. It must run before each raise or
// lower.
void ClockSync() {
  if (BattleClockStop < g_clockRaised) {
    ++g_clockEpoch;
    g_clockRaised = BattleClockStop > 0 ? BattleClockStop : 0;
  }
}

void ClockRaise(BattleBlock& b) {
  ClockSync();
  // A flag left over from an earlier epoch does not block a new raise, because the reset already
  // took that one away.
  if (b.clockRaised && b.clockEpoch == g_clockEpoch) return;  // one raise per actor
  ++BattleClockStop;
  ++g_clockRaised;
  b.clockRaised = 1;
  b.clockEpoch = g_clockEpoch;
}

void ClockLower(BattleBlock& b) {
  ClockSync();
  if (!b.clockRaised) return;
  b.clockRaised = 0;
  b.presentation = 0;
  // The actor's flag and presentation are cleared even for a void raise; only the shared counts
  // are left alone, so other actors' raises survive.
  if (b.clockEpoch != g_clockEpoch) return;
  if (BattleClockStop > 0) --BattleClockStop;
  if (g_clockRaised > 0) --g_clockRaised;
}

// Clears the stored link before anything else, so the caller's field is empty on every path. A
// task that is not an effect is reported and left alive.
void FreeEffectLink(int32_t& link) {
  TASK* e = WAZA_LinkTask(link);
  link = 0;
  if (e == nullptr) return;
  if (e->type != TT_EFFECT) {
    SYS_Notice("%s", kTextWazaSmokeNotEffect);
    return;
  }
  TASK_Del(e);
}

void ResolveLock(TASK* t, const WazaLockSpec& spec, WazaLockPoint& lock) {
  // The point must be resolved first, since the box step receives it, together with its own
  // selection state.
  WAZA_Lock_Resolve(t, &spec, &lock);
  WAZA_Lock_AddBox(t, &spec, &lock, -1, &lock.sel);
}

// The actor moves to lock point 1 (z too unless flag bit 0).
void FollowOrigin(TASK* t, const WazaLockSpec& spec, const WazaLockPoint& lock) {
  if (t->motion == nullptr) return;
  const int32_t z = (spec.flags & 1) ? t->motion->ipos[2] : lock.z;
  TASK_Motion_SetPos(t->motion, lock.x, lock.y, z);
  // The sprite receives the same coordinates directly, so it agrees with the motion without
  // waiting for another update.
  if (SpriteObject* o = Sprite(t)) {
    o->x = lock.x;
    o->y = lock.y;
    o->z = z;
  }
}

// The looping sound effects held by frames: the slot of an id, or -1.
int LoopSlotOf(const BattleBlock& b, int id) {
  for (int i = 0; i < 4; ++i)
    if (b.loopSe[i] == id) return i;
  return -1;
}

}  // namespace

// Accessors ----------------------------------------------------------------------------

BattleBlock* WAZA_Block(TASK* t) {
  if (t == nullptr || t->battle == nullptr) return nullptr;
  // The battle block is the layout of the 812 bytes the task holds.
  return std::launder(reinterpret_cast<BattleBlock*>(t->battle->raw));
}

// Returns a pointer into the shared skill table, not a copy. Null covers a missing block, a
// stopped skill, a negative number and a number beyond the actor's table, so the accessors below
// rest on this one check.
WazaRecord* WAZA_Running(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  if (b == nullptr || !b->running || b->skill < 0) return nullptr;
  int count = 0;
  WazaRecord* records = Records(*b, &count);
  return records != nullptr && b->skill < count ? &records[b->skill] : nullptr;
}

WazaPhase* WAZA_CurrentPhase(TASK* t) {
  WazaRecord* r = WAZA_Running(t);
  BattleBlock* b = WAZA_Block(t);
  // b needs no null check of its own: r is non-null only if WAZA_Block succeeded for the same
  // task.
  if (r == nullptr || r->phases == nullptr || b->phase < 0 || b->phase >= r->phaseCount) return nullptr;
  return &r->phases[b->phase];
}

WazaPhaseFrame* WAZA_CurrentFrame(TASK* t) {
  WazaPhase* p = WAZA_CurrentPhase(t);
  BattleBlock* b = WAZA_Block(t);
  if (p == nullptr || p->frames == nullptr || b->frame >= p->frameCount) return nullptr;
  return &p->frames[b->frame];
}

// A link holds the task's index and the low bits of its record's life count,
// so a link to a task that was freed and whose record was taken again by
// another task finds nothing.
namespace {
// 11 index bits and 19 serial bits make 30, so a link stays positive in an int32_t even after 1 is
// added.
constexpr int kLinkIndexBits = 11;
constexpr uint32_t kLinkSerialMask = 0x7FFFF;
static_assert(kTaskCount <= (1 << kLinkIndexBits));
}  // namespace

TASK* WAZA_LinkTask(int32_t link) {
  // Links are stored plus 1, so 0 means no link and a zeroed field points at nothing.
  if (link <= 0) return nullptr;
  const uint32_t v = static_cast<uint32_t>(link - 1);
  TASK* t = TASK_Get(static_cast<int32_t>(v & ((1u << kLinkIndexBits) - 1)));
  return t != nullptr && (t->serial & kLinkSerialMask) == (v >> kLinkIndexBits) ? t : nullptr;
}
int32_t WAZA_Link(const TASK* t) {
  if (t == nullptr) return 0;
  // Example: index 5 with serial 3 gives 3 * 2048 + 5 + 1 = 6150. WAZA_LinkTask takes 1 off, reads
  // 6149 & 2047 = 5 and 6149 >> 11 = 3, and compares that 3 with the task's present serial.
  return static_cast<int32_t>(((t->serial & kLinkSerialMask) << kLinkIndexBits) + static_cast<uint32_t>(t->index)) + 1;
}

MekaDataBlock* MEKA_Block(TASK* t) {
  if (t == nullptr || t->type != TT_MEKA || t->data == nullptr) return nullptr;
  return static_cast<MekaDataBlock*>(t->data);
}

// Sound effects of frames -----------------------------------------------------------------

void WAZA_Se_Start(BattleBlock* b, const WazaPhaseFrame* f) {
  // One-shot sounds are not entered in loopSe, so neither stop function can end them.
  if (!f->seLoop) {
    SE_Play(f->playSe, 0);
    return;
  }
  // Free entries hold -1, so looking up -1 finds the first free one. When all four are taken the
  // loop is not started at all, as nothing would remember to stop it.
  const int free = LoopSlotOf(*b, -1);
  if (free < 0) {
    SYS_DebugPrint("%s", kTextWazaSeLoopFull);
    return;
  }
  b->loopSe[free] = f->playSe;
  SE_Play(f->playSe, 1);
}

void WAZA_Se_StopOne(BattleBlock* b, const WazaPhaseFrame* f) {
  // stopSe must be 0 or more, which WAZA_Frame_Start checks; -1 would match a free entry instead
  // of a held sound.
  const int held = LoopSlotOf(*b, f->stopSe);
  if (held < 0) {
    SYS_DebugPrint("%s", kTextWazaSeNotHeld);
    return;
  }
  SE_Stop(f->stopSe, 1);
  b->loopSe[held] = -1;
}

// Each held effect ends one looping play once: the slot is freed with it, so
// a second stop cannot end a play another actor holds.
void WAZA_Se_StopAll(BattleBlock* b) {
  for (int16_t& id : b->loopSe) {
    if (id >= 0) SE_Stop(id, 1);
    id = -1;
  }
}

// Start, cancel, end -----------------------------------------------------------------------

void WAZA_Special_Start(TASK* t) {
  // Entered from WAZA_Phase_Enter for phases with flag 0x20. The raise made here is paired with
  // the ClockLower on leaving such a phase, or with the one in cancel, end or free.
  BattleBlock* b = WAZA_Block(t);
  if (b == nullptr) return;
  VOICE_Play(t, 3, -1);
  if (MekaDataBlock* m = MEKA_Block(t)) m->special = 0;
  b->presentation = 1;
  ClockRaise(*b);
}

// Returns 1 once a first phase stands, else 0. A rejected number changes nothing, but a skill
// whose first phase cannot be entered has already cancelled the old one and added its heat and
// combo entry, which WAZA_End does not take back.
int WAZA_Start(TASK* t, int n) {
  BattleBlock* b = WAZA_Block(t);
  if (b == nullptr) return 0;
  int count = 0;
  WazaRecord* records = Records(*b, &count);
  // A computer step's "no skill" (-999) and any other negative number name no record.
  if (records == nullptr || n < 0 || n >= count) return 0;
  // Must come before the new fields are written, because cancelling clears running and skill. It
  // has an effect only on mechs.
  if (b->running) WAZA_Cancel(t);
  const WazaRecord& r = records[n];
  MekaDataBlock* m = MEKA_Block(t);
  b->skill = static_cast<int16_t>(n);
  b->running = 1;
  b->group = r.group;
  b->actionCountdown = r.actionCounter;
  b->hitsLanded = 0;
  b->shotClass = 0;
  // With no current phase, the first WAZA_Phase_Enter sees nothing to leave: it lowers no clock
  // and has no phase-end slot to fall back on.
  b->phase = -1;
  b->slot = 0;
  b->frameFinished = 0;
  b->rehitDelay = 0;
  b->hitStop = 0;
  b->armour = m != nullptr ? static_cast<int16_t>(m->armour) : 0;
  if (m != nullptr) m->comboTimer = 0;
  std::memset(b->loopCounters, 0, sizeof b->loopCounters);
  for (int16_t& s : b->loopSe) s = -1;
  b->landingStep = -1;
  // Half the heat held before this skill's own cost is added further down: heat 120 gives a bonus
  // of 60.
  b->specialBonus = static_cast<uint16_t>(r.group == 1 && m != nullptr ? m->heat / 2 : 0);
  for (WazaLockPoint& l : b->lock) l.sel = WazaBoxState{0, 0, 1};
  b->fireLock.sel = WazaBoxState{0, 0, 1};
  b->fireSel = WazaBoxState{0, 0, 1};
  // Only the selections were reset, so lock 1 still holds its target from before, and lock 2 and
  // the fire lock begin from that same target.
  b->lock[2] = b->lock[1];
  b->fireLock = b->lock[1];
  WAZA_Vec_SetSpeed(t, kSkillVector, 0, 0, 0);
  if (m != nullptr) {
    m->wazaRunning = 1;
    // comboFlag clear means no combo is open, so this skill starts the totals afresh. Mechs of
    // type 4 leave the per-slot tallies and the panels untouched.
    if (!m->comboFlag) {
      m->guard = 0;
      m->comboHits = 0;
      m->comboDamage = 0;
      m->comboBonus = 0;
      if (m->type != 4) {
        std::memset(m->slotHits, 0, sizeof m->slotHits);
        std::memset(m->slotDamage, 0, sizeof m->slotDamage);
        HUD_SkillPanel_ClearAll();
        HUD_Counter_Clear(t, 0);
        HUD_Counter_Clear(t, 1);
      }
    }
    if (r.group == 1) m->specialUsed = 1;
    // Only a skill with a cost opens or extends a combo. A free one leaves comboFlag as it was, so
    // outside a combo the next skill clears the totals again.
    if (r.cost != 0) {
      m->comboFlag = 1;
      MEKA_AddHeat(t, MEKA_GetWazaCost(t, n));
      // The combo list holds 25 skills; later ones of a longer combo are not listed.
      if (m->comboCount >= 0 && m->comboCount < kMekaComboList) m->comboList[m->comboCount++] = static_cast<int16_t>(n);
      if (m->type == 4 && r.group != 1) MEKA_AddSpecial(t, r.cost);
    }
  }
  if (t->exec[3] != nullptr) TASK_Func_Change(t, 3, 0);
  TASK* view = ViewOf(*b);
  TASK* target = WAZA_LinkTask(b->lock[1].target);
  if (view != nullptr && target != nullptr) Map_SetViewTarget(view, 3, t->index, target->index, -999);
  if (WAZA_Phase_Enter(t, 0)) {
    CPU_CheckReaction(t);
    return 1;
  }
  WAZA_End(t);
  return 0;
}

// Stops a mech's skill. wazaRunning is the guard, so a second call does nothing, and bullets,
// which have no mech block, pass straight through to be ended by WAZA_End instead.
void WAZA_Cancel(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  MekaDataBlock* m = MEKA_Block(t);
  if (b == nullptr || m == nullptr || !m->wazaRunning) return;
  m->wazaRunning = 0;
  ClockLower(*b);
  TASK_Work_Clear(t);
  m->chainFlag = 1;
  b->running = 0;
  b->skill = -1;
  b->hitStop = 0;
  b->minHeight = 0;
  // Hands the skill vector's facing to vector 0 as the skill vector is switched off, so the mech
  // keeps the direction the skill left it in.
  if (t->motion != nullptr && t->motion->table[kSkillVector] != nullptr) {
    MotionVector* v3 = t->motion->table[kSkillVector];
    v3->on = 0;
    if (MotionVector* v0 = t->motion->table[0]) {
      MotionComponent& face = v0->comp[VEC_ANGLE2];
      const MotionComponent& from = v3->comp[VEC_ANGLE2];
      face.mode = VEC_MODE_SHORTEST;
      face.base = from.base;
      face.offset = from.offset;
      face.current = from.current;
    }
  }
  if (t->exec[3] != nullptr) TASK_Func_Change(t, 3, 4);
  MEKA_SetAnim(1, t, static_cast<int>(b->animRequest[0]), static_cast<int>(b->animRequest[1]),
               static_cast<int>(b->animRequest[2]));
  TASK* view = ViewOf(*b);
  TASK* target = WAZA_LinkTask(b->lock[1].target);
  if (BattleKind != 1 && view != nullptr && target != nullptr)
    Map_SetViewTarget(view, 3, t->index, target->index, -999);
  WAZA_Se_StopAll(b);
}

// Ends either kind of actor: mechs go through WAZA_Cancel, while bullets give back the clock and
// end their chain. Looping sounds are stopped on both routes.
void WAZA_End(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  if (b == nullptr) return;
  if (t->type == TT_MEKA) {
    WAZA_Cancel(t);
    return;
  }
  ClockLower(*b);
  TAMA_Chain_End(t);
  WAZA_Se_StopAll(b);
}

// Gives back only what outlives the task: its clock raise and its looping sounds. After WAZA_End
// this changes nothing, because the raise flag and the sound entries are already cleared.
void WAZA_OnFree(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  if (b == nullptr) return;
  ClockLower(*b);
  WAZA_Se_StopAll(b);
}

// Frames ---------------------------------------------------------------------------------

int WAZA_Frame_Timing(TASK* t) {
  // Here and in the functions below, -99 means stay in this phase, and another result is a slot to
  // enter. Only animation type 3 can give one here.
  BattleBlock* b = WAZA_Block(t);
  const WazaPhaseFrame* f = WAZA_CurrentFrame(t);
  if (b == nullptr || f == nullptr) return -99;
  const int32_t w = WAZA_Range(f->waitMin, f->waitMax);
  SpriteObject* o = Sprite(t);
  const AnimSequence* seq = o != nullptr ? SPR_GetSequence(o->set, o->sequence()) : nullptr;
  // The animator reads the first 128 steps' durations from the block.
  const int c = seq != nullptr ? static_cast<int>(seq->count() < 128 ? seq->count() : 128) : 0;
  auto d = [&](int i) { return static_cast<int32_t>(seq->steps[static_cast<size_t>(i)].duration); };
  auto put = [&](int i, int64_t v) { b->stepDurations[i] = static_cast<uint16_t>(v); };
  auto keep = [&] {
    for (int i = 0; i < c; ++i) put(i, d(i));
  };
  switch (f->animType) {
    // Type 0 fits the whole animation into the wait, in proportion to each step's length plus 1.
    // Durations 4 and 9 with a wait of 30 give 5 * 30 / 15 = 10 and 10 * 30 / 15 = 20. Division
    // rounds down, so the sum can fall short of the wait. With fewer than two steps or no action,
    // step 0 takes the whole wait.
    case 0:
      if (c >= 2 && f->action >= 0) {
        int64_t total = 0;
        for (int i = 0; i < c; ++i) total += d(i) + 1;
        for (int i = 0; i < c; ++i) put(i, (d(i) + 1) * static_cast<int64_t>(w) / total);
      } else {
        put(0, w);
      }
      break;
    // Type 1 reads the wait as a percentage: duration 9 at 50 gives 10 * 50 / 100 = 5. 100 is
    // handled apart because the formula would turn 9 into 10 instead of leaving it.
    case 1:
      if (w == 100) {
        keep();
      } else {
        for (int i = 0; i < c; ++i) put(i, (d(i) + 1) * static_cast<int64_t>(w) / 100);
      }
      break;
    // Type 2 loops for a count of frame checks. WAZA_Frame_CheckEnd ends it when the countdown
    // drops below 0, so a wait of 3 ends on the fourth check.
    case 2:
      keep();
      b->loopCountdown = w;
      if (o != nullptr) o->loop() = 1;
      break;
    // Type 3 loops until landing. An actor already on the ground has nothing to wait for, so the
    // phase moves on at once.
    case 3:
      if (OnGround(t)) return WAZA_Phase_NextSlot(t);
      keep();
      if (o != nullptr) o->loop() = 1;
      break;
    // Type 4 loops until shotsLeft falls below 1.
    case 4:
      keep();
      if (o != nullptr) o->loop() = 1;
      break;
    default:
      break;
  }
  // WAZA_Frame_Start sets the animation before these durations are written, so the sprite's timer
  // has to be loaded with the new first one.
  if (o != nullptr) o->timer = static_cast<int16_t>(b->stepDurations[0]);
  return -99;
}

// Gives the index of the following frame, or -99 while this one lasts. The index may equal the
// frame count; WAZA_Frame_Start turns that into a slot change. Type 2 counts down inside the test,
// so call this once per frame step.
int WAZA_Frame_CheckEnd(TASK* t) {
  BattleBlock* b = WAZA_Block(t);
  const WazaPhaseFrame* f = WAZA_CurrentFrame(t);
  if (b == nullptr || f == nullptr) return -99;
  if (f->animType >= 2 && f->animType <= 4)
    if (SpriteObject* o = Sprite(t)) o->loop() = 1;
  bool ended = false;
  switch (f->animType) {
    case 0:
    case 1: ended = b->frameFinished != 0; break;
    case 2: ended = --b->loopCountdown < 0; break;
    case 3: ended = OnGround(t); break;
    case 4: ended = b->shotsLeft < 1; break;
    default: break;
  }
  return ended ? b->frame + 1 : -99;
}

// Puts frame fi in place and returns -99, or returns the slot to go to when the frame cannot
// stand.
int WAZA_Frame_Start(TASK* t, int fi) {
  BattleBlock* b = WAZA_Block(t);
  WazaPhase* p = WAZA_CurrentPhase(t);
  if (b == nullptr || p == nullptr) return -99;
  b->frame = static_cast<uint8_t>(fi);
  b->frameFinished = 0;
  // A negative waitMin marks the end of the phase just as running past the last frame does. frame
  // is stored first, so it already shows the index that ended it.
  if (fi >= p->frameCount || p->frames == nullptr || p->frames[fi].waitMin < 0) return WAZA_Phase_NextSlot(t);
  const WazaPhaseFrame& f = p->frames[fi];
  SpriteObject* o = Sprite(t);
  MekaDataBlock* m = MEKA_Block(t);
  // A negative action keeps the present animation and only makes sure it is running.
  if (f.action < 0) {
    if (o != nullptr) {
      o->animating = 1;
      o->stepMode = kStepModeSequence;
    }
  } else if (t->type == TT_TAMA) {
    if (t->disp != nullptr) {
      t->disp->anim = f.action;
      SPR_StartAnim(t->disp->sprite, f.action, 0, 1);
    }
  } else {
    // The dash action replaces the normal one only in a non-zero posture and when the frame has
    // one.
    const int action = m != nullptr && m->posture != 0 && f.dashAction >= 0 ? f.dashAction : f.action;
    MEKA_SetAnim(1, t, action, 1, 0);
  }
  // Timing comes before drawing, sounds, voice and shots, so a type 3 frame skipped on the ground
  // produces none of them.
  const int r = WAZA_Frame_Timing(t);
  if (r >= 0) return r;
  // Attributes of 15 and above lie outside the table and draw with no flags.
  b->blitMode = f.drawAttribute < 15 ? kDrawFlags[f.drawAttribute] : 0;
  b->blend = f.drawValue;
  if (o != nullptr) {
    o->blitMode = b->blitMode;
    o->level = f.drawValue;
    if (f.directionCorrection == 0) o->patternOffset = 0;
    o->ownerByte = (f.flags & 2) ? 1 : 0;
  }
  // Flag 1 wins over flag 16 when both are set.
  if (t->disp != nullptr) t->disp->word = (f.flags & 1) ? 1 : (f.flags & 16) ? 2 : 0;
  WAZA_Scale_Setup(t, &b->scale[0], &b->scale[1], &b->scale[2]);
  if (o != nullptr) o->scaleX = o->scaleY = static_cast<uint16_t>(b->scale[0]);
  if (f.playSe >= 0) WAZA_Se_Start(b, &f);
  if (f.stopSe >= 0) WAZA_Se_StopOne(b, &f);
  // The roll is 0 to 99, so a probability of 30 speaks on 0 to 29 and 100 speaks every time. A
  // number is drawn even for frames without a voice.
  const int chance = plat::Rand() % 100;
  if (chance < f.voiceProbability && f.voiceCategory >= 0) VOICE_Play(t, f.voiceCategory, f.voiceLine);
  // The fire lock is resolved before the volley set-up below, so that a frame with both flags
  // fires with a fresh target point.
  if (f.flags & 4) {
    WAZA_Lock_Resolve(t, &p->lock[2], &b->fireLock);
    WAZA_Lock_AddBox(t, &p->lock[2], &b->fireLock, -1, &b->fireSel);
  }
  // Shot classes of 3 and above use entry 0, here and in the update call of WAZA_Main.
  if (f.flags & 8) TAMA_PhaseSetupTable[p->fire.shotClass < 3 ? p->fire.shotClass : 0](t);
  return -99;
}

// Phase changes --------------------------------------------------------------------------

int WAZA_Phase_NextSlot(TASK* t) {
  // Picks the slot after the frames run out. Too few hits comes first, then the frames-end slot,
  // then the loops, and last the following slot. With 3 character hits allowed and 2 left, 1 was
  // landed, so a threshold of 2 takes the characters-below slot.
  BattleBlock* b = WAZA_Block(t);
  WazaRecord* r = WAZA_Running(t);
  WazaPhase* p = WAZA_CurrentPhase(t);
  if (b == nullptr || r == nullptr || p == nullptr) return -99;
  const int charsDone = p->hit.hitsChars - b->hitsCharsLeft;
  const int weaponsDone = p->hit.hitsWeapons - b->hitsWeaponsLeft;
  if (p->nextSlot[WS_CHARS_BELOW] != kWazaNoSlot && charsDone < p->thresholds[0]) return p->nextSlot[WS_CHARS_BELOW];
  if (p->nextSlot[WS_WEAPONS_BELOW] != kWazaNoSlot && weaponsDone < p->thresholds[1])
    return p->nextSlot[WS_WEAPONS_BELOW];
  if (p->nextSlot[WS_FRAMES_END] != kWazaNoSlot) return p->nextSlot[WS_FRAMES_END];
  for (int i = 0; i < 4; ++i) {
    const WazaLoop& l = r->loops[i];
    if (l.slot != static_cast<uint8_t>(b->slot) || l.count == 0) continue;
    // A count of 3 plays the slot three times: the counter goes to 1 and 2 and jumps back, and at
    // 3 it falls through.
    if (++b->loopCounters[i] < l.count) return l.backSlot;
    // Reset so that an outer loop can run this one again in full. The scan goes on, so a later
    // loop entry on the same slot can still jump back.
    b->loopCounters[i] = 0;
  }
  b->slot = static_cast<int8_t>(b->slot + 1);
  return b->slot;
}

int WAZA_Phase_CheckChange(TASK* t) {
  // The first matching condition wins, and the frame's own end is tested last, so a transition
  // cuts a frame short.
  BattleBlock* b = WAZA_Block(t);
  WazaPhase* p = WAZA_CurrentPhase(t);
  if (b == nullptr || p == nullptr) return -99;
  const int8_t* s = p->nextSlot;
  // The countdown runs in every phase, but fires only on the step it reaches 0. If that phase has
  // no slot for it, the event is gone for the rest of the skill.
  if (b->actionCountdown > 0 && --b->actionCountdown == 0 && s[WS_COUNTER_OUT] != kWazaNoSlot)
    return s[WS_COUNTER_OUT];
  if (s[WS_LANDING] != kWazaNoSlot && JustLanded(t)) return s[WS_LANDING];
  const int charsDone = p->hit.hitsChars - b->hitsCharsLeft;
  const int weaponsDone = p->hit.hitsWeapons - b->hitsWeaponsLeft;
  // The threshold is capped by the hits the phase can land: 5 wanted with 2 possible is met at 2.
  // A phase with no character hits meets it at once.
  if (s[WS_CHARS_HIT] != kWazaNoSlot && charsDone >= std::min<int>(p->thresholds[2], p->hit.hitsChars))
    return s[WS_CHARS_HIT];
  if (s[WS_WEAPONS_HIT] != kWazaNoSlot && weaponsDone >= std::min<int>(p->thresholds[3], p->hit.hitsWeapons))
    return s[WS_WEAPONS_HIT];
  if (s[WS_NEAR] != kWazaNoSlot || s[WS_FAR] != kWazaNoSlot) {
    const WazaLockPoint& l = b->lock[1];
    // Squares are compared in 64 bits, which avoids a root and overflow. Height is not counted,
    // and a distance exactly on either threshold triggers neither slot.
    const int64_t d2 = static_cast<int64_t>(l.dx) * l.dx + static_cast<int64_t>(l.dy) * l.dy;
    const int64_t nearD = p->thresholds[4], farD = p->thresholds[5];
    if (s[WS_NEAR] != kWazaNoSlot && d2 < nearD * nearD) return s[WS_NEAR];
    if (s[WS_FAR] != kWazaNoSlot && d2 > farD * farD) return s[WS_FAR];
  }
  TASK* origin = WAZA_LinkTask(b->lock[0].target);
  if (s[WS_ORIGIN_GONE] != kWazaNoSlot && (origin == nullptr || WAZA_Running(origin) == nullptr))
    return s[WS_ORIGIN_GONE];
  // These tests apply only to bullets. They compare the firer's present frame and phase with the
  // ones stored in the bullet; a missing firer skips both, whereas a missing owner counts as
  // having changed skill.
  if (const TamaData* d = TAMA_Data(t)) {
    const BattleBlock* ob = WAZA_Block(origin);
    if (s[WS_ORIGIN_FRAME] != kWazaNoSlot && ob != nullptr && ob->frame != d->firerFrame) return s[WS_ORIGIN_FRAME];
    if (s[WS_ORIGIN_PHASE] != kWazaNoSlot && ob != nullptr && ob->phase != static_cast<int8_t>(d->firerPhase))
      return s[WS_ORIGIN_PHASE];
    if (s[WS_OWNER_SKILL] != kWazaNoSlot) {
      TASK* owner = MEKA_GetLive(static_cast<int>(b->mechId));
      const BattleBlock* mb = WAZA_Block(owner);
      if (mb == nullptr || mb->skill != static_cast<int16_t>(d->ownerSkill)) return s[WS_OWNER_SKILL];
    }
  }
  // A requested slot waits behind the conditions above but goes before the frame's end. Entering
  // any slot clears it.
  if (b->pendingSlot != kWazaNoSlot) return b->pendingSlot;
  const int next = WAZA_Frame_CheckEnd(t);
  if (next == -99) return -99;
  return WAZA_Frame_Start(t, next);
}

// Follows slots in a loop until a phase holds, then sets it up. Returns 0 when there is nowhere to
// go; ending the skill is left to the caller.
int WAZA_Phase_Enter(TASK* t, int s) {
  BattleBlock* b = WAZA_Block(t);
  WazaRecord* r = WAZA_Running(t);
  if (b == nullptr || r == nullptr) return 0;
  WazaPhase* p = nullptr;
  for (int entries = 0;; ++entries) {
    if (entries == kMaxEntries) {
      SYS_DebugPrint("WAZA_Phase_Enter: skill %d of kind %u leads from slot to slot for ever; ended", b->skill,
                     b->rosterRow);
      return 0;
    }
    WazaPhase* leaving = WAZA_CurrentPhase(t);
    // Runs for each phase left, including ones only passed through, so a clock stop does not
    // outlast its phase.
    if (leaving != nullptr && (leaving->flags & 0x20)) ClockLower(*b);
    // -1 means the slot after the current one. This is read before the range check, so a -1 found
    // in the phase-end slot below ends the skill instead.
    if (s == -1) s = b->slot + 1;
    if (s < 0 || s >= kSlots) {
      if (leaving == nullptr) return 0;
      s = leaving->nextSlot[WS_PHASE_END];
      if (s < 0 || s >= kSlots) return 0;
    }
    b->slot = static_cast<int8_t>(s);
    b->pendingSlot = kWazaNoSlot;
    const int phase = r->phaseOrder[s];
    if (r->phases == nullptr || phase < 0 || phase >= r->phaseCount) return 0;
    b->phase = static_cast<int8_t>(phase);
    p = &r->phases[phase];
    // Locks and position come before frame 0, because the ground tests in the frame's timing and
    // in the airborne check below use the height set here.
    for (int i = 0; i < 3; ++i) ResolveLock(t, p->lock[i], b->lock[i]);
    if (p->lock[0].kind1 != 0) FollowOrigin(t, p->lock[0], b->lock[0]);
    const int next = WAZA_Frame_Start(t, 0);
    if (next == -99) {
      // Frame 0 holds, but an airborne actor is sent on if the phase names a slot for that.
      if (p->nextSlot[WS_AIR] == kWazaNoSlot || OnGround(t)) break;
      s = p->nextSlot[WS_AIR];
    } else {
      s = next;
    }
  }
  // Reached only by the phase that holds. Phases passed through above get no hit counts, camera or
  // movement set-up.
  b->hitsCharsLeft = p->hit.hitsChars;
  b->hitsWeaponsLeft = p->hit.hitsWeapons;
  b->entryByte748 = 0;
  b->entryWord752 = 0;
  b->searchDistance = 300;
  b->entered = 1;
  b->rehitDelay = 0;
  MekaDataBlock* m = MEKA_Block(t);
  TASK* target = WAZA_LinkTask(b->lock[1].target);
  TASK* view = ViewOf(*b);
  // An actor without a view of its own, such as a bullet, borrows its target's for the camera and
  // zoom.
  if (view == nullptr && target != nullptr && WAZA_Block(target) != nullptr) view = ViewOf(*WAZA_Block(target));
  if (m != nullptr) {
    // 0x40 wins over 0x80, and with neither flag chainFlag keeps its value.
    if (p->flags & 0x40) {
      m->chainFlag = 1;
    } else if (p->flags & 0x80) {
      m->chainFlag = 0;
    }
    if (p->flags & 0x20) {
      Map_ResetViewQuake(ViewOf(*b));
      WAZA_Special_Start(t);
    } else {
      b->presentation = 0;
    }
    if (m->type != 4 && view != nullptr) {
      switch (p->camera.mode) {
        case 1:
          if (target != nullptr) Map_SetViewTarget(view, 3, t->index, target->index, -999);
          break;
        case 3: Map_SetViewTarget(view, 2, t->index, -999, -999); break;
        case 4:
          if (target != nullptr) Map_SetViewTarget(view, 2, target->index, -999, -999);
          break;
        default: break;
      }
    }
  }
  if (p->zoom.type != 0 && view != nullptr)
    Map_SetViewZoom(view, p->zoom.initial[0], p->zoom.final_[0], p->zoom.step[0], 32);
  if (p->vibration.when == 1 && t->motion != nullptr)
    Map_QuakeOtherViewsAt(ViewOf(*b), t->motion->ipos[0], t->motion->ipos[1] - t->motion->ipos[2],
                          p->vibration.stopTime, p->vibration.size);
  if (t->motion != nullptr) {
    // Vector 0's third component is switched off and the skill vector switched on before the
    // set-up calls below fill in the phase's movement.
    if (MotionVector* v0 = t->motion->table[0]) v0->comp[VEC_THIRD].mode = VEC_MODE_OFF;
    if (MotionVector* v3 = t->motion->table[kSkillVector]) v3->on = 1;
  }
  WAZA_Speed_Setup(t, kSkillVector);
  WAZA_Jump_Setup(t, kSkillVector);
  WAZA_Dir_Setup(t, kSkillVector);
  WAZA_Chip_Setup(t, kSkillVector);
  // Flame and smoke last across consecutive phases with flag 2; the first phase without it removes
  // both and allows the smoke to start again.
  if (!(p->flags & 2)) {
    FreeEffectLink(b->flame);
    FreeEffectLink(b->smoke);
    b->smokeStarted = 0;
  } else if (t->motion != nullptr) {
    const int32_t* pos = t->motion->ipos;
    const WazaPhaseFrame* f = WAZA_CurrentFrame(t);
    if (f != nullptr && f->action == 36) {
      // The flag, not the link, decides here, so smoke that has run out is not made again in this
      // run of phases. The flame below is made again once its task is gone.
      if (!b->smokeStarted) {
        b->smoke = WAZA_Link(EFT_Make(t, 33, pos[0], pos[1], pos[2]));
        b->smokeStarted = 1;
      }
    } else if (WAZA_LinkTask(b->flame) == nullptr) {
      b->flame = WAZA_Link(EFT_Make(t, 23, pos[0], pos[1], pos[2]));
      b->smoke = WAZA_Link(EFT_Make(t, 4, pos[0], pos[1], pos[2]));
    }
  }
  return 1;
}

// The frame step ---------------------------------------------------------------------------

int WAZA_Main(TASK* t) {
  // Returns 1 when the skill is over and 0 while it goes on.
  BattleBlock* b = WAZA_Block(t);
  if (b == nullptr) return 1;
  // Hit stop freezes the whole step. A value of 3 holds three calls: the third restarts the
  // animation but still returns, and the fourth steps normally.
  if (b->hitStop > 0) {
    if (--b->hitStop == 0)
      if (SpriteObject* o = Sprite(t)) o->animating = 1;
    b->frozen = 1;
    return 0;
  }
  b->frozen = 0;
  WazaPhase* p = WAZA_CurrentPhase(t);
  if (p == nullptr) {
    WAZA_End(t);
    return 1;
  }
  // Locks are refreshed before the transition checks, which read lock 1's distance and lock 0's
  // target.
  for (int i = 0; i < 3; ++i) ResolveLock(t, p->lock[i], b->lock[i]);
  if (p->lock[0].kind1 != 0) FollowOrigin(t, p->lock[0], b->lock[0]);
  const WazaPhaseFrame* f = WAZA_CurrentFrame(t);
  MekaDataBlock* m = MEKA_Block(t);
  if (m != nullptr && f != nullptr && f->dashAction >= 0 && t->disp != nullptr) {
    // Swaps between the normal and dash animation while a frame is running. It acts only when the
    // action differs, and puts the step index back so that the change of pose does not restart the
    // movement.
    const int action = m->posture != 1 && OnGround(t) ? f->action : f->dashAction;
    if (action >= 0 && t->disp->anim != action) {
      SpriteObject* o = Sprite(t);
      const uint16_t step = o != nullptr ? o->stepIndex() : 0;
      MEKA_SetAnim(1, t, action, 0, 0);
      if (o != nullptr) o->stepIndex() = step;
    }
  }
  const int slot = WAZA_Phase_CheckChange(t);
  if (slot != -99 && !WAZA_Phase_Enter(t, slot)) {
    WAZA_End(t);
    return 1;
  }
  // Must be read again, since the change above may have entered another phase; everything below
  // works on the new one.
  p = WAZA_CurrentPhase(t);
  if (p == nullptr) {
    WAZA_End(t);
    return 1;
  }
  WAZA_Dir_Track(t);
  if (b->shotClass == 2) WAZA_Laser_WaveStep(t);
  WAZA_Speed_TurnBrake(t);
  if (b->shotClass == 0) WAZA_Chip_Track(t);
  WAZA_Scale_Step(t);
  WAZA_Vib_LandStep(t);
  // A bullet's vertical extents follow the pattern now shown, from its box 4, so they change with
  // the animation.
  if (t->type == TT_TAMA) {
    SpriteObject* o = Sprite(t);
    const SpritePattern* pat = o != nullptr ? SPR_GetPattern(o->set, o->pattern + o->patternOffset) : nullptr;
    if (pat != nullptr) {
      b->bodyHeight = static_cast<int16_t>(std::abs(pat->boxes[4].top));
      b->bodyDepth = static_cast<int16_t>(std::abs(pat->boxes[4].bottom));
    }
  }
  // The volley of the phase's own fire record, as its set-up on the fire frame.
  TAMA_UpdateTable[p->fire.shotClass < 3 ? p->fire.shotClass : 0](t);
  if (t->motion != nullptr) {
    const int32_t* pos = t->motion->ipos;
    WAZA_EftSpec_Spawn(t, &p->alwaysEffect, pos[0], pos[1], pos[2]);
  }
  WAZA_Afterimage_Step(t);
  return 0;
}
