#include "adventure/settings/config_file.h"

#include <cstring>
#include <memory>

#include "adventure/adv_debug.h"
#include "adventure/files/huffman.h"
#include "engine/input/pad.h"
#include "platform/files.h"
#include "platform/bytes.h"

const char kConfigFileName[] = "Save\\Config.dat";

namespace {

using plat::le::Get32;
using plat::le::Put32;

}  // namespace

bool ParseConfigFile(const uint8_t* data, size_t size, SystemBlock& block) {
  if (size < kConfigHeaderSize) {
    AdvDebugReport("%s: %zu bytes, too short for its header; defaults kept", kConfigFileName, size);
    return false;
  }
  const uint32_t unpacked = Get32(data + 4);
  if (unpacked != kSystemBlockSize) {
    AdvDebugReport("%s: block size %u is not %u; defaults kept", kConfigFileName, static_cast<unsigned>(unpacked),
                   static_cast<unsigned>(kSystemBlockSize));
    return false;
  }
  std::unique_ptr<uint8_t[]> image(new uint8_t[kSystemBlockSize]);
  HuffmanCodec codec;
  const size_t got = codec.Decode(image.get(), kSystemBlockSize, data + kConfigHeaderSize, size - kConfigHeaderSize);
  if (got != kSystemBlockSize) {
    AdvDebugReport("%s: packed block unpacks to %zu of %u bytes; defaults kept", kConfigFileName, got,
                   static_cast<unsigned>(kSystemBlockSize));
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

// The packed settings block can never need more than this.
constexpr size_t kMaxConfigFileSize = size_t{4} << 20;

int AdvLoadConfig() {
  SystemBlockDefaults(g_SystemBlock);
  std::vector<uint8_t> file;
  if (!plat::fs::ReadAll(kConfigFileName, file, kMaxConfigFileSize)) return 0;  // no file: defaults, no report
  if (!ParseConfigFile(file.data(), file.size(), g_SystemBlock)) return 0;
  PAD_Init(&GamePad, g_SystemBlock.KeyMap, g_SystemBlock.PadMap);
  return 1;
}

int AdvSaveConfig() {
  const std::vector<uint8_t> file = BuildConfigFile(g_SystemBlock);
  plat::fs::MakeDirs("Save");
  if (!plat::fs::AtomicReplace(kConfigFileName, file.data(), file.size())) {
    AdvDebugReport("%s: the settings could not be written; the previous file is kept", kConfigFileName);
    return 0;
  }
  return 1;
}
