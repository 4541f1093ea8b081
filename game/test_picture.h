// The fixed test picture the program draws over every frame when
// VELTRANE_TEST_PICTURE is set, and the pixels a check of it probes. Shared by
// the program and the screenshot checker (tests/screenshot).
#pragma once
#include <cstdint>

namespace test_picture {

struct Box {
  int32_t left, top, right, bottom;  // right and bottom exclusive
  uint8_t r, g, b;                   // 8-bit channels, exact in 565
};

// Coloured rectangles, in picture pixels (640 x 480).
constexpr Box kBoxes[] = {
    {40, 40, 200, 160, 255, 0, 0},
    {240, 40, 400, 160, 0, 255, 0},
    {440, 40, 600, 160, 0, 0, 255},
    {40, 200, 600, 280, 255, 255, 255},
};
// A line of text in font slot 0 (when a font is loaded there), drawn in one
// colour; with solid glyphs of the 10 x 10 font it covers this box.
constexpr char kText[] = "AB";
constexpr Box kTextBox = {60, 320, 70, 330, 255, 255, 0};
// The background around everything: the scene's fill.
constexpr int32_t kBackgroundX = 20, kBackgroundY = 460;

}  // namespace test_picture
