/*
 * Turns a HostScreen value into a new screen object and forwards message window calls to the
 * object behind a ScreenObject pointer. Host commands normally enter through AdvAddHostScreen,
 * which makes the object, reports a null result by name and otherwise hands it to AdvAddObject
 * with its parameter record. The window functions find the HostMessageWindow interface by a
 * runtime cast, so callers can keep plain ScreenObject pointers. Nothing is stored here between
 * calls.
 */
#include "adventure/host/screen_factory.h"

#include "adventure/message/message_window.h"
#include "adventure/notice/notice_popups.h"

#include "adventure/adv_debug.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/startup.h"
#include "adventure/scene/character_picture.h"
#include "adventure/scene/transitions.h"
#include "screens/services.h"

namespace {

// Indexed by the enumerator's value, so the order must match HostScreen exactly: kNoticeWindow is
// 11 and picks the twelfth string. A name left out would shift the later ones and leave a null at
// the end, while the array size rejects extra names at compile time.
constexpr const char* kNames[static_cast<int>(HostScreen::kCount)] = {
    "OpeningMovieScreen", "DemoController",     "TitleScreen",       "CgModeScreen",     "CgAlbumScreen",
    "SoundModeScreen",    "DiagnosisScreen",    "RankingScreen",     "DatabaseScreen",   "ConfirmDialog",
    "SaveMenu",           "NoticeWindow",       "ReplayMenu",        "PushStartPrompt",  "RestTimeDisplay",
    "QuakeTransition",    "HeartbeatEffect",    "ChapterCardScreen", "ChapterEndScreen", "DownloadEffect",
    "CharacterPicture",   "MessageWindow",      "SelectMenu",        "AnimatedBox",      "AniEffect",
    "StaffRoll1",         "SceneEffectC",       "HexEffect",         "BinaryDigitsEffect", "SceneEffectB",
    "EndingTitle",        "StaffRoll2",         "SceneEffectA",      "HexPictureEffect", "VoiceMessageScreen",
    "MenuBar",
};

}  // namespace

// The range check covers kCount and values cast from outside the enum, which give "?" instead of
// reading past the table.
const char* HostScreenName(HostScreen kind) {
  const int i = static_cast<int>(kind);
  return i >= 0 && i < static_cast<int>(HostScreen::kCount) ? kNames[i] : "?";
}

// The cases may stand in any order, unlike the name table, because they match on the enumerator.
ScreenObject* AdvMakeHostScreen(HostScreen kind) {
  switch (kind) {
    case HostScreen::kMenuBar:
      return NewMenuBar();
    case HostScreen::kOpeningMovie:
      return NewOpeningMovieScreen();
    case HostScreen::kTitle:
      return NewTitleScreen();
    case HostScreen::kDemo:
      return NewDemoController();
    case HostScreen::kMessageWindow:
      return NewMessageWindow();
    case HostScreen::kNoticeWindow:
      return NewNoticeWindow();
    case HostScreen::kAnimatedBox:
      return NewAnimatedBox();
    case HostScreen::kConfirmDialog:
      return NewConfirmDialog();
    case HostScreen::kSelectMenu:
      return NewSelectMenu();
    case HostScreen::kSaveMenu:
      return NewSaveMenu();
    case HostScreen::kReplayMenu:
      return NewReplayMenu();
    case HostScreen::kCharacterPicture:
      return new CharacterPicture;
    case HostScreen::kQuake:
      return new QuakeTransition;
    case HostScreen::kChapterCard:
      return NewChapterCardScreen();
    case HostScreen::kChapterEnd:
      return NewChapterEndScreen();
    case HostScreen::kDatabase:
      return NewDatabaseScreen();
    case HostScreen::kCgMode:
      return NewCgModeScreen();
    case HostScreen::kCgAlbum:
      return NewCgAlbumScreen();
    case HostScreen::kSoundMode:
      return NewSoundModeScreen();
    case HostScreen::kVoiceMessage:
      return NewVoiceMessageScreen();
    case HostScreen::kDownload:
      return NewDownloadEffect();
    case HostScreen::kRanking:
      return NewRankingScreen();
    case HostScreen::kRestTimeDisplay:
      return NewRestTimeDisplay();
    case HostScreen::kDiagnosis:
      return NewDiagnosisScreen();
    case HostScreen::kStaffRoll1:
      return NewStaffRoll1();
    case HostScreen::kStaffRoll2:
      return NewStaffRoll2();
    case HostScreen::kSceneEffectA:
      return NewSceneEffectA();
    case HostScreen::kSceneEffectB:
      return NewSceneEffectB();
    case HostScreen::kSceneEffectC:
      return NewSceneEffectC();
    case HostScreen::kEndingTitle:
      return NewEndingTitle();
    case HostScreen::kHexEffect:
      return NewHexEffect();
    case HostScreen::kBinaryDigits:
      return NewBinaryDigitsEffect();
    case HostScreen::kHexPicture:
      return NewHexPictureEffect();
    case HostScreen::kAniEffect:
      return NewAniEffect();
    case HostScreen::kPushStartPrompt:
      return NewPushStartPrompt();
    case HostScreen::kHeartbeat:
      return NewHeartbeatEffect();
    // Reached by kCount, by values outside the enum and by an enumerator added without its own
    // case; the null then makes AdvAddHostScreen report it.
    default:
      // Each class makes its object here once it is built.
      return nullptr;
  }
}

// These two shorthands neither add the object nor report a null, so both are left to the caller.
ScreenObject* AdvMakeMenuBar() { return AdvMakeHostScreen(HostScreen::kMenuBar); }
ScreenObject* AdvMakeHeartbeat() { return AdvMakeHostScreen(HostScreen::kHeartbeat); }

// The command number serves only the report; it has no influence on which object is made.
ScreenObject* AdvAddHostScreen(HostScreen kind, const ObjectParams& params, int32_t command) {
  ScreenObject* object = AdvMakeHostScreen(kind);
  if (object == nullptr) {
    AdvDebugReport("host command %d: %s could not be made; nothing is shown and the script goes on", command,
                   HostScreenName(kind));
    return nullptr;
  }
  // Callers get the result of AdvAddObject, not the pointer made above.
  return AdvAddObject(object, &params);
}

// HostMessageWindow is not a base of ScreenObject, so the cast goes sideways through the real
// object's type. It yields null both for a null pointer and for an object of another class, and
// the call is then dropped.
void MessageWindow_ShowMessage(ScreenObject* window, int32_t kind, const char* text, int32_t immediate) {
  if (auto* w = dynamic_cast<HostMessageWindow*>(window)) w->ShowMessage(kind, text, immediate);
}
// The 0 for a missing window reads the same as a click that did not finish the message, so
// ClickStep keeps waiting.
int32_t MessageWindow_Advance(ScreenObject* window) {
  auto* w = dynamic_cast<HostMessageWindow*>(window);
  return w != nullptr ? w->Advance() : 0;
}
void MessageWindow_FinishAndContinue(ScreenObject* window) {
  if (auto* w = dynamic_cast<HostMessageWindow*>(window)) w->FinishAndContinue();
}
void MessageWindow_Reappear(ScreenObject* window) {
  if (auto* w = dynamic_cast<HostMessageWindow*>(window)) w->Reappear();
}
// 0 is also the opening state, so a caller that must tell a missing window from an opening one has
// to test the pointer first, as state 4 of AdvSystemStep does.
int32_t MessageWindow_State(const ScreenObject* window) {
  const auto* w = dynamic_cast<const HostMessageWindow*>(window);
  return w != nullptr ? w->WindowState() : 0;
}
