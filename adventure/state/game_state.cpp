/*
 * Holds the adventure's progress and turns it into a fixed-size save image and back. Serialize
 * appends fields in ascending offset order and takes the windows, date and best-combo values from
 * its context. Deserialize reads the fields in the same order, seeking over what it does not keep,
 * then brings ids, chapter, clock and scenario index into range. The window records and window
 * index come back through ReadWindowRecords and ReadWindowIndex instead, so a change to the layout
 * has to be made in all of these.
 */
#include "adventure/state/game_state.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "adventure/adv_debug.h"
#include "adventure/settings/info_tables.h"
#include "platform/bytes.h"

namespace si = state_image;

namespace {

constexpr size_t kCaptionKeep = 34;      // bytes kept of a long message text
constexpr size_t kCaptionLongAfter = 30;  // texts longer than this are cut

// The writer at an offset of the image: zero bytes fill the gap up to it.
void At(plat::ByteWriter& w, size_t offset) {
  // Pads forward and cannot step back: once the writer is past the offset nothing happens, so
  // sections have to be written in ascending order.
  if (w.Size() < offset) w.Zeros(offset - w.Size());
}

void Text(plat::ByteWriter& w, const char* text, size_t field) {
  // strnlen stops at the field size, so a text that fills its buffer without a terminator is not
  // read past the end.
  w.Text(std::string_view(text, strnlen(text, field)), field);
}

void ReadText(plat::ByteReader& r, char* out, size_t field) { r.Text(out, field, field); }

// An id read from an image: kept when -1 <= id < rows, else -1 (reported).
int32_t CheckId(int32_t id, int32_t rows, const char* what) {
  if (id >= -1 && id < rows) return id;
  AdvDebugReport("Save: %s %d outside 0..%d; none", what, id, rows - 1);
  return -1;
}

}  // namespace

GameState::GameState() { Reset(); }

GameState::~GameState() = default;

// Clears member by member: the class has virtual functions, and a memset over the whole object
// would overwrite its vtable pointer. A new field needs a line here, or it starts undefined.
void GameState::Zero() {
  std::memset(names, 0, sizeof names);
  std::memset(scenario, 0, sizeof scenario);
  std::memset(ambienceA, 0, sizeof ambienceA);
  std::memset(ambienceB, 0, sizeof ambienceB);
  std::memset(messageTexts, 0, sizeof messageTexts);
  std::memset(&storyFlow, 0, sizeof storyFlow);
  capturePending = diveFlag = screenFilled = warmGrey = dimTint = 0;
  fillColour = 0;
  chapter = eventCg = 0;
  std::memset(characters, 0, sizeof characters);
  std::memset(variables, 0, sizeof variables);
  entry = savedCommandCount = bgm = newGameWord = 0;
  playHours = playMinutes = playSeconds = 0;
  scenarioIndex = chapterRow = flowNode = 0;
  shakeAmplitude = shakeDecay = resultMarker = 0;
  savedBestCombo = savedBestDamage = 0;
  pendingLoadout = 0;
}

void GameState::Reset() {
  Zero();
  newGameWord = 8;
  // For these ids and rows 0 is a real entry, so none has to be -1. Zero runs before this, or it
  // would wipe the values again.
  bgm = eventCg = pendingLoadout = chapterRow = flowNode = -1;
  for (int32_t& c : characters) c = -1;
  // Stops one short: the last name entry stays the empty string left by Zero.
  for (int i = 0; i < kNameEntries - 1; ++i) std::snprintf(names[i], kNameSize, "%s", kStateUnknownName);
}

// Leaves names, variables, scenario, chapter and play clock as they are, unlike Reset.
void GameState::ClearScene() {
  std::memset(&storyFlow, 0, sizeof storyFlow);
  std::memset(ambienceA, 0, sizeof ambienceA);
  std::memset(ambienceB, 0, sizeof ambienceB);
  bgm = eventCg = -1;
  for (int32_t& c : characters) c = -1;
}

std::string CutCaption(const std::string& text) {
  if (text.size() <= kCaptionLongAfter) return text;
  // The last character boundary within the first 34 bytes.
  size_t cut = 0;
  for (size_t i = 0; i < text.size();) {
    // A lead byte takes its successor with it; one at the very end counts as a single byte, so the
    // step cannot pass the end of the text.
    const size_t len = IsSjisLead(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
    // With one single-byte character ahead of double-byte ones, 1 + 16 x 2 = 33 fits and the next
    // would reach 35, so cut stays at 33.
    if (i + len > kCaptionKeep) break;
    i += len;
    cut = i;
  }
  return text.substr(0, cut) + kCaptionEllipsis;
}

// Sources in order of precedence: text of the current window, dive point, cleared count, save
// point. A window with no plain text falls through to the next source.
std::string GameState::Caption(const SerializeContext& context) const {
  MessageWindowRecord current;
  if (context.windows != nullptr && context.windows->Window(context.currentWindow, current) &&
      !current.plainText.empty())
    return CutCaption(current.plainText);
  if (diveFlag != 0) return kCaptionDivePoint;
  if (variables[kVarCleared] != 0) {
    char text[64];
    std::snprintf(text, sizeof text, kCaptionClearedFormat, variables[kVarClearedCount]);
    return text;
  }
  if (context.waitMode == kWaitSavePoint) return kCaptionSavePoint;
  return std::string();
}

void GameState::Serialize(uint8_t* image, const SerializeContext& context) const {
  std::vector<uint8_t> out;
  out.reserve(kStateImageSize);
  plat::ByteWriter w(out);

  // The message windows: the current one keeps its text only right after a
  // message command (88, 91, 96).
  const bool messageCommand = context.lastCommand == 88 || context.lastCommand == 91 || context.lastCommand == 96;
  for (int k = 0; k < kMessageWindowSlots; ++k) {
    At(w, si::kWindowRecords + static_cast<size_t>(k) * si::kWindowRecordSize);
    MessageWindowRecord rec;
    if (context.windows == nullptr || !context.windows->Window(k, rec)) {
      // An empty slot still fills its 280 bytes: 256 + 16 zeros, the type -1 that
      // ReadWindowRecords takes as absent, and 4 zeros in place of the speaker.
      w.Zeros(si::kWindowTextSize + 16);
      w.I32(-1);
      w.Zeros(4);
      continue;
    }
    const bool keepText = k != context.currentWindow || messageCommand;
    w.Text(keepText ? std::string_view(rec.sourceText) : std::string_view(), si::kWindowTextSize);
    w.I32(rec.left);
    w.I32(rec.top);
    w.I32(rec.right);
    w.I32(rec.bottom);
    w.I32(rec.type);
    w.I32(rec.speaker);
  }

  At(w, si::kStoryFlow);
  w.Bytes(storyFlow.reserved, sizeof storyFlow.reserved);
  for (const auto& row : storyFlow.ChapterFlags)
    for (int32_t v : row) w.I32(v);
  for (const auto& row : storyFlow.FlowFlags)
    for (int32_t v : row) w.I32(v);
  w.Bytes(storyFlow.options, sizeof storyFlow.options);

  At(w, si::kNames);
  for (const auto& name : names) Text(w, name, kNameSize);
  Text(w, scenario, kStateNameSize);
  Text(w, ambienceA, kStateNameSize);
  Text(w, ambienceB, kStateNameSize);
  // A cut caption is at most 34 bytes plus the two-byte ellipsis, 36 in all, which fits the
  // 42-byte field.
  w.Text(Caption(context), si::kCaptionSize);
  for (const auto& text : messageTexts) Text(w, text, kMessageTextSize);

  At(w, si::kCapturePending);
  w.I32(capturePending);
  w.I32(diveFlag);
  w.I32(screenFilled);
  w.I32(warmGrey);
  w.I32(dimTint);
  w.U16(fillColour);
  // The fill colour ends at 0x4EA2; this adds the two zero bytes up to 0x4EA4.
  At(w, si::kChapter);
  w.I32(chapter);
  w.I32(eventCg);
  for (int32_t c : characters) w.I32(c);
  for (int32_t v : variables) w.I32(v);
  w.I32(entry);
  w.I32(savedCommandCount);
  w.I32(bgm);
  w.I32(newGameWord);
  for (int32_t d : context.date) w.I32(d);
  w.I32(playHours);
  w.I32(playMinutes);
  w.I32(playSeconds);
  w.I32(scenarioIndex);
  w.I32(context.currentWindow);
  w.I32(chapterRow);
  w.I32(flowNode);
  w.I32(shakeAmplitude);
  w.I32(shakeDecay);
  w.I32(resultMarker);
  // Taken from the context, not from savedBestCombo and savedBestDamage, so a loaded pair is not
  // written back.
  w.U32(context.bestCombo);
  w.U32(context.bestDamage);
  w.I32(pendingLoadout);
  At(w, kStateImageSize);
  std::memcpy(image, out.data(), kStateImageSize);
}

void GameState::Deserialize(const uint8_t* image) {
  plat::ByteReader r(image, kStateImageSize);
  r.Seek(si::kStoryFlow);
  r.Bytes(storyFlow.reserved, sizeof storyFlow.reserved);
  for (auto& row : storyFlow.ChapterFlags)
    for (int32_t& v : row) v = r.I32();
  for (auto& row : storyFlow.FlowFlags)
    for (int32_t& v : row) v = r.I32();
  r.Bytes(storyFlow.options, sizeof storyFlow.options);

  r.Seek(si::kNames);
  for (auto& name : names) ReadText(r, name, kNameSize);
  ReadText(r, scenario, kStateNameSize);
  ReadText(r, ambienceA, kStateNameSize);
  ReadText(r, ambienceB, kStateNameSize);
  // Steps over the caption, which Serialize works out anew for each image.
  r.Seek(si::kMessageTexts);
  for (auto& text : messageTexts) ReadText(r, text, kMessageTextSize);

  r.Seek(si::kCapturePending);
  capturePending = r.I32();
  diveFlag = r.I32();
  screenFilled = r.I32();
  warmGrey = r.I32();
  dimTint = r.I32();
  fillColour = r.U16();
  r.Seek(si::kChapter);
  chapter = r.I32();
  eventCg = r.I32();
  for (int32_t& c : characters) c = r.I32();
  for (int32_t& v : variables) v = r.I32();
  entry = r.I32();
  savedCommandCount = r.I32();
  bgm = r.I32();
  newGameWord = r.I32();
  // Steps over the six date words, 0x5270 to 0x5288.
  r.Seek(si::kPlayClock);
  playHours = r.I32();
  playMinutes = r.I32();
  playSeconds = r.I32();
  scenarioIndex = r.I32();
  r.Skip(4);  // the current message window: read by ReadWindowIndex
  chapterRow = r.I32();
  flowNode = r.I32();
  shakeAmplitude = r.I32();
  shakeDecay = r.I32();
  resultMarker = r.I32();
  savedBestCombo = r.U32();
  savedBestDamage = r.U32();
  pendingLoadout = r.I32();

  // Ids that later code uses as table rows.
  bgm = CheckId(bgm, kBgmInfoRows, "music");
  // Negative ids are folded to -1 before the check, so -7 means none without a report; the music
  // id above has no such folding and would be reported.
  eventCg = CheckId(eventCg < 0 ? -1 : eventCg, kVisualInfoRows, "event picture");
  for (int32_t& c : characters) c = CheckId(c < 0 ? -1 : c, kStandInfoRows, "character");
  chapterRow = CheckId(chapterRow, kChapterRows, "chapter row");
  flowNode = CheckId(flowNode, kFlowRows, "flow node");
  if (chapter < 0 || chapter >= kChapterFlowInfoRows) {
    AdvDebugReport("Save: chapter %d outside 0..%d; 0", chapter, kChapterFlowInfoRows - 1);
    chapter = 0;
  }
  // The play clock counts on from what is stored: each field within its range.
  if (playHours < 0 || playMinutes < 0 || playMinutes >= 60 || playSeconds < 0 || playSeconds >= 60) {
    // Reported before the correction, so the log shows the stored values. 12:75:30 becomes
    // 12:0:30, as the good fields are kept.
    AdvDebugReport("Save: play clock %d:%d:%d outside its ranges; those fields 0", playHours, playMinutes,
                   playSeconds);
    if (playHours < 0) playHours = 0;
    if (playMinutes < 0 || playMinutes >= 60) playMinutes = 0;
    if (playSeconds < 0 || playSeconds >= 60) playSeconds = 0;
  }
  if (scenarioIndex < 0 || scenarioIndex >= kScriptInfoRows) {
    AdvDebugReport("Save: scenario index %d outside 0..%d; 0", scenarioIndex, kScriptInfoRows - 1);
    scenarioIndex = 0;
  }
}

void ReadWindowRecords(const uint8_t* image, MessageWindowRecord (&records)[kMessageWindowSlots]) {
  plat::ByteReader r(image, kStateImageSize);
  for (int k = 0; k < kMessageWindowSlots; ++k) {
    MessageWindowRecord& rec = records[k];
    r.Seek(si::kWindowRecords + static_cast<size_t>(k) * si::kWindowRecordSize);
    char text[si::kWindowTextSize];
    r.Text(text, sizeof text, sizeof text);
    rec.left = r.I32();
    rec.top = r.I32();
    rec.right = r.I32();
    rec.bottom = r.I32();
    rec.type = r.I32();
    rec.speaker = r.I32();
    rec.present = rec.type != -1;
    rec.sourceText = rec.present ? text : "";
    // The image stores just the source text, so plain text from an earlier use of the record must
    // not linger beside it.
    rec.plainText.clear();
  }
}

int32_t ReadWindowIndex(const uint8_t* image) {
  plat::ByteReader r(image, kStateImageSize);
  r.Seek(si::kWindowIndex);
  const int32_t index = r.I32();
  // The index picks one of the 16 slots, so a stored 16 or -1 becomes 0, the first slot, rather
  // than none.
  if (index >= 0 && index < kMessageWindowSlots) return index;
  AdvDebugReport("Save: message window %d outside 0..%d; 0", index, kMessageWindowSlots - 1);
  return 0;
}
