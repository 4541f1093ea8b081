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

// Help lines of items 0..68 (colour channels 47..67 are composed from the
// owner and channel names below; an empty line shows an empty chip).
extern const char* const kConfigHelpLines[69];
extern const char* const kConfigColourOwners[7];
extern const char* const kConfigColourChannels[3];  // red, green, blue
extern const char kConfigColourHelpMiddle[];        // between owner and channel
extern const char kConfigColourHelpEnd[];
extern const char kConfigResetLabel[];
extern const char kConfigResetQuestion[];
// Voice switches: the speakers of VoiceEnable 1..15, then all others.
extern const char* const kConfigSpeakers[16];
extern const char kConfigVoiceHelpEnd[];
// Collected-item lines: the unknown name, the hint format, "not obtained",
// and the end of an option's help line (after the item's name).
extern const char kConfigUnknownItem[];
extern const char kConfigHintFormat[];
extern const char kConfigNotObtained[];
extern const char kConfigOptionHelpEnd[];
