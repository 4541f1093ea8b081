// The adventure frame's own steps, for the start-up and for tests.
#pragma once
#include <cstdint>

class GameState;

// One frame of the play clock: a second every 30 frames, then minutes, hours.
void AdvStepPlayClock(GameState& state);
// The last mouse position and the cursor marks as at start-up.
void AdvResetFrameInput();
// Level 0..256 of a cursor mark: 0 skip, 1 click, 2 voice.
int32_t AdvCursorMarkLevel(int mark);
