/*
 * Packs a game into one save file, unpacks it again and keeps the save list's rows in step with
 * the files. Writing runs from the caller's state image, the global battle snapshot and
 * PilotSkills through BuildSaveFile into an atomic replace. Reading runs from the file through
 * ParseSaveFile into a SaveContents, and callers copy out of that only after the whole parse has
 * succeeded. The order of the five blocks is shared by kBlockSize, BuildSaveFile and
 * ParseSaveFile, so a change to one of them needs the same change in the others.
 */
#include "adventure/state/save_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "adventure/adv_debug.h"
#include "adventure/files/huffman.h"
#include "adventure/images/image_surface.h"
#include "adventure/settings/info_tables.h"
#include "platform/bytes.h"
#include "platform/files.h"

namespace si = state_image;

SaveSlotInfo SaveSlotTable[kUserSaveSlots];

namespace {

// Expanded sizes by block index. The file itself stores only packed sizes, apart from the state
// image's, so ParseSaveFile relies on this table to know when a block is complete.
constexpr size_t kBlockSize[kSaveBlocks] = {kStateImageSize, BattleSnapshot::kSize, kPilotSkillBlockSize,
                                            kPilotSkillBlockSize, kThumbnailBytes};

std::string NumberedName(const char* format, int slot) {
  // The longest name for a slot in range, such as "Save\_Save999.dat", takes 18 bytes with its
  // terminator; snprintf would cut a longer one.
  char name[32];
  std::snprintf(name, sizeof name, format, slot + 1);
  return name;
}

bool SlotInRange(int slot) { return slot >= 0 && slot <= kMaxSaveSlot; }

// A null pointer gives a full block of zero pixels, not an empty one, because the thumbnail block
// has to expand to kThumbnailBytes when it is read back.
void ThumbnailToBytes(const uint16_t* pixels, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(kThumbnailBytes);
  plat::ByteWriter w(out);
  for (size_t i = 0; i < kThumbnailPixels; ++i) w.U16(pixels != nullptr ? pixels[i] : 0);
}

// Leaves row.resultMarker untouched: FillSaveSlotRow takes it from the image, while
// SaveFile::Write keeps the one already in the table.
void RowFromImage(const uint8_t* image, SaveSlotInfo& row) {
  plat::ByteReader r(image, kStateImageSize);
  r.Seek(si::kCaption);
  std::memset(row.caption, 0, sizeof row.caption);
  r.Text(row.caption, sizeof row.caption, si::kCaptionSize);
  r.Seek(si::kChapter);
  row.chapter = r.I32();
  // The save list takes the chapter as a row of the chapter table.
  if (row.chapter < 0 || row.chapter >= kChapterFlowInfoRows) {
    AdvDebugReport("Save: chapter %d outside 0..%d; 0", row.chapter, kChapterFlowInfoRows - 1);
    // A bad chapter becomes 0 and not -1, because -1 would show a slot that does hold a save as
    // empty.
    row.chapter = 0;
  }
  // Six 32-bit words in a row; AdvSaveGame patches them in this same order at kSaveDate + 4 * i.
  r.Seek(si::kSaveDate);
  row.year = r.I32();
  row.month = r.I32();
  row.day = r.I32();
  row.hour = r.I32();
  row.minute = r.I32();
  row.second = r.I32();
}

}  // namespace

std::string SaveFileName(int slot) { return NumberedName("Save\\Save%03d.dat", slot); }
std::string CompanionFileName(int slot) { return NumberedName("Save\\_Save%03d.dat", slot); }

std::vector<uint8_t> BuildSaveFile(const uint8_t* image, const BattleSnapshot& snapshot,
                                   const PilotSkillBlock (&skills)[2], const uint16_t* thumbnail) {
  std::vector<uint8_t> blocks[kSaveBlocks];
  blocks[0].assign(image, image + kStateImageSize);
  blocks[1].assign(snapshot.bytes, snapshot.bytes + BattleSnapshot::kSize);
  for (int i = 0; i < 2; ++i) {
    blocks[2 + i].resize(kPilotSkillBlockSize);
    PSB_Write(skills[i], blocks[2 + i].data());
  }
  ThumbnailToBytes(thumbnail, blocks[4]);

  // Each block packed into exactly the room it needs, so nothing is dropped.
  HuffmanCodec codec;
  std::vector<uint8_t> packed[kSaveBlocks];
  for (int i = 0; i < kSaveBlocks; ++i) {
    packed[i].resize(HuffmanCodec::EncodedSize(blocks[i].data(), blocks[i].size()));
    // The second resize trims the buffer to what Encode reports. The sizes in the header come from
    // these vectors, and ParseSaveFile refuses a file whose length differs from their sum.
    packed[i].resize(codec.Encode(packed[i].data(), packed[i].size(), blocks[i].data(), blocks[i].size()));
  }
  std::vector<uint8_t> file;
  plat::ByteWriter w(file);
  // Two words and five packed sizes make 4 + 4 + 5 * 4 = 28 bytes, which must stay equal to
  // kSaveHeaderSize.
  w.U32(kSaveFormatWord);
  w.U32(static_cast<uint32_t>(kStateImageSize));
  for (const auto& p : packed) w.U32(static_cast<uint32_t>(p.size()));
  for (const auto& p : packed) w.Bytes(p.data(), p.size());
  return file;
}

bool ParseSaveFile(const uint8_t* data, size_t size, int parts, SaveContents& out, const char* what) {
  plat::ByteReader r(data, size);
  r.U32();  // the format word may hold anything
  const uint32_t imageSize = r.U32();
  uint32_t packedSize[kSaveBlocks];
  // Summed in 64 bits so that huge sizes cannot wrap round to a plausible total: 0xFFFFFFFF and 1
  // would add up to 0 in 32 bits.
  uint64_t total = kSaveHeaderSize;
  for (uint32_t& s : packedSize) {
    s = r.U32();
    total += s;
  }
  if (!r.Ok()) {
    AdvDebugReport("%s: %zu bytes, too short for its header", what, size);
    return false;
  }
  if (imageSize != kStateImageSize) {
    AdvDebugReport("%s: state image size %u is not %zu", what, imageSize, kStateImageSize);
    return false;
  }
  // Once the total matches, the spans taken below lie inside the file, since they follow the
  // header one after another.
  if (total != size) {
    AdvDebugReport("%s: %zu bytes, but its header gives %llu", what, size, static_cast<unsigned long long>(total));
    return false;
  }

  // Indexed by block. The state image is wanted for everything but kSaveThumbnailOnly; the
  // snapshot and both skill blocks are wanted only together.
  const bool want[kSaveBlocks] = {parts != kSaveThumbnailOnly, parts == kSaveFull || parts == kSaveFullAndThumbnail,
                                  parts == kSaveFull || parts == kSaveFullAndThumbnail,
                                  parts == kSaveFull || parts == kSaveFullAndThumbnail,
                                  parts == kSaveFullAndThumbnail || parts == kSaveThumbnailOnly};
  HuffmanCodec codec;
  std::vector<uint8_t> expanded;
  for (int i = 0; i < kSaveBlocks; ++i) {
    // Taken before the test of want, because this is what moves the reader past a skipped block.
    // Otherwise the next wanted block would start at the wrong offset.
    const std::span<const uint8_t> packed = r.Span(packedSize[i]);
    if (!want[i]) continue;
    expanded.assign(kBlockSize[i], 0);
    // The codec reads ones past the end of what it is given: codes that need
    // more bytes than the block holds mean the block is cut short.
    uint64_t bits = 0;
    const size_t got = codec.Decode(expanded.data(), expanded.size(), packed.data(), packed.size(), &bits);
    // Bits are rounded up to whole bytes: codes using 17 bits need 3 bytes, so a packed block of 2
    // bytes is refused.
    if ((bits + 7) / 8 > packed.size()) {
      AdvDebugReport("%s: block %d is cut short (its codes need %llu of its %zu bytes)", what, i + 1,
                     static_cast<unsigned long long>((bits + 7) / 8), packed.size());
      return false;
    }
    if (got != kBlockSize[i]) {
      AdvDebugReport("%s: block %d expands to %zu of %zu bytes", what, i + 1, got, kBlockSize[i]);
      return false;
    }
    switch (i) {
      case 0:
        std::memcpy(out.image, expanded.data(), kStateImageSize);
        break;
      case 1:
        std::memcpy(out.snapshot.bytes, expanded.data(), BattleSnapshot::kSize);
        break;
      case 2:
      case 3:
        // PSB_Read reports a bad block itself.
        PSB_Reset(&out.skills[i - 2]);
        if (!PSB_Read(&out.skills[i - 2], expanded.data(), expanded.size())) {
          AdvDebugReport("%s: skill block %d is damaged", what, i - 2);
          return false;
        }
        break;
      // Block 4, the thumbnail. Its pixels go through the reader one by one, so the stored byte
      // order does not depend on the machine's.
      default: {
        plat::ByteReader pixels(expanded.data(), expanded.size());
        for (uint16_t& p : out.thumbnail) p = pixels.U16();
        break;
      }
    }
  }
  return true;
}

bool SaveFile::Read(int slot, int parts, SaveContents& out) {
  if (!SlotInRange(slot)) return false;
  const std::string name = SaveFileName(slot);
  std::vector<uint8_t> file;
  if (!plat::fs::ReadAll(name, file, kMaxSaveFileSize)) {
    // A missing file is the normal state of an empty slot, so filling the save list does not
    // report it; other read errors are reported.
    if (plat::fs::LastErrorCode() != plat::fs::Error::Missing)
      AdvDebugReport("%s: cannot be read (%s)", name.c_str(), plat::fs::LastError());
    return false;
  }
  return ParseSaveFile(file.data(), file.size(), parts, out, name.c_str());
}

int SaveFile::Write(const uint8_t* image, const uint16_t* thumbnail, int slot) {
  if (!SlotInRange(slot)) {
    AdvDebugReport("Save: slot %d outside 0..%d; nothing written", slot, kMaxSaveSlot);
    return 0;
  }
  const std::string name = SaveFileName(slot);
  // The snapshot and skill blocks come from the globals, not from parameters. A caller that wants
  // stored ones in the file must put them there first, as AdvRewriteSaveSlot does.
  const std::vector<uint8_t> file = BuildSaveFile(image, g_BattleSnapshot, PilotSkills, thumbnail);
  plat::fs::MakeDirs("Save");
  if (!plat::fs::AtomicReplace(name, file.data(), file.size())) {
    AdvDebugReport("%s: the game could not be saved (%s); the previous file is kept", name.c_str(),
                   plat::fs::LastError());
    return 0;
  }
  // Reached only after the replace succeeded, so a failed save leaves the list showing the old
  // file.
  if (slot < kUserSaveSlots) {
    SaveSlotInfo& row = SaveSlotTable[slot];
    const uint32_t marker = row.resultMarker;
    RowFromImage(image, row);
    row.resultMarker = marker;
  }
  return 1;
}

int SaveFile::Load(uint8_t* image, int slot, int stateOnly) {
  // SaveContents is well over 100,000 bytes, so it is put on the heap and not on the stack.
  std::unique_ptr<SaveContents> contents(new SaveContents);
  if (!Read(slot, stateOnly ? kSaveStateOnly : kSaveFull, *contents)) return 0;
  std::memcpy(image, contents->image, kStateImageSize);
  if (!stateOnly) {
    g_BattleSnapshot = contents->snapshot;
    // The current equip list follows from the stored index (PSB_CurrentList).
    PilotSkills[0] = contents->skills[0];
    PilotSkills[1] = contents->skills[1];
  }
  return 1;
}

int SaveFile::ReadThumbnail(uint16_t* buffer, int slot) {
  std::unique_ptr<SaveContents> contents(new SaveContents);
  if (!Read(slot, kSaveThumbnailOnly, *contents)) return 0;
  std::memcpy(buffer, contents->thumbnail, kThumbnailBytes);
  return 1;
}

int SaveFile::LoadThumbnail(ImageSurface* surface, int slot) {
  if (surface == nullptr) return 0;
  std::unique_ptr<SaveContents> contents(new SaveContents);
  if (!Read(slot, kSaveThumbnailOnly, *contents)) return 0;
  // The result is that of WritePixels, so 0 can also mean that the surface did not take the
  // pixels.
  return surface->WritePixels(contents->thumbnail, kThumbnailWidth, kThumbnailHeight);
}

void FillSaveSlotRow(int slot) {
  if (slot < 0 || slot >= kUserSaveSlots) return;
  SaveSlotInfo& row = SaveSlotTable[slot];
  std::memset(&row, 0, sizeof row);
  // The empty mark is set before the read, so a missing or damaged file simply leaves the row
  // marked empty.
  row.chapter = -1;
  std::unique_ptr<SaveContents> contents(new SaveContents);
  if (!SaveFile::Read(slot, kSaveStateOnly, *contents)) return;
  RowFromImage(contents->image, row);
  plat::ByteReader r(contents->image, kStateImageSize);
  r.Seek(si::kResultMarker);
  row.resultMarker = r.U32();
}

void FillSaveSlotTable() {
  for (int slot = 0; slot < kUserSaveSlots; ++slot) FillSaveSlotRow(slot);
}
