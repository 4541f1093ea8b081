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
// "MenuTitle.ani": sheet "MenuTitleSheet.bmp" (64 x 64), sequence 0 of two
// captions (64 x 32 each) shown at ticks 0 and 1 and the back log's caption
// (64 x 16) at tick 2, sequence 1 the close button (32 x 32).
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
// "GameMenu.ani" ("GameMenuSheet.bmp", 256 x 128), sequences as the menu bar
// draws them, tick t showing its frame t: 0 the plate and its glow (240 x 30),
// 1 the icons 0..20 (8 x 8), 2 the labels 0..19 (8 x 12), 3 the status
// pieces 0..3 and 4 the status labels 0..3 (4 x 4), 5 the combo and damage
// marks and the colon (4 x 8), 6 the digits 0..9 (4 x 8: digit d's left
// column lies at sheet x 4d, so its red is 16d), 7 the difficulties 0..3
// (4 x 4, sheet x 4d, hot spot 180, 0), 8 the replay menu's stage label
// (40 x 12) and its up and down arrows (16 x 8, hot spot 8, 4). "SaveMenu.ani" ("SaveMenuSheet.bmp", 640 x 128):
// sequence 0, ticks 0..5: the two row frames (600 x 36), the footer
// (640 x 30), the page-back and page-forward buttons (64 x 24) and the
// result mark (40 x 24). "BackLog.ani" ("BackLogSheet.bmp", 64 x 32):
// sequence 0 the voice mark's three ticks, sequence 1 the line's top-left
// and bottom-right pieces (16 x 16, the second's hot spot at its bottom
// right). "Detail.ani" ("DetailSheet.bmp", 32 x 8): the panel's four corner
// pieces (8 x 8), sequence 0 ticks 0..3. "MenuTitle.ani" also holds a third
// caption (64 x 16) and, as sequence 1, the close button (32 x 32).
std::vector<uint8_t> GameMenuAniBytes();
// "SkillUp.ani" of the result board over "SkillUpSheet.bmp" (256 x 64):
// sequences 0..9 of 23, 4, 7, 4, 1, 1, 11, 2, 1, 1 frames; sequence 4's frame
// is the 129 x 24 experience gauge, sequence 6 the digits 0..9 and the sign
// (8 x 9), the others 8 x 8 pieces with their hot spot at the top left.
std::vector<uint8_t> SkillUpAniBytes();
std::vector<uint8_t> SaveMenuAniBytes();
std::vector<uint8_t> BackLogAniBytes();
std::vector<uint8_t> DetailAniBytes();
// A sheet picture (24-bit ".bmp") of that size whose pixel (x, y) has the
// colour (x * 4, y * 4, 200); no pixel is black.
std::vector<uint8_t> SheetBmpBytes(int32_t width, int32_t height);
// A 16-bit mono PCM WAV of `frames` frames at 22050 Hz.
std::vector<uint8_t> VoiceWavBytes(uint32_t frames = 2205);

}  // namespace testsupport
