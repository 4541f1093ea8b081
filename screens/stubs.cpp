// Stand-ins for the adventure screens' registrations until the screens are
// built: nothing is ever open.
#include "screens/services.h"

#include "adventure/services.h"

ScreenObject* OpeningMovieScreen;

// Screens the menu bar opens -------------------------------------------------------

// Not built yet: the menu bar reports each and goes on as if it had closed.
ScreenObject* NewEquipmentScreen() { return nullptr; }
ScreenObject* NewReplayMenu() { return nullptr; }
ScreenObject* NewGameOverScreen() { return nullptr; }

// Screens the host commands drive ---------------------------------------------------

// Stand-ins until these screens are built: none is ever made, so these are
// never reached with an object; they do nothing and answer "none".
void AniEffect_StartFade(ScreenObject*, int, int, int, int) {}
void AniEffect_StartMove(ScreenObject*, int, int, int) {}
bool AniEffect_IsFading(const ScreenObject*) { return false; }
void AniEffect_SetShown(ScreenObject*, int) {}
