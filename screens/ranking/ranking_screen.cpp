#include <vector>

#include "platform/files.h"
#include "screens/ranking/ranking.h"
#include "screens/services.h"
#include "screens/widgets/polyline_trace.h"

namespace {

constexpr const char kRankingAni[] = "Ranking.ani";
constexpr const char kRankingSound[] = "Ranking.wav";
constexpr int32_t kRowX = 270, kFirstY = 42, kBelowY = 438;
constexpr int32_t kRowPoints[] = {369, 4,  322, 4,  318, 0,  292, 0,  289, 3,  289, 5,  5,   5,
                                  0,   10, 0,   14, 6,   20, 3,   23, 3,   35, 9,   41, 286, 41,
                                  290, 37, 320, 37, 324, 41, 369, 41, -1,  -1};

AniFile* AcquireRankingAni() {
  return AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kRankingAni, 1) : nullptr;
}

bool DecidePressed() {
  constexpr int32_t kNewButtons =
      mousebits::PrimaryPressed | mousebits::SecondaryPressed | mousebits::MiddlePressed;
  return (MouseRecord.buttons & kNewButtons) != 0 || (GamePad.pressed & 0x70) != 0;
}

}  // namespace

ScreenObject* NewRankingScreen() { return new RankingScreen; }

// ---------------------------------------------------------------------------
// Board
// ---------------------------------------------------------------------------

void RankingBoard::Init(const ObjectParams*) {
  ani = AcquireRankingAni();
  if (ani == nullptr) SYS_DebugPrint("ranking: \"%s\" is missing; the board is not shown", kRankingAni);
  aniStep = 0;
  frames = 8;
  total = 36;
  progress = 36;
}

// ---------------------------------------------------------------------------
// Row
// ---------------------------------------------------------------------------

void RankingRow::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  parent = static_cast<RankingScreen*>(ActiveRanking);
  step = 8, total = 36;
  x = kRowX, y = p[3];
  state = p[9];
  progress = state == 0 ? 36 : 0;
  ani = AcquireRankingAni();
  sound = AdvSoundCache != nullptr ? AdvSoundCache->Acquire(AdvMainGroup(), kRankingSound) : nullptr;
  const ranking::Record record = p.Pointer<ranking::Record>(22) != nullptr ? *p.Pointer<ranking::Record>(22)
                                                                           : ranking::Record{};
  date = ranking::DateText(record);
  if (record.score < 1) return;
  digits = std::make_unique<ImageSurface>();
  if (!digits->Create(64, 25, 0)) return;
  int32_t d[10] = {};
  const int32_t n = AdvSplitDigits(record.score, d, 1);
  for (int32_t i = 0; i < n; ++i)
    if (ani != nullptr) ani->DrawFrame(digits.get(), 56 - 16 * i, 13, 1, d[i], kDrawCopy, 256);
}

void RankingRow::Term() {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
  if (sound != nullptr && AdvSoundCache != nullptr) AdvSoundCache->Release(sound);
  sound = nullptr;
  digits.reset();
}

void RankingRow::Start(int32_t motion, int32_t startSpeed) {
  state = motion;
  step = 8, total = 36, progress = 0;
  base = y;
  speed = startSpeed;
}

void RankingRow::Arrive(int32_t traceSpeed, int32_t red, int32_t green) {
  ObjectParams t;
  t[8] = traceSpeed, t[9] = 8;
  t[10] = red, t[11] = green, t[12] = 84;
  t.SetPointer(22, kRowPoints);
  t.SetPointer(24, this);
  trace = AdvAddObject(NewPolylineTrace(), &t);
  // The table's top edge cuts the line as it cuts the row.
  if (auto* line = dynamic_cast<PolylineTrace*>(trace)) line->clipTop = 40;
  progress = 512;
  state = 1;
  if (sound != nullptr) sound->PlayOnce();
}

void RankingRow::Update() {
  switch (state) {
    case 0:
      progress -= step;
      if (--step <= 0) Arrive(16, 16, 128);
      break;
    case 1:
      if (progress > 256) progress -= 32;
      break;
    case 2:
      progress += step;
      if (--step <= 0) Kill();
      break;
    case 3:
    case 6:
      progress += step;
      y = state == 3 ? base + progress * kLine / total : base - progress * kLine / total;
      if (--step <= 0) state = 4;
      break;
    case 5:
      progress += step;
      if (--step <= 0) Arrive(32, 8, 128);
      break;
    case 7:
      y += speed++;
      if (y > base + kLine) y = base + kLine, state = 4;
      break;
    default:
      break;
  }
}

void RankingRow::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr) return;
  s->SetClip(0, 40, 640, 480);
  const int32_t p = progress;
  int32_t left = x, frameMode = kDrawCopy, frameLevel = 256, faceLevel = 256, textLevel = 256, textMode = kDrawAlpha;
  switch (state) {
    case 0:
    case 2:
      left = x - p * 64 / total;
      frameMode = kDrawAlpha;
      frameLevel = faceLevel = textLevel = 256 - p * 256 / total;
      break;
    case 1:
      frameMode = kDrawGlitch;
      frameLevel = p - 256;
      faceLevel = p;
      break;
    case 5:
      left = 640 - p * 370 / total;
      break;
    default:
      break;
  }
  if (ani != nullptr) {
    ani->DrawFrame(s, left, y, 0, 1, frameMode, frameLevel);
    ani->DrawFrame(s, left, y, 0, 2, kDrawAdditive, faceLevel);
  }
  if (digits != nullptr && !digits->IsEmpty()) digits->Draw(s, left + 171, y + 11, kDrawAdditive, textLevel);
  if (AdvSheetFonts[1] != nullptr) AdvSheetFonts[1]->DrawText(s, date.c_str(), left + 250, y + 29, textMode, textLevel);
  s->SetClipRc(nullptr);
}

void RankingRow::BeginClose() {
  state = 2;
  step = 8, total = 36, progress = 0;
  if (trace != nullptr) trace->Kill();
  trace = nullptr;
}

// ---------------------------------------------------------------------------
// Screen
// ---------------------------------------------------------------------------

void RankingScreen::Init(const ObjectParams* params) {
  ActiveRanking = this;
  board = AdvAddObject(new RankingBoard, nullptr);
  for (ranking::Record& r : records) r = ranking::Record{};
  std::vector<uint8_t> file;
  if (plat::fs::ReadAll(ranking::kFileName, file, ranking::kFileSize)) {
    std::string why;
    if (!ranking::ParseTable(file.data(), file.size(), records, why)) {
      keepFile = true;
      SYS_DebugPrint("%s: %s; the rows are shown empty and the file is not written over", ranking::kFileName,
                     why.c_str());
    }
  } else if (plat::fs::LastErrorCode() != plat::fs::Error::Missing) {
    keepFile = true;
    SYS_DebugPrint("%s: the file cannot be read (%s); the rows are shown empty and the file is not written over",
                   ranking::kFileName, plat::fs::LastError());
  }
  int32_t now[6] = {};
  if (AdvLocalTime != nullptr) AdvLocalTime(now);
  entry.score = params != nullptr ? (*params)[8] : 0;
  entry.year = static_cast<uint32_t>(now[0]), entry.month = static_cast<uint32_t>(now[1]);
  entry.day = static_cast<uint32_t>(now[2]), entry.hour = static_cast<uint32_t>(now[3]);
  entry.minute = static_cast<uint32_t>(now[4]), entry.second = static_cast<uint32_t>(now[5]);
  place = ranking::PlaceOf(records, entry.score);
  created = 0;
  Enter(0);
}

void RankingScreen::Term() {
  if (ActiveRanking == this) ActiveRanking = nullptr;
  if (keepFile) return;  // reported when it was read
  if (place < ranking::kRows) ranking::Insert(records, place, entry);
  const std::vector<uint8_t> file = ranking::BuildTable(records);
  plat::fs::MakeDirs("Save");
  if (!plat::fs::AtomicReplace(ranking::kFileName, file.data(), file.size()))
    SYS_DebugPrint("%s: the table could not be written (%s); the previous file is kept", ranking::kFileName,
                   plat::fs::LastError());
}

void RankingScreen::Update() {
  ++counter;
  switch (state) {
    case 0:
      if ((counter & 1) == 0 && created < ranking::kRows) {
        ObjectParams p;
        p[3] = kFirstY + RankingRow::kLine * created;
        p[9] = 0;
        p.SetPointer(22, &records[created]);
        rows[created] = static_cast<RankingRow*>(AdvAddObject(new RankingRow, &p));
        ++created;
      }
      if (created >= ranking::kRows) Enter(1);
      break;
    case 1:
      if (counter < 24) break;
      if (entry.score == 0) {
        Enter(6);
        break;
      }
      for (int32_t i = place < ranking::kRows ? place : 0; i < ranking::kRows; ++i) {
        if (rows[i] == nullptr) continue;
        if (place < ranking::kRows) {
          rows[i]->StartMoveDown();
        } else {
          rows[i]->StartMoveUp();
        }
      }
      Enter(2);
      break;
    case 2: {
      if (counter < 12) break;
      ObjectParams p;
      p[3] = place < ranking::kRows ? kFirstY + RankingRow::kLine * place : kBelowY;
      p[9] = 5;
      p.SetPointer(22, &entry);
      rows[ranking::kRows] = static_cast<RankingRow*>(AdvAddObject(new RankingRow, &p));
      Enter(place < ranking::kRows ? 5 : 3);
      break;
    }
    case 3:
      if (counter < 32) break;
      for (int32_t i = 0; i < ranking::kRows; ++i)
        if (rows[i] != nullptr) rows[i]->StartHop();
      Enter(4);
      break;
    case 4:
      if (counter < 8) break;
      if (rows[ranking::kRows] != nullptr) rows[ranking::kRows]->StartDrop();
      Enter(5);
      break;
    case 5: {
      const RankingRow* fresh = rows[ranking::kRows];
      if (fresh == nullptr || fresh->state == (place < ranking::kRows ? 1 : 4)) Enter(6);
      break;
    }
    case 6:
      if (DecidePressed()) {
        BeginClose();
        Enter(7);
      }
      break;
    case 7:
      if (counter >= 16) Kill();
      break;
    default:
      break;
  }
}

void RankingScreen::BeginClose() {
  if (board != nullptr) board->BeginClose();
  board = nullptr;
  for (RankingRow*& r : rows) {
    if (r != nullptr) r->BeginClose();
    r = nullptr;
  }
}
