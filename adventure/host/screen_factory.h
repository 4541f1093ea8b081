// The one factory through which the host commands and the state machine make
// the screen objects of the message, menu and presentation classes, and the
// operations they call on those objects. A class that is not built yet makes
// nothing: the caller reports it and ends the command's wait at once, so a
// script runs on through it.
#pragma once
#include <cstdint>

#include "adventure/objects/screen_object.h"

enum class HostScreen : int {
  kOpeningMovie,
  kDemo,
  kTitle,
  kCgMode,
  kCgAlbum,
  kSoundMode,
  kDiagnosis,
  kRanking,
  kDatabase,
  kConfirmDialog,
  kSaveMenu,
  kNoticeWindow,
  kReplayMenu,
  kPushStartPrompt,
  kRestTimeDisplay,
  kQuake,
  kHeartbeat,
  kChapterCard,
  kChapterEnd,
  kDownload,
  kCharacterPicture,
  kMessageWindow,
  kSelectMenu,
  kAnimatedBox,
  kAniEffect,
  kStaffRoll1,
  kSceneEffectC,
  kHexEffect,
  kBinaryDigits,
  kSceneEffectB,
  kEndingTitle,
  kStaffRoll2,
  kSceneEffectA,
  kHexPicture,
  kVoiceMessage,
  kMenuBar,
  kCount
};

// The class name, for reports.
const char* HostScreenName(HostScreen kind);
// A new object of the class, not yet added; null while the class is not built.
ScreenObject* AdvMakeHostScreen(HostScreen kind);
// Makes the object and adds it with the record; null (reported, naming the
// command) when the class is not built.
ScreenObject* AdvAddHostScreen(HostScreen kind, const ObjectParams& params, int32_t command);

// What the host commands, the wait step and the state machine ask of a
// message window; the window class implements it beside ScreenObject.
class HostMessageWindow {
 public:
  virtual ~HostMessageWindow() = default;
  virtual void ShowMessage(int32_t kind, const char* text, int32_t immediate) = 0;
  // 1 when the click finished the message.
  virtual int32_t Advance() = 0;
  virtual void FinishAndContinue() = 0;
  virtual void Reappear() = 0;
  // 0 opening, 1 open, 2 closing, 4 hiding, 6 reappearing.
  virtual int32_t WindowState() const = 0;
};
// The window's operations through that interface; an object that is not a
// message window (or null) does nothing and answers 0.
void MessageWindow_ShowMessage(ScreenObject* window, int32_t kind, const char* text, int32_t immediate);
int32_t MessageWindow_Advance(ScreenObject* window);
void MessageWindow_FinishAndContinue(ScreenObject* window);
void MessageWindow_Reappear(ScreenObject* window);
int32_t MessageWindow_State(const ScreenObject* window);

// Operations on the standing characters and the notice window (nothing for
// null objects).
void CharacterPicture_ChangePicture(ScreenObject* character, int32_t picture);
// Whether a standing character is fading out after its removal (it then
// takes no change: the removal stands).
bool CharacterPicture_IsLeaving(const ScreenObject* character);
// Marks a standing character as being replaced in its slot (or as the
// newcomer that replaces one, which then fades in twice as fast).
void CharacterPicture_SetSwap(ScreenObject* character);
void NoticeWindow_SetText(ScreenObject* notice, const char* text);
