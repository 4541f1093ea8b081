// Stand-ins for the adventure screens' registrations until the screens are
// built: nothing is ever open.
#include "screens/services.h"

#include "adventure/services.h"

// Screens the menu bar opens -------------------------------------------------------

// Not built yet: the menu bar reports each and goes on as if it had closed.
ScreenObject* NewGameOverScreen() { return nullptr; }
