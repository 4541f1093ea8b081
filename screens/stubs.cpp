// Stand-ins for the adventure screens' registrations until the screens are
// built: nothing is ever open.
#include "screens/services.h"

#include "adventure/services.h"
