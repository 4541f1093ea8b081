// What the adventure screens offer their neighbours.
#pragma once
#include <cstdint>

class ScreenObject;

// ---------------------------------------------------------------------------
// Opening movie
// ---------------------------------------------------------------------------

// The opening movie of host command 0 (no creation record): "Opening.mpg"
// (or "Opening2.mpg" for the high quality) stretched over the screen, in
// ActiveOpeningMovie while it exists; a click fades it out. A movie that does
// not open ends it at once.
ScreenObject* NewOpeningMovieScreen();

// ---------------------------------------------------------------------------
// Title screen and attract card
// ---------------------------------------------------------------------------

// The title of host command 2 (no creation record): the logo, the maker
// picture and the menu; a leaving choice is left in script variable 63 and
// its Term lets the script run. Items 1..3 open the load menu, 7 the options.
ScreenObject* NewTitleScreen();
// The attract card of host command 1: ActiveDemo for its 40 frames.
ScreenObject* NewDemoController();

// ---------------------------------------------------------------------------
// Battle results
// ---------------------------------------------------------------------------

// The open battle result screen, null once it has closed (the battle end waits
// for that).
extern ScreenObject* OpenResultScreen;

// The battle result and skill-up screen that the battle end makes and adds to
// the object manager without parameters (AdvAddObject). Its Init registers it
// in OpenResultScreen and its Term clears the register.
ScreenObject* NewBattleResultScreen();

// ---------------------------------------------------------------------------
// Menu bar
// ---------------------------------------------------------------------------

// The menu bar the start-up and every scene reset add (creation word 1: the
// bar kind, 0..5). It registers itself in ActiveMenuBar; in its state 0 (hidden)
// a left click ends a message. SetKind rebuilds its button column for a kind;
// OpenMenu opens the full menu. Nothing (or -1) for a null bar.
ScreenObject* NewMenuBar();
void MenuBar_SetKind(ScreenObject* bar, int kind);
void MenuBar_OpenMenu(ScreenObject* bar);
int MenuBar_Kind(const ScreenObject* bar);

// More screens the menu bar opens (the flow chart is below). Each registers
// itself while it is open (ActiveConfigScreen, ActiveEquipment,
// ActiveRanking, ActiveSaveMenu for the replay menu, ActiveGameOver). A
// screen that could not be made (null) is reported and the bar goes on as if
// it had closed at once. Creation word 8 of the ranking and the replay menu:
// 0 (browse, load).
ScreenObject* NewConfigScreen();
ScreenObject* NewEquipmentScreen();
ScreenObject* NewRankingScreen();
ScreenObject* NewReplayMenu();
ScreenObject* NewGameOverScreen();

// ---------------------------------------------------------------------------
// Save and load menu, back log
// ---------------------------------------------------------------------------

// The save and load menu of the 100 user slots (creation word 8: 0 load, 1
// save), registered in ActiveSaveMenu until it closes; a confirmed load
// leaves system state 7 with AdvCurrentSlot.
ScreenObject* NewSaveMenu();
// The back log over AdvBackLog, registered in ActiveBackLog until it begins
// to close.
ScreenObject* NewBackLog();

// ---------------------------------------------------------------------------
// Chapter card and chapter end
// ---------------------------------------------------------------------------

// The chapter card and the chapter end of host commands 68 and 69, not yet
// added: creation word 1 the chapter (a row of ChapterFlowInfo). Each is
// ActiveChapterCard while it lives.
ScreenObject* NewChapterCardScreen();
ScreenObject* NewChapterEndScreen();

// ---------------------------------------------------------------------------
// Flow chart
// ---------------------------------------------------------------------------

// The scenario map, not yet added (no creation record): the chapter view of
// the story's chapters and the scene view of its scenes. It is
// ActiveFlowChart from its Init until it begins to close.
ScreenObject* NewFlowChart();

// ---------------------------------------------------------------------------
// Screens the host commands drive
// ---------------------------------------------------------------------------

// The encyclopedia (ActiveDatabase): up to 16 entry buttons, one per id that
// is not negative; the entry selection; its item, sound and side panels.
ScreenObject* NewDatabaseScreen();
void DatabaseScreen_SetEntries(ScreenObject* screen, const int (&ids)[16]);
void DatabaseScreen_SelectEntry(ScreenObject* screen, int entry);
int DatabaseScreen_GetEntryId(const ScreenObject* screen);
void DatabaseScreen_ShowItemPanel(ScreenObject* screen, int panel);
void DatabaseScreen_OpenSoundPanel(ScreenObject* screen);
void DatabaseScreen_CloseSoundPanel(ScreenObject* screen);
void DatabaseScreen_SetSoundPanelValue(ScreenObject* screen, int value);
void DatabaseScreen_OpenSidePanel(ScreenObject* screen);
void DatabaseScreen_CloseSidePanel(ScreenObject* screen);
void DatabaseScreen_CancelSidePanel(ScreenObject* screen);

// The galleries and the music room, each registered (ActiveCgMode,
// ActiveCgAlbum, ActiveSoundMode) from Init to Term; the album leaves the
// chosen scene, or -1, in script variable 63.
ScreenObject* NewCgModeScreen();
ScreenObject* NewCgAlbumScreen();
ScreenObject* NewSoundModeScreen();

// Script animation objects (AniEffectSlots), not yet added: creation words
// 1 the slot, 2 and 3 the position, 8 the tick, text 17 the ".ani" member.
// Fade (mode, from, to, frames), move (x, y, frames), the shown flag; a
// fade or move of no frames ends at once on its target. Nothing (false) for
// another object.
ScreenObject* NewAniEffect();
void AniEffect_StartFade(ScreenObject* effect, int a, int b, int c, int d);
void AniEffect_StartMove(ScreenObject* effect, int x, int y, int frames);
bool AniEffect_IsFading(const ScreenObject* effect);
void AniEffect_SetShown(ScreenObject* effect, int shown);
// The pulsing start prompt (ActivePushStart while it lives) and the
// heartbeat that ends by itself; neither has a creation record.
ScreenObject* NewPushStartPrompt();
ScreenObject* NewHeartbeatEffect();

// The network scenes' voice notice (creation word 1 the event kind 0..5) and
// download bar; each sets the wait mode to 1 when the script may go on.
ScreenObject* NewVoiceMessageScreen();
ScreenObject* NewDownloadEffect();
// The rest-time clock; creation word 1 the timer selector.
ScreenObject* NewRestTimeDisplay();

// The ending's objects of host command 129, not yet added (their creation
// words are the command's); each empties the effect registers that still
// name it when it goes.
ScreenObject* NewStaffRoll1();
ScreenObject* NewStaffRoll2();
ScreenObject* NewSceneEffectA();
ScreenObject* NewSceneEffectB();
ScreenObject* NewSceneEffectC();
ScreenObject* NewEndingTitle();
ScreenObject* NewHexEffect();
ScreenObject* NewBinaryDigitsEffect();
ScreenObject* NewHexPictureEffect();

// The diagnosis of host command 8 (no creation record): it sets the wait
// mode to 1 once its logout is over. The guide's animation is game content,
// named here (none by default: no guide is shown).
ScreenObject* NewDiagnosisScreen();
void Diagnosis_SetGuideAnimation(const char* name);

// Steering the effect registers' objects: the hexagon spray's target
// (direction, speed, rate, frames) and the tiled picture's scroll; nothing
// for an object of another class.
void HexEffect_SetTarget(ScreenObject* effect, int a, int b, int c, int d);
void SceneEffectA_Scroll(ScreenObject* effect, int dx, int dy);

// ---------------------------------------------------------------------------
// Widget kit
// ---------------------------------------------------------------------------

// A new traced polyline, not yet added. Creation record: word 8 speed, word
// 9 tail length (0..15), words 10..12 the line colour's red, green and blue,
// pointer 22 the points (x, y pairs of int32_t ending before the first x of
// -1), pointer 24 the owner (points relative to it) or null.
ScreenObject* NewPolylineTrace();

// ---------------------------------------------------------------------------
// Scroll bar, select menu and confirmation dialog
// ---------------------------------------------------------------------------

// A new vertical scroll bar of "ScrollBar.ani", not yet added. Creation
// record: words 2, 3 where it comes from and goes to; words 8..11 its left,
// top, right and bottom when shown; word 12 the position, 13 the rows
// visible, 14 the rows in all (at least 1), 15 a word kept for the owner.
// The owner slides it, asks what a point hits (-1 outside the track, 0 above
// the thumb, 2 on it, 1 below it) and sets the position it scrolled to
// (kept within 0..rows - visible). Nothing (-1, 0) for another object.
ScreenObject* NewScrollBar();
void ScrollBar_SlideIn(ScreenObject* bar);
void ScrollBar_SlideOut(ScreenObject* bar);
void ScrollBar_SetPosition(ScreenObject* bar, int32_t position);
int32_t ScrollBar_Position(const ScreenObject* bar);
int32_t ScrollBar_HitTest(const ScreenObject* bar, int32_t px, int32_t py);

// The in-story choice, not yet added: creation word 1 the game-state
// variable that receives the chosen option's number, texts 17..21 the
// options 0..4 (an empty text leaves that option out). It registers itself in
// ActiveSelectMenu until it has closed. The menu bar hides and shows its
// options while its own menus are open.
ScreenObject* NewSelectMenu();
void SelectMenu_HideItems(ScreenObject* menu);
void SelectMenu_ShowItems(ScreenObject* menu);

// The yes/no question band, not yet added: text 17 the question. It is
// ActiveConfirmDialog until answered; the answer is then in ConfirmResult
// (0 yes, 1 no or cancelled).
ScreenObject* NewConfirmDialog();
