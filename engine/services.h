// What the engine core offers its neighbours (the battle world, the battle
// modes, the adventure side, the screens and the editor). Each engine module
// adds its header here.
#pragma once

#include "engine/shell.h"    // program-wide state, game modes, display mode, settings store
#include "engine/sound.h"    // sound device, sound buffers, WAV and ".snd" files
#include "engine/sound_effect.h"  // the sound-effect table and channels
#include "engine/task.h"     // task pool, scheduler, task blocks
#include "engine/utility.h"  // timer, trigonometry, rectangles, data paths, debug print, notices
#include "engine/input.h"        // key state, mouse record, joysticks
#include "engine/pad.h"          // the virtual pad GamePad
#include "engine/skill_block.h"  // the pilot skill blocks
#include "engine/vector.h"       // motion vectors
#include "engine/event_range.h"  // event ranges
#include "engine/display.h"      // display device, render target, pixel format, surfaces
#include "engine/image.h"        // ".grp" and ".bmp" images, surface backups
#include "engine/pack.h"         // the packed stream
#include "engine/sprite.h"        // bitmap table, sprite sets and objects, sprite drawing
#include "engine/step.h"          // step programs of a task's exec slots
#include "engine/cursor.h"        // the game's mouse cursor
#include "engine/debug_monitor.h" // debug switches, the debug-font printer, debug colours
#include "engine/render_pass.h"   // the render-pass task: scene passes, picture slots, scene capture
