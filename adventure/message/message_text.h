// Message text: one Shift-JIS message with its '@' control codes laid out
// into one Glyph screen object per character (line breaking with forbidden
// line starts and ends, annotation text above its base, per-glyph start
// delays for the text speed), its voice, the hand-on of the speaker's face,
// page breaks and timed waits. The PageWaitMarker is the one blinking mark
// that follows the end of the text shown so far.
#pragma once
#include <cstdint>
#include <string>

#include "adventure/objects/screen_object.h"

class PtrList;
class SpriteCell;

// The five kinds of text.
enum MessageTextKind : int32_t {
  kTextWindow = 0,     // the text of a message window
  kTextNamePlate = 1,  // the speaker's name plate
  kTextBackLog = 2,    // a back-log line, drawn straight onto the screen
  kTextPlain = 3,      // dialogs, notices and menus
  kTextDatabase = 4,   // encyclopedia pages (layer 9, bold, glitch blit)
};

// Line-breaking class of a two-byte unit: 1 may not start a line, 2 may not
// end one, 0 anything else.
int MessageCharClass(uint8_t first, uint8_t second);
// Start delay in frames of the glyph at a delay counter for a speed index.
int32_t MessageSpeedDelay(int32_t counter, int32_t speedIndex);
// True for a Shift-JIS lead byte.
inline bool MessageLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The face-picture name prefixes by speaker (entries 16 to 19 stay empty);
// game content, set by whoever knows it. At most 15 bytes each.
constexpr int kFacePrefixCount = 20;
extern char MessageFacePrefixes[kFacePrefixCount][16];

class Glyph;

class MessageText : public ScreenObject {
 public:
  static constexpr size_t kNameSize = 32;
  // The parity of single-byte characters for the delay counter, shared by
  // every text and never reset.
  static int32_t singleByteParity;

  MessageText();
  ~MessageText() override;

  void Init(const ObjectParams* params) override;
  void Term() override;
  void BeginClose() override;
  void SetPos(int32_t nx, int32_t ny) override;

  // Lays out from the read position to the end, a page break or a timed wait.
  void Layout();
  // The click: 1 when the message is finished.
  int32_t Advance();
  void FinishAndContinue();
  void Hide(int32_t animate);
  void Restore();
  int32_t GetHeight() const;
  int32_t LastGlyphStarted() const;
  int32_t CurrentLine() const;
  int32_t HasVoice() const { return voiceName[0] != '\0' ? 1 : 0; }
  int32_t ReplayVoice();

  // The glyphs in layout order (owned until the text closes).
  int32_t GlyphCount() const;
  Glyph* GlyphAt(int32_t index) const;
  // True once the text end has been laid out.
  bool Complete() const { return complete_; }
  const std::string& PlainText() const { return plain_; }
  const std::string& Source() const { return text_; }

  char voiceName[kNameSize] = {};
  char faceName[kNameSize] = {};
  char nextFaceName[kNameSize] = {};
  char faceCode[kNameSize] = {};
  int32_t leftMargin = 0, top = 0;
  uint32_t readPos = 0;
  int32_t fullWidth = 0, lineHeight = 0;
  int32_t lineWidth = 0, totalHeight = 0;
  uint16_t colour = 0;
  int32_t kind = 0, fontIndex = 1, speaker = 0, speedIndex = 0;
  int32_t windowId = 0;
  int32_t lineNumber = 1;
  uint32_t firstGlyphOfLine = 0;
  int32_t fadeStep = 64;
  int32_t speedSet = 0;

 private:
  uint8_t At(size_t i) const { return i < text_.size() ? static_cast<uint8_t>(text_[i]) : 0; }
  int32_t Digits(size_t& p, std::string* out) const;
  void SetFont(int32_t index);
  void NewLine();
  void CentreLine();
  void BreakCheck(size_t end);
  Glyph* MakeGlyph(const char* bytes, bool pair, int32_t gx, int32_t gy, int32_t gw, int32_t gh,
                   int32_t delay, uint16_t glyphColour, int32_t font);
  void Face(const char code[6]);
  void Voice(const std::string& digits);
  void Ruby(size_t& p, int32_t& counter);
  void MarkLast();
  void StopVoice() const;

  std::string text_;
  std::string plain_;
  PtrList* glyphs_ = nullptr;
  bool faceSet_ = false;
  bool complete_ = false;
};

enum GlyphState : int32_t {
  kGlyphWaiting = 0,
  kGlyphFadingIn = 1,
  kGlyphShown = 2,
  kGlyphClosing = 3,
  kGlyphHiding = 4,
  kGlyphHidden = 5,
};

class Glyph : public ScreenObject {
 public:
  Glyph();
  ~Glyph() override;
  // True while the glyph exists (objects that watch one without owning it).
  static bool Alive(const Glyph* glyph);
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override;

  void ShowNow();
  void Hide(int32_t animate);
  void Restore();
  bool IsShown() const { return state == kGlyphShown; }
  void Render();

  char faceName[MessageText::kNameSize] = {};
  char faceCode[MessageText::kNameSize] = {};
  char character[3] = {};
  int32_t glyphWidth = 0, glyphHeight = 0;
  uint16_t colour = 0;
  int32_t kind = 0, fontIndex = 0;
  int32_t markerX = 0, markerY = 0, markerFlag = 0;
  int32_t lineNumber = 1;
  int32_t fadeStep = 64;
  int32_t facePending = 0;
  int32_t speaker = 0;
  int32_t windowId = 0;

 private:
  void MarkerFollows();
  // Hands the face on; compare: keep the icon when it shows this face already
  // (true then).
  bool HandFace(bool compare);
  SpriteCell* cell_ = nullptr;
};

class PageWaitMarker : public ScreenObject {
 public:
  void Init(const ObjectParams* params) override;
  void Term() override;
  void Update() override;
  void Draw() override;
  void BeginClose() override { Kill(); }
  void SetPos(int32_t nx, int32_t ny) override;
  void Show();
  int32_t phase = 0;
};

// The font of AdvFonts by index (clamped to 0..3), or null; its half width
// and height (0 without a font).
class BitmapFont;
BitmapFont* MessageFont(int32_t index);
int32_t MessageFontWidth(int32_t index);
int32_t MessageFontHeight(int32_t index);

// Texts and characters the layout compares (CP932).
extern const char kSjisComma[];     // "、"
extern const char kSjisPeriod[];    // "。"
extern const char kSjisEllipsis[];  // "…"
