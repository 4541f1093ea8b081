// Texts of the options screen (compiled as CP932).
#pragma once
#include <cstdint>

// The choice lines in screen order: label, then up to four button labels.
struct ConfigChoiceTexts {
  const char* label;
  const char* buttons[4];
};
extern const ConfigChoiceTexts kConfigChoiceTexts[14];
extern const char* const kConfigVolumeLabels[3];
extern const char* const kConfigKeyLabels[4];
extern const char kConfigButtonFormat[];  // "ボタン%d"

// The key-name table: the key codes that can be assigned and their names.
struct KeyNameRow {
  uint16_t code;
  char name[24];
};
extern const KeyNameRow KeyNameTable[72];  // ended by a row whose name is empty
extern const char kConfigKeyPrompt[];
extern const char kConfigButtonPrompt[];
