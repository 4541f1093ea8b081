/*
 * Turns a message's Shift-JIS text with its '@' codes into one timed glyph object per character,
 * and runs those glyphs and the marker that waits at the end of a page. Layout walks the text from
 * readPos, placing glyphs at a moving pen and giving each a start delay from a running counter,
 * until a page or wait code or the end stops it; Advance and FinishAndContinue call it again for
 * the next part. From then on each glyph counts down, fades and draws by its own state, while the
 * text keeps a list of pointers to show, hide, move or close them together. Init must come first,
 * since Layout does nothing without the glyph list. Glyphs push the shared PageMarker forward as
 * they start.
 */
#include "adventure/message/message_text.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "adventure/host/host.h"
#include "adventure/images/image_surface.h"
#include "adventure/media/ani_file.h"
#include "adventure/media/sound_buffer.h"
#include "adventure/message/message_window.h"
#include "adventure/objects/object_manager.h"
#include "adventure/objects/ptr_list.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/scene/character_picture.h"
#include "adventure/services.h"
#include "adventure/settings/system_block.h"
#include "adventure/text/bitmap_font.h"
#include "platform/sound.h"

// Indexed by speaker. An entry may fill all 16 bytes without a terminator, because Face reads it
// with a bounded length.
char MessageFacePrefixes[kFacePrefixCount][16];
// Flips with each single-byte character, so two of them cost as much time as one pair. It is
// static and not reset by Init or Layout: an odd single byte at the end of one text carries over
// into the next.
int32_t MessageText::singleByteParity = 0;

namespace {

// The gap below every line.
constexpr int32_t kLineGap = 3;

// Cuts the name to kNameSize - 1 bytes and always terminates it. The two buffers must not overlap.
void CopyName(char (&dst)[MessageText::kNameSize], const char* src) {
  const size_t n = strnlen(src, MessageText::kNameSize - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// Lower case does not count, so a lower-case letter ends a face code early and Layout then drops
// the face.
bool FaceChar(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

bool ValidWindow(int32_t id) { return id >= 0 && id < kMessageWindowSlots; }

// Widens each channel to the 8-bit scale, takes 64 off with a floor of 0 and packs it again: 200
// becomes 136, 40 becomes 0. Ruby uses it to set the annotation apart from its base text.
uint16_t Darker(uint16_t c) {
  const PixelFormat& f = g_PixelFormat;
  auto channel = [&](uint16_t mask, uint8_t shift, uint8_t loss) {
    const int32_t v = static_cast<int32_t>(((c & mask) >> shift) << loss);
    return static_cast<uint32_t>(std::max(v - 64, 0));
  };
  return PackPixel(f, channel(f.redMask, f.redShift, f.redLoss), channel(f.greenMask, f.greenShift, f.greenLoss),
                   channel(f.blueMask, f.blueShift, f.blueLoss));
}

uint16_t EdgeColour() { return PackPixel(g_PixelFormat, 8, 8, 8); }

}  // namespace

// An index out of range is clamped to the nearest font, but the slot itself may be null. The width
// and height helpers then give 0, and callers that draw must test the pointer.
BitmapFont* MessageFont(int32_t index) {
  const int32_t i = std::clamp(index, 0, kAdvFontCount - 1);
  return AdvFonts[i];
}
int32_t MessageFontWidth(int32_t index) {
  const BitmapFont* f = MessageFont(index);
  return f != nullptr ? static_cast<int32_t>(f->width) : 0;
}
int32_t MessageFontHeight(int32_t index) {
  const BitmapFont* f = MessageFont(index);
  return f != nullptr ? static_cast<int32_t>(f->height) : 0;
}

// Sorts a Shift-JIS pair for line breaking: 1 for closing brackets, commas, stops and similar
// marks that should not begin a line, 2 for opening brackets and quotes that should not end one, 0
// for the rest. From 0x69 to 0x7A the brackets alternate, odd trail bytes opening and even ones
// closing.
int MessageCharClass(uint8_t first, uint8_t second) {
  if (first != 0x81) return 0;
  const uint8_t s = second;
  if ((s >= 0x46 && s <= 0x4B) || s == 0x5D || s == 0x66 || s == 0x68 || (s >= 0x6A && s <= 0x7A && s % 2 == 0) ||
      (s >= 0x41 && s <= 0x44))
    return 1;
  if (s == 0x65 || s == 0x67 || (s >= 0x69 && s <= 0x79 && s % 2 == 1)) return 2;
  return 0;
}

// Converts the character counter to a delay in glyph updates. A counter of 5 gives 20, 10, 5 and 2
// for the indices 0 to 3; another index gives 0, so the text appears without being spelled out.
int32_t MessageSpeedDelay(int32_t counter, int32_t speedIndex) {
  switch (speedIndex) {
    case 0: return counter * 4;
    case 1: return counter * 2;
    case 2: return counter;
    case 3: return counter / 2;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// MessageText
// ---------------------------------------------------------------------------

MessageText::MessageText() = default;
// Frees the list alone; the glyphs in it are separate objects, which Term or BeginClose must have
// ended or let go before.
MessageText::~MessageText() { delete glyphs_; }

// Sets the pen and the reading state, then lays out the first part at once. Null parameters act as
// a default set. SetFont has to precede Layout, which takes its widths and line height from it.
void MessageText::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  layer = 7;
  speaker = p[0];
  windowId = p[1];
  kind = p[9];
  lineWidth = p[10];
  colour = static_cast<uint16_t>(p[8] & 0xFFFF);
  speedIndex = p[12];
  SetFont(p[11]);
  leftMargin = p[2];
  x = leftMargin;
  // Message kinds other than plain and database start lower by the height of font 0 plus one
  // pixel, which leaves room for an annotation above the first line.
  top = p[3] + (kind != kTextPlain && kind != kTextDatabase ? MessageFontHeight(0) + 1 : 0);
  y = top;
  speedSet = 0;
  fadeStep = 64;
  lineNumber = 1;
  firstGlyphOfLine = 0;
  totalHeight = 0;
  readPos = 0;
  voiceName[0] = faceName[0] = nextFaceName[0] = faceCode[0] = '\0';
  faceSet_ = false;
  complete_ = false;
  const char* text = p.Text(17);
  text_ = text != nullptr ? text : "";
  plain_.clear();
  delete glyphs_;
  glyphs_ = new PtrList;
  Layout();
}

void MessageText::SetFont(int32_t index) {
  fontIndex = std::clamp(index, 0, kAdvFontCount - 1);
  // A font's width is that of a single-byte character; a pair takes twice as much.
  fullWidth = 2 * MessageFontWidth(fontIndex);
  lineHeight = MessageFontHeight(fontIndex);
}

int32_t MessageText::GlyphCount() const { return glyphs_ != nullptr ? static_cast<int32_t>(glyphs_->Count()) : 0; }

Glyph* MessageText::GlyphAt(int32_t index) const {
  return glyphs_ != nullptr ? static_cast<Glyph*>(glyphs_->At(index)) : nullptr;
}

// Clears the window's slot only while it still points here, so a newer text in the same window
// keeps its entry. Glyphs are ended through Kill, not deleted, and after that the list goes.
void MessageText::Term() {
  if (ValidWindow(windowId) && TextAreas[windowId] == this) TextAreas[windowId] = nullptr;
  if (glyphs_ != nullptr) {
    for (void* g = glyphs_->First(); g != nullptr; g = glyphs_->Next()) static_cast<Glyph*>(g)->Kill();
    delete glyphs_;
    glyphs_ = nullptr;
  }
  text_.clear();
  plain_.clear();
}

void MessageText::StopVoice() const {
  if (kind == kTextWindow && AdvVoice != nullptr) AdvVoice->Stop();
}

void MessageText::BeginClose() {
  // The glyphs fade out on their own and kill themselves; the text lets go
  // of them so that its Term does not cut the fade short.
  if (glyphs_ != nullptr) {
    for (void* g = glyphs_->First(); g != nullptr; g = glyphs_->Next()) static_cast<Glyph*>(g)->BeginClose();
    glyphs_->RemoveAll();
  }
  StopVoice();
  Kill();
}

// Moves the glyphs and their marker spots by the distance from the old margin and top, so breaks
// and centring stay as laid out. The margin compared here includes the 64 pixels a face code adds.
void MessageText::SetPos(int32_t nx, int32_t ny) {
  const int32_t dx = nx - leftMargin, dy = ny - top;
  if (glyphs_ != nullptr) {
    for (void* g = glyphs_->First(); g != nullptr; g = glyphs_->Next()) {
      auto* glyph = static_cast<Glyph*>(g);
      glyph->x += dx;
      glyph->y += dy;
      glyph->markerX += dx;
      glyph->markerY += dy;
    }
  }
  leftMargin = nx;
  top = ny;
}

// Reads a decimal number and leaves p behind its last digit; without digits the result is 0. The
// value sticks at INT32_MAX, which also keeps the 64-bit product from overflowing, but the digits
// are still consumed and copied to out.
int32_t MessageText::Digits(size_t& p, std::string* out) const {
  int64_t n = 0;
  while (At(p) >= '0' && At(p) <= '9') {
    n = std::min<int64_t>(n * 10 + (At(p) - '0'), INT32_MAX);
    if (out != nullptr) out->push_back(static_cast<char>(At(p)));
    ++p;
  }
  return static_cast<int32_t>(n);
}

void MessageText::NewLine() {
  x = leftMargin;
  const int32_t h0 = MessageFontHeight(0);
  // Kinds with room for annotations step down by the height of font 0 as well.
  y += kind == kTextPlain || kind == kTextDatabase ? lineHeight + kLineGap : h0 + lineHeight + kLineGap;
  totalHeight += h0 + lineHeight + kLineGap;
  ++lineNumber;
  CentreLine();
}

// Ends the current line: in a type 3 window it centres the line's glyphs, and in any case the next
// line starts at the glyph count. The marker spots move too, or the page marker would stand off
// the text.
void MessageText::CentreLine() {
  if (kind == kTextWindow && MessageWindowType(windowId) == 3) {
    const int32_t n = GlyphCount();
    if (static_cast<int32_t>(firstGlyphOfLine) < n) {
      Glyph* first = GlyphAt(static_cast<int32_t>(firstGlyphOfLine));
      Glyph* last = GlyphAt(n - 1);
      // Counts the last glyph as full width. With first x 100, last x 196, lineWidth 480 and
      // fullWidth 24 the line is 120 wide, and the shift is (-96 + 480) / 2 - 12 = 180, half of
      // the 360 left over.
      const int32_t shift = (first->x - last->x + lineWidth) / 2 - fullWidth / 2;
      for (int32_t i = static_cast<int32_t>(firstGlyphOfLine); i < n; ++i) {
        Glyph* g = GlyphAt(i);
        g->x += shift;
        g->markerX += shift;
      }
    }
  }
  firstGlyphOfLine = static_cast<uint32_t>(GlyphCount());
}

// Decides after each character whether the next one goes to a new line; end is the offset just
// behind the character. With lineWidth 480 and fullWidth 24, a pen at 456 breaks at once. At 432
// it breaks unless a closing mark follows or an opening one was just set. At 408 it breaks early
// only before an ordinary character with two closing marks behind it, so that they move down
// together. A width of 0 or less turns wrapping off.
void MessageText::BreakCheck(size_t end) {
  if (lineWidth <= 0) return;
  const int32_t r = x - leftMargin;
  const int32_t f = fullWidth;
  // The unit that ends with the character; nothing before the text's start.
  const uint8_t c0 = end >= 2 ? At(end - 2) : 0;
  const uint8_t c1 = At(end - 1);
  const int cur = MessageCharClass(c0, c1);
  const int next = MessageCharClass(At(end), At(end + 1));
  const int next2 = MessageCharClass(At(end + 2), At(end + 3));
  const int next3 = MessageCharClass(At(end + 4), At(end + 5));
  if (r + f >= lineWidth)
    NewLine();
  else if (r + 2 * f >= lineWidth && cur != 2 && next != 1)
    NewLine();
  else if (r + 3 * f >= lineWidth && next == 0 && next2 == 1 && next3 == 1)
    NewLine();
}

Glyph* MessageText::MakeGlyph(const char* bytes, bool pair, int32_t gx, int32_t gy, int32_t gw, int32_t gh,
                              int32_t delay, uint16_t glyphColour, int32_t font) {
  ObjectParams p;
  p[1] = windowId;
  p[2] = gx;
  p[3] = gy;
  p[4] = gw;
  p[5] = gh;
  p[8] = kind;
  p[10] = delay;
  p[11] = glyphColour;
  p[12] = font;
  p[13] = pair ? 0 : 1;
  p[14] = lineNumber;
  p[15] = fadeStep;
  p[16] = speaker;
  p.SetText(17, bytes);
  // Passed as a writable pointer: the first glyph initialised with a pending face name copies it
  // and empties this buffer, so the face changes exactly when that glyph appears.
  p.SetPointer(18, nextFaceName);
  p.SetPointer(19, faceCode);
  auto* g = static_cast<Glyph*>(AdvAddObject(new Glyph, &p));
  glyphs_->Append(g);
  return g;
}

// Runs after each '@' code, because a code such as '@n' moves the pen after the last glyph was
// made; the marker then waits at the new pen position. With no glyph yet there is nothing to mark.
void MessageText::MarkLast() {
  if (auto* g = static_cast<Glyph*>(glyphs_->Last())) {
    g->markerFlag = 1;
    g->markerX = x;
    g->markerY = y + lineHeight;
  }
}

// The first face of a text indents the rest by 64 pixels and narrows the lines by as much;
// faceSet_ keeps later faces from indenting again. The picture name takes characters 0, 4 and 5 of
// the code: prefix "AB" with "A01234" gives "ABA34.bmp". The full code goes on to the glyph for
// the character's expression.
void MessageText::Face(const char code[6]) {
  if (!faceSet_) {
    faceSet_ = true;
    x += 64;
    leftMargin += 64;
    lineWidth -= 64;
  }
  const char* prefix = speaker >= 0 && speaker < kFacePrefixCount ? MessageFacePrefixes[speaker] : "";
  std::string name(prefix, strnlen(prefix, sizeof MessageFacePrefixes[0]));
  name += code[0];
  name += code[4];
  name += code[5];
  name += ".bmp";
  CopyName(faceName, name.c_str());
  if (kind == kTextWindow) {
    CopyName(nextFaceName, faceName);
    std::memcpy(faceCode, code, 6);
    faceCode[6] = '\0';
  }
}

void MessageText::Voice(const std::string& digits) {
  // Digits are cut so that ".wav" and the terminator still fit.
  std::string name = digits.substr(0, kNameSize - 1 - 4) + ".wav";
  CopyName(voiceName, name.c_str());
  const bool enabled = speaker >= 0 && speaker < kVoiceSpeakers ? g_SystemBlock.VoiceEnable[speaker] != 0
                                                                : g_SystemBlock.VoiceEnableOthers != 0;
  // The name stays stored even when nothing plays here, so ReplayVoice can play it later on
  // request.
  if (enabled && kind != kTextBackLog && SkipActive == 0) ReplayVoice();
}

int32_t MessageText::ReplayVoice() {
  if (voiceName[0] == '\0' || AdvVoice == nullptr) return 0;
  if (AdvVoice->LoadMember(AdvGroups[kGroupVoice], voiceName) == 0) return 0;
  const int32_t v = g_SystemBlock.VoiceVolume;
  // Maps the setting to the mixer's attenuation: 128 gives 0, 64 gives (320 - 640) * 1000 / 128 =
  // -2500. Zero is taken apart, since the formula would give only -5000 instead of silence.
  const int32_t volume = v == 0 ? plat::snd::kVolumeMin : (5 * v - 640) * 1000 / 128;
  if (AdvVoice->buffer != nullptr) plat::snd::SetVolume(AdvVoice->buffer, volume);
  AdvVoice->PlayOnce();
  return 1;
}

// Lays out "@r", base text, '@', annotation, '@', and leaves p behind it. The base and the
// annotation are each centred in the wider of the two widths, and the pen moves on by that width.
// The whole group goes to a new line if it does not fit, since it cannot be split.
void MessageText::Ruby(size_t& p, int32_t& counter) {
  // Base text up to the next single-byte '@', annotation up to the one after;
  // a missing '@' ends the part at the text's end.
  auto scan = [&](size_t from) {
    size_t q = from;
    while (At(q) != 0 && At(q) != '@') q += MessageLeadByte(At(q)) && At(q + 1) != 0 ? 2 : 1;
    return q;
  };
  const size_t baseStart = p + 2;
  const size_t baseEnd = scan(baseStart);
  const size_t rubyStart = At(baseEnd) == '@' ? baseEnd + 1 : baseEnd;
  const size_t rubyEnd = rubyStart > baseEnd ? scan(rubyStart) : rubyStart;
  p = At(rubyEnd) == '@' ? rubyEnd + 1 : rubyEnd;
  const int32_t B = static_cast<int32_t>(baseEnd - baseStart);
  const int32_t R = static_cast<int32_t>(rubyEnd - rubyStart);
  const int32_t w0 = MessageFontWidth(0), h0 = MessageFontHeight(0);
  // Widths come from byte counts: 4 base bytes with fullWidth 24 take 48 pixels, and 6 annotation
  // bytes with a width of 12 take 72. The span is then 72, and the base starts 12 pixels in.
  const int32_t baseW = fullWidth * B / 2;
  const int32_t rubyW = w0 * R;
  const int32_t span = std::max(baseW, rubyW);
  if (lineWidth > 0 && (x - leftMargin) + fullWidth + span >= lineWidth) NewLine();

  const int32_t d0 = MessageSpeedDelay(counter, speedIndex);
  int32_t gx = x + (span - baseW) / 2;
  for (size_t q = baseStart; q < baseEnd;) {
    const bool pair = MessageLeadByte(At(q)) && q + 1 < baseEnd;
    char bytes[3] = {static_cast<char>(At(q)), pair ? static_cast<char>(At(q + 1)) : '\0', '\0'};
    const int32_t w = pair ? fullWidth : fullWidth / 2;
    Glyph* g = MakeGlyph(bytes, pair, gx, y, w, lineHeight, MessageSpeedDelay(counter, speedIndex), colour,
                         fontIndex);
    plain_ += bytes;
    gx += w;
    g->markerFlag = 1;
    g->markerX = gx;
    g->markerY = y + lineHeight;
    if (pair) {
      ++counter;
    } else {
      singleByteParity ^= 1;
      if (singleByteParity == 0) ++counter;
    }
    q += pair ? 2 : 1;
  }
  // The annotation's delays are spread by byte offset over the time the base takes: with d0 = 10,
  // d1 = 14 and R = 8, the character at byte 4 starts at 12. R cannot be 0 inside the loop, which
  // does not run for an empty annotation.
  const int32_t d1 = MessageSpeedDelay(counter, speedIndex);
  int32_t rx = x + (span - rubyW) / 2;
  for (size_t q = rubyStart; q < rubyEnd;) {
    const bool pair = MessageLeadByte(At(q)) && q + 1 < rubyEnd;
    char bytes[3] = {static_cast<char>(At(q)), pair ? static_cast<char>(At(q + 1)) : '\0', '\0'};
    const int32_t w = pair ? 2 * w0 : w0;
    const int32_t before = static_cast<int32_t>(q - rubyStart);
    MakeGlyph(bytes, pair, rx, y - h0 - 1, w, h0, d0 + before * (d1 - d0) / R, Darker(colour), 0);
    rx += w;
    q += pair ? 2 : 1;
  }
  x += span;
}

// Lays out one part of the text and stores where it stopped. The counter starts again from 0, so
// each part's delays run from the moment it is laid out. complete_ keeps a finished text from
// adding its last line's height twice.
void MessageText::Layout() {
  if (glyphs_ == nullptr || complete_) return;
  int32_t counter = 0;
  size_t p = readPos;
  for (;;) {
    const uint8_t c = At(p);
    if (c == 0) {
      totalHeight += MessageFontHeight(0) + kLineGap + lineHeight;
      CentreLine();
      complete_ = true;
      break;
    }
    if (c == '@') {
      const uint8_t code = At(p + 1);
      // A break inside the switch leaves only the switch, so codes that end the part set this flag
      // for the loop below.
      bool stop = false;
      switch (code) {
        case 'a':
          p += 2;
          // One digit sets the fade step in units of 16: '4' gives 64, the value Init sets, with
          // which a glyph is fully visible after four updates.
          if (At(p) >= '0' && At(p) <= '9') fadeStep = (At(p++) - '0') * 16;
          break;
        case 'f': {
          size_t q = p + 2;
          char face[6];
          int n = 0;
          while (n < 6 && FaceChar(At(q))) face[n++] = static_cast<char>(At(q++));
          p = q;
          if (n == 6) Face(face);
          break;
        }
        case 'm':
          p += 2;
          if (At(p) >= '0' && At(p) <= '9') {
            speedIndex = At(p++) - '0';
            speedSet = 1;
          }
          break;
        case 'n':
          p += 2;
          NewLine();
          break;
        case 'p':
          p += 2;
          // The back log has no pages to wait for and takes the text in one go.
          if (kind != kTextBackLog) stop = true;
          break;
        case 'r':
          Ruby(p, counter);
          break;
        case 's':
          p += 2;
          if (At(p) >= '0' && At(p) <= '9') {
            const int32_t d = At(p++) - '0';
            if (d < kAdvFontCount) SetFont(d);
          }
          break;
        case 'v': {
          p += 2;
          std::string digits;
          Digits(p, &digits);
          Voice(digits);
          break;
        }
        case 'w': {
          p += 2;
          const int32_t n = Digits(p, nullptr);
          // Only a message window waits here, through the shared wait variables; other kinds skip
          // the code with its number and read on.
          if (kind == kTextWindow) {
            WaitTarget = windowId;
            WaitCount = n;
            AdvWaitMode = kWaitVoicePoint;
            stop = true;
          }
          break;
        }
        case 0:
          // Stepping by 2 would pass the terminator.
          p += 1;  // a lone '@' at the end
          break;
        default:
          p += 2;
          break;
      }
      MarkLast();
      if (stop) break;
      continue;
    }
    // One character: a Shift-JIS pair, or one byte (a lead byte without its
    // trail byte ends the text).
    const bool pair = MessageLeadByte(c);
    if (pair && At(p + 1) == 0) {
      p += 1;
      continue;
    }
    char bytes[3] = {static_cast<char>(c), pair ? static_cast<char>(At(p + 1)) : '\0', '\0'};
    const int32_t w = pair ? fullWidth : fullWidth / 2;
    Glyph* g = MakeGlyph(bytes, pair, x, y, w, lineHeight, MessageSpeedDelay(counter, speedIndex), colour, fontIndex);
    plain_ += bytes;
    x += w;
    g->markerFlag = 1;
    g->markerX = x;
    g->markerY = y + lineHeight;
    p += pair ? 2 : 1;
    if (pair) {
      ++counter;
      // Added after the glyph was made, so the pause falls on the character that follows. At speed
      // index 2 a comma makes the next character start 3 updates after it instead of 1. An '@m'
      // code in the text turns these pauses off.
      if (g_SystemBlock.PunctuationWait != 0 && speedSet == 0) {
        if (std::memcmp(bytes, kSjisComma, 2) == 0) counter += 2;
        else if (std::memcmp(bytes, kSjisPeriod, 2) == 0) counter += 4;
        else if (std::memcmp(bytes, kSjisEllipsis, 2) == 0) counter += 1;
      }
    } else {
      singleByteParity ^= 1;
      if (singleByteParity == 0) ++counter;
    }
    BreakCheck(p);
  }
  readPos = static_cast<uint32_t>(p);
}

// One step of the reader, which returns 1 only when nothing is left. If the last glyph is not
// shown yet, the whole part is shown at once; if it is, the next part is laid out; with no text
// left the page marker closes.
int32_t MessageText::Advance() {
  Glyph* last = glyphs_ != nullptr ? static_cast<Glyph*>(glyphs_->Last()) : nullptr;
  if (last == nullptr || last->IsShown()) {
    if (!complete_ && At(readPos) != 0) {
      Layout();
      return 0;
    }
    if (PageMarker != nullptr) {
      PageMarker->BeginClose();
      PageMarker = nullptr;
    }
    return 1;
  }
  // From last to first, so the marker jumps to the end of the text first and the earlier glyphs
  // then find it already past them.
  for (void* g = glyphs_->Last(); g != nullptr; g = glyphs_->Prev()) static_cast<Glyph*>(g)->ShowNow();
  return 0;
}

// Goes on without the reader: shows the current part and lays out the next in the same call.
void MessageText::FinishAndContinue() {
  if (glyphs_ == nullptr) return;
  auto* last = static_cast<Glyph*>(glyphs_->Last());
  if (last != nullptr && !last->IsShown())
    for (void* g = glyphs_->First(); g != nullptr; g = glyphs_->Next()) static_cast<Glyph*>(g)->ShowNow();
  Layout();
}

void MessageText::Hide(int32_t animate) {
  StopVoice();
  if (glyphs_ == nullptr) return;
  // Builds the images of the glyphs at the end that are not shown yet, stopping at the first shown
  // one from the back.
  for (void* g = glyphs_->Last(); g != nullptr; g = glyphs_->Prev()) {
    auto* glyph = static_cast<Glyph*>(g);
    if (glyph->IsShown()) break;
    glyph->Render();
  }
  for (void* g = glyphs_->First(); g != nullptr; g = glyphs_->Next()) static_cast<Glyph*>(g)->Hide(animate);
}

void MessageText::Restore() {
  if (glyphs_ == nullptr) return;
  for (void* g = glyphs_->First(); g != nullptr; g = glyphs_->Next()) static_cast<Glyph*>(g)->Restore();
}

int32_t MessageText::GetHeight() const {
  // A pen at the margin means the last line is empty, so its height is left out.
  if (x == leftMargin) return totalHeight - (MessageFontHeight(0) + lineHeight + kLineGap);
  return totalHeight;
}

int32_t MessageText::LastGlyphStarted() const {
  const Glyph* last = glyphs_ != nullptr && glyphs_->Count() > 0 ? GlyphAt(GlyphCount() - 1) : nullptr;
  return last != nullptr && last->state != kGlyphWaiting ? 1 : 0;
}

// Searches from the back for the newest glyph that has left the waiting state; before the first
// one starts the answer is 1.
int32_t MessageText::CurrentLine() const {
  for (int32_t i = GlyphCount() - 1; i >= 0; --i) {
    const Glyph* g = GlyphAt(i);
    if (g->state != kGlyphWaiting) return g->lineNumber;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Glyph
// ---------------------------------------------------------------------------

namespace {
// The set is created on first use, so it exists whenever the first glyph is constructed.
std::unordered_set<const Glyph*>& LiveGlyphs() {
  static std::unordered_set<const Glyph*> live;
  return live;
}
}  // namespace

Glyph::Glyph() { LiveGlyphs().insert(this); }
// Looks up the address without reading through it, so the pointer may belong to a glyph already
// deleted. A new glyph at the same address also counts as alive.
bool Glyph::Alive(const Glyph* glyph) { return LiveGlyphs().count(glyph) != 0; }

Glyph::~Glyph() {
  LiveGlyphs().erase(this);
  delete cell_;
  delete image;
}

void Glyph::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  windowId = p[1];
  x = p[2];
  y = p[3];
  glyphWidth = p[4];
  glyphHeight = p[5];
  kind = p[8];
  layer = kind == kTextDatabase ? 9 : 8;
  // Progress has two uses: a countdown of updates while waiting, then the visibility from 0 to
  // 256.
  progress = std::max(p[10], 0);
  colour = static_cast<uint16_t>(p[11] & 0xFFFF);
  fontIndex = p[12];
  lineNumber = p[14];
  fadeStep = p[15];
  speaker = p[16];
  if (const char* c = p.Text(17)) {
    character[0] = c[0];
    character[1] = p[13] == 1 || c[0] == '\0' ? '\0' : c[1];
  }
  char* next = p.Pointer<char>(18);
  const char* code = p.Text(19);
  if (next != nullptr && next[0] != '\0') {
    std::strncpy(faceName, next, sizeof faceName - 1);
    if (code != nullptr) std::strncpy(faceCode, code, sizeof faceCode - 1);
    // Emptying the text's buffer hands the face to this glyph alone.
    next[0] = '\0';
    facePending = 1;
  }
  state = kGlyphWaiting;
  if (kind == kTextBackLog) ShowNow();
}

void Glyph::Term() {
  delete cell_;
  cell_ = nullptr;
  delete image;
  image = nullptr;
}

// Moves the marker forward in reading order, never back to an earlier glyph, unless it is not
// visible yet. For a glyph at (200, 100) of 24 by 24, a marker at (200, 124) lies before its right
// edge and moves; one at (224, 124) stays.
void Glyph::MarkerFollows() {
  if (kind != kTextWindow || markerFlag == 0 || windowId != WaitTarget || PageMarker == nullptr) return;
  const ScreenObject* m = PageMarker;
  const bool before = m->y < y + glyphHeight || (m->y == y + glyphHeight && m->x < x + glyphWidth);
  if (m->state == 0 || before) PageMarker->SetPos(markerX, markerY);
}

// Puts this glyph's face picture into the window's slot, closing the old one first. It returns
// true only if compare is set and the same picture is already there; Update then leaves out one
// fade step. facePending is cleared first, so the change is tried once.
bool Glyph::HandFace(bool compare) {
  facePending = 0;
  if (!ValidWindow(windowId)) return false;
  ScreenObject*& slot = FaceIcons[windowId];
  auto* icon = dynamic_cast<MessageIcon*>(slot);
  if (compare && icon != nullptr && std::strcmp(icon->pictureName, faceName) == 0) return true;
  if (slot != nullptr) slot->BeginClose();
  slot = nullptr;
  int32_t left = 0, wtop = 0;
  MessageWindowTopLeft(windowId, left, wtop);
  ObjectParams p;
  p[0] = speaker;
  p[1] = windowId;
  p[2] = left + 32;
  p[3] = wtop + 32;
  p.SetText(17, faceName);
  slot = AdvAddObject(new MessageIcon, &p);
  AdvSetCharacterExpressions(speaker, faceCode);
  return false;
}

void Glyph::Update() {
  switch (state) {
    case kGlyphWaiting:
      // Delays of 0 and 1 both start the glyph on its first update.
      if (progress > 0) --progress;
      if (progress > 0) break;
      state = kGlyphFadingIn;
      progress = 0;
      MarkerFollows();
      break;
    case kGlyphFadingIn:
      if (facePending != 0 && HandFace(true)) break;
      progress += fadeStep;
      if (progress > 255) state = kGlyphShown;
      break;
    case kGlyphClosing:
      progress -= fadeStep;
      if (progress < 1) Kill();
      break;
    case kGlyphHiding:
      progress -= fadeStep;
      if (progress < 1) state = kGlyphHidden;
      break;
    default:
      break;
  }
}

void Glyph::ShowNow() {
  if (facePending != 0) HandFace(false);
  progress = 256;
  state = kGlyphShown;
  MarkerFollows();
}

void Glyph::Hide(int32_t animate) {
  // A glyph still waiting holds its countdown: it hides (and later comes
  // back) from visibility 0.
  if (state == kGlyphWaiting) progress = 0;
  if (animate != 0) {
    state = kGlyphHiding;
    MarkerFollows();
  } else {
    state = kGlyphHidden;
  }
}

// Fades in from the progress that is left: near 0 after an animated hide, but still 256 for a
// shown glyph hidden at once, which is back in full on the next update.
void Glyph::Restore() { state = kGlyphFadingIn; }

void Glyph::BeginClose() {
  state = kGlyphClosing;
  if (SkipActive != 0) Kill();
}

// Builds the image on first need and keeps it until Term. With no font the image stays blank and
// is not tried again. Draw relies on this call to make cell_.
void Glyph::Render() {
  if (image != nullptr) return;
  image = new ImageSurface(std::max(glyphWidth, 1), std::max(glyphHeight, 1), 1);
  image->Clear();
  const int32_t cell[6] = {0, 0, std::max(glyphWidth, 1), std::max(glyphHeight, 1), 0, glyphHeight / 2};
  cell_ = new SpriteCell(image, cell);
  const BitmapFont* font = MessageFont(fontIndex);
  if (font == nullptr) return;
  if (kind == kTextDatabase) {
    font->DrawText(image, character, 0, 0, colour, colour, 0);
    // The second pass, one pixel to the right, thickens the strokes.
    font->DrawText(image, character, 1, 0, colour, colour, 0);
  } else {
    font->DrawText(image, character, 0, 0, colour, EdgeColour(), 8);
  }
}

void Glyph::Draw() {
  ImageSurface* screen = AdvRenderTarget;
  if (screen == nullptr) return;
  if (kind == kTextBackLog) {
    // Back log text goes straight to the screen without an image or a fade; the clip keeps
    // scrolled lines between rows 40 and 472 and is then set back to the full screen.
    if (state != kGlyphFadingIn && state != kGlyphShown) return;
    if (const BitmapFont* font = MessageFont(fontIndex)) {
      screen->SetClip(0, 40, 640, 472);
      font->DrawText(screen, character, x + 40, y, colour, EdgeColour(), 8);
      screen->SetClip(0, 0, 640, 480);
    }
    return;
  }
  if (kind == kTextDatabase) {
    if (state != kGlyphFadingIn && state != kGlyphShown) return;
    Render();
    screen->SetClip(0, 68, 640, 456);
    // The level falls from 256 to 128 as progress rises, so it meets the steady 128 of the shown
    // state without a jump.
    cell_->Draw(screen, x, y + glyphHeight / 2, kDrawGlitch, state == kGlyphFadingIn ? 256 - progress / 2 : 128);
    screen->SetClip(0, 0, 640, 480);
    return;
  }
  if (state == kGlyphFadingIn || state == kGlyphClosing || state == kGlyphHiding) {
    Render();
    // The clamp is needed because a fade-out step can carry progress below 0.
    cell_->Draw(screen, x, y + glyphHeight / 2, kDrawAlpha, std::clamp(progress, 0, 256));
  } else if (state == kGlyphShown) {
    Render();
    cell_->Draw(screen, x, y + glyphHeight / 2, kDrawCopy, 256);
  }
}

// ---------------------------------------------------------------------------
// PageWaitMarker
// ---------------------------------------------------------------------------

void PageWaitMarker::Term() {
  if (PageMarker == this) PageMarker = nullptr;
}

void PageWaitMarker::Init(const ObjectParams*) {
  state = 0;
  phase = 0;
}

void PageWaitMarker::SetPos(int32_t nx, int32_t ny) {
  x = nx;
  y = ny;
  // Showing restarts the blink, so a marker pushed along by new characters stays solid until it
  // rests.
  Show();
}

void PageWaitMarker::Show() {
  state = 1;
  phase = 0;
}

void PageWaitMarker::Update() {
  if (++phase >= 24) phase = 0;
}

void PageWaitMarker::Draw() {
  if (state != 1 || AdvRenderTarget == nullptr) return;
  ImageSurface* s = AdvRenderTarget;
  const uint16_t c = PackPixel(g_PixelFormat, 56, 179, 133);
  // A cycle has 24 updates: solid for 12, then falling from 256 to 32 over phases 12 to 19, then
  // rising through 0, 64, 128 and 192 before it is solid again. The 16-pixel square stands on y,
  // which glyphs set to the bottom of their line.
  if (phase < 12) {
    s->FillRect(x, y - 16, x + 16, y, c, kDrawAdditive, 256);
    return;
  }
  const int32_t level = phase < 20 ? (20 - phase) * 32 : (phase - 20) * 64;
  s->FillRect(x, y - 16, x + 16, y, c, kDrawAdditive, level);
  s->FrameRect(x, y - 16, x + 16, y, c, kDrawAdditive, level);
}
