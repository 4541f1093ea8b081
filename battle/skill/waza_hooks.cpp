// What the engine's animator and motion vectors read of a running skill,
// installed once at start-up.
#include "battle/effect/effect.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"

namespace {

// A frame whose wait minimum is 255 loops its sequence; -1 when no skill
// times the owner's steps.
int SkillLoop(TASK* owner) {
  const MekaDataBlock* m = MEKA_Block(owner);
  if (owner->type == TT_MEKA && (m == nullptr || !m->wazaRunning)) return -1;
  const WazaPhaseFrame* f = WAZA_CurrentFrame(owner);
  if (f == nullptr) return -1;
  return f->waitMin == 255 ? 1 : 0;
}

bool PhaseSlowDown(const TASK* mech, int8_t* level0, int8_t* level2) {
  const WazaPhase* p = WAZA_CurrentPhase(const_cast<TASK*>(mech));
  if (p == nullptr) return false;
  *level0 = p->speed.slowOwn;
  *level2 = p->speed.slowKnock;
  return true;
}

int Kind() { return BattleKind; }

}  // namespace

// The battle world's one installer of both hook sets (each call replaces the
// whole set): entries of other battle modules (the effects' animation end,
// the bullets' homing, the extra mode's scaling) belong here as well.
void WAZA_Init() {
  SpriteOwnerHooks sprites;
  sprites.skillLoop = SkillLoop;
  sprites.effectEnded = EFT_AnimEnded;
  SPR_SetOwnerHooks(sprites);
  VecHooks vectors;
  vectors.battleKind = Kind;
  vectors.phaseSlowDown = PhaseSlowDown;
  vectors.scaleSpeed = HELL_Vec_ScaleSpeed;
  vectors.scaleThird = HELL_Vec_ScaleComp2;
  VEC_SetHooks(vectors);
}
