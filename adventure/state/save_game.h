// Saving and loading games: the operations the menus, the host commands and
// the battle side call.
#pragma once
#include <cstdint>

// Saves the game to a slot (0..99 the user's, 997 the dive point, 998 the save
// before a battle); diveCaption gives the save the dive-point caption. After
// the dive point a save holds the dive point's state with the current
// equipment, clock and date. 1 saved, 0 (reported) when nothing could be
// saved; the previous file then stays whole.
int AdvSaveGame(int32_t slot, int32_t diveCaption);
// Loads a slot and rebuilds the scene from it. The slot is read and checked
// before anything changes: 0 (reported, nothing changed) for a bad slot.
int AdvLoadGame(int32_t slot);
// Writes the slot again with the current skill block 0 (equipment and
// skills), everything else as stored. The result of the write; 0 (nothing
// changed) for a bad slot.
int AdvRewriteSaveSlot(int32_t slot);
// "Loading.bmp" at the lower right of the render target, presented at once.
void AdvShowLoadingNotice();
// The scene drawn for a thumbnail, scaled to 160 x 120 pixels.
void AdvCaptureThumbnail(uint16_t* pixels /* 160 x 120 */);
// A byte copy of one file over another through the atomic replace; false
// when the source cannot be read or the target written (the target stays).
bool AdvCopySaveFile(const char* from, const char* to);
