// What the battle menu's modules share: the three lists' dispatchers and
// handlers, the description panel, and the menu's own bookkeeping.
#pragma once
#include <cstdint>

#include "battle_modes/menu/list_kit.h"

// Mech list.
void BMENU_LoadListGraphics();
void BMENU_FreeListGraphics();
void BMENU_MechList_Decide(int range, TASK* window);
int BMENU_MechList_Cancel();
void BMENU_MechList_OpenView(TASK* window);
void BMENU_MechList_CloseView(TASK* window);
void BMENU_MechList_Return();
void BMENU_MechList_ScrollDown(TASK* window);
void BMENU_MechList_ScrollUp(TASK* window);
void BMENU_MechList_FromThumb(TASK* window);
// Paints the description of roster row v into a 284 x 448 surface.
void BMENU_Panel_Paint(DDSurface* dst, int32_t bitmap, int v);
// The description panel task (type 26) at (x, y), fading in; null when none
// could be made.
TASK* BMENU_Panel_Make(TASK* window, int v, int32_t x, int32_t y, int32_t priority);
void BMENU_Panel_Close();
struct PanelData {
  int32_t x, y;
  uint8_t drawMode;  // 0 plain, 1 alpha at level alpha, 2 not drawn
  int32_t alpha;
};

// Skill and command lists.
int BMENU_SkillList_Run();
int BMENU_CommandList_Run();
void BMENU_SkillList_Decide(int range, TASK* window);

// The menu's own bookkeeping besides BMenuState: what its states loaded
// and the roads back to the commands.
struct BMenuRoads {
  uint8_t mechListCancelled;   // the mech list's own cancel closed it
  uint8_t commandCancelled;    // the command list was cancelled
  uint8_t equipmentShown;      // the weapon-equipment field waits for a cancel
  uint8_t playerLoaded;        // the menu loaded the player mech's data
  uint8_t dispatched;          // the idle state ran its dispatchers this frame
  int32_t loadedRow;           // the row playerLoaded holds
};
extern BMenuRoads BMenuRoad;

// Forgets the demo arena (start-up: nothing is loaded).
void BMENU_Arena_Forget();
// The first placement point of the stage map.
void BMENU_FieldCentre(int32_t* cx, int32_t* cy);
// The player mech's data for the menu's own use (loaded once while it is not
// the opponent) and its release.
void BMENU_PlayerLoad();
void BMENU_PlayerFree();
