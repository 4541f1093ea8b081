// Save files "Save\Save%03d.dat" (the number being slot + 1), little-endian:
//   0   u32 100 (not tested when read)
//   4   u32 21180, the state image size
//   8   5 x u32 packed sizes of the blocks: the state image (21,180 bytes
//       expanded), the battle snapshot (48,844), skill blocks 0 and 1 (10,548
//       each) and the thumbnail (160 x 120 16-bit pixels, 38,400 bytes)
//   28  the five blocks, each packed with HuffmanCodec, one after another
// A file is good only when its size is exactly the header plus the five
// packed sizes and every block it is read for expands to its whole size.
// Writes go through the atomic replace, so a failed save keeps the old file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adventure/state/game_state.h"
#include "battle_modes/services.h"
#include "engine/services.h"

class ImageSurface;

constexpr uint32_t kSaveFormatWord = 100;
constexpr size_t kSaveHeaderSize = 28;
constexpr int kSaveBlocks = 5;
constexpr int32_t kThumbnailWidth = 160;
constexpr int32_t kThumbnailHeight = 120;
constexpr size_t kThumbnailPixels = static_cast<size_t>(kThumbnailWidth) * kThumbnailHeight;
constexpr size_t kThumbnailBytes = kThumbnailPixels * 2;
// A save file is never larger than this: far above what the five blocks
// can pack into.
constexpr size_t kMaxSaveFileSize = size_t{4} << 20;

constexpr int kUserSaveSlots = 100;   // slots 0..99, files 001..100
constexpr int kDivePointSlot = 997;   // "Save\Save998.dat"
constexpr int kBeforeBattleSlot = 998;  // "Save\Save999.dat"
constexpr int kMaxSaveSlot = 998;

// "Save\Save%03d.dat" and the companion "Save\_Save%03d.dat" of a slot.
std::string SaveFileName(int slot);
std::string CompanionFileName(int slot);

// Which blocks a read expands and checks.
enum SaveParts : int {
  kSaveStateOnly = 0,       // block 1
  kSaveFull = 1,            // blocks 1..4
  kSaveFullAndThumbnail = 2,  // blocks 1..5
  kSaveThumbnailOnly = 3,   // block 5
};

// What a save file holds, read and checked but not yet put anywhere.
struct SaveContents {
  uint8_t image[kStateImageSize];
  BattleSnapshot snapshot;
  PilotSkillBlock skills[2];
  uint16_t thumbnail[kThumbnailPixels];
};

// The file image of the five blocks.
std::vector<uint8_t> BuildSaveFile(const uint8_t* image, const BattleSnapshot& snapshot,
                                   const PilotSkillBlock (&skills)[2], const uint16_t* thumbnail);
// Checks the header and the total size and expands the blocks of `parts` into
// out. False (with a report naming `what`) on any fault; out is then partly
// written and must not be used.
bool ParseSaveFile(const uint8_t* data, size_t size, int parts, SaveContents& out, const char* what);

struct SaveFile {
  // Writes the image with the battle snapshot, both skill blocks and the
  // thumbnail (38,400 bytes of pixels) to the slot; for user slots the save
  // list's caption, chapter and date follow. 1 written, 0 (reported) when the
  // file could not be written; the previous file then stays whole.
  static int Write(const uint8_t* image, const uint16_t* thumbnail, int slot);
  // Reads and checks the slot's file; only when it is good does anything
  // change: the image, and unless stateOnly the battle snapshot and both skill
  // blocks. 1 loaded, 0 (nothing changed) otherwise.
  static int Load(uint8_t* image, int slot, int stateOnly);
  // Reads and checks the slot's file without putting anything anywhere.
  static bool Read(int slot, int parts, SaveContents& out);
  // The thumbnail into the top-left of the surface / into 38,400 bytes of
  // pixels. 1, or 0 when the file or its thumbnail is bad.
  static int LoadThumbnail(ImageSurface* surface, int slot);
  static int ReadThumbnail(uint16_t* buffer, int slot);
};

// One user slot in the save list.
struct SaveSlotInfo {
  char caption[44];
  int32_t chapter;  // -1: empty slot
  int32_t year, month, day, hour, minute, second;
  uint32_t resultMarker;
};
extern SaveSlotInfo SaveSlotTable[kUserSaveSlots];

// The slot's row from its state image, or marked empty.
void FillSaveSlotRow(int slot);
void FillSaveSlotTable();
