// What the battle data editor offers its neighbours.
#pragma once

// Marks every editor window closed (start-up, after the effects).
void ED_Init();
// Debug hot keys: F9 opens the mech list, F10 the bullet editor.
void ED_MekaList_Open();
void ED_TamaEditor_Open();
