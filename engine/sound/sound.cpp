/*
 * Owns the one output device and turns sound files into device buffers. A load picks a parser by
 * file extension, the parser checks the bytes and fills a PCM vector, and SND_CreateBuffer copies
 * that into a new buffer which the caller then owns. The device pointer is shared state: loading
 * needs SND_Init to have succeeded, and effect buffers go before the device is closed. Failures
 * come back as 0 or null, so the program carries on silently.
 */
#include "engine/sound/sound.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/display/pack.h"
#include "engine/sound/sound_effect.h"
#include "platform/files.h"
#include "platform/window.h"
#include "platform/bytes.h"

namespace snd = plat::snd;

namespace {

snd::Device* g_device = nullptr;
SoundDeviceHolder* g_holder = nullptr;
// Kept apart from g_device: SYS_SetSoundDevice changes only this pointer, while loading here goes
// by g_device.
snd::Device* g_published = nullptr;
SoundHandle g_fileOnce = nullptr;

bool EndsWithSnd(std::string_view path) {
  if (path.size() < 4) return false;
  std::string_view tail = path.substr(path.size() - 4);
  // OR with 0x20 folds a letter to lower case: 'S' (0x53) becomes 0x73, 's'. The full stop is
  // compared unfolded.
  return tail[0] == '.' && (tail[1] | 0x20) == 's' && (tail[2] | 0x20) == 'n' && (tail[3] | 0x20) == 'd';
}

}  // namespace

// ---------------------------------------------------------------------------
// Device
// ---------------------------------------------------------------------------

SoundDeviceHolder::SoundDeviceHolder(void* window, snd::Device* device) : window_(window), device_(device) {
  SYS_SetSoundDevice(device);
}

SoundDeviceHolder::~SoundDeviceHolder() = default;

void SYS_SetSoundDevice(snd::Device* device) { g_published = device; }
snd::Device* SYS_GetSoundDevice() { return g_published; }
snd::Device* SND_GetDevice() { return g_device; }

int SND_Init(void* window) {
  if (g_device) SND_Shutdown();  // started again: the old device goes first
  g_device = snd::OpenDevice();
  if (!g_device) {
    SND_Shutdown();
    return 0;
  }
  g_holder = new SoundDeviceHolder(window, g_device);
  return 1;
}

void SND_Shutdown() {
  // The one-shot buffer is released while its device is still open. Deleting the holder does not
  // withdraw the published pointer, so that is cleared separately before the device closes.
  SND_Release(g_fileOnce);
  g_fileOnce = nullptr;
  delete g_holder;
  g_holder = nullptr;
  SYS_SetSoundDevice(nullptr);
  snd::CloseDevice(g_device);
  g_device = nullptr;
}

// Gives 1 even when no device opened; the effect rows then still keep their reference counts. The
// volume comes last so that it reaches the buffers SE_Init has just loaded.
int SYS_InitSound() {
  SND_Init(plat::win::SdlWindow());
  SE_Init();
  SE_SetVolume(50);
  return 1;
}

void SYS_ShutdownSound() {
  SE_Shutdown();
  SND_Shutdown();
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

int SND_ParseSnd(const uint8_t* data, size_t size, std::vector<uint8_t>& pcm, snd::WaveFormat& format) {
  pcm.clear();
  plat::ByteReader r(data, size);
  char magic[3];
  // The header reads are not tested one by one: Ok() below covers them all, and it is tested
  // before magic is looked at.
  r.Bytes(magic, 3);
  format = snd::ReadWaveFormat(r);
  r.Skip(2);  // the format's extra size
  const uint32_t bytes = r.U32();
  if (!r.Ok() || magic[0] != 'S' || magic[1] != 'N') return 0;
  const bool packed = magic[2] == 'D';
  if (!snd::IsPlayableFormat(format) || bytes == 0 || bytes > kSoundMaxBytes) return 0;
  const std::span<const uint8_t> body = r.Span(r.Remaining());
  if (!packed) {
    // A body longer than the header's size is accepted and the surplus ignored; a shorter one is
    // refused.
    if (body.size() < bytes) return 0;
    pcm.assign(body.begin(), body.begin() + bytes);
    return 1;
  }
  // The stream says how much it unpacks to; it must fit the header's size.
  // What it leaves of the block is silence (the midpoint in 8-bit samples).
  plat::ByteReader head(body);
  // Read through a second reader, so body still begins with this size word when it goes to
  // PACK_Unpack. With a header size of 1000, a stream of 900 leaves 100 bytes of silence; one of
  // 1001 is refused.
  const uint32_t raw = head.U32();
  if (!head.Ok() || raw > bytes) return 0;
  pcm.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0);
  if (!PACK_Unpack(body.data(), body.size(), pcm.data(), pcm.size(), nullptr, nullptr)) {
    pcm.clear();
    return 0;
  }
  return 1;
}

int SND_ParseWav(const uint8_t* data, size_t size, std::vector<uint8_t>& pcm, snd::WaveFormat& format) {
  pcm.clear();
  plat::ByteReader r(data, size);
  char riff[4], wave[4];
  r.Bytes(riff, 4);
  r.Skip(4);  // the RIFF size
  r.Bytes(wave, 4);
  if (!r.Ok() || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(wave, "WAVE", 4) != 0) return 0;
  std::span<const uint8_t> fmt, body;
  bool haveFmt = false, haveBody = false;
  // Chunks of the form in any order, each padded to an even size.
  while (r.Has(8) && (!haveFmt || !haveBody)) {
    char id[4];
    r.Bytes(id, 4);
    const uint32_t chunkSize = r.U32();
    const size_t avail = r.Remaining();
    if (std::memcmp(id, "fmt ", 4) == 0 && !haveFmt) {
      // Only the first 16 bytes are used, so a longer chunk (18 or 40 bytes) is accepted too.
      if (chunkSize < 16 || avail < 16) return 0;
      fmt = std::span<const uint8_t>(r.Here(), 16);
      haveFmt = true;
    } else if (std::memcmp(id, "data", 4) == 0 && !haveBody) {
      if (chunkSize > avail) return 0;  // every byte must be there
      body = std::span<const uint8_t>(r.Here(), chunkSize);
      haveBody = true;
    }
    // A chunk of 5 bytes takes 6. The sum is 64-bit because 0xFFFFFFFF plus its pad byte would
    // wrap to 0 in 32 bits.
    const uint64_t step = uint64_t{chunkSize} + (chunkSize & 1);
    // Also ends the walk when a last odd chunk lacks its pad byte; a "data" chunk found in this
    // pass is still used.
    if (step > avail) break;
    r.Skip(static_cast<size_t>(step));
  }
  if (!haveFmt || !haveBody) return 0;
  plat::ByteReader f(fmt);
  format = snd::ReadWaveFormat(f);
  // Checked only after the walk, since "data" may come before "fmt ".
  if (!snd::IsPlayableFormat(format) || body.empty() || body.size() > kSoundMaxBytes) return 0;
  pcm.assign(body.begin(), body.end());
  return 1;
}

namespace {
// The largest sound file read: a ".snd" header caps its samples at 64 MiB.
constexpr size_t kMaxSoundFileSize = size_t{80} << 20;
}  // namespace

int SND_LoadSnd(const char* path, std::vector<uint8_t>& pcm, snd::WaveFormat& format) {
  std::vector<uint8_t> file;
  // Cleared here as well, because a failed read returns before the parser can do it.
  pcm.clear();
  if (!path || !plat::fs::ReadAll(path, file, kMaxSoundFileSize)) return 0;
  return SND_ParseSnd(file.data(), file.size(), pcm, format);
}

int SND_LoadWav(const char* path, std::vector<uint8_t>& pcm, snd::WaveFormat& format) {
  std::vector<uint8_t> file;
  pcm.clear();
  if (!path || !plat::fs::ReadAll(path, file, kMaxSoundFileSize)) return 0;
  return SND_ParseWav(file.data(), file.size(), pcm, format);
}

SoundHandle SND_Load(const char* path) {
  if (!g_device || !path) return nullptr;
  std::vector<uint8_t> pcm;
  snd::WaveFormat format;
  // Any name not ending in ".snd" is parsed as WAV, whatever its extension.
  const int ok = EndsWithSnd(path) ? SND_LoadSnd(path, pcm, format) : SND_LoadWav(path, pcm, format);
  if (!ok) return nullptr;
  return SND_CreateBuffer(pcm.data(), static_cast<uint32_t>(pcm.size()), kSoundLoadFlags, format);
}

// ---------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------

SoundHandle SND_CreateBuffer(const void* data, uint32_t size, uint32_t flags, const snd::WaveFormat& format) {
  SoundHandle b = snd::CreateBuffer(g_device, format, size, flags);
  if (!b) return nullptr;
  if (data) {
    void *p1, *p2;
    uint32_t n1, n2;
    // Locking the whole buffer from offset 0 puts the data in the first region. The second is
    // never written, so it is unlocked with 0 bytes.
    if (!snd::Lock(b, 0, 0, &p1, &n1, &p2, &n2, snd::kLockEntireBuffer)) {
      snd::ReleaseBuffer(b);
      return nullptr;
    }
    const uint32_t copy = std::min(size, n1);
    std::memcpy(p1, data, copy);
    snd::Unlock(b, p1, copy, p2, 0);
  }
  // Volume is not set here; the effect code sets it after loading.
  snd::SetPosition(b, 0);
  snd::SetPan(b, 0);
  return b;
}

int SND_Play(SoundHandle b, int loop) { return snd::Play(b, loop != 0) ? 1 : 0; }
void SND_Stop(SoundHandle b) { snd::Stop(b); }
void SND_SetPos(SoundHandle b, uint32_t bytePos) { snd::SetPosition(b, bytePos); }
void SND_SetVolume(SoundHandle b, int32_t volume) { snd::SetVolume(b, volume); }
void SND_SetPan(SoundHandle b, int32_t pan) { snd::SetPan(b, pan); }
uint32_t SND_GetStatus(SoundHandle b) { return snd::GetStatus(b); }
int SND_IsPlaying(SoundHandle b) { return (snd::GetStatus(b) & snd::kStatusPlaying) ? 1 : 0; }

// The caller's handle is not changed, so a caller that keeps it must null it, as SND_Shutdown
// does.
void SND_Release(SoundHandle b) {
  if (!b) return;
  snd::Stop(b);
  snd::ReleaseBuffer(b);
}

int SND_PlayFileOnce(const char* path) {
  // The previous sound is cut off before the new file is read, so it stops even when the load
  // fails. The same path played twice is read twice.
  SND_Release(g_fileOnce);
  g_fileOnce = SND_Load(path);
  if (!g_fileOnce) return 0;
  SND_SetPos(g_fileOnce, 0);
  return SND_Play(g_fileOnce, 0);
}
