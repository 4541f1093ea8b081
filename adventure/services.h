// What the adventure engine offers its neighbours (the engine shell, the
// battle world, the battle modes and the screens). Sections follow the
// adventure modules. What stays inside adventure/: the LZSS and Huffman codecs
// (files/lzss.h, files/huffman.h), the disc locator, the settings file's
// reader and writer (settings/config_file.h), the object manager's lists
// (objects/object_manager.h) and the adventure's debug report (adv_debug.h).
#pragma once
#include <cstdint>

#include "adventure/images/dib_image.h"     // ".bmp" pictures and font sheets
#include "adventure/files/file_stream.h"    // byte streams over files, memory and archive members; paths
#include "adventure/images/image_surface.h"  // drawing surfaces, the image cache; ArchiveGroup
#include "adventure/files/pac_archive.h"    // archives and their members
#include "adventure/objects/ptr_list.h"       // the pointer list of the adventure containers
#include "adventure/objects/screen_object.h"
#include "adventure/script/script_cell.h"    // host-command argument cells
#include "adventure/script/script_host.h"    // the script machine and its host
#include "adventure/runtime/adv_runtime.h"  // program-wide objects: archive groups, caches, fonts, game state
#include "adventure/media/ani_file.h"       // ".ani" animations, sprite cells and the animation bank
#include "adventure/message/message_text.h"  // the text layouter and its glyphs (the screens' plain texts)
#include "adventure/runtime/runtime_functions.h"  // transitions, event pictures, music, the back log
#include "adventure/text/bitmap_font.h"          // the adventure fonts' text drawing
#include "adventure/media/sound_cache.h"         // shared sounds of the main group
#include "adventure/media/movie_player.h"       // movies played into a surface of their own

// ---------------------------------------------------------------------------
// Start-up, frame and shutdown
// ---------------------------------------------------------------------------

// Adventure start-up, after the engine's fonts: 1 on success; 0 (after its own
// message box) when an archive group or an info table is missing.
int AdvInit();
// Adventure shutdown, first step of the engine shutdown; writes the settings.
void AdvExit();
// The adventure frame of game modes 4, 5 and 6 and of the continuous and extra
// modes, after the engine's input step.
void AdvUpdateInput();
// The adventure layers and cursor marks of one frame (render pass 3).
void AdvDrawCursorMarks();

// ---------------------------------------------------------------------------
// Script host
// ---------------------------------------------------------------------------

// The word that holds the script: 1 runs, 0 waits for a battle condition, 16
// is held across a game-mode change; other values belong to the screens.
extern uint32_t AdvWaitMode;
// Set by every AdvUpdateInput: 1 while messages are being skipped.
extern uint32_t AdvSkipping;

using ScriptArgCell = ScriptCell;  // one argument cell of a host command

// The host dispatcher: battle commands 132..208 and 210 go to the director.
int32_t AdvSysCall(int32_t command, ScriptArgCell* args);

// ---------------------------------------------------------------------------
// Game state and saves
// ---------------------------------------------------------------------------

// Writes a save slot (998 = before a battle, "Save999.dat"); 1 saved, 0 when
// nothing could be written (the previous file stays).
int AdvSaveGame(int32_t slot, int32_t caption);

// Words of the game state the battle side reads and writes (0 and ignored
// while there is no game state): the story word (the chapter number), the
// screen-filled flag (a fade left the screen covered with a plain colour) and
// the run-over word (set when a continuous run has ended).
int32_t AdvGetStoryWord();
int32_t AdvGetScreenFilled();
void AdvSetScreenFilled(int32_t value);
int32_t AdvGetRunOverWord();
void AdvSetRunOverWord(int32_t value);
// The game state's result marker (0, or the battle stage reached + 1).
void AdvSetResultMarker(int32_t value);
// Draws the loading picture at the lower right and presents at once.
void AdvShowLoadingNotice();

// ---------------------------------------------------------------------------
// Settings block and info tables
// ---------------------------------------------------------------------------

// g_SystemBlock: difficulty, battle voices, map transparency, ItemOn[28] and
// [29], CgSeenFlags. VisualInfo (EventCgEntry rows).
#include "adventure/settings/info_tables.h"
#include "adventure/settings/system_block.h"

// Writes g_SystemBlock to "Save\Config.dat"; 1, or 0 (reported) when the
// write failed and the previous file stays.
int AdvSaveConfig();
// The virtual pad with the configured key and button tables.
void AdvInitPad();

// ---------------------------------------------------------------------------
// Object manager
// ---------------------------------------------------------------------------

// Adds a screen object to the pending list, resets its fields and runs its
// Init; the manager owns it from then on. Returns the object.
ScreenObject* AdvAddObject(ScreenObject* object, const ObjectParams* params);
// The same, drawn before the objects already in its layer.
ScreenObject* AdvAddObjectFront(ScreenObject* object, const ObjectParams* params);

// ---------------------------------------------------------------------------
// Presentation screens
// ---------------------------------------------------------------------------

// The adventure fonts the screens draw their texts with (AdvFonts).
#include "adventure/text/bitmap_font.h"
// The sounds the screens acquire from AdvSoundCache.
#include "adventure/media/sound_cache.h"
// A screen that freezes the scene under it: the pending objects placed, the
// dead ones swept, the standing characters' fades finished, then the scene
// drawn into the render target as a capture draws it.
void AdvFlushObjects();
void AdvSweepObjects();
void AdvFinishCharacterFades();
void AdvDrawSceneForCapture();
// The heartbeat of the chapter card and the attract card, not yet added (no
// creation record).
ScreenObject* AdvMakeHeartbeat();

// ---------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------

void AdvPlayBgm(int32_t track, int32_t flag);
void AdvStopBgm();
void AdvFadeOutBgm(int32_t time);
void AdvPlayBgmFadeIn(int32_t track, int32_t time, int32_t flag);
// Pause and resume the streamed music (window deactivated and activated).
void AdvPauseBgm();
void AdvResumeBgm();
// Applies a music volume setting (0..128) to the playing stream, if any.
void AdvApplyBgmVolume(int32_t setting);

// ---------------------------------------------------------------------------
// Sound objects
// ---------------------------------------------------------------------------

// The adventure side's sound object (a sound buffer or none, and the loop
// flag). The battle voices make one per voice line and also use its buffer
// directly (status, volume, position).
#include "adventure/media/sound_buffer.h"
#include "adventure/media/sound_cache.h"  // the sounds shared by (archive, name)

// ---------------------------------------------------------------------------
// What the menu bar, the save menu and the back log use
// ---------------------------------------------------------------------------

#include "adventure/runtime/runtime_functions.h"  // transitions, scenario jumps, the back log, event pictures
#include "adventure/state/save_file.h"             // the save list, save files and their thumbnails
#include "adventure/state/save_game.h"             // loading and rewriting a slot
#include "adventure/text/bitmap_font.h"            // the adventure fonts' texts

// The Hide (or Reappear) operation of every message window.
void AdvHideWindows();
void AdvReappearWindows();
// The one-line message box in the middle of the screen (text 17), not yet
// added; it is ActiveBox until it has closed.
ScreenObject* NewAnimatedBox();
// The framed notice box in the lower part of the screen (text 17), not yet
// added; ActiveNotice while it lives; its state is 3 once the text is shown.
ScreenObject* NewNoticeWindow();
// Stops and releases the scene's three sounds (the effect and both ambience
// loops) and forgets them.
void AdvReleaseSceneSounds();
