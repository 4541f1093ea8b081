// Bitmap fonts: reading "FNT" files (and refusing damaged ones), the mapping
// of characters to glyphs, the five styles, double size, the colour ramp,
// clipping, and numbers drawn from digit strips.
#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include "engine/text/font.h"
#include "engine/text/font_text.h"
#include "platform/debug.h"
#include "tests/engine/sprite_fixture.h"
#include "tests/support/font_files.h"

namespace {

// Every setting of the font module (slots, colours, style, size) lives in the global FNT_State, so
// what a test sets stays in force for its later draws, until TearDown resets it.
class FontTest : public SpriteEnv {
 protected:
  void SetUp() override {
    SpriteEnv::SetUp();
    FNT_Init();
  }
  void TearDown() override {
    FNT_Reset();
    SpriteEnv::TearDown();
  }
  // Loads a font made of glyph rows into a slot.
  void Load(int slot, int w, int h, const fixtures::GlyphRows& rows) {
    const std::vector<uint8_t> f = fixtures::MakeFnt(w, h, rows);
    ASSERT_EQ(FNT_LoadMemory(slot, f.data(), f.size()), 1);
  }
  // The value of columns [x, x + n) of a row read as bits (set where not 0).
  static uint32_t Bits(DDSurface* s, int x, int y, int n) {
    // Column x becomes bit 0, so the leftmost pixel is the lowest bit: ink in columns 0 and 5
    // reads as 0x21. n may be at most 32, the width of the result.
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
      if (Px(s, x + i, y)) v |= 1u << i;
    return v;
  }
};

// A glyph of 4 x 8 (half width of an 8-wide font) with one ink pixel at
// column 1 of row 1, for the letter A only.
uint32_t OneDot(bool full, int index, int row) { return (!full && index == 'A' - 0x20 && row == 1) ? 0x2u : 0u; }

// SelfNamingGlyph makes a drawn glyph tell which one it is: row 0 holds its index + 1 in binary,
// and row 1 has ink at the left in full-width glyphs. The + 1 gives glyph 0 ink as well, so it
// can't pass for nothing drawn.
TEST_F(FontTest, CharactersMapToTheirGlyphsAcrossEveryRangeBoundary) {
  Load(0, 16, 2, fixtures::SelfNamingGlyph);
  struct Case {
    std::string text;
    bool full;
    int glyph;
    // True where the character has no glyph: another is drawn for it (half-width 10, full-width
    // 97) and a debug line reports it.
    bool printed;
  };
  // Inside a range the index grows with the two-byte code taken as a plain number, unused codes
  // included: 0x889F is 532, and 0x9872 - 0x889F = 4051 gives 4583. The next range goes on from
  // there, 0x989F being 4584. The range 0x83BF to 0x83D6 comes last, from 9129, although its codes
  // lie lower.
  const Case cases[] = {
      {"\x20", false, 0, false},        {"\x7F", false, 95, false},       {"\xA0", false, 96, false},
      {"\xB1", false, 113, false},      {"\xDF", false, 159, false},      {"\x0A", false, 10, true},
      {"\x1F", false, 10, true},        {"\x81\x40", true, 0, false},     {"\x81\xFC", true, 188, false},
      {"\x81\xFD", true, 97, true},     {"\x82\x4E", true, 97, true},     {"\x82\x4F", true, 189, false},
      {"\x82\xF1", true, 351, false},   {"\x82\xF2", true, 97, true},     {"\x83\x40", true, 352, false},
      {"\x83\x96", true, 438, false},   {"\x83\x97", true, 97, true},     {"\x83\xBE", true, 97, true},
      {"\x83\xBF", true, 9129, false},  {"\x83\xD6", true, 9152, false},  {"\x83\xD7", true, 97, true},
      {"\x87\x40", true, 439, false},   {"\x87\x9C", true, 531, false},   {"\x87\x9D", true, 97, true},
      {"\x88\x9E", true, 97, true},     {"\x88\x9F", true, 532, false},   {"\x98\x72", true, 4583, false},
      {"\x98\x73", true, 97, true},     {"\x98\x9F", true, 4584, false},  {"\x9F\xFC", true, 6469, false},
      {"\x9F\xFD", true, 97, true},     {"\xE0\x40", true, 6470, false},  {"\xEA\xA2", true, 9128, false},
      {"\xEA\xA3", true, 97, true},     {"\x85\x40", true, 97, true},     {"\x80\x41", true, 97, true},
  };
  for (const Case& c : cases) {
    DDSurface* s = Surface(40, 4, 0);
    plat::debugcapture::Take();
    ASSERT_EQ(FNT_DrawText(s, 0, 0, "%s", c.text.c_str()), 1);
    const uint32_t row0 = Bits(s, 0, 0, 16);
    EXPECT_EQ(static_cast<int>(row0) - 1, c.glyph) << std::hex << (c.text[0] & 0xFF);
    EXPECT_EQ(Px(s, 0, 1) != 0, c.full) << std::hex << (c.text[0] & 0xFF);
    const std::string printed = plat::debugcapture::Take();
    EXPECT_EQ(!printed.empty(), c.printed) << std::hex << (c.text[0] & 0xFF);
    if (c.text == "\x85\x40") {
      char expect[64];
      // The expected line uses the program's own format string; the code is then looked up as a
      // literal too, so a changed format can't hide a wrong number.
      std::snprintf(expect, sizeof expect, font_text::kUnknownFull, 0x85, 0x40, 0x8540);
      EXPECT_NE(printed.find(expect), std::string::npos);
      EXPECT_NE(printed.find("0x8540"), std::string::npos);
    }
    if (c.text == "\x0A") {
      EXPECT_NE(printed.find("0xa"), std::string::npos);
    }
  }
}

TEST_F(FontTest, ALeadByteBeforeTheEndStopsTheText) {
  Load(0, 16, 2, fixtures::SelfNamingGlyph);
  DDSurface* s = Surface(40, 4, 0);
  // Taking the terminator as the second byte of 0x88 would use up 16 columns and go on to the B at
  // column 24, inside the stretch checked below.
  const char text[] = {'A', '\x88', '\0', 'B', '\0'};
  FNT_DrawString(s, 0, 0, text);
  EXPECT_EQ(Bits(s, 0, 0, 8), uint32_t{'A' - 0x20 + 1});
  EXPECT_EQ(Bits(s, 8, 0, 24), 0u);  // nothing after it, and nothing past the terminator
  EXPECT_EQ(FNT_TextWidth(text), 8);
}

TEST_F(FontTest, AdvancesAtNormalAndDoubleSize) {
  Load(2, 12, 12, fixtures::SolidGlyph);
  ASSERT_EQ(FNT_Select(2, 0, 0), 1);
  EXPECT_EQ(FNT_TextWidth("A"), 6);
  EXPECT_EQ(FNT_TextWidth("\x81\x40"), 12);
  // -1 keeps the slot and the style; just the size changes, so each advance doubles.
  FNT_Select(-1, -1, 1);
  EXPECT_EQ(FNT_TextWidth("A"), 12);
  EXPECT_EQ(FNT_TextWidth("\x81\x40"), 24);

  // Drawn: "A" then a full-width space, solid, at double size from 3, 2.
  FNT_SetColours(0x5555, 0x5555, -1);
  DDSurface* s = Surface(64, 32, 0);
  FNT_DrawText(s, 3, 2, "A\x81\x40");
  const uint16_t white = FNT_State.top;
  EXPECT_EQ(Px(s, 3, 2), white);
  // 12 + 24 columns by 24 rows, so the last inked pixel is at 38, 25. The space shows because
  // SolidGlyph fills that glyph too.
  EXPECT_EQ(Px(s, 3 + 36 - 1, 2 + 24 - 1), white);
  EXPECT_EQ(Px(s, 3 + 36, 2), 0);
  EXPECT_EQ(Px(s, 3, 2 + 24), 0);
  EXPECT_EQ(Px(s, 2, 2), 0);
}

// A single dot shows each pass as a pixel of its own. Passes in the third colour go down first, so
// where they meet the text the top colour wins, as at 4, 3 in the doubled bold shadow.
TEST_F(FontTest, StylesDrawTheirPassesAtTheirOffsets) {
  Load(0, 8, 4, OneDot);
  const uint16_t top = 0x1111, third = 0x2222;
  FNT_SetColours(top, top, third);
  struct Case {
    int style, dbl;
    std::vector<std::tuple<int, int, uint16_t>> pixels;  // relative to the text's x, y
  };
  // Style 7 is none of the five and draws like plain. Double size turns the dot into a 2 x 2 block
  // at 2..3, but does not simply double the offsets: the shadow moves 2 columns and 1 row.
  const Case cases[] = {
      {FNT_PLAIN, 0, {{1, 1, top}}},
      {FNT_BOLD, 0, {{1, 1, top}, {2, 1, top}}},
      {FNT_SHADOW, 0, {{2, 2, third}, {1, 1, top}}},
      {FNT_BOLD_SHADOW, 0, {{2, 2, third}, {0, 1, top}, {1, 1, top}}},
      {FNT_OUTLINE, 0, {{0, 1, third}, {2, 1, third}, {1, 0, third}, {1, 2, third}, {1, 1, top}}},
      {7, 0, {{1, 1, top}}},
      {FNT_PLAIN, 1, {{2, 2, top}, {3, 2, top}, {2, 3, top}, {3, 3, top}}},
      // The shadow block at 4..5, 3..4 under the bold blocks at 1..4, 2..3.
      {FNT_BOLD_SHADOW, 1, {{5, 3, third}, {4, 4, third}, {5, 4, third}, {1, 2, top}, {2, 2, top}, {3, 2, top},
                            {4, 2, top}, {1, 3, top}, {2, 3, top}, {3, 3, top}, {4, 3, top}}},
  };
  for (const Case& c : cases) {
    DDSurface* s = Surface(32, 16, 0);
    FNT_Select(0, c.style, c.dbl);
    FNT_DrawText(s, 8, 4, "A");
    size_t set = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) set += Px(s, x, y) != 0;
    // Equal counts, together with each listed pixel in its colour, leave no room for stray ink.
    std::set<std::pair<int, int>> where;
    for (const auto& [x, y, v] : c.pixels) where.insert({x, y});
    EXPECT_EQ(set, where.size()) << "style " << c.style << " double " << c.dbl;
    for (const auto& [x, y, v] : c.pixels)
      EXPECT_EQ(Px(s, 8 + x, 4 + y), v) << "style " << c.style << " double " << c.dbl << " at " << x << "," << y;
  }
}

// At the largest size the extra columns no longer fit a 32-bit row: bold needs 33 and the outline
// 34. The glyph itself covers 10..41 in both directions.
TEST_F(FontTest, LargestGlyphsKeepTheirOutlineAndBoldColumns) {
  Load(0, 32, 32, fixtures::SolidGlyph);
  FNT_SetColours(0x1111, 0x1111, 0x2222);
  DDSurface* s = Surface(80, 80, 0);
  FNT_Select(0, FNT_OUTLINE, 0);
  FNT_DrawText(s, 10, 10, "\x81\x40");
  EXPECT_EQ(Px(s, 9, 10), 0x2222);    // left of the first column
  EXPECT_EQ(Px(s, 42, 41), 0x2222);   // right of the 32nd column, last row
  EXPECT_EQ(Px(s, 10, 42), 0x2222);   // below the 32nd row
  EXPECT_EQ(Px(s, 9, 9), 0);          // outline corners stay blank
  EXPECT_EQ(Px(s, 41, 41), 0x1111);
  DDSurface* b = Surface(80, 80, 0);
  FNT_Select(0, FNT_BOLD, 0);
  FNT_DrawText(b, 10, 10, "\x81\x40");
  EXPECT_EQ(Px(b, 42, 41), 0x1111);   // the bold column right of column 31
  EXPECT_EQ(Px(b, 43, 41), 0);
}

TEST_F(FontTest, ColoursAndTheRamp) {
  Load(0, 8, 8, fixtures::SolidGlyph);
  Load(2, 8, 4, fixtures::SolidGlyph);
  // 0 is stored as 1, and text drawn in 1.
  FNT_SetColours(0, 0, 0);
  EXPECT_EQ(FNT_State.top, 1);
  EXPECT_EQ(FNT_State.bottom, 1);
  EXPECT_EQ(FNT_State.third, 1);
  DDSurface* s = Surface(16, 8, 0);
  FNT_DrawText(s, 0, 0, "A");
  EXPECT_EQ(Px(s, 0, 0), 1);

  // Red to blue over 8 rows: each channel top + (bottom - top) * i / 7.
  const uint16_t red = DD_PackColor(255, 0, 0), blue = DD_PackColor(0, 0, 255);
  FNT_SetColours(red, blue, -1);
  DDSurface* r = Surface(16, 8, 0);
  FNT_DrawText(r, 0, 0, "A");
  for (int i = 0; i < 8; ++i) {
    // The ends are 248, not 255, because a packed colour keeps 5 bits of red and of blue. Row 3
    // gets red 248 - 744 / 7 = 142 and blue 744 / 7 = 106, the divisions dropping the fraction.
    const int rc = 248 + ((0 - 248) * i) / 7, bc = 0 + (248 * i) / 7;
    EXPECT_EQ(Px(r, 2, i), DD_PackColor(static_cast<uint8_t>(rc), 0, static_cast<uint8_t>(bc))) << i;
  }
  // A negative value keeps the colour; another slot gets the ramp of its height.
  FNT_SetColours(-1, -1, 0x3333);
  EXPECT_EQ(FNT_State.top, red);
  EXPECT_EQ(FNT_State.third, 0x3333);
  FNT_Select(2, -1, -1);
  // Font 2 is 4 rows high, so row 3 is already the end of its ramp; over the 8 rows of slot 0 it
  // would still be a mix.
  EXPECT_EQ(FNT_State.ramp[3], blue);

  // Equal top and bottom: one colour, whatever the ramp holds.
  FNT_SetColours(0x4444, 0x4444, -1);
  // Overwrites the ramp on purpose: text that read it would come out in 0x7777.
  for (uint16_t& v : FNT_State.ramp) v = 0x7777;
  DDSurface* e = Surface(16, 8, 0);
  FNT_DrawText(e, 0, 0, "A");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Px(e, 1, i), 0x4444);
}

TEST_F(FontTest, TextIsClippedToTheClipRectangle) {
  Load(0, 8, 8, fixtures::SolidGlyph);
  FNT_SetColours(0x5555, 0x5555, -1);
  DDSurface* s = Surface(32, 32, 0);
  // Position and size: columns and rows 6..15. The text covers columns 4..19 and rows 4..11, so
  // 6..15 by 6..11 remains, 60 pixels.
  DD_SetClip(6, 6, 10, 10);
  FNT_DrawText(s, 4, 4, "AAAA");  // 16 x 8 from 4, 4
  // Opens the clip again, or it would cut away the corner that the second half draws to.
  DD_SetClip(0, 0, 640, 480);
  int set = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (Px(s, x, y)) {
        ++set;
        EXPECT_TRUE(x >= 6 && x < 16 && y >= 6 && y < 12) << x << "," << y;
      }
  EXPECT_EQ(set, 10 * 6);
  // Off the surface's edges at double size.
  DDSurface* e = Surface(8, 8, 0);
  FNT_Select(-1, -1, 1);
  // 16 x 16 from -5, -3 reaches column 10 and row 12, so the 8 x 8 surface is covered from corner
  // to corner.
  FNT_DrawText(e, -5, -3, "\x81\x40");
  EXPECT_EQ(Px(e, 0, 0), FNT_State.top);
  EXPECT_EQ(Px(e, 7, 7), FNT_State.top);
}

TEST_F(FontTest, DamagedFontsAreRefused) {
  const auto good = fixtures::FntBody(8, 4, fixtures::SolidGlyph);
  // Packs into an intact stream that yields one byte too few, whereas truncated loses the end of
  // the stream itself.
  auto shortBody = good;
  shortBody.pop_back();
  auto truncated = fixtures::MakeFntFromBody(8, 4, good);
  truncated.resize(truncated.size() - 5);
  auto badMagic = fixtures::MakeFntFromBody(8, 4, good);
  badMagic[2] = 'X';
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // The header is 7 bytes: three letters, then width and height in two bytes each, low byte first.
  // The files of size 33 carry all the glyph data that size needs, so it is the limit of 32 that
  // refuses them.
  const Case cases[] = {
      {"width 0", fixtures::MakeFntFromBody(0, 4, good)},
      {"height 0", fixtures::MakeFntFromBody(8, 0, good)},
      {"width 33", fixtures::MakeFntFromBody(33, 4, fixtures::FntBody(33, 4, fixtures::SolidGlyph))},
      {"height 33", fixtures::MakeFntFromBody(8, 33, fixtures::FntBody(8, 33, fixtures::SolidGlyph))},
      {"glyph data one byte short", fixtures::MakeFntFromBody(8, 4, shortBody)},
      {"stream cut", truncated},
      {"magic", badMagic},
      {"header cut", {'F', 'N', 'T', 8, 0, 4}},
      {"no stream", {'F', 'N', 'T', 8, 0, 4, 0}},
  };
  // Each refusal is one debug line naming the file and what was wrong.
  auto oneLine = [](const std::string& log, const char* name) {
    size_t ends = 0;
    for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) ++ends;
    return ends == 1 && log.size() >= 2 && log.compare(log.size() - 2, 2, "\r\n") == 0 &&
           log.find(std::string(name) + " was not loaded: ") != std::string::npos;
  };
  plat::debugcapture::Take();
  for (const Case& c : cases) {
    Write("Dat\\Bad.fnt", c.file);
    EXPECT_EQ(FNT_Load(1, SYS_MakePath("Dat\\Bad.fnt")), 0) << c.what;
    EXPECT_EQ(FNT_State.slots[1].loaded, 0) << c.what;
    EXPECT_TRUE(FNT_State.slots[1].data.empty()) << c.what;
    const std::string log = plat::debugcapture::Take();
    EXPECT_TRUE(oneLine(log, "Bad.fnt")) << c.what << ": " << log;
  }
  EXPECT_EQ(FNT_Load(1, SYS_MakePath("Dat\\Missing.fnt")), 0);
  const std::string missing = plat::debugcapture::Take();
  EXPECT_TRUE(oneLine(missing, "Missing.fnt")) << missing;
  Write("Dat\\Good.fnt", fixtures::MakeFntFromBody(8, 4, good));
  EXPECT_EQ(FNT_Load(1, SYS_MakePath("Dat\\Good.fnt")), 1);
  // A half-width row of 4 pixels and a full-width row of 8 each take one byte, so both sizes come
  // to 1 x 4 rows.
  EXPECT_EQ(FNT_State.slots[1].halfSize, 4u);
  EXPECT_EQ(FNT_State.slots[1].fullSize, 4u);
  EXPECT_EQ(FNT_Free(1), 1);
  EXPECT_EQ(FNT_Free(1), 0);
  // The file is good, so it is the slot number that is refused.
  EXPECT_EQ(FNT_Load(16, SYS_MakePath("Dat\\Good.fnt")), 0);
}

TEST_F(FontTest, NumbersFromDigitStrips) {
  // Cells of 4 x 2, each filled with its number + 1.
  DDSurface* strip = Surface(30 * 4, 2, 0);
  DDSurfaceDesc d;
  ASSERT_EQ(DD_Lock(strip, &d), 0);
  // The pitch counts bytes, hence the row address through uint8_t. Cell n holds n + 1, which keeps
  // cell 0 apart from blank ground.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 120; ++x)
      reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) + y * d.pitch)[x] =
          static_cast<uint16_t>(x / 4 + 1);
  DD_Unlock(strip);
  DDSurface* source = strip;
  // The 1 says that the strip has sign cells; strip 1 is the same picture declared without them.
  FNT_SetDigitStrip(0, &source, 1, 0, 0, 4, 2, 5);  // advance 5: a gap column between cells
  FNT_SetDigitStrip(1, &source, 0, 0, 0, 4, 2, 5);
  struct Case {
    const char* what;
    // digits is the width of the field. With sign set, cells 10..19 serve positive numbers and
    // 20..29 negative ones, so -5 is cell 25. pad 1 puts the number at the right of its field; 0
    // puts it at the left and returns the x after its last digit; 2 also draws at the left but
    // returns the starting x.
    int strip, value, digits, sign, zero, pad;
    std::vector<int> cells;  // cell at x 10 + 5 k, -1 none
    int end;
  };
  // The lowest value tests the magnitude 2147483648, one more than an int can hold, so plain
  // negation can't supply its digits.
  const Case cases[] = {
      {"7 in 3, pad 1", 0, 7, 3, 0, -1, 1, {-1, -1, 7}, 25},
      {"7 in 3, pad 0", 0, 7, 3, 0, -1, 0, {7, -1, -1}, 15},
      {"7 in 3, pad 2", 0, 7, 3, 0, -1, 2, {7, -1, -1}, 10},
      {"105 keeps its inner zero", 0, 105, 3, 0, -1, 1, {1, 0, 5}, 25},
      {"-5 with sign cells", 0, -5, 1, 1, -1, 1, {25}, 15},
      {"5 with sign cells", 0, 5, 2, 1, -1, 1, {-1, 15}, 20},
      {"no sign cells in the strip", 1, -5, 1, 1, -1, 1, {5}, 15},
      {"0 with the zero cell", 0, 0, 2, 0, 0, 1, {19, -1, 0}, 25},
      {"0 without it", 0, 0, 2, 0, -1, 1, {-1, 0}, 20},
      {"wider than asked: drawn whole", 0, 1234, 2, 0, -1, 0, {1, 2, 3, 4}, 30},
      {"the lowest value", 0, INT_MIN, 10, 0, -1, 0, {2, 1, 4, 7, 4, 8, 3, 6, 4, 8}, 60},
  };
  for (const Case& c : cases) {
    DDSurface* dst = Surface(80, 2, 0);
    const int32_t end = FNT_DrawNumber(dst, 10, 0, c.strip, c.value, c.digits, c.sign, c.zero, c.pad, 1);
    EXPECT_EQ(end, c.end) << c.what;
    // An expected -1 becomes 0, the value of blank ground, so gaps need no case of their own.
    for (size_t k = 0; k < c.cells.size(); ++k)
      EXPECT_EQ(Px(dst, 10 + 5 * static_cast<int>(k), 1), c.cells[k] + 1) << c.what << " cell " << k;
    EXPECT_EQ(Px(dst, 10 + 5 * static_cast<int>(c.cells.size()), 1), 0) << c.what;
  }
  EXPECT_EQ(FNT_DrawNumber(g_Display.renderTarget, 3, 0, 8, 1, 1, 0, -1, 1, 1), 3);  // no such strip
}

TEST_F(FontTest, ResetFreesEverySlotAndRestoresTheDefaults) {
  Load(3, 8, 4, fixtures::SolidGlyph);
  // Moves each setting off its default first, so one that the reset missed would show.
  FNT_Select(3, 2, 1);
  FNT_SetColours(0x1234, 0x4321, 0x5555);
  FNT_Reset();
  EXPECT_EQ(FNT_State.slots[3].loaded, 0);
  EXPECT_EQ(FNT_State.current, 0);
  EXPECT_EQ(FNT_State.style, 0);
  EXPECT_EQ(FNT_State.doubleSize, 0);
  EXPECT_EQ(FNT_State.top, DD_PackColor(255, 255, 255));
  EXPECT_EQ(FNT_State.bottom, 1);
  EXPECT_EQ(FNT_State.third, 1);
  EXPECT_EQ(FNT_State.ramp[0], FNT_State.top);
  EXPECT_EQ(FNT_State.ramp[31], 1);
}

}  // namespace
