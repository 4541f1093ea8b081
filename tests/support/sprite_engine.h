// Tear-down shared by the tests that start the sprite engine.
#pragma once

namespace testsupport {

// Shuts the sprite engine and the task pool, then drops every bitmap-table
// reference and surface backup still held, so that the display can be
// released with none of the engine's surfaces left on it.
void ShutSpriteEngine();

}  // namespace testsupport
