// Animations of the script's presentation objects and the game-over caption,
// for tests and the demo. Every frame's hot spot is its centre.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// "PushStart.ani" over "PushStartSheet.bmp" (192 x 24): sequence 0 tick 0
// the whole sheet.
std::vector<uint8_t> PushStartAniBytes();
// "CardiacBeat.ani" over "CardiacBeatSheet.bmp" (3 x 3): sequence 0 tick 0
// the whole sheet, the trace's point.
std::vector<uint8_t> CardiacBeatAniBytes();
// "GameOver.ani" over "GameOverSheet.bmp" (512 x 72): sequence 0 the eight
// parts, ticks 0..7, each 64 x 64 at x = 64 tick; sequence 1 tick 0 the
// caption, 512 x 8 at y 64.
std::vector<uint8_t> GameOverAniBytes();
constexpr int32_t kGameOverPartSize = 64, kGameOverCaptionWidth = 512, kGameOverCaptionHeight = 8;
// "Emblem.ani" over "EmblemSheet.bmp" (96 x 32): sequence 0 ticks 0 and 1,
// 48 x 32 each, for the script's free animation objects.
std::vector<uint8_t> EmblemAniBytes();
// Those sheets with their member names, in test colours (no pixel is 0).
std::vector<std::pair<std::string, std::vector<uint8_t>>> EffectSheets();

}  // namespace testsupport
