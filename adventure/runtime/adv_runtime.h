// The adventure side's program-wide objects, its registers and the words of
// its frame: made by the start-up, read and written by the host commands, the
// wait step, the screens and the save code.
#pragma once
#include <cstdint>

#include "adventure/images/image_surface.h"
#include "adventure/objects/screen_object.h"
#include "adventure/state/game_state.h"

class AniBank;
class AniFile;
class AdvScriptHost;
class BitmapFont;
class FontSheet;
class GameState;
class PacArchive;
class PtrList;
class SoundBuffer;
class SoundCache;
class StreamSound;

// ---------------------------------------------------------------------------
// Program-wide objects (null before start-up and after shutdown)
// ---------------------------------------------------------------------------

enum AdvGroup : int {
  kGroupMain,
  kGroupVoice,
  kGroupStand,
  kGroupFace,
  kGroupChapter,
  kGroupThumbnail,
  kGroupCount
};
extern PacArchive* AdvGroups[kGroupCount];
// The main group (pictures, scripts, music, sounds, fonts, tables).
PacArchive* AdvMainGroup();

extern AniBank* AdvAniBank;
// The pictures of the adventure side: the animation bank's image cache.
ImageCache* AdvImageCache();
extern ImageCache* AdvImageCacheObject;
extern SoundCache* AdvSoundCache;
extern StreamSound* AdvBgmPlayer;
extern SoundBuffer* AdvVoice;
// A: one-shot effect of command 106; B and the third: ambience loops A and B.
constexpr int kSoundSlotEffect = 0;
constexpr int kSoundSlotAmbienceA = 1;
constexpr int kSoundSlotAmbienceB = 2;
extern SoundBuffer* AdvSoundSlots[3];
constexpr int kSystemSounds = 9;
extern SoundBuffer* AdvSystemSounds[kSystemSounds];  // "System01.wav".."System09.wav"
constexpr int kAdvFontCount = 4;
extern BitmapFont* AdvFonts[kAdvFontCount];  // "g0612.fnt", "g0816.fnt", "g1224.fnt", "g1632.fnt"
extern FontSheet* AdvSheetFonts[2];           // "Font8.bmp" 16x16 advance 16, "Font1.bmp" 8x8 advance 7
extern GameState* g_GameState;
extern AdvScriptHost* AdvScript;
extern PtrList* AdvBackLog;           // BackLogEntry items
extern ImageSurface* AdvRenderTarget;  // a view of the display's render target
extern PtrList* AdvPreloadList;        // pictures kept by host command 42
extern PtrList* AdvLists[2];           // the two further lists
extern AniFile* AdvCursorAni;          // "Cursor.ani"

// ---------------------------------------------------------------------------
// Registers (weak pointers to living screen objects, null when none)
// ---------------------------------------------------------------------------

constexpr int kObjectSlots = 3010;
constexpr int kEffectSlots = 16;
constexpr int kAniEffectSlots = 128;
extern ScreenObject* MessageWindows[kMessageWindowSlots];
extern ScreenObject* TextAreas[kMessageWindowSlots];
extern ScreenObject* FaceIcons[kMessageWindowSlots];
extern ScreenObject* ObjectSlots[kObjectSlots];  // 0..4: the standing characters
extern ScreenObject* EffectSlots[kEffectSlots];
extern ScreenObject* AniEffectSlots[kAniEffectSlots];
extern ScreenObject* PageMarker;

// One pointer per screen; a screen stores itself in Init and clears it in Term.
extern ScreenObject* ActiveEventPicture;
extern ScreenObject* ActiveTransition;
extern ScreenObject* ActiveMenuBar;
extern ScreenObject* ActiveSaveMenu;
extern ScreenObject* ActiveSelectMenu;
extern ScreenObject* ActiveBackLog;
extern ScreenObject* ActiveFlowChart;
extern ScreenObject* ActiveConfigScreen;
extern ScreenObject* ActiveChapterCard;
extern ScreenObject* ActiveBattleResult;
extern ScreenObject* ActiveRanking;
extern ScreenObject* ActiveEquipment;
extern ScreenObject* ActiveCgMode;
extern ScreenObject* ActiveCgAlbum;
extern ScreenObject* ActiveSoundMode;
extern ScreenObject* ActiveDemo;
extern ScreenObject* ActiveDatabase;
extern ScreenObject* ActiveGameOver;
extern ScreenObject* ActiveConfirmDialog;
extern ScreenObject* ActiveOpeningMovie;
extern ScreenObject* ActiveBox;
extern ScreenObject* ActiveNotice;
extern ScreenObject* ActivePushStart;
extern ScreenObject* ActiveRestTime;
constexpr int kScreenRegisters = 24;
// The 24 screen registers in the order above.
ScreenObject** ScreenRegister(int index);

// ---------------------------------------------------------------------------
// Words of the adventure frame
// ---------------------------------------------------------------------------

extern int32_t ActionA, ActionSkip, ActionC;  // this frame's action flags
extern int32_t MouseMoved;   // the mouse moved this frame, inside 640 x 480
extern int32_t AutoSkip;     // skip asked for by the menu bar
extern int32_t SkipActive, SkipAllowed;  // set by the wait step
extern int32_t InputConsumed;  // this frame's click ended a wait
extern int32_t ShakeX, ShakeY;
extern int32_t ClockFrames;     // 0..29
extern int32_t CommandCounter;  // host commands since the last jump to an entry
extern int32_t WaitCount, WaitTarget, WaitSlot;
extern int32_t ConfirmResult;   // 0 first button, 1 second button or cancel
extern int32_t AdvCurrentSlot;  // the save slot the current play belongs to
extern int32_t AdvPlayMode;     // 0 story play; 1, 4 or 5 a mode entered from a screen
extern int32_t LastCommand;     // the last host command
extern int32_t ScreenshotNumber;  // of the next "Thum_%03d.bmp"
extern int32_t AdvCurrentWindow;  // the current message window, 0..15
extern int32_t AdvSystemState;    // the adventure state machine's state
extern int32_t CurrentBgm;        // -1 none

// Content flags of an update.
extern int32_t UpdateLevel1;  // "Bmp\Meka\zako_w48_004.grp" exists
extern int32_t UpdateLevel2;  // "Bmp\Meka\zako_w48_005.grp" exists
extern int32_t ContentAlwaysOn;
extern int32_t CgModeEntries;  // 180 with UpdateLevel2, else 174

// One replay file number 1..100 (slot s = number - 1).
struct ReplaySlotInfo {
  int32_t stage;  // -1: no replay
  int32_t year, month, day, hour, minute, second;
};
constexpr int kReplaySlots = 100;
extern ReplaySlotInfo ReplaySlotTable[kReplaySlots];
// Reads each kept replay's stage and file time into the table (start-up);
// a replay the reader refuses is no replay.
void FillReplaySlotTable();

// The message windows on screen as the save reads them; set by the message
// window code, null while none can be on screen.
extern const MessageWindowSource* AdvMessageWindowSource;
// The message-window records of the game loaded last, from which the state
// machine rebuilds the windows.
extern MessageWindowRecord AdvLoadedWindows[kMessageWindowSlots];

// The local date and time now: year, month, day, hour, minute, second. Tests
// may point it elsewhere.
extern void (*AdvLocalTime)(int32_t (&date)[6]);

// The serialisation context of the current frame (windows, wait mode, date,
// best combo of skill block 0).
SerializeContext AdvSerializeContext();
