// "Save\Config.dat": the settings block, packed.
//
//   0  4     u32 format word, written as 100, not tested when read
//   4  4     u32 size of the unpacked block, 688640
//   8  rest  the block's stored image, packed with HuffmanCodec
//
// A missing file, a foreign header, a file cut short or a packed block that
// does not unpack to the whole block leaves the defaults in place (the file is
// not touched until the next save). A file that exists but cannot be read (not
// a regular file, no permission, larger than the format can hold) is reported
// and not written in that run, so the player's settings are never replaced by
// defaults. The file is written through the atomic replace, so a failed save
// keeps the previous file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "adventure/settings/system_block.h"

constexpr uint32_t kConfigFormatWord = 100;
constexpr size_t kConfigHeaderSize = 8;
extern const char kConfigFileName[];  // "Save\Config.dat"

// Unpacks a whole file image into the block: true when the image is good
// (values out of range are then put back to their defaults, with a report).
// False, with the block unchanged, when the header or the packed data is bad.
bool ParseConfigFile(const uint8_t* data, size_t size, SystemBlock& block);
// The file image of the block.
std::vector<uint8_t> BuildConfigFile(const SystemBlock& block);

// Fills g_SystemBlock with defaults, then loads "Save\Config.dat" into it and
// hands its key and joystick tables to the virtual pad. 1 loaded, 0 defaults.
int AdvLoadConfig();
// Writes g_SystemBlock to "Save\Config.dat" (creating "Save" when missing).
// 1 written; 0 after a report when the write failed (the old file stays), and
// 0 when the last load found a file it could not read.
int AdvSaveConfig();
