// Stand-ins for the bullets until they are built: the phase engine calls the
// volley set-up on fire frames, the volley update every frame and the chain
// end; none fires anything yet, so no volley has shots left and no chain
// follows a segment.
#include "battle/bullet/tama.h"

int TAMA_Volley_SetupBullet(TASK*) { return 0; }
int TAMA_Volley_SetupLaser(TASK*) { return 0; }
int TAMA_Volley_UpdateBullet(TASK*) { return 0; }
int TAMA_Volley_UpdateLaser(TASK*) { return 0; }

const TamaHandler TAMA_PhaseSetupTable[3] = {TAMA_Volley_SetupBullet, TAMA_Volley_SetupLaser,
                                             TAMA_Volley_SetupLaser};
const TamaHandler TAMA_UpdateTable[3] = {TAMA_Volley_UpdateBullet, TAMA_Volley_UpdateLaser,
                                         TAMA_Volley_UpdateLaser};

void TAMA_Chain_End(TASK*) {}
void TAMA_Laser_Hit(TASK*, int) {}

TamaData* TAMA_Data(TASK* t) {
  return t != nullptr && t->type == TT_TAMA && t->data != nullptr ? static_cast<TamaData*>(t->data) : nullptr;
}
