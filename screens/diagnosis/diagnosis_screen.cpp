/*
 * Runs the diagnosis as a state machine in which counter spaces the panels out in frames and index
 * walks the statements and then the table lines. States 0 and 1 show the statements singly and
 * then as rows, 2 waits for a click, 3 to 7 build the table and the rating, 8 waits for the second
 * click and 9 for the transition to end. The panels animate themselves; the screen keeps bare
 * pointers to close them by and clears each one as it does so.
 */
#include <algorithm>
#include <cstring>

#include "screens/diagnosis/diagnosis.h"
#include "screens/services.h"

const DiagnosisStatsBlock DiagnosisStats{};

namespace {

constexpr int32_t kStatementBgm = 12;
constexpr int32_t kVariants[7] = {7, 7, 11, 9, 7, 9, 16};
// Each base is the one before plus its variants, 2 + 7 = 9 up to 52 + 16 = 68, the last
// statement's frame; a changed count moves all the bases after it.
constexpr int32_t kBases[7] = {2, 9, 16, 27, 36, 43, 52};

std::string& GuideName() {
  static std::string name;
  return name;
}

// A left click or the pad's decide or cancel, newly pressed.
bool Clicked() {
  return (MouseRecord.buttons & mousebits::PrimaryPressed) != 0 || (GamePad.pressed & 0x30) != 0;
}

template <class Panel>
ScreenObject* AddPanel(int32_t number, int32_t y, int32_t value, const char* text = nullptr) {
  ObjectParams p;
  p[1] = number;
  p[3] = y;
  p[8] = value;
  p.SetText(17, text);
  return AdvAddObject(new Panel, &p);
}

void CloseAll(ScreenObject** objects, int32_t n, bool kill) {
  for (int32_t i = 0; i < n; ++i) {
    if (objects[i] == nullptr) continue;
    if (kill)
      objects[i]->Kill();
    else
      objects[i]->BeginClose();
    // Needed after BeginClose too: the panel kills itself once it has faded, and the pointer must
    // not be used again.
    objects[i] = nullptr;
  }
}

}  // namespace

namespace diagnosis {

void StatementFrames(const DiagnosisStatsBlock& stats, int32_t (&frames)[kStatements]) {
  frames[0] = 0;
  frames[1] = 1;
  // The counter is held while still unsigned, as a huge one could turn negative in the cast. For c
  // = 2 a counter of 20 is held to 10 and gives frame 26, just below the next base 27.
  for (int32_t c = 0; c < 7; ++c)
    frames[2 + c] = kBases[c] + static_cast<int32_t>(std::min<uint32_t>(stats.counters[c], kVariants[c] - 1));
  frames[9] = 68;
}

int32_t RatingFrame(const DiagnosisStatsBlock& stats) { return 5 - std::min<int32_t>(stats.rating, 5); }

std::string NameText(const DiagnosisStatsBlock& stats) {
  // Whole characters within 259 bytes: a lead byte takes its trail byte along.
  std::string out;
  for (size_t i = 0; i < sizeof stats.name - 1 && stats.name[i] != '\0';) {
    // Plain char may be signed, and the lead byte ranges would then never match.
    const auto c = static_cast<unsigned char>(stats.name[i]);
    const size_t n = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
    // A lead byte at index 258 would need 260 bytes, so the name ends before it; one that stands
    // right before the terminator is dropped.
    if (i + n > sizeof stats.name - 1 || (n == 2 && stats.name[i + 1] == '\0')) break;
    out.append(stats.name + i, n);
    i += n;
  }
  return out;
}

const std::string& GuideAnimation() { return GuideName(); }

namespace {
std::set<std::string>& Misses() {
  static std::set<std::string> names;
  return names;
}
}  // namespace

bool FirstMiss(const char* name) { return Misses().insert(name).second; }
void ForgetMisses() { Misses().clear(); }

}  // namespace diagnosis

ScreenObject* NewDiagnosisScreen() { return new DiagnosisScreen; }
void Diagnosis_SetGuideAnimation(const char* name) { GuideName() = name != nullptr ? name : ""; }

void DiagnosisScreen::Init(const ObjectParams* params) {
  // The block is kept by pointer and must outlive the screen: the frames are worked out here, but
  // figures, name and rating are read when their panels are made.
  if (params != nullptr && params->Pointer<const DiagnosisStatsBlock>(22) != nullptr)
    stats = params->Pointer<const DiagnosisStatsBlock>(22);
  counter = 24;
  index = 0;
  // Comes before the guide is added, so that a miss of the guide counts for this diagnosis.
  diagnosis::ForgetMisses();
  diagnosis::StatementFrames(*stats, frames);
  if (diagnosis::GuideAnimation().empty()) SYS_DebugPrint("diagnosis: no guide animation is set; no guide is shown");
  guide = AdvAddObject(new DiagnosisGuide, nullptr);
  state = 0;
}

void DiagnosisScreen::MakeLine(int32_t line, int32_t top) {
  labels[line] = AddPanel<DiagnosisPanelC>(line, top, 0);
  int32_t value = 0;
  std::string name;
  if (line == 0)
    value = static_cast<int32_t>(stats->figure0);
  else if (line <= 8)
    value = static_cast<int32_t>(stats->figures[line - 1]);
  else if (line == 10)
    value = static_cast<int32_t>(stats->figure10);
  else
    name = diagnosis::NameText(*stats);
  // The local name lives until AddPanel has returned, so the text pointer holds for the whole
  // call.
  values[line] = AddPanel<DiagnosisPanelD>(line, top, value, name.c_str());
}

void DiagnosisScreen::Update() {
  switch (state) {
    case 0:
      if (counter > 0) {
        if (--counter == 0) AdvPlayBgm(kStatementBgm, 0);
        break;
      }
      if (statement != nullptr) statement->BeginClose();
      statement = nullptr;
      // Tested after the close, so the tenth statement gets its full stay and its fade like the
      // others.
      if (index == diagnosis::kStatements) {
        state = 1, counter = 8, index = 0;
        break;
      }
      statement = AddPanel<DiagnosisPanelA>(frames[index], 0, index);
      ++index;
      counter = 32;
      break;
    case 1:
      // The first row comes after 8 frames and the rest 4 apart, at y 60, 100 and so on to 420.
      if (--counter > 0) break;
      if (index == diagnosis::kStatements) {
        state = 2, counter = 0;
        break;
      }
      rows[index] = AddPanel<DiagnosisPanelB>(frames[index], 60 + 40 * index, index);
      counter = 4;
      ++index;
      break;
    case 2:
      // Clicks in the first 10 frames are ignored.
      if (++counter > 10 && Clicked()) {
        AdvFadeOutBgm(1000);
        CloseAll(rows, diagnosis::kStatements, false);
        if (guide != nullptr) guide->BeginClose();
        guide = nullptr;
        state = 3;
      }
      break;
    case 3:
      headers[0] = AddPanel<DiagnosisPanelG>(0, 0, 0);
      headers[1] = AddPanel<DiagnosisPanelG>(1, 0, 0);
      counter = 0;
      state = 4;
      break;
    case 4:
      if (++counter >= 4) state = 5, counter = 0, index = 0;
      break;
    case 5:
      if (++counter % 2 != 0) break;
      MakeLine(index, 60 + 28 * index);
      if (++index == 10) state = 6, counter = 0;
      break;
    case 6:
      ++counter;
      if (counter == 2) MakeLine(10, 348);
      if (counter == 10) {
        footer = AddPanel<DiagnosisPanelE>(0, 0, 0);
        state = 7, counter = 0;
      }
      break;
    case 7:
      if (++counter == 8) {
        rating = AddPanel<DiagnosisPanelF>(diagnosis::RatingFrame(*stats), 0, 0);
        state = 8, counter = 0;
      }
      break;
    case 8:
      if (++counter > 8 && Clicked()) {
        AdvStartLogout();
        AdvRemoveCg();
        CloseAll(labels, diagnosis::kLines, true);
        CloseAll(values, diagnosis::kLines, true);
        CloseAll(&footer, 1, true);
        CloseAll(&rating, 1, true);
        CloseAll(headers, 2, true);
        AdvFadeOutBgm(1000);
        state = 9;
      }
      break;
    case 9:
      if (ActiveTransition == nullptr) {
        Kill();
        AdvWaitMode = 1;
      }
      break;
    default:
      break;
  }
}
