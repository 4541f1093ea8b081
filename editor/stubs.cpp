// Stand-ins for the battle data editor until its dialogs are built.
#include "editor/services.h"

// Stand-in: no editor windows exist to mark closed.
void ED_Init() {}
// Stand-in: no mech list dialog yet.
void ED_MekaList_Open() {}
// Stand-in: no bullet editor dialog yet.
void ED_TamaEditor_Open() {}
