// The adventure runtime's free functions: screen transitions, scenario jumps,
// the back log, music with heard flags, event pictures with seen flags, the
// removal of script-created objects, text colours, the picture preload list
// and the digit splitter. Missing pieces (no music player, a missing track or
// picture, an empty slot) make an operation do nothing more.
#pragma once
#include <cstddef>
#include <cstdint>

class ImageSurface;
class ScreenObject;

// ---------------------------------------------------------------------------
// Transitions
// ---------------------------------------------------------------------------

// The transition objects the launchers make.
enum class TransitionKind { kFade, kCell, kBlockFlip, kDive, kLogout, kAbort, kCrossfade, kCaptureFade };

// A per-frame progress step (progress runs 0..256) through the fade speed:
// 1 halves it (at least 1), 3 doubles it, any other value keeps it.
int32_t AdvScaleFadeStep(int32_t step);

void AdvFadeIn(int32_t step);
void AdvFadeOut(int32_t step);
void AdvFadeInFromWhite(int32_t step);
void AdvFadeOutToWhite(int32_t step);
void AdvGlitchIn(int32_t step);
void AdvGlitchOut(int32_t step);
void AdvCellTransitionIn(int32_t step);
void AdvCellTransitionOut(int32_t step);
void AdvBlockWipeIn(int32_t step);
void AdvBlockWipeOut(int32_t step);
void AdvStartDive();
void AdvStartLogout();
void AdvStartAbort();
void AdvStartCrossfade(int32_t parameter, int32_t step);
void AdvStartCaptureFade(int32_t ignored, int32_t parameter);
// The darkened picture a running capture fade holds and draws every frame
// while it stands still (its state 1); what is drawn into it stays on the
// screen. Null otherwise.
ImageSurface* AdvCaptureBackdrop();
void AdvFinishTransition();
void AdvFinishCharacterFades();

// The transition classes are made here (null when the kind is not built, and
// the launcher then adds nothing). Creation record: word 6 the per-frame step,
// word 8 the type (in or out, the fade's kind); the crossfade's word 1 is its
// event picture (negative: none).
ScreenObject* AdvMakeTransition(TransitionKind kind);
// A standing character of a StandInfo row in slot 0..4, added to the manager;
// null (reported) for a slot or row outside its table.
ScreenObject* AdvPlaceCharacter(int32_t slot, int32_t row);

// ---------------------------------------------------------------------------
// Scenario
// ---------------------------------------------------------------------------

// Starts the script by name in the main group; false when it cannot be
// started (the frames stay as they were).
bool AdvJumpToScenario(const char* name, int32_t entry);
void AdvSetEntry(int32_t entry);

// ---------------------------------------------------------------------------
// Back log
// ---------------------------------------------------------------------------

constexpr size_t kBackLogTextMax = 1023;
struct BackLogEntry {
  uint32_t colour;  // index into the text palette
  char text[kBackLogTextMax + 1];
};
// Appends (a longer text is cut at a character boundary), then drops the
// oldest entries beyond BackLogSize.
void AdvPushBackLog(uint32_t colour, const char* text);
void AdvClearBackLog();

// ---------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------

// Hundredths of a decibel from BgmVolume 0..128 (music) and SeVolume 0..128
// (the sound cache); 0 is silence, -10000.
int32_t AdvBgmVolume(int32_t setting);
int32_t AdvSoundCacheVolume(int32_t setting);
// (Played, stopped, faded, paused and resumed through the services header.)

// Plays an ambience loop (slot 1 or 2 of AdvSoundSlots) from the main group,
// releasing what played there; an empty name only releases.
void AdvPlayAmbience(int slot, const char* name);

// ---------------------------------------------------------------------------
// Event pictures
// ---------------------------------------------------------------------------

void AdvMarkCgSeen(int32_t id);
void AdvShowCg(int32_t id);
void AdvRemoveCg();

// ---------------------------------------------------------------------------
// Objects and layers
// ---------------------------------------------------------------------------

void AdvRemoveObject(int32_t slot);
void AdvClearMessageLayers();
// Empties the back log, kills and sweeps every object and clears every
// register but MessageWindows.
void AdvResetScene();

// ---------------------------------------------------------------------------
// Other
// ---------------------------------------------------------------------------

uint16_t AdvGetTextColour(int32_t index);
void AdvPreloadPicture(const char* name, int32_t colorKey);
void AdvReleasePreloadedPictures();
// Decimal digits of n >= 0, least significant first, padded with zeros to
// the minimum count; the count. The output must hold max(10, minimum).
int32_t AdvSplitDigits(int32_t n, int32_t* digits, int32_t minimum);
