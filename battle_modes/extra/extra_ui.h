// What the extra mode's stage menu and results share: the menu's record with
// the element slots, the mode's resources, the background element, the
// stage rows' drawing, and the sound effects they play.
#pragma once
#include <cstdint>

#include "battle_modes/extra/extra.h"
#include "battle_modes/hud/hud.h"
#include "engine/services.h"

constexpr int kHellMenuSlots = 404;
constexpr int kHellHintSlot = 12;  // the first of the 104 hint-character slots

// The menu's record: never cleared, so the list position survives between
// visits. Element slots hold the live tasks of the elements (null when
// absent); the mouse dispatch walks them in order.
struct HellMenuState {
  int32_t state;       // 0..4
  int32_t spriteSet;   // "Bmp\Hell\Menu.spr", -1 none
  int32_t panelBitmap, messageBitmap, numberBitmap;  // MekaPnl.grp, MenuMsg.grp, Num.grp; -1 none
  int32_t firstRow;    // 0..26
  int32_t cursorRow;   // 0..8
  int32_t trackHeight;
  int32_t step;        // pixels per stage on the track, at least 1
  char hint[200];
  TASK* slots[kHellMenuSlots];
};
extern HellMenuState g_HellMenu;

// A pattern task of the mode's sprite set (null without the set).
TASK* HELL_Pattern(int pattern, int32_t x, int32_t y, int priority, int loop = 1);
// A stage row's picture: number plate, number, title strip (the locked title
// for a locked stage).
void HELL_DrawStageRow(DDSurface* dst, int stage);

void HELL_Res_Load();
void HELL_Res_Free();
// 1 when made (or its picture is missing), 0 when a background exists.
int HELL_Bg_Make();
void HELL_Bg_Close();
TASK* HELL_Bg_Task();
// Empties the background slot, leaving the task to end by itself.
void HELL_Bg_Release();
// An element slot of the menu (the results keep their announcement rows in
// hint-character slots 12..19).
TASK*& HELL_Menu_Slot(int slot);

void HELL_Menu_Scroll(int firstRow, int rebuild);
void HELL_Menu_Select(int row);
void HELL_Menu_Decide();

// The results' record: their state, the chosen gauge and their elements.
struct HellResultState {
  int32_t state;   // 0..15
  int32_t chosen;  // 0..5
  HudTaskRef title, subtitle, announce, points;
  HudTaskRef stripes[8];
  HudTaskRef pictures[kHellGauges];
  HudTaskRef panels[kHellGauges];
};
extern HellResultState g_HellResult;

// Plays a sound effect of the menu or the results; the plays of each id are
// counted.
constexpr int kHellSeIds = 182;
extern uint32_t HellSePlays[kHellSeIds];
void HELL_Se(int id);
