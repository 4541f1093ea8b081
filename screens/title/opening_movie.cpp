#include <memory>

#include "engine/services.h"
#include "screens/services.h"
#include "screens/title/title.h"

namespace {

constexpr const char kMovie[] = "Opening.mpg";
constexpr const char kMovieHigh[] = "Opening2.mpg";
constexpr int32_t kMovieHighQuality = 1;
constexpr int32_t kFadeToBlack = 1;

// A new left, right or middle click, or the pad's decide, cancel or third
// button.
bool SkipPressed() {
  constexpr int32_t kClicks = mousebits::PrimaryPressed | mousebits::SecondaryPressed | mousebits::MiddlePressed;
  return (MouseRecord.buttons & kClicks) != 0 || (GamePad.pressed & (padbits::Z | padbits::X | padbits::C)) != 0;
}

bool HasStoredMember(ArchiveGroup* group, const char* name) {
  std::string path;
  return group != nullptr && group->FullPath(name, path);
}

}  // namespace

OpeningMovieScreen::OpeningMovieScreen() = default;

OpeningMovieScreen::~OpeningMovieScreen() {
  if (ActiveOpeningMovie == this) ActiveOpeningMovie = nullptr;
}

// Opened once the object is the manager's, so that the register never names
// an object that was not added.
void OpeningMovieScreen::Init(const ObjectParams*) { Open(); }

void OpeningMovieScreen::Open() {
  ActiveOpeningMovie = this;
  state = 0;
  ArchiveGroup* group = AdvMainGroup();
  const char* name =
      g_SystemBlock.MovieQuality == kMovieHighQuality && HasStoredMember(group, kMovieHigh) ? kMovieHigh : kMovie;
  player_ = std::make_unique<MoviePlayer>();
  if (group == nullptr || !player_->OpenFromArchive(group, name)) {
    SYS_DebugPrint("OpeningMovieScreen: \"%s\" does not play; the movie is skipped", name);
    player_.reset();
    Kill();
    ActiveOpeningMovie = nullptr;
    return;
  }
  player_->Run();
}

void OpeningMovieScreen::Update() {
  if (state == 0) {
    if (!player_) return;
    player_->NextFrame();
    // The stream's end counts as well: a movie whose duration is missing or
    // longer than its pictures would otherwise hold the script for ever.
    if (player_->GetTime() >= player_->GetDuration() || player_->Ended()) {
      Kill();
    } else if (SkipPressed()) {
      ObjectParams p;
      p[6] = kSkipFadeStep;
      p[8] = kFadeToBlack;
      if (ScreenObject* fade = AdvMakeTransition(TransitionKind::kFade)) AdvAddObject(fade, &p);
      state = 1;
    }
  } else if (state == 1 && ActiveTransition == nullptr) {
    Kill();
  }
}

void OpeningMovieScreen::Draw() {
  if (state != 0 || dead != 0 || !player_ || AdvRenderTarget == nullptr) return;
  const RECT full{0, 0, 640, 480};
  player_->DrawStretch(AdvRenderTarget, &full, nullptr, kDrawCopy, 256);
}

void OpeningMovieScreen::Term() {
  player_.reset();
  if (ActiveOpeningMovie == this) ActiveOpeningMovie = nullptr;
}

ScreenObject* NewOpeningMovieScreen() { return new OpeningMovieScreen; }
