// The adventure's two words that the battle side shares: the wait mode of
// the script and the skip word.
#include "adventure/services.h"

uint32_t AdvWaitMode;
uint32_t AdvSkipping;
