// The adventure fonts, animations and voice of the message tests: the four
// fonts (half widths 6, 8, 12, 16 and heights 12, 16, 24, 32) with solid
// glyphs for the codes given, "Message.ani", "MenuTitle.ani" and the menus'
// animations with the frames their users draw, and a short voice WAV.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Font index 0..3 as ".fnt" bytes: every code of `codes` gets a glyph whose
// pixels are all ink (3), others are blank.
std::vector<uint8_t> MessageFontBytes(int index, const std::vector<uint32_t>& codes);
// The member names of the four fonts.
const char* MessageFontName(int index);

// "Message.ani": sheet "MessageSheet.bmp" (64 x 32), one sequence whose tick t
// shows frame t, 9 frames: 0, 1 the name tab (16 x 8), 2 .. 7 corner pieces
// (8 x 8), 8 the read mark (8 x 8), each at its own place on the sheet.
std::vector<uint8_t> MessageAniBytes();
// "MenuTitle.ani": sheet "MenuTitleSheet.bmp" (64 x 64), one sequence of two
// captions (64 x 32 each) shown at ticks 0 and 1.
std::vector<uint8_t> MenuTitleAniBytes();
// The menus' animations, each one sequence whose tick t shows frame t:
// "ScrollBar.ani" (sheet "ScrollBarSheet.bmp", 64 x 72): top cap 28 x 28,
// bottom cap 28 x 28 with its hot spot at its bottom, track piece 16 x 40.
// "SelectMenu.ani" ("SelectMenuSheet.bmp", 128 x 64): the face's and the
// plate's left end (82 x 32), joint and right end (3 x 32) and middle piece
// (16 x 32) as frames 0 .. 7 (even the face, odd the plate), then the five
// number icons (12 x 12, centred) as frames 8 .. 12. "Confirmation.ani"
// ("ConfirmationSheet.bmp", 128 x 64): the band's edge (64 x 8), its mark
// (32 x 8), the yes and the no button (64 x 24 each).
std::vector<uint8_t> ScrollBarAniBytes();
std::vector<uint8_t> SelectMenuAniBytes();
std::vector<uint8_t> ConfirmationAniBytes();
// A sheet picture (24-bit ".bmp") of that size whose pixel (x, y) has the
// colour (x * 4, y * 4, 200); no pixel is black.
std::vector<uint8_t> SheetBmpBytes(int32_t width, int32_t height);
// A 16-bit mono PCM WAV of `frames` frames at 22050 Hz.
std::vector<uint8_t> VoiceWavBytes(uint32_t frames = 2205);

}  // namespace testsupport
