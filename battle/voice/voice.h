// Inside the voice module: the list reader and the last line each mech
// started.
#pragma once
#include <cstddef>
#include <cstdint>

#include "battle/services.h"

constexpr int kVoiceCategories = 12;
constexpr int kVoiceLines = 4;
constexpr size_t kVoiceNameSize = 32;
constexpr size_t kVoiceListSize = kVoiceCategories * kVoiceLines * kVoiceNameSize;  // 1,536

// The priority of each category (a playing line of higher priority is not cut off).
extern const int8_t kVoicePriority[kVoiceCategories];
// The voice volume setting, 0..100 (below 1 silences the battle voices).
extern int32_t BattleVoiceVolume;

// Reads a voice list image into names (each NUL-terminated, empty = no line).
// A field without its NUL, or a name that would leave "Se\Voice\", is
// reported (with `what`) and left empty. Returns the number of names kept;
// -1 when the image is shorter than a list (1,536 bytes); bytes after the
// 48 fields are reported and not read.
int VOICE_List_Parse(const uint8_t* data, size_t size, BattleVoiceList* out, const char* what);

// The category and line of the last voice a mech started, -1 when none.
void VOICE_LastOf(const TASK* task, int* category, int* line);

// The voice module's texts (Shift-JIS).
extern const char kTextVoiceMissing[];  // format: path
