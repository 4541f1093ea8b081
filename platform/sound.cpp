// The software mixer and the buffer operations of the sound module.
#include "platform/sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "platform/backend.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/sound_internal.h"
#include "platform/threads.h"

namespace plat::snd {

// Mixes the playing buffers of a device into 16-bit stereo and carries out the calls that create,
// play, fill and adjust them. RenderLocked sums a block through MixBuffer, which cuts it where the
// source ends, passes each run to MixRun, then sets the notification events passed on the way.
// Devices, buffers and capture state are shared under the mutex returned here; it is not
// recursive, so helpers that expect it held must not take it again. Calls that depend on playback
// first run SyncLocked, so headless devices reach the current time before a change takes effect.
std::mutex& MixLock() {
  static std::mutex m;
  return m;
}

namespace {

// One source frame in 32.32 fixed point: whole frames in the high half, the fraction in the low
// half.
constexpr uint64_t kOne = 1ull << 32;

// Open devices, and the headless capture (all under MixLock).
std::vector<Device*> g_devices;
bool g_captureOn = false;
std::vector<int16_t> g_captured;
// Consumed by the next headless OpenDevice, which clears it, so one request fails one open.
bool g_failNextOpen = false;

// Turns hundredths of a decibel into a linear factor: -2000 gives 10^-1 = 0.1, -600 about 0.5. The
// lower limit gives exactly 0, which MixRunAny tests for to skip the mixing.
float DbGain(int32_t hundredths) {
  if (hundredths <= kVolumeMin) return 0.0f;
  if (hundredths >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// Must run after a change of volume or pan, since the mixer reads only the cached gains. Pan
// attenuates the opposite side: at volume 0 and pan 2000, gainL is 0.1 and gainR stays 1.
void UpdateGains(Buffer* b) {
  const float g = DbGain(b->volume);
  b->gainL = g * (b->pan > 0 ? DbGain(-b->pan) : 1.0f);
  b->gainR = g * (b->pan < 0 ? DbGain(b->pan) : 1.0f);
}

// 22050 Hz gives half of kOne, so each source frame spans two output frames; 44100 Hz gives
// exactly kOne, which opens the direct path in MixRun.
void UpdateStep(Buffer* b) { b->step = (static_cast<uint64_t>(b->frequency) << 32) / kDeviceRate; }

// Runs with MixLock held, so a thread woken here that calls back into the module waits until the
// lock is released.
void FireStop(Buffer* b) {
  for (const Buffer::Note& n : b->notes) {
    if (n.frame == kNotifyOnStop && n.event) n.event->Set();
  }
}

// Sets the events of the notifications in the source frames [from, to).
void FireRange(Buffer* b, uint32_t from, uint32_t to) {
  for (const Buffer::Note& n : b->notes) {
    if (n.frame != kNotifyOnStop && n.frame >= from && n.frame < to && n.event) n.event->Set();
  }
}

// Reads one source frame on the 16-bit scale, so both widths mix alike: 8-bit 0x80 becomes 0, 0x00
// becomes -32768 and 0xFF becomes 32512. Mono is copied to both sides. The Ch - 1 index stays
// inside the frame in the mono instantiation too.
template <int Bits, int Ch>
inline void Fetch(const uint8_t* data, uint32_t idx, float& l, float& r) {
  if constexpr (Bits == 8) {
    const uint8_t* p = data + static_cast<size_t>(idx) * Ch;
    l = static_cast<float>((static_cast<int>(p[0]) - 128) * 256);
    r = Ch == 2 ? static_cast<float>((static_cast<int>(p[Ch - 1]) - 128) * 256) : l;
  } else {
    const uint8_t* p = data + static_cast<size_t>(idx) * Ch * 2;
    int16_t s[2];
    std::memcpy(s, p, Ch * 2);
    l = s[0];
    r = Ch == 2 ? s[Ch - 1] : s[0];
  }
}

// Mixes `count` output frames of b, none of which reaches the end of its data.
template <int Bits, int Ch>
void MixRun(Buffer* b, float* acc, uint32_t count) {
  const uint8_t* data = b->data.data();
  const uint32_t frames = b->frames;
  const uint64_t step = b->step;
  const float gl = b->gainL, gr = b->gainR;
  uint64_t pos = b->pos;
  // The low half of pos must be zero as well: after a change of frequency the position can rest
  // between two frames and still need interpolation at native rate.
  if (step == kOne && static_cast<uint32_t>(pos) == 0) {
    // Native rate on a whole frame: no interpolation.
    uint32_t idx = static_cast<uint32_t>(pos >> 32);
    for (uint32_t k = 0; k < count; ++k, ++idx) {
      float l, r;
      Fetch<Bits, Ch>(data, idx, l, r);
      acc[2 * k] += l * gl;
      acc[2 * k + 1] += r * gr;
    }
    b->pos = pos + step * count;
    return;
  }
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t idx = static_cast<uint32_t>(pos >> 32);
    const uint32_t frac = static_cast<uint32_t>(pos);
    float l, r;
    Fetch<Bits, Ch>(data, idx, l, r);
    if (frac != 0) {
      // Past the last frame, a looping buffer blends towards frame 0 to join smoothly; one that
      // plays once repeats its last frame.
      const uint32_t next = idx + 1 < frames ? idx + 1 : (b->looping ? 0 : idx);
      float l1, r1;
      Fetch<Bits, Ch>(data, next, l1, r1);
      // Scales the fraction by 2^-32 into 0..1; a low half of 0x80000000 gives 0.5, midway between
      // the two frames.
      const float t = static_cast<float>(frac) * (1.0f / 4294967296.0f);
      l += (l1 - l) * t;
      r += (r1 - r) * t;
    }
    acc[2 * k] += l * gl;
    acc[2 * k + 1] += r * gr;
    pos += step;
  }
  b->pos = pos;
}

// Picks the MixRun variant once per run, so the sample loop has no format tests.
void MixRunAny(Buffer* b, float* acc, uint32_t count) {
  if (b->gainL == 0.0f && b->gainR == 0.0f) {
    // A silent buffer still moves on, so its notifications and its end come at the same time as if
    // it were audible.
    b->pos += b->step * count;
    return;
  }
  const bool wide = b->format.bitsPerSample == 16;
  const bool stereo = b->format.channels == 2;
  if (wide) {
    stereo ? MixRun<16, 2>(b, acc, count) : MixRun<16, 1>(b, acc, count);
  } else {
    stereo ? MixRun<8, 2>(b, acc, count) : MixRun<8, 1>(b, acc, count);
  }
}

// Mixes up to n output frames of a playing buffer into acc, with its
// notifications, its looping and its end.
void MixBuffer(Buffer* b, float* acc, uint32_t n) {
  const uint64_t end = static_cast<uint64_t>(b->frames) << 32;
  // A zero step would divide by zero below, and zero frames would make the modulo fail.
  if (b->step == 0 || b->frames == 0) return;
  uint32_t done = 0;
  while (done < n && b->playing) {
    if (b->pos >= end) b->pos %= end;
    const uint32_t from = static_cast<uint32_t>(b->pos >> 32);
    // Output frames until pos reaches the end, rounded up. With 10 frames, pos 8.0 and step 1.5,
    // 2.0 / 1.5 rounds up to 2, which leaves pos at 11.0; a looping buffer then goes on from 1.0,
    // keeping the overshoot so the pitch does not drift.
    const uint64_t untilEnd = (end - b->pos + b->step - 1) / b->step;
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(untilEnd, n - done));
    MixRunAny(b, acc + 2 * static_cast<size_t>(done), count);
    done += count;
    const bool atEnd = b->pos >= end;
    // The range is half-open and the next block starts from the frame this one stopped at, so a
    // frame on the border is not signalled twice. At the end it extends to the frame count, to
    // cover the tail.
    FireRange(b, from, atEnd ? b->frames : static_cast<uint32_t>(b->pos >> 32));
    if (atEnd) {
      if (b->looping) {
        b->pos %= end;
      } else {
        b->playing = false;
        b->pos = 0;
        FireStop(b);
      }
    }
  }
}

void AdvanceDevice(Device* d) {
  const uint32_t now = plat::TimeMs();
  // Unsigned subtraction survives the wrap of the millisecond counter: from 0xFFFFFFF0 to 0x10 is
  // 32 ms.
  const uint32_t delta = now - d->lastMs;
  d->lastMs = now;
  if (delta >= 0x80000000u) return;  // the clock was set back
  d->elapsedMs += delta;
  // Derived from the total time, not from each delta, so rounding does not add up: a thousand
  // steps of 1 ms give 44100 frames, where 44 per step would give 44000.
  const uint64_t target = d->elapsedMs * kDeviceRate / 1000;
  uint64_t todo = target - d->mixedFrames;
  // Set before the loop, because the loop may return early: time in which nothing plays counts as
  // mixed and is not caught up later.
  d->mixedFrames = target;
  int16_t block[2 * kDeviceBufferFrames];
  while (todo > 0) {
    bool any = false;
    for (Buffer* b : d->buffers) any = any || b->playing;
    // Checked again for each block, since the last buffer may end during the one before. With
    // capture on, silence is rendered too, so the recording keeps its timing.
    if (!any && !g_captureOn) return;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(todo, kDeviceBufferFrames));
    RenderLocked(d, block, n);
    if (g_captureOn) g_captured.insert(g_captured.end(), block, block + 2 * n);
    todo -= n;
  }
}

// Brings every headless device up to the clock; the lock is held.
void SyncLocked() {
  for (Device* d : g_devices) {
    // Devices opened through SDL are left out: their callback advances them.
    if (d->headless) AdvanceDevice(d);
  }
}

// A buffer that is attached to an open device.
bool Live(const Buffer* b) { return b && b->device; }

}  // namespace

// Does not check its arguments; IsPlayableFormat does that when a buffer is created. 22050 Hz, 16
// bits, 2 channels gives blockAlign 4 and 88200 bytes per second.
WaveFormat PcmFormat(uint32_t rate, uint16_t bits, uint16_t channels) {
  WaveFormat f;
  f.formatTag = 1;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = bits;
  f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  f.extraSize = 0;
  return f;
}

// The reads must stay in this order, as each one moves the reader on. Running out of data is not
// reported here.
WaveFormat ReadWaveFormat(ByteReader& r) {
  WaveFormat f;
  f.formatTag = r.U16();
  f.channels = r.U16();
  f.samplesPerSec = r.U32();
  f.avgBytesPerSec = r.U32();
  f.blockAlign = r.U16();
  f.bitsPerSample = r.U16();
  f.extraSize = 0;
  return f;
}

// The blockAlign test matters to the mixer, which derives frame addresses from bits and channels
// while the buffer is sized by blockAlign. avgBytesPerSec is not tested, as CreateBuffer
// recomputes it.
bool IsPlayableFormat(const WaveFormat& f) {
  return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         f.blockAlign == f.channels * f.bitsPerSample / 8 && f.samplesPerSec >= kFrequencyMin &&
         f.samplesPerSec <= kFrequencyMax;
}

// Works in chunks of the accumulator's size, so acc must not be empty or the loop would never
// advance. The output is overwritten in full, with silence where nothing plays.
void RenderLocked(Device* d, int16_t* out, uint32_t frames) {
  const uint32_t chunk = static_cast<uint32_t>(d->acc.size() / 2);
  while (frames > 0) {
    const uint32_t n = std::min(frames, chunk);
    float* acc = d->acc.data();
    std::fill(acc, acc + 2 * static_cast<size_t>(n), 0.0f);
    for (Buffer* b : d->buffers) {
      if (b->playing) MixBuffer(b, acc, n);
    }
    for (uint32_t i = 0; i < 2 * n; ++i) {
      // Clamped only after all buffers are summed: 30000 + 30000 becomes 32767 instead of
      // wrapping, and 30000 + 30000 - 40000 still comes out as 20000.
      const float v = std::clamp(acc[i], -32768.0f, 32767.0f);
      out[i] = static_cast<int16_t>(std::lrint(v));
    }
    out += 2 * static_cast<size_t>(n);
    frames -= n;
  }
}

Device* OpenDevice() {
  auto* d = new Device;
  // Sized before SdlOpen, which starts the callback, and that renders through acc at once.
  d->acc.resize(2 * kDeviceBufferFrames);
  if (plat::IsHeadless()) {
    std::lock_guard<std::mutex> g(MixLock());
    if (g_failNextOpen) {
      g_failNextOpen = false;
      delete d;
      return nullptr;
    }
    d->headless = true;
    d->lastMs = plat::TimeMs();
    g_devices.push_back(d);
    return d;
  }
  if (!SdlOpen(d)) {
    delete d;
    return nullptr;
  }
  std::lock_guard<std::mutex> g(MixLock());
  g_devices.push_back(d);
  return d;
}

void CloseDevice(Device* d) {
  if (!d) return;
  // Done before taking MixLock: closing waits for a running callback, which itself needs the lock,
  // so holding it here could deadlock.
  if (!d->headless) SdlClose(d);  // the callback has stopped after this
  std::lock_guard<std::mutex> g(MixLock());
  if (d->headless) AdvanceDevice(d);
  g_devices.erase(std::remove(g_devices.begin(), g_devices.end(), d), g_devices.end());
  for (Buffer* b : d->buffers) {
    if (b->playing) {
      b->playing = false;
      FireStop(b);
    }
    b->device = nullptr;
  }
  delete d;
}

Buffer* CreateBuffer(Device* d, const WaveFormat& format, uint32_t bytes, uint32_t createFlags) {
  if (!d || !IsPlayableFormat(format)) return nullptr;
  const uint32_t frames = std::max<uint32_t>(bytes / format.blockAlign, 1);
  std::unique_ptr<Buffer> b;
  try {
    // Allocated and filled before the lock is taken, so a large buffer does not hold up the audio
    // callback.
    b = std::make_unique<Buffer>();
    // Silence is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones.
    b->data.assign(static_cast<size_t>(frames) * format.blockAlign, format.bitsPerSample == 8 ? 0x80 : 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  b->format = format;
  b->format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
  b->format.extraSize = 0;
  b->createFlags = createFlags;
  b->frames = frames;
  b->frequency = format.samplesPerSec;
  UpdateStep(b.get());
  UpdateGains(b.get());
  std::lock_guard<std::mutex> g(MixLock());
  SyncLocked();
  // Looks the pointer up among the open devices without dereferencing it, so a device closed
  // earlier gives null.
  if (std::find(g_devices.begin(), g_devices.end(), d) == g_devices.end()) return nullptr;
  b->device = d;
  d->buffers.push_back(b.get());
  return b.release();
}

void ReleaseBuffer(Buffer* b) {
  if (!b) return;
  {
    std::lock_guard<std::mutex> g(MixLock());
    SyncLocked();
    if (Device* d = b->device) {
      d->buffers.erase(std::remove(d->buffers.begin(), d->buffers.end(), b), d->buffers.end());
    }
  }
  delete b;  // out of the mixer's reach: freed without holding it up
}

uint32_t BufferBytes(const Buffer* b) { return b ? static_cast<uint32_t>(b->data.size()) : 0; }

bool GetFormat(const Buffer* b, WaveFormat* out) {
  if (!b || !out) return false;
  *out = b->format;
  return true;
}

bool Play(Buffer* b, bool loop) {
  std::lock_guard<std::mutex> g(MixLock());
  // Syncing before the flag is set keeps the time before this call from being played.
  SyncLocked();
  if (!Live(b)) return false;
  b->looping = loop;
  b->playing = true;
  return true;
}

bool Stop(Buffer* b) {
  std::lock_guard<std::mutex> g(MixLock());
  SyncLocked();
  if (!Live(b)) return false;
  // A headless buffer may have run out during the sync; its stop event was then set by MixBuffer
  // and is not set again.
  if (b->playing) {
    b->playing = false;
    FireStop(b);
  }
  b->looping = false;
  return true;
}

uint32_t GetStatus(Buffer* b) {
  std::lock_guard<std::mutex> g(MixLock());
  SyncLocked();
  if (!Live(b) || !b->playing) return 0;
  return kStatusPlaying | (b->looping ? kStatusLooping : 0);
}

bool GetPosition(Buffer* b, uint32_t* play, uint32_t* write) {
  std::lock_guard<std::mutex> g(MixLock());
  SyncLocked();
  if (!b) return false;
  // Both positions are the same whole frame: with blockAlign 4, a pos of 10.5 frames reports byte
  // 40.
  const uint32_t p = static_cast<uint32_t>((b->pos >> 32) % b->frames) * b->format.blockAlign;
  if (play) *play = p;
  if (write) *write = p;
  return true;
}

bool SetPosition(Buffer* b, uint32_t bytePos) {
  std::lock_guard<std::mutex> g(MixLock());
  SyncLocked();
  if (!b) return false;
  // In a buffer of 1000 bytes with blockAlign 4, position 1010 wraps to byte 10 and lands on frame
  // 2.
  const uint32_t frame = (bytePos % static_cast<uint32_t>(b->data.size())) / b->format.blockAlign;
  b->pos = static_cast<uint64_t>(frame) << 32;
  return true;
}

bool SetVolume(Buffer* b, int32_t volume) {
  std::lock_guard<std::mutex> g(MixLock());
  SyncLocked();
  if (!b) return false;
  b->volume = std::clamp(volume, kVolumeMin, kVolumeMax);
  UpdateGains(b);
  return true;
}

bool GetVolume(Buffer* b, int32_t* volume) {
  std::lock_guard<std::mutex> g(MixLock());
  // No sync is needed, as mixing never changes the volume; the same holds for pan and frequency.
  if (!b || !volume) return false;
  *volume = b->volume;
  return true;
}

bool SetPan(Buffer* b, int32_t pan) {
  std::lock_guard<std::mutex> g(MixLock());
  SyncLocked();
  if (!b) return false;
  b->pan = std::clamp(pan, kPanLeft, kPanRight);
  UpdateGains(b);
  return true;
}

bool GetPan(Buffer* b, int32_t* pan) {
  std::lock_guard<std::mutex> g(MixLock());
  if (!b || !pan) return false;
  *pan = b->pan;
  return true;
}

bool SetFrequency(Buffer* b, uint32_t hz) {
  if (hz != kFrequencyOriginal && (hz < kFrequencyMin || hz > kFrequencyMax)) return false;
  std::lock_guard<std::mutex> g(MixLock());
  SyncLocked();
  if (!b) return false;
  b->frequency = hz == kFrequencyOriginal ? b->format.samplesPerSec : hz;
  UpdateStep(b);
  return true;
}

bool GetFrequency(Buffer* b, uint32_t* hz) {
  std::lock_guard<std::mutex> g(MixLock());
  if (!b || !hz) return false;
  *hz = b->frequency;
  return true;
}

bool Lock(Buffer* b, uint32_t offset, uint32_t bytes, void** ptr1, uint32_t* bytes1, void** ptr2, uint32_t* bytes2,
          uint32_t lockFlags) {
  if (!ptr1 || !bytes1) return false;
  *ptr1 = nullptr;
  *bytes1 = 0;
  if (ptr2) *ptr2 = nullptr;
  if (bytes2) *bytes2 = 0;
  if (!b) return false;
  // The size never changes, so the copy is allocated before taking the lock.
  const uint32_t total = static_cast<uint32_t>(b->data.size());
  std::vector<uint8_t> staging;
  try {
    staging.resize((lockFlags & kLockEntireBuffer) ? total : std::min(bytes, total));
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::lock_guard<std::mutex> g(MixLock());
  SyncLocked();
  if (b->locked) return false;
  if (lockFlags & kLockFromWriteCursor) {
    // Read after the sync, so it is the position as of now.
    offset = static_cast<uint32_t>((b->pos >> 32) % b->frames) * b->format.blockAlign;
  }
  if (lockFlags & kLockEntireBuffer) {
    offset = (lockFlags & kLockFromWriteCursor) ? offset : 0;
    bytes = total;
  }
  if (offset >= total || bytes == 0 || bytes > total) return false;
  // With 1000 bytes in total, offset 800 and length 400, the first region has 200 bytes and the
  // second the 200 from the start of the buffer.
  const uint32_t first = std::min(bytes, total - offset);
  const uint32_t second = bytes - first;
  if (second > 0 && (!ptr2 || !bytes2)) return false;
  // The caller writes to this copy, so the mixer can keep playing the old bytes until Unlock
  // without waiting.
  b->staging.swap(staging);
  std::memcpy(b->staging.data(), b->data.data() + offset, first);
  if (second > 0) std::memcpy(b->staging.data() + first, b->data.data(), second);
  b->locked = true;
  b->lockOffset = offset;
  b->lockBytes = bytes;
  *ptr1 = b->staging.data();
  *bytes1 = first;
  if (second > 0) {
    *ptr2 = b->staging.data() + first;
    *bytes2 = second;
  }
  return true;
}

bool Unlock(Buffer* b, void* ptr1, uint32_t bytes1, void* ptr2, uint32_t bytes2) {
  std::vector<uint8_t> staging;  // freed after the lock is let go
  std::lock_guard<std::mutex> g(MixLock());
  SyncLocked();
  // The first pointer must be the one Lock gave out; otherwise the lock stays in place.
  if (!b || !b->locked || ptr1 != b->staging.data()) return false;
  const uint32_t total = static_cast<uint32_t>(b->data.size());
  const uint32_t first = std::min(b->lockBytes, total - b->lockOffset);
  const uint32_t second = b->lockBytes - first;
  b->locked = false;
  // Swapping vectors keeps their element addresses, so the pointers from Lock can still be
  // compared with the local copy.
  staging.swap(b->staging);
  // Sizes may be smaller than the locked regions, and only that many bytes are written back. With
  // larger sizes or a wrong second pointer nothing is written, yet the lock has ended.
  if (bytes1 > first || bytes2 > second || (bytes2 > 0 && ptr2 != staging.data() + first)) return false;
  std::memcpy(b->data.data() + b->lockOffset, staging.data(), bytes1);
  if (bytes2 > 0) std::memcpy(b->data.data(), staging.data() + first, bytes2);
  return true;
}

// One bad entry rejects the whole list and leaves the earlier one in force. Offsets are rounded
// down to a frame: byte 6 with blockAlign 4 becomes frame 1.
bool SetNotifications(Buffer* b, const Notification* list, size_t count) {
  if (!b || (count > 0 && !list)) return false;
  // Size and frame size never change: the list is made before taking the lock.
  const uint32_t total = static_cast<uint32_t>(b->data.size());
  std::vector<Buffer::Note> notes;
  notes.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (!list[i].event) return false;
    if (list[i].offset == kNotifyOnStop) {
      notes.push_back({kNotifyOnStop, list[i].event});
    } else if (list[i].offset < total) {
      notes.push_back({list[i].offset / b->format.blockAlign, list[i].event});
    } else {
      return false;
    }
  }
  std::lock_guard<std::mutex> g(MixLock());
  SyncLocked();
  if (b->playing || !(b->createFlags & flags::CtrlPositionNotify)) return false;
  b->notes.swap(notes);  // the old list is freed after the lock is let go
  return true;
}

// Bypasses the headless clock and the capture: positions move on, but mixedFrames and g_captured
// do not change.
void Render(Device* d, int16_t* out, uint32_t frames) {
  if (!d || !out) return;
  std::lock_guard<std::mutex> g(MixLock());
  RenderLocked(d, out, frames);
}

uint32_t DeviceBufferFrames(Device* d) { return d ? d->callbackFrames : 0; }

namespace headless {

void Pump() {
  std::lock_guard<std::mutex> g(MixLock());
  SyncLocked();
}

void Capture(bool on) {
  std::lock_guard<std::mutex> g(MixLock());
  // Frames due up to now are mixed under the old setting, before it changes.
  SyncLocked();
  g_captureOn = on;
  if (on) g_captured.clear();
}

const std::vector<int16_t>& Captured() {
  std::lock_guard<std::mutex> g(MixLock());
  SyncLocked();
  return g_captured;
}

void ClearCaptured() {
  std::lock_guard<std::mutex> g(MixLock());
  // The sync comes first so that frames already due are dropped too, instead of appearing after
  // the clear.
  SyncLocked();
  g_captured.clear();
}

void FailNextOpen() {
  std::lock_guard<std::mutex> g(MixLock());
  g_failNextOpen = true;
}

}  // namespace headless

}  // namespace plat::snd
