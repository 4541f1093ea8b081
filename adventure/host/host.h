// The script host: the dispatcher of host commands (AdvSysCall, declared in
// the services header), the wait step that resumes the script, and the
// adventure system state machine that runs while a message waits for its
// click.
#pragma once
#include <cstddef>
#include <cstdint>

// Wait modes of AdvWaitMode (the word itself is in the services header).
enum AdvWait : uint32_t {
  kWaitBattle = 0,  // a battle condition, or the script has ended
  kWaitRun = 1,
  kWaitClick = 2,  // the click that ends a message
  kWaitTransition = 3,
  kWaitWindowOpen = 4,
  kWaitWindowClose = 5,
  kWaitCharacter = 6,
  kWaitCharacterGone = 7,
  kWaitCharacterChange = 8,
  kWaitSelect = 9,
  kWaitCaptureFade = 10,
  kWaitTransitionEnd = 11,
  kWaitEffectSound = 12,
  kWaitFrames = 13,
  kWaitMusic = 14,
  kWaitChapterCard = 15,
  kWaitHeld = 16,
  kWaitOpeningMovie = 17,
  kWaitDemo = 18,
  kWaitTitle = 19,
  kWaitCgMode = 20,
  kWaitCgAlbum = 21,
  kWaitSoundMode = 22,
  kWaitDiagnosis = 23,
  kWaitRanking = 24,
  kWaitAniEffect = 25,
  kWaitDatabaseOpen = 27,
  kWaitDatabaseClose = 28,
  kWaitDatabaseEntry = 29,
  kWaitDatabaseList = 30,
  kWaitDatabaseSideOpen = 31,
  kWaitDatabaseSideClose = 32,
  kWaitDatabaseSideCancel = 33,
  kWaitConfirm = 35,
  kWaitSaveQuestion = 36,
  kWaitSaveMenu = 37,
  kWaitBox = 38,
  kWaitShake = 39,
  kWaitAnyClick = 40,
  kWaitNoticeOpen = 41,
  kWaitNoticeClose = 42,
  kWaitDevelopNotice = 43,
  kWaitReplayMenu = 44,
  kWaitVoicePoint = 45,
  kWaitDownload = 46,
};

// The highest host command; higher (and negative) numbers do nothing.
constexpr int32_t kLastHostCommand = 210;

// The rest-time display's timer selector + 1 while one is shown (0 none), so
// the state machine can show it again after a load.
extern int32_t AdvRestTimeWord;

// One frame of the wait step: decides skipping, tests the current wait mode
// and runs the script while AdvWaitMode is 1.
void AdvWaitStep();
// Script instructions one frame may run. A script that loops without waiting
// is reported and resumed in the next frame instead of freezing the program.
constexpr uint64_t kWaitStepInstructionBudget = uint64_t{1} << 22;

// One step of the adventure system state machine (AdvSystemState); the wait
// step runs it while AdvWaitMode is 2.
void AdvSystemStep();

// Copies a text into a fixed field of `size` bytes (size - 1 bytes at most and
// its terminator), cut after its last whole Shift-JIS character.
void AdvCopyFieldText(char* field, size_t size, const char* text);
