// What the engine core offers its neighbours (the battle world, the battle
// modes, the adventure side, the screens and the editor): every engine module
// that they draw, run or play with. Each engine module adds its public header
// here. What stays inside engine/: the blitters' row kernels
// (display/blit_kernel.h), the sprite engine's link for motion vectors and
// event ranges (sprites/sprite_link.h), and the Shift-JIS message tables
// (*_text.h, *_cp932.h).
#pragma once

#include "engine/shell/shell.h"          // program-wide state, game modes, display mode, settings store
#include "engine/shell/utility.h"        // timer, trigonometry, rectangles, data paths, debug print, notices
#include "engine/shell/debug_monitor.h"  // debug switches, the debug-font printer, debug colours
#include "engine/tasks/task.h"           // task pool, scheduler, task blocks
#include "engine/tasks/step.h"           // step programs of a task's exec slots
#include "engine/tasks/vector.h"         // motion vectors
#include "engine/tasks/event_range.h"    // event ranges
#include "engine/tasks/skill_block.h"    // the pilot skill blocks
#include "engine/input/input.h"          // key state, mouse record, joysticks
#include "engine/input/pad.h"            // the virtual pad GamePad
#include "engine/input/cursor.h"         // the game's mouse cursor
#include "engine/sound/sound.h"          // sound device, sound buffers, WAV and ".snd" files
#include "engine/sound/sound_effect.h"   // the sound-effect table and channels
#include "engine/display/display.h"      // display device, render target, pixel format, surfaces
#include "engine/display/blit.h"         // the DD_Blt* blitters and clipping
#include "engine/display/primitive.h"    // runs, lines, boxes and circles
#include "engine/display/image.h"        // ".grp" and ".bmp" images, surface backups
#include "engine/display/pack.h"         // the packed stream
#include "engine/display/render_pass.h"  // the render-pass task: scene passes, picture slots, scene capture
#include "engine/sprites/sprite.h"       // bitmap table, sprite sets and objects, sprite drawing
#include "engine/text/font.h"            // bitmap fonts and text
