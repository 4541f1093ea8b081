// Stand-in for the operation of the standing characters until that class is
// built: the factory makes none, so no register ever holds one and this does
// nothing.
#include "adventure/host/screen_factory.h"

void CharacterPicture_ChangePicture(ScreenObject*, int32_t) {}
