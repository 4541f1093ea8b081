// Hit resolution: damage from the attacker's hit record and both pilots'
// values, armour, health bars and defeat, gauges, statistics, sound and
// screen effects, the camera, recoil and blow-away, contact flags.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "adventure/services.h"
#include "battle/bullet/tama.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/random.h"

namespace {

constexpr int kFullBar = 2080;
constexpr int kSkillVector = 3;
constexpr int kKnockVector = 2;
constexpr int kAngle = 256;

// The recoil record each actor's down applies, copied when the down starts.
WazaRecoil g_down[kTaskCount];

bool IsMech(const TASK* t) { return t != nullptr && t->type == TT_MEKA; }

// The live mech of an actor's mech ID.
TASK* Owner(TASK* t) {
  const BattleBlock* b = WAZA_Block(t);
  return b != nullptr ? MEKA_GetLive(static_cast<int>(b->mechId)) : nullptr;
}

TASK* ViewTask(TASK* t) {
  const BattleBlock* b = WAZA_Block(t);
  if (b == nullptr) return nullptr;
  TASK* v = TASK_Get(b->view);
  return v != nullptr && v->type == TT_MAP ? v : nullptr;
}

const WazaRecoil* RecoilToward(const WazaPhase* p, TASK* t) {
  return IsMech(t) ? &p->mechRecoil : &p->bulletRecoil;
}

bool OnGround(TASK* t) { return t->motion->ipos[2] < 1 && t->motion->prev[2] < 1; }

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int32_t SystemWord(size_t at) {
  int32_t v = 0;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&g_SystemBlock) + at, sizeof v);
  return v;
}

void SkillVerticalOff(TASK* t) {
  if (t->motion != nullptr)
    if (MotionVector* v = t->motion->table[kSkillVector]) v->comp[VEC_THIRD].mode = VEC_MODE_OFF;
}

}  // namespace

const WazaRecoil* HIT_DownRecoil(TASK* t) {
  const BattleBlock* b = WAZA_Block(t);
  return b != nullptr && b->downFlag != 0 ? &g_down[t->index] : nullptr;
}

void HIT_SetDown(TASK* t, const WazaRecoil* rec) {
  BattleBlock* b = WAZA_Block(t);
  if (b == nullptr) return;
  if (rec == nullptr) {
    b->downFlag = 0;
    return;
  }
  g_down[t->index] = *rec;
  b->downFlag = 1;
}

void HIT_ClearDown(TASK* t) { HIT_SetDown(t, nullptr); }

void HIT_Contact_Mark(TASK* a, TASK* t) {
  const WazaPhase* p = WAZA_CurrentPhase(a);
  BattleBlock* b = WAZA_Block(a);
  if (p == nullptr || b == nullptr) return;
  if (IsMech(t) && p->contact[1] == 1) b->contactFlags |= 0x02;
  if (!IsMech(t) && p->contact[3] == 1) b->contactFlags |= 0x08;
}

int HIT_Damage_Calc(TASK* a, TASK* t) {
  const WazaPhase* ph = WAZA_CurrentPhase(a);
  const WazaRecord* rec = WAZA_Running(a);
  if (ph == nullptr || rec == nullptr) return 1;
  TASK* ot = Owner(a);
  TASK* pt = Owner(t);
  MekaDataBlock* o = MEKA_Block(ot);
  MekaDataBlock* p = MEKA_Block(pt);
  int64_t A = 10, R = 0;
  if (o != nullptr) {
    A = rec->type != 0 ? o->shootPower : o->strikePower;
    if (BattleKind == 5 || BattleKind == 6) A += 2;
    if (BattleKind == 0 && WAZA_Block(a)->team == 0) {
      const int32_t d = std::max(mSCR_Difficulty_Get(), 0);
      A += d == 0 ? 3 : d == 1 ? 2 : 0;
    }
    if (p != nullptr) {
      R = static_cast<int64_t>(p->comboBonus) * A / 10;
      if (IsMech(t)) {
        int32_t c = ph->hit.comboCorrection;
        if (WAZA_Block(t)->team != 0) c = (c * 3) >> 2;
        p->comboBonus = Clamp32(static_cast<int64_t>(p->comboBonus) + c);
      }
    }
  }
  int64_t D = std::max<int64_t>(ph->hit.power * A / 10 - R, ph->hit.minPower);
  const uint16_t bonus = WAZA_Block(a)->specialBonus;
  if (bonus != 0) D += D * bonus / 130;
  if (p != nullptr) {
    D += D * p->heat / 130;
    D = D * (100 - static_cast<int64_t>(p->defence)) / 100;
    if (p->guard != 0) D >>= 4;
  }
  if (o != nullptr && o->type == 4 && BattleKind == 0) {
    TASK* player = MEKA_GetLive(0);
    if (player != nullptr && WAZA_Block(player)->team == WAZA_Block(ot)->team) {
      if (SystemWord(14952) != 0) {
        D -= D / 4;
      } else if (SystemWord(14956) != 0) {
        D >>= 3;
      } else {
        D >>= 1;
      }
    }
  }
  // Large powers and rates reach beyond 16 bits: the damage is held in 32.
  return Clamp32(std::max<int64_t>(D, 1));
}

void HIT_Armour_Sub(TASK* a, TASK* t, int d) {
  BattleBlock* tb = WAZA_Block(t);
  const WazaPhaseFrame* f = WAZA_CurrentFrame(t);
  if (tb == nullptr) return;
  if (!tb->running || f == nullptr) {
    tb->armour = -1;
    return;
  }
  const int r = f->armourRate;
  if (r > 0) {
    tb->armour = static_cast<int16_t>(tb->armour - d / r);
  } else if (r == 0) {
    tb->armour = -1;
  } else if (r == -99) {
    tb->armour = -2;
  } else if (r > -99) {
    const WazaPhase* ap = WAZA_CurrentPhase(a);
    uint32_t product = static_cast<uint32_t>(r) * static_cast<uint32_t>(d) * static_cast<uint32_t>(d);
    if (ap != nullptr && (ap->hit.flags & 0x08)) product *= 2;
    tb->armour = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(static_cast<uint16_t>(tb->armour)) -
                                                            (product & 0xFFFF)));
  }
}

int HIT_Damage_Apply(TASK* a, TASK* t, int d) {
  TASK* ot = Owner(a);
  MekaDataBlock* o = MEKA_Block(ot);
  if (o != nullptr && o->barsLeft >= 0 && !o->specialUsed) MEKA_AddSpecial(ot, d * (o->type == 4 ? 4 : 2));
  MekaDataBlock* m = MEKA_Block(t);
  if (m == nullptr) return 0;
  if (m->barsLeft < 0) return 2;
  const int oldHealth = m->health, oldBars = m->barsLeft;
  int32_t health = m->health - d;
  int32_t bars = m->barsLeft;
  while (health < 1) {
    if (bars < 0) break;
    --bars;
    if (bars >= 0) {
      health += kFullBar;
    } else {
      health = 0;
    }
  }
  m->health = static_cast<int16_t>(std::clamp(health, 0, 32767));
  m->barsLeft = static_cast<int16_t>(bars);
  GAUGE_Damage_Add(t, oldHealth, oldBars, d);
  const BattleBlock* ab = WAZA_Block(a);
  if (WAZA_LinkTask(ab->lock[1].target) == t) GAUGE_Delay_Set(t, 50);
  const int before = oldHealth >> 4, after = static_cast<int>((static_cast<int64_t>(oldHealth) - d) >> 4);
  if (before != after) GAUGE_Popup_Make(t, before, after);
  MEKA_AddSpecial(t, d * (m->type == 4 ? 2 : 1));
  return m->barsLeft < 0 ? 1 : 0;
}

void HIT_Defeat_Blow(TASK* a, TASK* t) {
  const WazaPhase* p = WAZA_CurrentPhase(a);
  BattleBlock* tb = WAZA_Block(t);
  if (p == nullptr || tb == nullptr) return;
  const WazaRecoil* rec = RecoilToward(p, t);
  HIT_SetDown(t, rec);
  if (IsMech(t)) VOICE_Play(t, 9, -1);
  tb->downTimer = 127;
  tb->tumbleStep = 0;
  tb->landingStep = -1;
  if (MekaDataBlock* m = MEKA_Block(t)) m->queuedSlot = -1;
  tb->verticalSpeed = OnGround(t) && rec->launch < 1 ? 768 : rec->launch * kAngle;
  tb->blowAway = std::max<uint16_t>(tb->blowAway, 100);
  SkillVerticalOff(t);
  MEKA_SetAnim(1, t, 2, 1, 0);
  if (BattleKind != 3 && tb->team == 0) {
    mSCR_Event_SetFired(-1);
    mSCR_Event_Check(2, static_cast<int>(tb->mechId), 1);
  }
}

void HIT_Launch(TASK*, TASK* t, int32_t speed, int kind) {
  BattleBlock* tb = WAZA_Block(t);
  tb->verticalSpeed = speed;
  tb->blowAway = 100;
  if (kind == 4) {
    MEKA_SetAnim(1, t, 2, 1, 0);
  } else if (!tb->running) {
    MEKA_SetAnim(1, t, 26, 1, 0);
  }
}

void HIT_Recoil_Set(TASK* a, TASK* t, int kind) {
  const WazaPhase* p = WAZA_CurrentPhase(a);
  BattleBlock* tb = WAZA_Block(t);
  if (p == nullptr || tb == nullptr || t->motion == nullptr) return;
  const WazaRecoil& rec = *RecoilToward(p, t);
  const int32_t* tp = t->motion->ipos;
  int angle = -1;
  auto from = [&](TASK* s) {
    if (s != nullptr && s->motion != nullptr) angle = MTH_GetAngle(s->motion->ipos[0], s->motion->ipos[1], tp[0], tp[1]);
  };
  switch (rec.direction) {
    case 1: from(a); break;
    case 2: angle = a->motion->direction; break;
    case 3: from(WAZA_LinkTask(a->work[kTamaLinkParent])); break;
    case 4: from(Owner(a)); break;
    default: break;
  }
  MotionVector* v = t->motion->table[kKnockVector];
  if (v != nullptr) {
    v->used = 1;
    v->on = 1;
    v->life = 0;
    const int32_t start = rec.speed[0] + ((rec.flags & 1) ? a->motion->speed * kAngle : 0);
    VEC_SetRamp(t, kKnockVector, VEC_SPEED, start, rec.speed[1], 0, rec.speed[2]);
    v->comp[VEC_SPEED].mode = VEC_MODE_FREE_AT_TARGET;
    if (angle >= 0) {
      MotionComponent& c = v->comp[VEC_DIR];
      c.mode = VEC_MODE_SHORTEST;
      c.start = c.base = c.current = angle * kAngle;
      c.offset = c.step = 0;
    }
    v->comp[VEC_ANGLE2].mode = VEC_MODE_OFF;
  }
  if (kind == 4) {
    HIT_SetDown(t, &rec);
    if (t->exec[3] != nullptr) TASK_Func_Change(t, 3, 0);
    MekaDataBlock* m = MEKA_Block(t);
    if (m != nullptr) m->queuedSlot = -1;
    if (m != nullptr && m->barsLeft < 0) return;
    if (t->motion->ipos[2] >= 1) {
      int add = rec.count - tb->airRecoil;
      if (rec.count > p->hit.hitScale) add = std::min<int>(add, p->hit.hitScale);
      if (m != nullptr) add += add * m->heat / 130;
      tb->downTimer = static_cast<int16_t>(std::clamp(tb->downTimer + std::max(add, 0), 0, 32767));
      tb->airRecoil = static_cast<int8_t>(std::min(tb->airRecoil + rec.count / (m != nullptr && m->type == 4 ? 8 : 4), 127));
    } else {
      tb->downTimer = rec.count;
    }
  }
  tb->tumbleStep = 0;
  tb->landingImpact = -1;
}

int HIT_Recoil_Mech(TASK* a, TASK* t) {
  const WazaPhase* p = WAZA_CurrentPhase(a);
  BattleBlock* tb = WAZA_Block(t);
  MekaDataBlock* m = MEKA_Block(t);
  if (p == nullptr || tb == nullptr || m == nullptr) return kHitHit;
  const WazaRecoil& rec = p->mechRecoil;
  const bool defeated = m->barsLeft < 0;
  if (tb->armour <= 0 && !defeated) {
    if ((p->hit.flags & 0x04) || p->hit.power >= 600) {
      VOICE_Play(t, 5, -1);
    } else if (plat::Rand() % 100 < p->hit.hurtVoice) {
      VOICE_Play(t, 4, -1);
    }
  }
  tb->idleContact[4] = tb->idleContact[5] = tb->idleContact[6] = 1;
  if (rec.direction == 0 && !defeated) return kHitHit;
  const int result =
      ((tb->armour <= 0 && m->guard == 0 && rec.count > 0) || tb->downTimer > 0 || defeated) ? kHitInterrupted : kHitHit;
  HIT_Recoil_Set(a, t, result);
  const bool down = m->motionState == 6;
  if (tb->armour <= 0) {
    tb->minHeight = 0;
    tb->blowAway = static_cast<uint16_t>(std::min(tb->blowAway + rec.blowAway, 65535));
  }
  auto nudge = [&] {
    if (t->motion->ipos[2] == 0) {
      t->motion->pos[2] = 1 << 16;
      t->motion->ipos[2] = 1;
    }
  };
  if (!defeated && !down) {
    if (tb->blowAway < 100 && OnGround(t)) {
      if (result == kHitInterrupted) MEKA_SetAnim(1, t, 0, 1, 0);
      return result;
    }
    if (!(OnGround(t) && rec.launch < 1)) HIT_Launch(a, t, rec.launch * kAngle, result);
    nudge();
  } else if (!defeated) {
    tb->motionCounter = 0;
    if (rec.launchDown < 1) {
      tb->downTimer = 0;
      HIT_ClearDown(t);
      MEKA_SetAnim(1, t, 50, 1, 0);
    } else {
      MEKA_SetMotion(t, 0);
      HIT_Launch(a, t, rec.launchDown * kAngle, result);
    }
  } else if (!down) {
    tb->downTimer = 127;
    MEKA_SetMotion(t, 0);
    int32_t s = rec.launch * kAngle;
    if (OnGround(t)) s = std::max(s, 512);
    HIT_Launch(a, t, s, 4);
  } else if (rec.launchDown < 2) {
    tb->downTimer = 0;
    HIT_ClearDown(t);
    MEKA_SetAnim(1, t, 50, 1, 0);
    tb->motionCounter = 0;
  } else {
    tb->downTimer = 127;
    MEKA_SetMotion(t, 0);
    HIT_Launch(a, t, rec.launchDown * kAngle, 4);
  }
  return result;
}

int HIT_Recoil_Bullet(TASK* a, TASK* t) {
  const WazaPhase* p = WAZA_CurrentPhase(a);
  BattleBlock* tb = WAZA_Block(t);
  if (p == nullptr || tb == nullptr) return kHitHit;
  const WazaRecoil& rec = p->bulletRecoil;
  if (rec.direction == 0) return kHitHit;
  const int result = tb->armour <= 0 && rec.count > 0 ? kHitInterrupted : kHitHit;
  HIT_Recoil_Set(a, t, result);
  const int acc = tb->blowAway + rec.blowAway;
  if (acc >= 100) {
    tb->blowAway = 100;
    tb->verticalSpeed = rec.launch * kAngle;
    SkillVerticalOff(t);
  } else {
    tb->blowAway = static_cast<uint16_t>(acc);
  }
  return result;
}

void HIT_Quake(TASK* a, TASK* t, int32_t x, int32_t y, int32_t z, int kind) {
  const WazaPhase* p = WAZA_CurrentPhase(a);
  if (p == nullptr) return;
  TASK* view = ViewTask(a);
  if (view == nullptr) view = ViewTask(t);
  const int32_t P = p->hit.power, wait = p->hit.hitWait;
  int32_t base, frames;
  switch (kind) {
    case 0: base = P >> 4, frames = wait; break;
    case 1: base = P >> 2, frames = std::max(wait * 2, 3); break;
    case 2: base = P >> 3, frames = wait; break;
    default:
      if (IsMech(a) && IsMech(t)) {
        base = (P >> 3) & ~1;
        frames = std::max(wait * 2, 1);
      } else {
        base = P >> 5;
        frames = wait;
      }
      break;
  }
  if (view != nullptr) {
    base = std::max(base, 8);
  } else {
    base = std::max(base, 0) >> 1;
    frames = 0;
  }
  Map_QuakeViewsAt(x, y - z, frames, (p->hit.vibration + 1) * base);
}

void HIT_Zoom(TASK* a, TASK* t) {
  const WazaPhase* p = WAZA_CurrentPhase(a);
  if (p == nullptr || p->hit.zoom.type == 0) return;
  TASK* view = ViewTask(a);
  if (view == nullptr) view = ViewTask(t);
  if (view != nullptr) Map_SetViewZoom(view, p->hit.zoom.initial[0], p->hit.zoom.final_[0], p->hit.zoom.step[0], 8);
}

int HIT_Apply(TASK* a, TASK* t, int32_t x, int32_t y, int32_t z) {
  const WazaPhase* p = WAZA_CurrentPhase(a);
  BattleBlock* ab = WAZA_Block(a);
  BattleBlock* tb = WAZA_Block(t);
  if (p == nullptr || ab == nullptr || tb == nullptr) return 0;
  const WazaHit& hit = p->hit;
  const bool mechTarget = IsMech(t);
  int result = 0;
  int quake = 0;
  int d = 0;
  if (hit.flags & 0x20) {
    if (mechTarget && hit.attribute != 0) BAT_Status_Toggle(t, hit.attribute);
  } else {
    d = HIT_Damage_Calc(a, t);
    HIT_Armour_Sub(a, t, d);
    if (tb->armour > 0) {
      if (mechTarget) {
        BAT_Status_Toggle(t, 5);
        SE_Play(149, 0);
        for (int n = 0; n < plat::Rand() % 3 + 1; ++n) EFT_Make(t, 25, x, y, z);
      }
      const WazaPhase* tp = WAZA_CurrentPhase(t);
      if (tp != nullptr && (tp->flags & 0x04)) {
        tb->hitStop = static_cast<uint16_t>(hit.hitScale + (plat::Rand() & 1) + (IsMech(a) ? 1 : 0));
        if (tb->hitStop > 0)
          if (SpriteObject* o = SPR_GetObject(t->disp != nullptr ? t->disp->sprite : -1)) o->animating = 0;
      }
      d >>= 3;
      result |= kHitDeflected;
      quake = 3;
    } else {
      if (mechTarget) BAT_Status_Toggle(t, hit.attribute);
      quake = 0;
    }
    ++ab->hitsLanded;
    if (mechTarget) {
      const int r = HIT_Damage_Apply(a, t, d);
      if (r == 1) {
        HIT_Defeat_Blow(a, t);
        MEKA_HitDefeatTimer(a, t);
        Map_SetQuakeDecay(nullptr, 2048);
        SE_Play(33, 0);
        result |= kHitInterrupted;
        quake = 1;
      } else if (r == 2) {
        MEKA_HitDefeatTimer(a, t);
        Map_SetQuakeDecay(nullptr, 1536);
        SE_Play(33, 0);
        result |= kHitInterrupted;
        quake = 2;
      }
      // Statistics.
      TASK* ot = Owner(a);
      MekaDataBlock* o = MEKA_Block(ot);
      const WazaRecord* rec = WAZA_Running(a);
      if (o != nullptr) {
        o->comboHits = static_cast<int16_t>(o->comboHits + 1);
        o->comboDamage = Clamp32(static_cast<int64_t>(o->comboDamage) + d);
        if (o->type != 4) {
          if (BattlePractice != 1 && BattleKind != 7 && o->skillBlock != nullptr) {
            PilotSkillBlock& psb = *o->skillBlock;
            if (r == 1) ++psb.defeats;
            psb.bestComboHits = std::max<uint32_t>(psb.bestComboHits, static_cast<uint16_t>(o->comboHits));
            psb.bestComboDamage = std::max<uint32_t>(psb.bestComboDamage, static_cast<uint32_t>(o->comboDamage));
          }
          const int slot = ab->equipSlot;
          if (slot >= 0 && slot < kMekaAttackSlots) {
            ++o->slotHits[slot];
            o->slotDamage[slot] = Clamp32(static_cast<int64_t>(o->slotDamage[slot]) + d);
            o->slotBattleDamage[slot] = Clamp32(static_cast<int64_t>(o->slotBattleDamage[slot]) + d);
            HUD_SkillPanel_ClearRow(slot);
            HUD_SkillPanel_DrawNums(slot);
          }
        }
        const BattleBlock* ob = WAZA_Block(ot);
        if (ob != nullptr && ab->equipSlot == ob->equipSlot && rec != nullptr && rec->type == 0) o->chainFlag = 1;
      }
      MekaDataBlock* tm = MEKA_Block(t);
      if (BattlePractice != 1 && BattleKind != 7 && tm != nullptr && tm->type != 4 && tm->skillBlock != nullptr)
        tm->skillBlock->damageTaken += static_cast<uint32_t>(d);
      if (hit.flags & 0x02) SE_Play(39, 0);
    }
  }
  if (mechTarget) {
    result |= HIT_Recoil_Mech(a, t);
  } else {
    result |= HIT_Recoil_Bullet(a, t);
  }
  if (hit.se > 0) SE_Play(hit.se, 0);
  const int r1 = plat::Rand() % 17;
  const int r2 = plat::Rand() % 17;
  WAZA_EftSpec_Spawn(a, mechTarget ? &hit.mechEffect : &hit.bulletEffect, x - r2 + 8, y - r1 + 8, z);
  if (IsMech(a) || mechTarget) {
    if (mechTarget) HIT_Quake(a, t, x, y, z, quake);
    HIT_Zoom(a, t);
  }
  if (p->camera.mode == 2 && mechTarget) {
    for (TASK* view : {ViewTask(a), ViewTask(t)}) {
      if (view == nullptr) continue;
      Map_SetViewTarget(view, 1, -999, -999, -999);
      Map_SetViewPointB(view, x, y - z);
      Map_SetViewSpeed(view, 64, 32, 2);
    }
  }
  a->work[kTamaLinkHit] = WAZA_Link(t);
  HIT_Contact_Mark(a, t);
  if (a->type == TT_TAMA && ab->shotClass != 0) TAMA_Laser_Hit(a, p->contact[mechTarget ? 1 : 3] != 0 ? 1 : 0);
  mSCR_Event_Check(1, static_cast<int>(tb->mechId), 1);
  return result;
}
