// Members the title screens and the story transitions read, small and
// bright enough to show: each animation over its own sheet (the sheets come
// from TitleSheets), the maker picture and the sounds.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// "TITLE_MENU.ani": sequence 0 the nine items (200 x 24, hot spot at the
// left middle), sequence 1 their highlights (same frames).
std::vector<uint8_t> TitleMenuAniBytes();
// "TITLE_LOGO.ani": sequence 0 of two frames 320 x 96, centred.
std::vector<uint8_t> TitleLogoAniBytes();
// "Demo.ani": sequence 0 one 16 x 16 frame, sequence 1 the card 320 x 120,
// centred.
std::vector<uint8_t> DemoAniBytes();
// "01.ani": sequence 0 the digits 0 and 1 (8 x 12).
std::vector<uint8_t> DigitsAniBytes();
// "Dive3.ani": one 16 x 16 spark; "Dive.ani": sequence 0 one frame,
// sequence 1 two emblem frames 64 x 64, centred.
std::vector<uint8_t> DiveSparksAniBytes();
std::vector<uint8_t> DiveAniBytes();
// The sheets of the animations above, by member name.
std::vector<std::pair<std::string, std::vector<uint8_t>>> TitleSheets();
// A solid picture (24-bit ".bmp").
std::vector<uint8_t> SolidPictureBytes(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b);
// Every member above under its name, with "TITLE_ZEFA2002.bmp" (96 wide,
// makerRows high), "Dive2.bmp" (64 x 64) and the sounds "Title03.wav",
// "Logout.wav", "Abort.wav", "Dive01.wav", "Dive02.wav" and
// "Database02.wav" (short tones).
std::vector<std::pair<std::string, std::vector<uint8_t>>> TitleMembers(int32_t makerRows = 24);

}  // namespace testsupport
