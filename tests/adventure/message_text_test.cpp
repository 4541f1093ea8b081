// Message layout: text speed delays, punctuation waits, line breaking with
// closing marks and opening brackets, annotations, page breaks and timed
// waits by kind, control codes, Shift-JIS byte ranges, and the unguarded
// cases of the text kept inside its buffers.
#include "adventure/message/message_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/host/host.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/services.h"
#include "adventure/settings/system_block.h"
#include "adventure/text/bitmap_font.h"
#include "tests/support/message_fixtures.h"

namespace {

// Shift-JIS characters of the tests.
#define A "\x82\xa0"      // あ
#define I "\x82\xa2"      // い
#define U "\x82\xa4"      // う
#define KAN "\x8a\xbf"    // 漢
#define JI "\x8e\x9a"     // 字
#define KA "\x82\xa9"     // か
#define COMMA "\x81\x41"  // 、
#define STOP "\x81\x42"   // 。
#define OPEN "\x81\x75"   // 「

std::vector<uint32_t> Codes() {
  std::vector<uint32_t> c;
  for (uint32_t b = 0x20; b < 0x7F; ++b) c.push_back(b);
  for (uint32_t k : {0x82a0u, 0x82a2u, 0x82a4u, 0x8abfu, 0x8e9au, 0x82a9u, 0x8141u, 0x8142u, 0x8175u, 0x8140u,
                     0x955cu})
    c.push_back(k);
  return c;
}

class MessageTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SystemBlockDefaults(g_SystemBlock);
    g_SystemBlock.PunctuationWait = 1;
    for (int i = 0; i < kAdvFontCount; ++i) {
      fonts_[i] = std::make_unique<BitmapFont>();
      const std::vector<uint8_t> bytes = testsupport::MessageFontBytes(i, Codes());
      ASSERT_EQ(fonts_[i]->ReadBytes(bytes.data(), bytes.size()), 1);
      AdvFonts[i] = fonts_[i].get();
    }
    AdvCreateObjectManager();
    MessageText::singleByteParity = 0;
    AdvWaitMode = kWaitClick;
    WaitTarget = WaitCount = 0;
    SkipActive = 0;
    PageMarker = nullptr;
  }
  void TearDown() override {
    AdvDestroyObjectManager();
    for (BitmapFont*& f : AdvFonts) f = nullptr;
    for (ScreenObject*& o : TextAreas) o = nullptr;
    for (ScreenObject*& o : FaceIcons) o = nullptr;
    PageMarker = nullptr;
  }

  // A text at (100, 50) in font 1 (full width 16, height 16).
  MessageText* Make(const std::string& text, int32_t kind = kTextWindow, int32_t speed = 2, int32_t lineWidth = 0,
                    int32_t speaker = 0) {
    ObjectParams p;
    p[0] = speaker;
    p[1] = 0;
    p[2] = 100;
    p[3] = 50;
    p[8] = 0xFFFF;
    p[9] = kind;
    p[10] = lineWidth;
    p[11] = 1;
    p[12] = speed;
    p.SetText(17, text.c_str());
    return static_cast<MessageText*>(AdvAddObject(new MessageText, &p));
  }
  static std::vector<int32_t> Delays(const MessageText* t) {
    std::vector<int32_t> d;
    for (int32_t i = 0; i < t->GlyphCount(); ++i) d.push_back(t->GlyphAt(i)->progress);
    return d;
  }
  static std::vector<int32_t> Lines(const MessageText* t) {
    std::vector<int32_t> d;
    for (int32_t i = 0; i < t->GlyphCount(); ++i) d.push_back(t->GlyphAt(i)->lineNumber);
    return d;
  }

  std::unique_ptr<BitmapFont> fonts_[kAdvFontCount];
};

TEST_F(MessageTextTest, StartDelaysFollowSpeedAndPunctuation) {
  struct Case {
    const char* name;
    std::string text;
    int32_t speed;
    int32_t punctuation;
    std::vector<int32_t> delays;
  };
  const Case cases[] = {
      {"speed 0: four frames a character", A I U, 0, 1, {0, 4, 8}},
      {"speed 4: the whole page at once", A I U, 4, 1, {0, 0, 0}},
      {"speed 9 counts as all at once", A I U, 9, 1, {0, 0, 0}},
      {"speed 3 halves", A I U A I, 3, 1, {0, 0, 1, 1, 2}},
      {"comma waits three steps", A COMMA I, 2, 1, {0, 1, 4}},
      {"full stop waits five", STOP I, 2, 1, {0, 5}},
      {"no wait with the setting off", A COMMA I, 2, 0, {0, 1, 2}},
      {"no wait after @m", "@m2" A COMMA I, 4, 1, {0, 1, 2}},
      {"single bytes count every second one", "abcd", 2, 1, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    MessageText::singleByteParity = 0;
    g_SystemBlock.PunctuationWait = c.punctuation;
    const MessageText* t = Make(c.text, kTextWindow, c.speed);
    EXPECT_EQ(Delays(t), c.delays) << c.name;
  }
}

TEST_F(MessageTextTest, LineBreakingKeepsTheLastPlaceForClosingMarks) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int32_t> lines;
  };
  // Line width 64 with 16-pixel characters: the third place of a line is kept
  // for a closing mark or the character after an opening bracket.
  const Case cases[] = {
      {"plain: two and then a new line", A I U, {1, 1, 2}},
      {"a closing mark takes the last place", A I STOP, {1, 1, 1}},
      {"after an opening bracket", A OPEN U, {1, 1, 1}},
      {"a full line breaks whatever follows", A OPEN U STOP, {1, 1, 1, 2}},
      // With room for three, a character followed by two closing marks goes
      // down with them.
      {"character and two closing marks move down", A I U STOP STOP, {1, 1, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    const MessageText* t = Make(c.text, kTextWindow, 2, c.name[0] == 'c' ? 80 : 64);
    EXPECT_EQ(Lines(t), c.lines) << c.name;
  }
}

TEST_F(MessageTextTest, LinesAdvanceByKind) {
  // Font 0 is 12 high, font 1 16: a window line takes 12 + 16 + 3.
  const MessageText* w = Make(A "@n" I);
  EXPECT_EQ(w->GlyphAt(0)->y, 50 + 13);
  EXPECT_EQ(w->GlyphAt(1)->y, 50 + 13 + 31);
  EXPECT_EQ(w->GlyphAt(1)->x, 100);
  EXPECT_EQ(w->totalHeight, 2 * 31);
  const MessageText* plain = Make(A "@n" I, kTextPlain);
  EXPECT_EQ(plain->GlyphAt(0)->y, 50);
  EXPECT_EQ(plain->GlyphAt(1)->y, 50 + 19);
}

TEST_F(MessageTextTest, AnnotationsCentreOverTheirBase) {
  // Base "漢" (16 wide) under "かかか" (three 12-wide font 0 characters, 36).
  const MessageText* t = Make("@r" KAN "@" KA KA KA "@" A);
  ASSERT_EQ(t->GlyphCount(), 5);
  const Glyph* base = t->GlyphAt(0);
  EXPECT_EQ(base->x, 100 + (36 - 16) / 2);
  EXPECT_EQ(base->fontIndex, 1);
  for (int i = 1; i <= 3; ++i) {
    const Glyph* r = t->GlyphAt(i);
    EXPECT_EQ(r->fontIndex, 0);
    EXPECT_EQ(r->x, 100 + 12 * (i - 1));
    EXPECT_EQ(r->y, base->y - 12 - 1);
    EXPECT_EQ(r->glyphHeight, 12);
  }
  EXPECT_EQ(t->GlyphAt(4)->x, 100 + 36);
  EXPECT_EQ(t->PlainText(), KAN A);  // annotations stay out of the plain text
  // The last annotation glyph carries the end of the annotation.
  EXPECT_EQ(t->GlyphAt(3)->markerX, 136);
}

TEST_F(MessageTextTest, AnAnnotationPastTheLineEndGoesDownWhole) {
  const MessageText* t = Make(A "@r" KAN JI "@" KA KA KA "@", kTextWindow, 2, 64);
  ASSERT_EQ(t->GlyphCount(), 6);
  EXPECT_EQ(Lines(t), (std::vector<int32_t>{1, 2, 2, 2, 2, 2}));
  EXPECT_EQ(t->GlyphAt(1)->x, 100 + (36 - 32) / 2);
}

TEST_F(MessageTextTest, PageBreaksAndTimedWaitsByKind) {
  // A page break stops a window text; the click at its end finishes it.
  MessageText* t = Make(A "@p");
  EXPECT_FALSE(t->Complete());
  for (int32_t i = 0; i < t->GlyphCount(); ++i) t->GlyphAt(i)->ShowNow();
  EXPECT_EQ(t->Advance(), 1);

  MessageText* two = Make(A "@p" I);
  EXPECT_EQ(two->GlyphCount(), 1);
  EXPECT_EQ(two->Advance(), 0);  // shows the page at once
  EXPECT_EQ(two->Advance(), 0);  // lays out the next page
  EXPECT_EQ(two->GlyphCount(), 2);
  two->GlyphAt(1)->ShowNow();
  EXPECT_EQ(two->Advance(), 1);

  // The back log passes over page breaks.
  EXPECT_TRUE(Make(A "@p" I, kTextBackLog)->Complete());

  // A timed wait holds a window text and asks for the voice wait ...
  WaitTarget = 5;
  const MessageText* w = Make(A "@w1500" I);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitVoicePoint));
  EXPECT_EQ(WaitCount, 1500);
  EXPECT_EQ(WaitTarget, 0);
  EXPECT_EQ(w->GlyphCount(), 1);
  // ... and is passed over in a name plate.
  AdvWaitMode = kWaitClick;
  const MessageText* plate = Make(A "@w1500" I, kTextNamePlate);
  EXPECT_EQ(AdvWaitMode, static_cast<uint32_t>(kWaitClick));
  EXPECT_EQ(plate->GlyphCount(), 2);
  EXPECT_TRUE(plate->Complete());
}

TEST_F(MessageTextTest, ControlCodesAndByteRanges) {
  struct Case {
    const char* name;
    std::string text;
    std::string plain;
    int32_t glyphs;
  };
  const Case cases[] = {
      {"unknown letters are skipped", A "@z" I "@", A I, 2},
      {"'@' as a trail byte is no code", "\x81\x40" "a", "\x81\x40" "a", 2},
      {"'\\' as a trail byte", "\x95\x5c" "b", "\x95\x5c" "b", 2},
      {"0x80 and 0xA0 are single bytes", "\x80\xa0", "\x80\xa0", 2},
      {"0xFC leads, 0xFD does not", "\xfc\x40\xfd", "\xfc\x40\xfd", 2},
      {"a lead byte at the end is dropped", "a\x82", "a", 1},
      {"short face codes are skipped with no effect", "@fAB" A, A, 1},
      {"font digits outside 0..3 are ignored", "@s9" A, A, 1},
      {"an annotation without its closing '@'", "@r" KAN "@" KA, KAN, 2},
      {"an annotation without any '@'", "@r" KAN KA, KAN KA, 2},
      {"a lone '@' at the end", A "@", A, 1},
  };
  for (const Case& c : cases) {
    const MessageText* t = Make(c.text);
    EXPECT_EQ(t->PlainText(), c.plain) << c.name;
    EXPECT_EQ(t->GlyphCount(), c.glyphs) << c.name;
    EXPECT_TRUE(t->Complete()) << c.name;
  }
  // "@s" changes the font of the following glyphs; "@a" their fade step.
  const MessageText* s = Make("@s3@a2" A);
  EXPECT_EQ(s->GlyphAt(0)->glyphWidth, 32);
  EXPECT_EQ(s->GlyphAt(0)->fadeStep, 32);
}

TEST_F(MessageTextTest, FacesMakeRoomAndStayInsideTheirBuffers) {
  std::strcpy(MessageFacePrefixes[3], "fc");
  MessageText* t = Make("@fA12B34" A, kTextWindow, 2, 400, 3);
  EXPECT_STREQ(t->faceName, "fcA34.bmp");
  EXPECT_STREQ(t->faceCode, "A12B34");
  EXPECT_EQ(t->leftMargin, 164);
  EXPECT_EQ(t->lineWidth, 336);
  EXPECT_EQ(t->GlyphAt(0)->x, 164);
  EXPECT_STREQ(t->GlyphAt(0)->faceName, "fcA34.bmp");
  EXPECT_EQ(t->GlyphAt(0)->facePending, 1);
  EXPECT_EQ(t->nextFaceName[0], '\0');  // taken by the glyph
  MessageFacePrefixes[3][0] = '\0';
  // Speakers outside the prefix table have none; voice names are cut.
  const MessageText* far = Make("@fA12B34@v" + std::string(60, '7') + A, kTextWindow, 2, 400, 250);
  EXPECT_STREQ(far->faceName, "A34.bmp");
  EXPECT_EQ(std::strlen(far->voiceName), MessageText::kNameSize - 1);
  EXPECT_EQ(std::string(far->voiceName).substr(27), ".wav");
}

TEST_F(MessageTextTest, HiddenWaitingGlyphComesBackFromNothing) {
  MessageText* t = Make(A I U, kTextWindow, 0);
  Glyph* last = t->GlyphAt(2);
  ASSERT_EQ(last->progress, 8);  // its countdown
  t->Hide(0);
  t->Restore();
  EXPECT_EQ(last->state, kGlyphFadingIn);
  EXPECT_EQ(last->progress, 0);
  last->Update();
  EXPECT_EQ(last->progress, 64);
  EXPECT_EQ(last->state, kGlyphFadingIn);
}

TEST_F(MessageTextTest, CharacterClasses) {
  EXPECT_EQ(MessageCharClass(0x81, 0x41), 1);
  EXPECT_EQ(MessageCharClass(0x81, 0x7A), 1);
  EXPECT_EQ(MessageCharClass(0x81, 0x79), 2);
  EXPECT_EQ(MessageCharClass(0x81, 0x65), 2);
  EXPECT_EQ(MessageCharClass(0x81, 0x63), 0);
  EXPECT_EQ(MessageCharClass(0x82, 0x41), 0);
  EXPECT_EQ(std::string(kSjisComma), COMMA);
  EXPECT_EQ(std::string(kSjisPeriod), STOP);
  EXPECT_EQ(std::string(kSjisEllipsis), "\x81\x63");
}

}  // namespace
