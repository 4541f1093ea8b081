// Stand-ins for the operations of the standing characters and the notice
// window until those classes are built: the factory makes neither, so no
// register ever holds one and these do nothing.
#include "adventure/host/screen_factory.h"

void CharacterPicture_ChangePicture(ScreenObject*, int32_t) {}
void NoticeWindow_SetText(ScreenObject*, const char*) {}
