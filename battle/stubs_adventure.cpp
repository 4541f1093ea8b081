// Stand-ins for the battle world's records and operations that the adventure
// side and the battle data editor use, until the battle world's modules are
// built: records hold their fields, loads report "not loaded", lists stay
// empty. A module that lands replaces its lines.

#include "battle/services.h"

// Bullets --------------------------------------------------------------------------

BulletTable g_BulletTable;

// Stand-in: the bullet table is not loaded, so there is nothing to change or write.
void TAMA_Type_Ins(int) {}
void TAMA_Type_Del(int) {}
void TAMA_Type_Copy(int, int) {}
int TAMA_Data_Save() { return 0; }
int TAMA_Data_Reload() { return 0; }
