// AdvSysCall: the common steps of every host command (counter, replay of a
// loaded game, read marks) and the adventure commands 0..131, 209, 210; the
// battle commands go to the battle director. Every index an argument gives is
// checked against its table: a bad one is reported and the command ignored.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "adventure/adv_debug.h"
#include "adventure/host/host.h"
#include "adventure/host/host_sound.h"
#include "adventure/host/host_texts.h"
#include "adventure/host/screen_factory.h"
#include "adventure/images/dib_image.h"
#include "adventure/message/message_window.h"
#include "adventure/objects/object_manager.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/services.h"
#include "adventure/settings/config_file.h"
#include "adventure/settings/info_tables.h"
#include "adventure/settings/system_block.h"
#include "adventure/state/game_state.h"
#include "adventure/state/save_file.h"
#include "adventure/state/save_game.h"
#include "battle/services.h"
#include "battle_modes/services.h"
#include "engine/services.h"
#include "platform/random.h"
#include "screens/services.h"

// Carries out the host commands a script issues. AdvSysCall counts each call, either skips it as
// part of a replay or updates the saved count and the read mark, then passes it to BattleCommand
// or Adventure by number. Both read their arguments through a Command object, which also does the
// range checks and reports. A command that takes time creates a screen object or starts an effect
// and then leaves a wait mode in AdvWaitMode, with WaitSlot, WaitTarget or WaitCount telling the
// wait what to watch. Lasting results go into the game state, the system block, or both.
int32_t AdvRestTimeWord;

// Steps through the text one character at a time, two bytes for a Shift-JIS pair and one
// otherwise, and stops before the first character that would not fit. With size 8 and four
// double-byte characters, n reaches 6; the fourth would make 8, more than the 7 usable bytes, so
// three characters are kept. A null text leaves the field all zero.
void AdvCopyFieldText(char* field, size_t size, const char* text) {
  // Must come first: with size 0 the unsigned size - 1 below would wrap to a huge limit and the
  // copy would have no bound.
  if (size == 0) return;
  size_t n = 0;
  if (text != nullptr) {
    while (text[n] != '\0') {
      // A lead byte directly before the terminator counts as a single byte; taking it as a pair
      // would step over the NUL and read on past the end of the text.
      const size_t len = IsSjisLead(static_cast<uint8_t>(text[n])) && text[n + 1] != '\0' ? 2 : 1;
      if (n + len > size - 1) break;
      n += len;
    }
    std::memcpy(field, text, n);
  }
  // Zeroes the whole rest of the field, not just one terminator, so no bytes of a longer earlier
  // text remain in it. At least one byte is always left, because n is at most size - 1.
  std::memset(field + n, 0, size - n);
}

namespace {

// One command's arguments and the checks of its indices.
class Command {
 public:
  // Keeps the pointer to the caller's cells without copying them, so the object is meant to live
  // no longer than the call it serves.
  Command(int32_t number, const ScriptArgCell* args) : n_(number), args_(args) {}

  // Without an argument array every number reads as 0 and every text as empty. The index i itself
  // is not checked: the script has to supply as many cells as the command reads, 16 for command
  // 16.
  int32_t a(int i) const { return args_ != nullptr ? args_[i].value : 0; }
  const char* s(int i) const { return args_ != nullptr ? args_[i].text : ""; }
  int32_t number() const { return n_; }

  // True when 0 <= a(i) < count; otherwise reported.
  bool Index(int i, int32_t count, const char* what) const { return Check(a(i), count, what); }
  // Takes the value itself instead of an argument position, so that callers such as commands 44
  // and 60, which let negative ids through, can still use the common report. The report names the
  // highest valid value, count - 1.
  bool Check(int32_t value, int32_t count, const char* what) const {
    if (value >= 0 && value < count) return true;
    AdvDebugReport("host command %d: %s %d lies outside 0..%d; the command is ignored", n_, what, value, count - 1);
    return false;
  }
  // True unless a(i) + 1, which the command keeps or formats, is beyond 32 bits.
  bool HasNext(int i, const char* what) const {
    // INT32_MAX is the one value whose successor overflows a signed 32-bit number, so testing for
    // it before the addition is enough.
    if (a(i) != INT32_MAX) return true;
    AdvDebugReport("host command %d: %s %d + 1 lies outside 32 bits; the command is ignored", n_, what, a(i));
    return false;
  }

 private:
  int32_t n_;
  const ScriptArgCell* args_;
};

// Dereferences the global without a test. AdvSysCall returns early when there is no game state, so
// the helpers here may rely on one as long as they are reached through it.
GameState& State() { return *g_GameState; }

void SetWait(uint32_t mode) { AdvWaitMode = mode; }

// Makes a screen object through the factory; sets the wait only when one was
// made, so a screen that could not be made lets the script run on.
ScreenObject* Create(HostScreen kind, const ObjectParams& params, const Command& c, uint32_t wait) {
  // Passing kWaitRun as the wait means "leave the wait mode alone": the script then runs on, or
  // the caller sets a wait of its own afterwards.
  ScreenObject* object = AdvAddHostScreen(kind, params, c.number());
  if (object != nullptr && wait != kWaitRun) SetWait(wait);
  return object;
}

// Sound numbers count from 1 while the table counts from 0, so sound 9 is AdvSystemSounds[8]. A
// sound that is not loaded is passed over silently, but the number itself is not checked.
void PlaySystemSound(int number) {
  if (SoundBuffer* sound = AdvSystemSounds[number - 1]) sound->PlayOnce();
}

// Word 2 of a chapter or flow row, in the settings and in the game's copy.
void MarkLeft(int32_t (*flags)[kFlagWordsPerRow], int32_t (*copy)[kFlagWordsPerRow], int32_t row, int32_t rows) {
  // The row comes from the game state, not from a script argument, so one outside the table simply
  // means there is nothing to mark and is not reported. Entering the next row then goes ahead as
  // usual.
  if (row < 0 || row >= rows) return;
  flags[row][2] = 1;
  copy[row][2] = 1;
}

// Sets words 0 and 1 in both tables and leaves word 2 as it was, so a row that was left earlier
// still counts as left after it is entered again. There is no range check: callers test the row
// with Index first.
void MarkEntered(int32_t (*flags)[kFlagWordsPerRow], int32_t (*copy)[kFlagWordsPerRow], int32_t row) {
  flags[row][0] = flags[row][1] = 1;
  copy[row][0] = copy[row][1] = 1;
}

void EnterChapter(const Command& c) {
  if (!c.Index(0, kChapterRows, "chapter")) return;
  GameState& g = State();
  // The old row has to be marked before chapterRow is overwritten, since it is the only record
  // here of which chapter is being left. Going from row 4 to row 5 sets word 2 of row 4 and words
  // 0 and 1 of row 5.
  MarkLeft(g_SystemBlock.ChapterFlags, g.storyFlow.ChapterFlags, g.chapterRow, kChapterRows);
  g.chapterRow = c.a(0);
  MarkEntered(g_SystemBlock.ChapterFlags, g.storyFlow.ChapterFlags, g.chapterRow);
}

// Works like EnterChapter on the flow table: the node being left gets word 2, then the new one
// becomes current and gets words 0 and 1. VarGet reads these same words for its special numbers
// 999 and 1000.
void EnterFlowNode(const Command& c) {
  if (!c.Index(0, kFlowRows, "flow node")) return;
  GameState& g = State();
  MarkLeft(g_SystemBlock.FlowFlags, g.storyFlow.FlowFlags, g.flowNode, kFlowRows);
  g.flowNode = c.a(0);
  MarkEntered(g_SystemBlock.FlowFlags, g.storyFlow.FlowFlags, g.flowNode);
}

// A nonzero argument only puts up the question and changes no marks. With 0 the save menu opens
// directly, and the current chapter and flow node are marked as left first, so the game state
// already carries those marks when the menu appears.
void OpenSave(const Command& c) {
  if (c.a(0) != 0) {
    ObjectParams p;
    p.SetText(17, kHostSaveQuestion);
    Create(HostScreen::kConfirmDialog, p, c, kWaitSaveQuestion);
    return;
  }
  GameState& g = State();
  MarkLeft(g_SystemBlock.ChapterFlags, g.storyFlow.ChapterFlags, g.chapterRow, kChapterRows);
  MarkLeft(g_SystemBlock.FlowFlags, g.storyFlow.FlowFlags, g.flowNode, kFlowRows);
  ObjectParams p;
  p[8] = 1;
  Create(HostScreen::kSaveMenu, p, c, kWaitSaveMenu);
}

// Commands 13 and 209: the current slot's game under the survival hub's menu.
// A slot that cannot be loaded ends the command before anything changes.
void LoadForHub(const Command& c, bool first) {
  AdvShowLoadingNotice();
  // The state image goes on the heap and is released on both ways out. Loading into this buffer
  // first, not straight into the game state, is what keeps a failed load from disturbing the
  // running game.
  std::unique_ptr<uint8_t[]> image(new uint8_t[kStateImageSize]);
  if (!SaveFile::Load(image.get(), AdvCurrentSlot, 0)) {
    AdvDebugReport("host command %d: slot %d cannot be loaded; nothing is changed", c.number(), AdvCurrentSlot);
    return;
  }
  AdvRewriteSaveSlot(AdvCurrentSlot);
  GameState& g = State();
  g.Deserialize(image.get());
  // These resets follow Deserialize so that tints, a shake or a filled screen held in the loaded
  // state do not carry over into the menu.
  g.warmGrey = g.dimTint = 0;
  g.shakeAmplitude = g.shakeDecay = 0;
  g.screenFilled = 0;
  RP_SwitchScenePasses(0);
  BMENU_Arena_Open();
  // Command 13 passes true: it also sets the continue slot, counted from 1 here, calls RPL_Clear
  // and uses menu kind 3. Command 209 leaves those two alone and uses kind 5.
  if (first) {
    CONT_SetSlot(AdvCurrentSlot + 1);
    RPL_Clear();
  }
  MenuBar_SetKind(ActiveMenuBar, first ? 3 : 5);
  MenuBar_OpenMenu(ActiveMenuBar);
  SetWait(kWaitClick);
}

// Command 38 with 999: the scene as a 24-bit "Thum_%03d.bmp".
void Screenshot() {
  // Objects are swept and flushed before the capture draw, so the draw works on the settled object
  // list. Without a manager the draw is skipped and the render target is read as it stands.
  AdvSweepObjects();
  AdvFlushObjects();
  if (ObjectManager* manager = AdvObjectManager()) manager->DrawForCapture(0);
  if (g_Display.renderTarget == nullptr) return;
  DibImage image;
  if (!image.CaptureSurface(g_Display.renderTarget)) {
    AdvDebugReport("screenshot: the screen cannot be read");
    return;
  }
  char name[32];
  std::snprintf(name, sizeof name, "Thum_%03d.bmp", ScreenshotNumber);
  image.SaveFile(name);
  // Advances only after a successful capture, so a screen that could not be read does not use up a
  // number.
  ++ScreenshotNumber;
}

// Unknown selectors do nothing and are not reported. Selector 3 makes the prompt only when none is
// active, so repeating it does not stack prompts, and selector 2 is harmless when there is none.
void ScreenUtil(const Command& c) {
  switch (c.a(0)) {
    case 0:
      CUR_Show(0);
      break;
    case 1:
      CUR_Show(1);
      break;
    case 2:
      if (ActivePushStart != nullptr) ActivePushStart->Kill();
      break;
    case 3:
      if (ActivePushStart == nullptr) Create(HostScreen::kPushStartPrompt, ObjectParams{}, c, kWaitRun);
      break;
    case 999:
      Screenshot();
      break;
    default:
      break;
  }
}

// Sets the item's got and on words, announces it if a notice window is open, and then applies the
// rules that tie some items together. Those rules touch ItemOn, ExclusiveItem or UnlockFlags but
// not ItemGot, so an item that gets switched off still counts as obtained.
void ItemGet(const Command& c) {
  if (!c.Index(0, kItemWords, "item")) return;
  const int32_t item = c.a(0);
  g_SystemBlock.ItemGot[item] = 1;
  g_SystemBlock.ItemOn[item] = 1;
  if (ActiveNotice != nullptr) {
    // The item words and the info table have separate sizes, so an item beyond the info rows is
    // announced with an empty name. strnlen bounds the name to its field in case it fills the
    // field without a terminator.
    const char* name = item < kItemInfoRows ? ItemInfo[item].name : "";
    char text[128];
    std::snprintf(text, sizeof text, kHostItemObtainedFormat,
                  std::string(name, strnlen(name, sizeof ItemInfo[0].name)).c_str());
    NoticeWindow_SetText(ActiveNotice, text);
    SetWait(kWaitAnyClick);
    PlaySystemSound(9);
  }
  int32_t* on = g_SystemBlock.ItemOn;
  // Items 13..18 exclude one another, and the first one obtained wins. ExclusiveItem keeps it as
  // 1..6, with 0 for none yet. If item 15 comes first, 3 is stored; item 17 later gives 5, which
  // differs, so its on word is cleared again. Obtaining item 15 a second time leaves it on.
  if (item >= 13 && item <= 18) {
    int32_t& exclusive = g_SystemBlock.ExclusiveItem;
    if (exclusive == 0)
      exclusive = item - 12;
    else if (exclusive != item - 12)
      on[item] = 0;
  } else if (item >= 24 && item <= 27) {
    // Items 24..27 map to unlock words in a different order: item 25 sets word 2 and item 26 sets
    // word 1. Keep the table in step with the item numbers if either changes.
    static constexpr int kUnlockWord[4] = {0, 2, 1, 3};
    g_SystemBlock.UnlockFlags[kUnlockWord[item - 24]] = 1;
  } else if (item == 28) {
    if (on[29] != 0) on[28] = 0;
  } else if (item == 29) {
    on[29] = 0;
  }
  // Stays last, so that the exclusion and unlock rules above have settled the words before the
  // save is made.
  AdvSaveConfig();
}

// Numbers 998, 999 and 1000 are computed answers and are tested before the table check, which
// applies to the ordinary variables. A variable outside the table is reported and reads as 0.
int32_t VarGet(const Command& c) {
  switch (c.a(0)) {
    case 998:
      // Gives 1 from stage 30 upwards.
      return ContModeRecord.stage > 29 ? 1 : 0;
    case 999:
      return g_SystemBlock.FlowFlags[323][0] != 0 ? 1 : 0;
    case 1000:
      for (int node = 0; node < kFlowInfoRows; ++node)
        if (FlowInfo[node].kind == 4 && g_SystemBlock.FlowFlags[node][2] == 0) return 0;
      // Reached when each info row of kind 4 has its "left" word set; the first one that lacks it
      // ends the loop with 0. A table without such rows would also give 1.
      return 1;
    default:
      return c.Index(0, kStateVariables, "variable") ? State().variables[c.a(0)] : 0;
  }
}

// The standing-character slot of a(0) and the StandInfo row of a(1).
bool CharacterArgs(const Command& c) {
  // The second check runs only if the first passes, so a command with two bad arguments reports
  // just the slot.
  return c.Index(0, kCharacterSlots, "standing-character slot") && c.Index(1, kStandInfoRows, "standing picture");
}

// Commands 71 and 72.
void CharacterShow(const Command& c, bool wait) {
  if (!CharacterArgs(c)) return;
  const int32_t slot = c.a(0);
  // An occupied slot keeps its present picture; CharacterChange is the way to replace it. The wait
  // and the row kept in the game state are still handled below.
  if (ObjectSlots[slot] == nullptr) {
    ObjectParams p;
    p[1] = slot;
    p[8] = c.a(1);
    Create(HostScreen::kCharacterPicture, p, c, kWaitRun);
  }
  // The slot is looked at again because Create may have failed. The wait also needs an event
  // picture or a loaded stage map; with neither, the script runs on at once even for command 71.
  if (wait && (ActiveEventPicture != nullptr || g_StageMap.loaded != 0) && ObjectSlots[slot] != nullptr) {
    WaitSlot = slot;
    SetWait(kWaitCharacter);
  }
  State().characters[slot] = c.a(1);
}

// Commands 73 and 74.
void CharacterChange(const Command& c, bool wait) {
  if (!CharacterArgs(c)) return;
  const int32_t slot = c.a(0);
  ScreenObject* old = ObjectSlots[slot];
  // A character fading out after its removal keeps going, and its slot's
  // row stays empty.
  if (old == nullptr || CharacterPicture_IsLeaving(old)) return;
  // Without a stage map, or with an event picture up, the existing object changes its picture in
  // place, and a wait is set only when there is an event picture. With a map and no event picture,
  // the branch below uses two objects instead.
  if (g_StageMap.loaded == 0 || ActiveEventPicture != nullptr) {
    CharacterPicture_ChangePicture(old, c.a(1));
    if (wait && ActiveEventPicture != nullptr) {
      WaitSlot = slot;
      SetWait(kWaitCharacterChange);
    }
  } else {
    // The old picture goes out while the new one takes its slot.
    old->state = 1;
    CharacterPicture_SetSwap(old);
    // The slot has to be given up before the new picture is created, because that picture is made
    // for the same slot number.
    AdvRemoveObject(slot);
    ObjectParams p;
    p[1] = slot;
    p[8] = c.a(1);
    if (ScreenObject* fresh = Create(HostScreen::kCharacterPicture, p, c, kWaitRun)) {
      fresh->state = 1;
      if (wait) {
        WaitSlot = slot;
        // The new picture is a fresh object that is arriving, so the wait is the one for a
        // character's appearance, not the one for a change in place.
        SetWait(kWaitCharacter);
      }
    }
  }
  State().characters[slot] = c.a(1);
}

// A window corner from the script, within what a 640 x 480 picture can use;
// others are clamped there, with a report.
int32_t WindowCorner(const Command& c, int i) {
  // Corners come in x, y order from arguments 2..5: i = 0 and 2 are x values, 1 and 3 are y
  // values. So i = 3 reads a(5) and is held to the y limits.
  const int32_t low = i % 2 == 0 ? MessageWindow::kCornerMinX : MessageWindow::kCornerMinY;
  const int32_t high = i % 2 == 0 ? MessageWindow::kCornerMaxX : MessageWindow::kCornerMaxY;
  const int32_t v = c.a(2 + i), kept = std::clamp(v, low, high);
  if (kept != v)
    AdvDebugReport("host command %d: window corner %d lies outside %d..%d; %d is used", c.number(), v, low, high,
                   kept);
  return kept;
}

void WindowOpen(const Command& c, bool wait) {
  if (!c.Index(0, kMessageWindowSlots, "message window")) return;
  const int32_t w = c.a(0);
  // Becomes true for a window that was already there or has just been made. An existing window
  // keeps its corners: the arguments for them are not even read, so nothing is clamped or
  // reported.
  bool present = MessageWindows[w] != nullptr;
  if (!present) {
    ObjectParams p;
    p[1] = w;
    p[0] = c.a(1);
    for (int i = 0; i < 4; ++i) p[8 + i] = WindowCorner(c, i);
    present = Create(HostScreen::kMessageWindow, p, c, kWaitRun) != nullptr;
  }
  WaitTarget = w;
  // Waiting for a window that could not be made would hold the script on something that does not
  // exist.
  if (wait && present) SetWait(kWaitWindowOpen);
}

void WindowClose(const Command& c, bool wait) {
  if (!c.Index(0, kMessageWindowSlots, "message window")) return;
  const int32_t w = c.a(0);
  // The page marker is closed whichever window is named, and even when that window does not exist.
  if (PageMarker != nullptr) {
    PageMarker->BeginClose();
    PageMarker = nullptr;
  }
  WaitTarget = w;
  if (MessageWindows[w] == nullptr) return;
  MessageWindows[w]->BeginClose();
  // Going through the addresses of the registers lets one loop close the face icon and the text
  // area and also clear both entries. MessageWindows[w] is not cleared here, unlike these two.
  for (ScreenObject** reg : {&FaceIcons[w], &TextAreas[w]}) {
    if (*reg != nullptr) (*reg)->BeginClose();
    *reg = nullptr;
  }
  if (wait) SetWait(kWaitWindowClose);
}

// Commands 83 and 84. A window that does not exist shows nothing and holds
// nothing.
void MessageShow(const Command& c, bool wait) {
  if (!c.Index(0, kMessageWindowSlots, "message window")) return;
  const int32_t w = c.a(0);
  if (MessageWindows[w] == nullptr) {
    AdvDebugReport("host command %d: no message window %d; the message is not shown", c.number(), w);
    return;
  }
  MessageWindow_ShowMessage(MessageWindows[w], c.a(1), c.s(2), 0);
  WaitTarget = w;
  // If the mode is kWaitVoicePoint once the text has been handed over, it is kept; setting the
  // click wait would overwrite it and lose that wait.
  if (wait && AdvWaitMode != kWaitVoicePoint) SetWait(kWaitClick);
}

// Commands 88 and 91. The answer goes into a game-state variable, so one
// outside the table is refused, and so is a question without any option.
void SelectOpen(const Command& c, const char* const (&texts)[kMessageTextStrings]) {
  if (!c.Index(0, kStateVariables, "variable")) {
    SYS_Notice("host command %d: variable %d for the answer lies outside 0..%d", c.number(), c.a(0),
               kStateVariables - 1);
    return;
  }
  bool any = false;
  // A null pointer and an empty string both count as no text. One usable option is enough for the
  // question to be asked.
  for (const char* text : texts) any = any || (text != nullptr && text[0] != '\0');
  if (!any) {
    AdvDebugReport("host command %d: no option has a text; nothing is asked and the script goes on", c.number());
    SYS_Notice("host command %d: no option has a text", c.number());
    return;
  }
  ObjectParams p;
  p[1] = c.a(0);
  // Each text keeps its own position, 17 for the first and 18 for the second, and empty ones are
  // passed along too. Closing the gaps here would change which option number a choice stands for.
  for (int i = 0; i < kMessageTextStrings; ++i) p.SetText(17 + i, texts[i]);
  Create(HostScreen::kSelectMenu, p, c, kWaitSelect);
}

// The name parameter is a reference to a whole array, so sizeof gives the field size and not that
// of a pointer. The field in the game state gets a copy that may be cut, while playback uses the
// script's full text.
void AmbiencePlay(const Command& c, int slot, char (&name)[kStateNameSize]) {
  AdvCopyFieldText(name, sizeof name, c.s(0));
  AdvPlayAmbience(slot, c.s(0));
}

void AmbienceStop(int slot, char (&name)[kStateNameSize]) {
  if (SoundBuffer* sound = AdvSoundSlots[slot]) sound->Stop();
  // Clears the name even if no sound was loaded in the slot, so the game state no longer records
  // an ambience for it.
  std::memset(name, 0, sizeof name);
}

// Commands 112..120: the BGM id is checked against the music table.
void Bgm(const Command& c, int32_t fade, int32_t fromLoop) {
  if (!c.Index(0, kBgmInfoRows, "music")) return;
  // A fade of 0 starts the music at once; commands 115, 116, 118 and 119 pass 1000 or 5000. The id
  // is then recorded in the game state, where the stopping commands 114, 117 and 120 put -1.
  if (fade == 0)
    AdvPlayBgm(c.a(0), fromLoop);
  else
    AdvPlayBgmFadeIn(c.a(0), fade, fromLoop);
  State().bgm = c.a(0);
}

void AniCreate(const Command& c) {
  if (!c.Index(0, kAniEffectSlots, "animation slot")) return;
  // A used slot is left as it is; the script must release it with command 122 before another
  // animation can go there.
  if (AniEffectSlots[c.a(0)] != nullptr) return;
  ObjectParams p;
  p[1] = c.a(0);
  p[2] = c.a(3);
  p[3] = c.a(4);
  p[8] = c.a(2);
  p.SetText(17, c.s(1));
  // Stores null when creation fails, which leaves the slot free for another try.
  AniEffectSlots[c.a(0)] = Create(HostScreen::kAniEffect, p, c, kWaitRun);
}

// The used animation slot of a(0), or null.
ScreenObject* AniSlot(const Command& c) {
  // Gives null both for a bad index, which is reported, and for an empty slot, which is not.
  // Callers can therefore treat null simply as nothing to do.
  return c.Index(0, kAniEffectSlots, "animation slot") ? AniEffectSlots[c.a(0)] : nullptr;
}

void BeginCloseRegister(int e) {
  if (EffectSlots[e] != nullptr) EffectSlots[e]->BeginClose();
  // The register is cleared at once, while the object carries on with its closing by itself. Later
  // commands then find the register free and cannot reach the closing object through it. The index
  // must already be valid.
  EffectSlots[e] = nullptr;
}

void EffectCreate(const Command& c) {
  ObjectParams p;
  HostScreen kind;
  // -1 means the effect is not kept in a register, so EffectControl cannot reach it later.
  int reg = -1;
  switch (c.a(0)) {
    case 0:
      kind = HostScreen::kStaffRoll1;
      p[1] = c.a(2), p[2] = c.a(3), p[3] = c.a(4), p[8] = c.a(5);
      // Only variants 3 and 4 of this effect are registered, in registers 2 and 3, which is the
      // pair that EffectControl closes together for selector 2.
      reg = c.a(5) == 3 ? 2 : c.a(5) == 4 ? 3 : -1;
      break;
    case 1:
      kind = HostScreen::kSceneEffectC;
      p[1] = c.a(2), p[8] = c.a(3);
      p.SetText(17, c.s(1));
      break;
    case 2:
      kind = HostScreen::kHexEffect;
      reg = 0;
      break;
    case 3:
      kind = HostScreen::kBinaryDigits;
      reg = 1;
      break;
    case 4:
      kind = HostScreen::kSceneEffectB;
      for (int i = 2; i <= 5; ++i) p[i] = c.a(i);
      p.SetText(17, c.s(1));
      break;
    case 5:
      kind = HostScreen::kEndingTitle;
      p[1] = c.a(2), p[8] = c.a(3), p[2] = c.a(4), p[3] = c.a(5), p[4] = c.a(6), p[5] = c.a(7);
      break;
    case 6:
      // Here the script picks the register itself, so it is checked before anything is created.
      // The other cases use fixed registers.
      if (!c.Index(2, kEffectSlots, "effect register")) return;
      kind = HostScreen::kStaffRoll2;
      p[1] = c.a(3), p[2] = c.a(4), p[3] = c.a(5), p[8] = c.a(6);
      reg = c.a(2);
      break;
    case 7:
      kind = HostScreen::kSceneEffectA;
      p.SetText(17, c.s(1));
      reg = 15;
      break;
    case 8:
      kind = HostScreen::kHexPicture;
      p[1] = c.a(2);
      // Hands over whatever register 15 holds, which is the effect of case 7 if one was made, or
      // null. Scripts that want the two linked have to create that one first.
      p.SetPointer(24, EffectSlots[15]);
      break;
    default:
      return;
  }
  ScreenObject* object = Create(kind, p, c, kWaitRun);
  if (reg >= 0 && object != nullptr) EffectSlots[reg] = object;
}

void EffectControl(const Command& c) {
  switch (c.a(0)) {
    case 0:
      if (EffectSlots[0] != nullptr) HexEffect_SetTarget(EffectSlots[0], c.a(1), c.a(2), c.a(3), c.a(4));
      break;
    case 1:
      // Register 0 is killed outright while register 1 gets an orderly close. HexEffect_SetTarget
      // above works on register 0 only as long as this has not run.
      if (EffectSlots[0] != nullptr) EffectSlots[0]->Kill();
      EffectSlots[0] = nullptr;
      BeginCloseRegister(1);
      break;
    case 2:
      BeginCloseRegister(2);
      BeginCloseRegister(3);
      break;
    case 3:
      if (EffectSlots[15] != nullptr) {
        // Picks a random scroll whose horizontal and vertical lengths add up to 640, then gives
        // each a random sign. With r = 100 the offsets are 100 and 540, each either way, so the
        // scroll is never zero in both directions.
        const int32_t r = plat::Rand() % 640;
        int32_t dx = r, dy = 640 - r;
        if (plat::Rand() % 2 == 0) dx = -dx;
        if (plat::Rand() % 2 == 0) dy = -dy;
        SceneEffectA_Scroll(EffectSlots[15], dx, dy);
      }
      break;
    case 4:
      BeginCloseRegister(15);
      break;
    case 6:
      if (c.Index(1, kEffectSlots, "effect register")) BeginCloseRegister(c.a(1));
      break;
    default:
      break;
  }
}

// One argument selects several actions. Values 1..4 show item panels 0..3 and 0 passes -1; 5, 6
// and 7 have actions of their own; from 8 on the sound panel gets v - 8, so 10 sets the value 2.
// Without an open database nothing happens.
void DatabasePanel(const Command& c) {
  ScreenObject* db = ActiveDatabase;
  if (db == nullptr) return;
  const int32_t v = c.a(0);
  if (v < 5)
    DatabaseScreen_ShowItemPanel(db, v - 1);
  else if (v == 5)
    DatabaseScreen_SelectEntry(db, 5);
  else if (v == 6)
    DatabaseScreen_OpenSoundPanel(db);
  else if (v == 7)
    DatabaseScreen_CloseSoundPanel(db);
  else
    DatabaseScreen_SetSoundPanelValue(db, v - 8);
}

// Battle commands: straight to the battle director.
int32_t BattleCommand(const Command& c) {
  // A short name for the numeric arguments, to keep the table below readable; texts still go
  // through c.s.
  auto a = [&c](int i) { return c.a(i); };
  switch (c.number()) {
    case 132: BAT_Start(); break;
    case 133: BAT_End(); break;
    case 134: BAT_Run_Set(a(0)); break;
    case 135:
      // The save comes before BAT_Begin so that the slot holds the game as it was before the
      // battle started.
      AdvSaveGame(kBeforeBattleSlot, 0);
      BAT_Begin();
      break;
    case 137: return mSCR_Difficulty_Get();
    case 138: mSCR_MechDb_Set(a(0)); break;
    case 139: mSCR_Mode_Menu(); break;
    case 140: mSCR_Mode_Result(); break;
    case 141: mSCR_Mode_Cont(a(0)); break;
    case 142: mSCR_Eft_Set(a(0), a(1), a(2), a(3)); break;
    case 143: mSCR_EftStream_Start(a(0), a(1), a(2), a(3)); break;
    case 144: mSCR_EftStream_Stop(a(0)); break;
    case 145: mSCR_EftStream_Pos(a(0), a(1), a(2), a(3)); break;
    case 146: mSCR_EftStream_Attach(a(0), a(1)); break;
    case 147: mSCR_EftStream_Jitter(a(0), a(1)); break;
    case 148: mSCR_Clock_Reset(); break;
    case 149: return mSCR_Clock_Get(a(0));
    case 150: return mSCR_HitCount_Get();
    case 151: mSCR_Item_Set(a(0)); break;
    case 152:
      // The notice goes up before the map is made, so it is already showing while that work is
      // done.
      AdvShowLoadingNotice();
      Map_Scroll_Make(c.s(0), a(1));
      break;
    case 153: Map_Scroll_Del(); break;
    case 154: Map_Scroll_Jump(a(0), a(1)); break;
    case 155: Map_Scroll_Zoom(a(0), a(1), a(2), a(3)); break;
    case 156: Map_Scroll_Quake(a(0), a(1), a(2)); break;
    case 157: Map_Scroll_Speed(a(0), a(1), a(2)); break;
    case 158: Map_Scroll_Spread(a(0)); break;
    case 159: Map_Scroll_Search(a(0), a(1), a(2)); break;
    case 160: Map_Scroll_Fix(a(0), a(1)); break;
    case 161: Map_Scroll_Stop(); break;
    case 162: mSCR_AnmObj_Play(a(0), a(1)); break;
    case 163: mSCR_AnmObj_Stop(a(0)); break;
    case 164: mSCR_Mech_Load(a(0), a(1), a(2)); break;
    case 165: mSCR_Mech_Free(a(0), a(1)); break;
    case 167: mSCR_Mech_Put(a(0), a(1), a(2), a(3), a(4), a(5), a(6), a(7)); break;
    case 168: mSCR_Mech_Del(a(0)); break;
    case 169: mSCR_Mech_Pos(a(0), a(1), a(2), a(3)); break;
    case 170: mSCR_Mech_Angle(a(0), a(1)); break;
    case 171: mSCR_Mech_Dir(a(0), a(1)); break;
    case 172: mSCR_Mech_Speed(a(0), a(1), a(2)); break;
    case 173: mSCR_Mech_Knock(a(0), a(1), a(2)); break;
    case 174: mSCR_Mech_Lock(a(0), a(1)); break;
    case 175: mSCR_Mech_View(a(0)); break;
    case 176: mSCR_Mech_WazaGrade(a(0), a(1)); break;
    case 177: mSCR_Mech_Reset(a(0), a(1)); break;
    case 178: return mSCR_Mech_HpRate(a(0));
    case 179: return mSCR_HitCount_Get();
    case 180: mSCR_Weapon_Load(a(0), a(1)); break;
    case 181: mSCR_Weapon_Free(a(0), a(1)); break;
    case 182: mSCR_Mech_Visible(a(0), a(1)); break;
    case 183: mSCR_Mech_Unlisted(a(0), a(1)); break;
    case 184: mSCR_Mech_Param(a(0), a(1)); break;
    case 185: mSCR_Mech_GaugeAdd(a(0), a(1)); break;
    case 186: mSCR_Chr_Mov_Walk(a(0), a(1), a(2), a(3), a(4)); break;
    case 187: mSCR_Chr_Mov_Turn(a(0), a(1), a(2)); break;
    case 188: mSCR_Chr_Mov_Waza(a(0), a(1), a(2)); break;
    case 189: mSCR_Chr_Mov_Anim(a(0), a(1), a(2), a(3)); break;
    case 190: mSCR_Chr_Mov_Flag(a(0)); break;
    case 191: mSCR_Chr_Mov_Act8(a(0)); break;
    case 192: mSCR_Chr_Mov_Act9(a(0)); break;
    case 193: mSCR_Chr_Mov_Act10(a(0)); break;
    case 194: mSCR_Chr_Mov_Start(); break;
    case 195: mSCR_Wait_MovEnd(); break;
    case 196: mSCR_Wait_Land(a(0)); break;
    case 197: mSCR_Wait_Zoom(a(0)); break;
    case 198: mSCR_Wait_Camera(); break;
    case 199: mSCR_Wait_AnmObj(a(0)); break;
    case 200: mSCR_Wait_Time(a(0), a(1)); break;
    case 201: mSCR_Wait_Waza(a(0)); break;
    case 202: mSCR_Enm_Make(a(0)); break;
    case 203: mSCR_Enm_Del(); break;
    case 204: mSCR_Enm_Reset(); break;
    case 205: mSCR_Enm_Set(a(0), a(1), a(2), a(3), a(4), a(5), a(6)); break;
    case 206: mSCR_Event_Clear(); break;
    case 207: mSCR_Event_Set(a(0), a(1), a(2), a(3)); break;
    case 208: return mSCR_Event_Get();
    default: break;  // 136, 166: nothing
  }
  return 0;
}

// A fade's progress step a(i): at least 1, or the fade would never end.
bool FadeStep(const Command& c, int i) {
  // The position is a parameter because the step is not always the first argument: command 60 has
  // its picture id there and the step in a(1).
  if (c.a(i) >= 1) return true;
  AdvDebugReport("host command %d: step %d is below 1; the command is ignored", c.number(), c.a(i));
  return false;
}

// Command 61: an amplitude of 0 or more that falls by at least 1 a frame, a
// flash level 0..256 that does not grow.
bool QuakeArgs(const Command& c) {
  // A decay of 0 in a(1) is refused because the amplitude would never run down and the script
  // waits for this effect. A flash decay of 0 is accepted: 10, 1, 256, 0 passes, while 10, 0, 256,
  // 0 does not.
  if (c.a(0) >= 0 && c.a(1) >= 1 && c.a(2) >= 0 && c.a(2) <= 256 && c.a(3) >= 0) return true;
  AdvDebugReport("host command 61: amplitude %d, decay %d, flash %d or flash decay %d is bad; the command is ignored",
                 c.a(0), c.a(1), c.a(2), c.a(3));
  return false;
}

// One case runs per call, so they can all share the empty parameter set p and fill in just what
// their screen needs. Commands 19, 34, 35 and 98 return a value; the others end in 0, also when a
// check refuses them.
int32_t Adventure(const Command& c) {
  GameState& g = State();
  ObjectParams p;
  switch (c.number()) {
    case 0:
      Create(HostScreen::kOpeningMovie, p, c, kWaitOpeningMovie);
      break;
    case 1:
      Create(HostScreen::kDemo, p, c, kWaitDemo);
      break;
    case 2:
      if (ActiveMenuBar != nullptr) MenuBar_SetKind(ActiveMenuBar, 0);
      Create(HostScreen::kTitle, p, c, kWaitTitle);
      // Mode 0 is also the one in which AdvSysCall replays a loaded game up to its saved count, so
      // changing this value affects more than the title.
      AdvPlayMode = 0;
      BAT_Run_Set(0);
      RP_HoldScenePasses(0);
      g.screenFilled = 0;
      break;
    case 3:
      Create(HostScreen::kCgMode, p, c, kWaitCgMode);
      break;
    case 4:
      g.warmGrey = g.dimTint = 0;
      g.shakeAmplitude = g.shakeDecay = 0;
      g.screenFilled = 0;
      Create(HostScreen::kCgAlbum, p, c, kWaitCgAlbum);
      break;
    case 5: {
      // The scenario name is built from the argument plus one, so replay 0 opens number 1. The
      // check keeps that addition from overflowing.
      if (!c.HasNext(0, "replay")) break;
      MenuBar_SetKind(ActiveMenuBar, 2);
      char name[32];
      std::snprintf(name, sizeof name, kHostReplayScenarioFormat, c.a(0) + 1);
      AdvJumpToScenario(name, 0);
      break;
    }
    case 6:
      AdvFadeOutBgm(1000);
      AdvRemoveCg();
      AdvJumpToScenario(kHostTitleScenario, 2);
      break;
    case 7:
      Create(HostScreen::kSoundMode, p, c, kWaitSoundMode);
      break;
    case 8:
      Create(HostScreen::kDiagnosis, p, c, kWaitDiagnosis);
      break;
    case 9:
      // Adding 1 keeps stage 0 of the record apart from the plain ranking: the screen gets 1 for
      // stage 0 and 0 when the argument is 0.
      p[8] = c.a(0) == 0 ? 0 : static_cast<int32_t>(ContModeRecord.stage) + 1;
      Create(HostScreen::kRanking, p, c, kWaitRanking);
      break;
    case 10:
      AdvJumpToScenario(kHostTitleScenario, 4);
      break;
    case 11:
      SYS_SetGameMode(12);
      SetWait(kWaitBattle);
      break;
    case 12:
      if (ActiveEventPicture == nullptr) {
        AdvShowCg(912);
        AdvFadeIn(20);
      }
      // The state has to be set together with the click wait, because the wait step runs the
      // adventure state machine while AdvWaitMode is 2. With another wait mode, state 17 would not
      // be stepped.
      AdvSystemState = 17;
      SetWait(kWaitClick);
      break;
    case 13:
      LoadForHub(c, true);
      break;
    case 14:
      MenuBar_SetKind(ActiveMenuBar, 4);
      MenuBar_OpenMenu(ActiveMenuBar);
      SetWait(kWaitClick);
      break;
    case 15:
      Create(HostScreen::kDatabase, p, c, kWaitDatabaseOpen);
      break;
    case 16:
      if (ActiveDatabase != nullptr) {
        int ids[16];
        for (int i = 0; i < 16; ++i) ids[i] = c.a(i);
        DatabaseScreen_SetEntries(ActiveDatabase, ids);
        SetWait(kWaitDatabaseList);
      }
      break;
    case 17:
      if (ActiveDatabase != nullptr) {
        DatabaseScreen_SelectEntry(ActiveDatabase, -1);
        SetWait(kWaitDatabaseEntry);
      }
      break;
    case 18:
      if (ActiveDatabase != nullptr) {
        ActiveDatabase->BeginClose();
        SetWait(kWaitDatabaseClose);
      }
      break;
    case 19:
      return ActiveDatabase != nullptr ? DatabaseScreen_GetEntryId(ActiveDatabase) : 0;
    case 20:
      DatabasePanel(c);
      break;
    case 21:
    case 22:
    case 23:
      if (ActiveDatabase != nullptr) {
        if (c.number() == 21) DatabaseScreen_OpenSidePanel(ActiveDatabase);
        if (c.number() == 22) DatabaseScreen_CloseSidePanel(ActiveDatabase);
        if (c.number() == 23) DatabaseScreen_CancelSidePanel(ActiveDatabase);
        // Relies on the three side-panel waits being numbered in the same order as the commands:
        // 21 gives 31, 22 gives 32 and 23 gives 33. Renumbering either set breaks this.
        SetWait(static_cast<uint32_t>(kWaitDatabaseSideOpen + (c.number() - 21)));
      }
      break;
    case 24:
      p.SetText(17, c.s(0));
      Create(HostScreen::kConfirmDialog, p, c, kWaitConfirm);
      break;
    case 25:
      OpenSave(c);
      break;
    case 26:
      g.warmGrey = 1;
      break;
    case 27:
      g.warmGrey = 0;
      break;
    case 28:
      g.dimTint = 1;
      break;
    case 29:
      g.dimTint = 0;
      break;
    case 30:
      // A negative pendingLoadout means there is nothing to announce, and the script runs on
      // without a notice or a wait.
      if (g.pendingLoadout >= 0) {
        p[8] = 1;
        p.SetText(17, "");
        WaitCount = 0;
        Create(HostScreen::kNoticeWindow, p, c, kWaitDevelopNotice);
      }
      break;
    case 32:
      ItemGet(c);
      break;
    case 33:
      if (c.Index(0, kItemWords, "item")) g_SystemBlock.ItemMark[c.a(0)] = 1;
      break;
    case 34:
      return c.Index(0, kItemWords, "item") ? g_SystemBlock.ItemGot[c.a(0)] : 0;
    case 35:
      return c.Index(0, kItemWords, "item") ? g_SystemBlock.ItemOn[c.a(0)] : 0;
    case 36:
      AdvShowLoadingNotice();
      break;
    case 37:
      p[8] = 1;
      Create(HostScreen::kReplayMenu, p, c, kWaitReplayMenu);
      break;
    case 38:
      ScreenUtil(c);
      break;
    case 39:
      // The tests run from left to right: a display already shown ends the command first, and the
      // timer is queried only for a selector whose successor fits. A timer that answers -999 gets
      // no display.
      if (ActiveRestTime == nullptr && c.HasNext(0, "rest-time selector") && mSCR_TimeLeft_Get(c.a(0)) != -999) {
        p[1] = c.a(0);
        if (ScreenObject* display = Create(HostScreen::kRestTimeDisplay, p, c, kWaitRun)) {
          ActiveRestTime = display;
          // Stored plus one so that selector 0 can be told from no display, which is 0. It is set
          // only once the display exists, and command 40 clears both together.
          AdvRestTimeWord = c.a(0) + 1;
        }
      }
      break;
    case 40:
      if (ActiveRestTime != nullptr) ActiveRestTime->BeginClose();
      ActiveRestTime = nullptr;
      AdvRestTimeWord = 0;
      break;
    case 41:
      g.ClearScene();
      break;
    case 42:
      AdvPreloadPicture(c.s(0), c.a(1));
      break;
    case 43:
      AdvReleasePreloadedPictures();
      break;
    case 44:
      // A negative id freezes the screen; others name a picture row.
      if (c.a(0) < kVisualInfoRows)
        AdvShowCg(c.a(0));
      else
        c.Check(c.a(0), kVisualInfoRows, "event picture");
      break;
    case 45:
      AdvRemoveCg();
      break;
    case 46: case 47: case 48: case 49: case 52: case 53: case 54: case 55: case 56: case 57: {
      // Only the fades and glitches, commands 46..49, 52 and 53, need a step of at least 1. For
      // 54..57 the argument goes on as given.
      if (c.number() <= 53 && !FadeStep(c, 0)) break;
      using Launcher = void (*)(int32_t);
      // Indexed by command number minus 46, so 54 finds entry 8, AdvCellTransitionIn. Entries 4
      // and 5 are null placeholders for commands 50 and 51, which have cases of their own and do
      // not come through here. A new command in this range needs its entry at the matching
      // position.
      static constexpr Launcher kLaunchers[] = {AdvFadeIn,      AdvFadeOut,           AdvFadeInFromWhite,
                                                AdvFadeOutToWhite, nullptr,           nullptr,
                                                AdvGlitchIn,    AdvGlitchOut,         AdvCellTransitionIn,
                                                AdvCellTransitionOut, AdvBlockWipeIn, AdvBlockWipeOut};
      kLaunchers[c.number() - 46](c.a(0));
      g.capturePending = 0;
      SetWait(kWaitTransition);
      break;
    }
    case 50:
      AdvFinishTransition();
      g.capturePending = 0;
      SetWait(kWaitTransitionEnd);
      break;
    case 51:
      AdvStartCaptureFade(c.a(0), 0);
      // Marks a capture fade as outstanding. Commands 46..50 and 52..60 set it back to 0 when they
      // succeed.
      g.capturePending = 1;
      SetWait(kWaitCaptureFade);
      break;
    case 58:
    case 59:
      // Starts nothing itself; it drops the pending capture and waits for whatever transition is
      // running.
      g.capturePending = 0;
      SetWait(kWaitTransition);
      break;
    case 60:
      // Only ids past the table are refused; a negative one goes on to the crossfade. Check is
      // called just for its report, as its result is already known.
      if (c.a(0) >= kVisualInfoRows) {
        c.Check(c.a(0), kVisualInfoRows, "event picture");
        break;
      }
      if (!FadeStep(c, 1)) break;
      AdvStartCrossfade(c.a(0), c.a(1));
      g.capturePending = 0;
      SetWait(kWaitTransition);
      break;
    case 61:
      if (!QuakeArgs(c)) break;
      for (int i = 0; i < 4; ++i) p[8 + i] = c.a(i);
      Create(HostScreen::kQuake, p, c, kWaitTransition);
      break;
    case 62:
    case 63:
      g.shakeAmplitude = c.a(0);
      g.shakeDecay = c.a(1);
      if (c.number() == 62) SetWait(kWaitShake);
      break;
    case 64:
      Create(HostScreen::kHeartbeat, p, c, kWaitRun);
      break;
    case 65:
      AdvStartDive();
      SetWait(kWaitTransition);
      break;
    case 66:
      AdvStartLogout();
      SetWait(kWaitTransition);
      break;
    case 67:
      AdvStartAbort();
      SetWait(kWaitTransition);
      break;
    case 68:
    case 69:
      p[1] = g.chapter;
      Create(c.number() == 68 ? HostScreen::kChapterCard : HostScreen::kChapterEnd, p, c, kWaitChapterCard);
      break;
    case 70:
      Create(HostScreen::kDownload, p, c, kWaitDownload);
      break;
    case 71:
    case 72:
      // These commands come in pairs that differ only in waiting: the lower number holds the
      // script and the higher lets it run on. The same holds for 73 to 80, 83 and 84, and 62 and
      // 63.
      CharacterShow(c, c.number() == 71);
      break;
    case 73:
    case 74:
      CharacterChange(c, c.number() == 73);
      break;
    case 75:
    case 76:
      // Checked against all object slots, not just the character slots, so this pair can remove
      // other slotted objects as well.
      if (!c.Index(0, kObjectSlots, "object slot")) break;
      AdvRemoveObject(c.a(0));
      if (c.number() == 75) {
        WaitSlot = c.a(0);
        SetWait(kWaitCharacterGone);
      }
      break;
    case 77:
    case 78:
      WindowOpen(c, c.number() == 77);
      break;
    case 79:
    case 80:
      WindowClose(c, c.number() == 79);
      break;
    case 81:
      if (ActiveNotice == nullptr) {
        p.SetText(17, "");
        Create(HostScreen::kNoticeWindow, p, c, kWaitNoticeOpen);
      } else {
        // With a notice already present no second one is made; the script only waits for the open
        // state.
        SetWait(kWaitNoticeOpen);
      }
      break;
    case 82:
      if (ActiveNotice != nullptr) {
        ActiveNotice->BeginClose();
        SetWait(kWaitNoticeClose);
      }
      break;
    case 83:
    case 84:
      MessageShow(c, c.number() == 83);
      break;
    case 85:
      if (!c.Index(0, kMessageWindowSlots, "message window")) break;
      if (TextAreas[c.a(0)] != nullptr) TextAreas[c.a(0)]->BeginClose();
      TextAreas[c.a(0)] = nullptr;
      break;
    case 86:
      // The chapter number is a row of the chapter-flow table.
      if (c.Index(0, kChapterFlowInfoRows, "chapter")) g.chapter = c.a(0);
      break;
    case 87:
      if (c.Index(0, kNameEntries, "name entry")) AdvCopyFieldText(g.names[c.a(0)], kNameSize, c.s(1));
      break;
    case 88: {
      // Argument 0 is the variable that receives the answer, so the option texts begin at argument
      // 1.
      const char* const texts[kMessageTextStrings] = {c.s(1), c.s(2), c.s(3), c.s(4), c.s(5)};
      SelectOpen(c, texts);
      break;
    }
    case 89:
      std::memset(g.messageTexts, 0, sizeof g.messageTexts);
      break;
    case 90:
      if (c.Index(0, kMessageTextStrings, "choice"))
        AdvCopyFieldText(g.messageTexts[c.a(0)], kMessageTextSize, c.s(1));
      break;
    case 91: {
      // Uses the texts collected by command 90. Asking does not clear them, so a script should run
      // command 89 before filling in the next question, or unused options keep their old texts.
      const char* const texts[kMessageTextStrings] = {g.messageTexts[0], g.messageTexts[1], g.messageTexts[2],
                                                      g.messageTexts[3], g.messageTexts[4]};
      SelectOpen(c, texts);
      break;
    }
    case 92:
      p.SetText(17, c.s(0));
      Create(HostScreen::kAnimatedBox, p, c, kWaitBox);
      break;
    case 93:
      if (ActiveNotice != nullptr) {
        NoticeWindow_SetText(ActiveNotice, c.s(0));
        SetWait(kWaitAnyClick);
      }
      break;
    case 94:
      // WaitCount is shared by several waits. It is set before the mode so that the wait starts
      // with its own count and not one left by an earlier command.
      WaitCount = c.a(0);
      SetWait(kWaitFrames);
      break;
    case 95:
      WaitCount = c.a(0);
      SetWait(kWaitMusic);
      break;
    case 96:
      SetWait(kWaitClick);
      break;
    case 97:
      if (c.Index(0, kStateVariables, "variable")) g.variables[c.a(0)] = c.a(1);
      break;
    case 98:
      return VarGet(c);
    case 101:
      if (c.Index(0, kSceneWords, "scene")) g_SystemBlock.SceneFlags[c.a(0)] = 1;
      break;
    case 102:
      EnterChapter(c);
      break;
    case 103:
      EnterFlowNode(c);
      break;
    case 104:
      AdvJumpToScenario(c.s(0), c.a(1));
      break;
    case 105:
      AdvSetEntry(c.a(0));
      break;
    case 106:
      HostPlayEffectSound(c.s(0));
      break;
    case 107:
      AmbiencePlay(c, kSoundSlotAmbienceA, g.ambienceA);
      break;
    case 108:
      AmbiencePlay(c, kSoundSlotAmbienceB, g.ambienceB);
      break;
    case 109:
      AmbienceStop(kSoundSlotAmbienceA, g.ambienceA);
      break;
    case 110:
      AmbienceStop(kSoundSlotAmbienceB, g.ambienceB);
      break;
    case 111:
      SetWait(kWaitEffectSound);
      break;
    case 112:
      Bgm(c, 0, 0);
      break;
    case 113:
      Bgm(c, 0, 1);
      break;
    case 114:
      AdvStopBgm();
      g.bgm = -1;
      break;
    case 115:
      Bgm(c, 1000, 0);
      break;
    case 116:
      Bgm(c, 1000, 1);
      break;
    case 117:
      AdvFadeOutBgm(1000);
      g.bgm = -1;
      break;
    case 118:
      Bgm(c, 5000, 0);
      break;
    case 119:
      Bgm(c, 5000, 1);
      break;
    case 120:
      AdvFadeOutBgm(5000);
      g.bgm = -1;
      break;
    case 121:
      AniCreate(c);
      break;
    case 122:
      if (!c.Index(0, kAniEffectSlots, "animation slot")) break;
      if (AniEffectSlots[c.a(0)] != nullptr) AniEffectSlots[c.a(0)]->Kill();
      AniEffectSlots[c.a(0)] = nullptr;
      break;
    case 124:
      if (ScreenObject* e = AniSlot(c)) AniEffect_StartFade(e, c.a(1), c.a(2), c.a(3), c.a(4));
      break;
    case 125:
      if (ScreenObject* e = AniSlot(c)) AniEffect_StartMove(e, c.a(1), c.a(2), c.a(4));
      break;
    case 126:
      if (AniSlot(c) != nullptr) {
        // WaitTarget holds an animation slot here but a message window number after the window
        // commands; the wait mode set with it decides how it is read.
        WaitTarget = c.a(0);
        SetWait(kWaitAniEffect);
      }
      break;
    case 127:
    case 128:
      if (ScreenObject* e = AniSlot(c)) AniEffect_SetShown(e, c.number() == 127 ? 1 : 0);
      break;
    case 129:
      EffectCreate(c);
      break;
    case 130:
      EffectControl(c);
      break;
    case 131:
      if (!c.Index(0, 6, "notice kind")) break;
      p[1] = c.a(0);
      Create(HostScreen::kVoiceMessage, p, c, kWaitBattle);
      break;
    case 209:
      LoadForHub(c, false);
      break;
    case 210:
      HELL_Start();
      SYS_SetGameMode(8);
      break;
    default:
      break;  // 31, 99, 100, 123: nothing
  }
  return 0;
}

// The read mark of the current scenario entry follows the saved command
// count; a position outside the table is reported once.
void MarkRead(const GameState& g) {
  // Remembers the last position reported, so the many commands run at one bad position give a
  // single message. Another bad position is reported anew, and so is the first one if it comes
  // back after that.
  static int32_t reportedScenario = -1, reportedEntry = -1;
  const int32_t s = g.scenarioIndex, e = g.entry;
  if (s < 0 || s >= kReadMarkScenarios || e < 0 || e >= kReadMarkEntries) {
    if (s != reportedScenario || e != reportedEntry)
      AdvDebugReport("host: no read mark for scenario %d entry %d", s, e);
    reportedScenario = s;
    reportedEntry = e;
    return;
  }
  int32_t& mark = g_SystemBlock.ReadMarks[s][e];
  // The mark only grows: with a mark of 40, running the entry again at count 25 leaves it at 40,
  // and count 41 raises it. Playing a scene a second time therefore cannot unmark text already
  // read.
  if (g.savedCommandCount > mark) mark = g.savedCommandCount;
}

}  // namespace

int32_t AdvSysCall(int32_t command, ScriptArgCell* args) {
  // Counted before any test, so ignored and unknown commands take a number too. The replay below
  // compares this count with the saved one, and skipping some calls would shift the point where it
  // ends.
  ++CommandCounter;
  LastCommand = command;
  if (g_GameState == nullptr) {
    AdvDebugReport("host command %d without a game state", command);
    return 0;
  }
  GameState& g = *g_GameState;
  const Command c(command, args);
  // If the saved count is 10 and the counter starts from 0, calls 1 to 9 are passed over and the
  // tenth runs in full. The command at which the game was saved is thus carried out again,
  // restoring its screen and wait.
  if (CommandCounter < g.savedCommandCount && AdvPlayMode == 0) {
    // Replaying a loaded game up to its saved count: only the reads answer.
    if (command == 98) return c.Index(0, kStateVariables, "variable") ? g.variables[c.a(0)] : 0;
    if (command == 34) return c.Index(0, kItemWords, "item") ? g_SystemBlock.ItemGot[c.a(0)] : 0;
    return 0;
  }
  // Does nothing for the command that ends a replay, where both counts are equal; from the next
  // one on, the saved count moves up with the counter. It must run before MarkRead, which copies
  // it into the mark.
  if (g.savedCommandCount < CommandCounter) ++g.savedCommandCount;
  MarkRead(g);
  if (command < 0 || command > kLastHostCommand) return 0;
  // The battle range lies inside the adventure numbers: 209 and 210 fall through to Adventure
  // again.
  if (command >= 132 && command <= 208) return BattleCommand(c);
  return Adventure(c);
}
