#include "adventure/settings/config_file.h"

#include <cstring>
#include <memory>

#include "adventure/adv_debug.h"
#include "adventure/files/huffman.h"
#include "engine/services.h"
#include "platform/files.h"
#include "platform/bytes.h"

const char kConfigFileName[] = "Save\\Config.dat";

namespace {

using plat::le::Put32;

// Set when "Save\Config.dat" exists but could not be read: the file is kept
// as it is for the rest of the run rather than replaced by the defaults.
bool g_configKept = false;

}  // namespace

bool ParseConfigFile(const uint8_t* data, size_t size, SystemBlock& block) {
  plat::ByteReader r(data, size);
  (void)r.U32();  // the format word, not tested
  const uint32_t unpacked = r.U32();
  if (!r.Ok()) {
    AdvDebugReport("%s: %zu bytes, too short for its header; defaults kept", kConfigFileName, size);
    return false;
  }
  if (unpacked != kSystemBlockSize) {
    AdvDebugReport("%s: block size %u is not %u; defaults kept", kConfigFileName, static_cast<unsigned>(unpacked),
                   static_cast<unsigned>(kSystemBlockSize));
    return false;
  }
  const std::span<const uint8_t> packed = r.Span(r.Remaining());
  std::unique_ptr<uint8_t[]> image(new uint8_t[kSystemBlockSize]);
  HuffmanCodec codec;
  uint64_t bits = 0;
  const size_t got = codec.Decode(image.get(), kSystemBlockSize, packed.data(), packed.size(), &bits);
  if (got != kSystemBlockSize) {
    AdvDebugReport("%s: packed block unpacks to %zu of %u bytes; defaults kept", kConfigFileName, got,
                   static_cast<unsigned>(kSystemBlockSize));
    return false;
  }
  // The codec reads ones past the end of what it is given; a block whose codes
  // need more bytes than the file holds was cut short.
  const uint64_t needed = (bits + 7) / 8;
  if (needed > packed.size()) {
    AdvDebugReport("%s: packed block cut short: its codes need %llu bytes, the file holds %zu; defaults kept",
                   kConfigFileName, static_cast<unsigned long long>(needed), packed.size());
    return false;
  }
  std::unique_ptr<SystemBlock> loaded(new SystemBlock);
  SystemBlockFromBytes(image.get(), *loaded);
  ValidateSystemBlock(*loaded);
  std::memcpy(&block, loaded.get(), sizeof block);
  return true;
}

std::vector<uint8_t> BuildConfigFile(const SystemBlock& block) {
  std::unique_ptr<uint8_t[]> image(new uint8_t[kSystemBlockSize]);
  SystemBlockToBytes(block, image.get());
  const size_t packed = HuffmanCodec::EncodedSize(image.get(), kSystemBlockSize);
  std::vector<uint8_t> file(kConfigHeaderSize + packed);
  Put32(file.data(), kConfigFormatWord);
  Put32(file.data() + 4, kSystemBlockSize);
  HuffmanCodec codec;
  const size_t written = codec.Encode(file.data() + kConfigHeaderSize, packed, image.get(), kSystemBlockSize);
  file.resize(kConfigHeaderSize + written);
  return file;
}

// The most a file can hold: the header, a tree of 256 leaves and 255 internal
// nodes (2559 bits), and codes that never take more than the block's own
// 8 bits a byte (a Huffman code is never longer in total than a fixed one).
constexpr size_t kMaxConfigFileSize = kConfigHeaderSize + 320 + kSystemBlockSize;

int AdvLoadConfig() {
  SystemBlockDefaults(g_SystemBlock);
  g_configKept = false;
  std::vector<uint8_t> file;
  if (!plat::fs::ReadAll(kConfigFileName, file, kMaxConfigFileSize)) {
    if (plat::fs::LastErrorCode() == plat::fs::Error::Missing) return 0;  // no file: defaults, no report
    g_configKept = true;
    AdvDebugReport("%s: the file cannot be read (%s); defaults are used and the file is not written in this run",
                   kConfigFileName, plat::fs::LastError());
    return 0;
  }
  if (!ParseConfigFile(file.data(), file.size(), g_SystemBlock)) return 0;
  PAD_Init(&GamePad, g_SystemBlock.KeyMap, g_SystemBlock.PadMap);
  return 1;
}

void AdvInitPad() { PAD_Init(&GamePad, g_SystemBlock.KeyMap, g_SystemBlock.PadMap); }

int AdvSaveConfig() {
  if (g_configKept) return 0;  // reported when it was read
  const std::vector<uint8_t> file = BuildConfigFile(g_SystemBlock);
  plat::fs::MakeDirs("Save");
  if (!plat::fs::AtomicReplace(kConfigFileName, file.data(), file.size())) {
    AdvDebugReport("%s: the settings could not be written; the previous file is kept", kConfigFileName);
    return 0;
  }
  return 1;
}
