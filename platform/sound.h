// Sound output: a software mixer of static and streaming buffers.
//
// A buffer holds PCM (8-bit unsigned or 16-bit signed, mono or stereo, any
// rate) and plays once or looping from its byte position, with a volume in
// hundredths of a decibel, a pan and a playback frequency; the mixer resamples
// it to the device (44,100 Hz, stereo, 16-bit). Position notifications set
// events when the play position reaches a byte offset, and when the buffer
// stops. Streaming buffers are ordinary looping buffers that a worker refills
// through Lock and Unlock as the notifications come.
//
// Real backend: SDL audio, whose callback runs the mixer (at most 1024 frames
// a callback). Headless backend: the same mixer, advanced to plat::TimeMs()
// (the test clock when it is enabled) whenever this module is called or
// headless::Pump runs; its output can be captured.
//
// A null device or buffer is accepted everywhere: nothing is created on a
// null device, and calls on a null buffer do nothing and report failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {
class ByteReader;
class Event;
}

namespace plat::snd {

// The PCM format of a buffer, field by field as the stored WAVEFORMATEX.
struct WaveFormat {
  uint16_t formatTag = 1;  // 1 = PCM, the only one accepted
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;
};

// A PCM format: channels 1..2, bits 8 or 16, rate in 100..200000.
WaveFormat PcmFormat(uint32_t rate, uint16_t bits, uint16_t channels);
// The 16 stored bytes of a PCM format (formatTag to bitsPerSample, little-
// endian) read through r; extraSize is left 0.
WaveFormat ReadWaveFormat(ByteReader& r);
// True for a format a buffer can hold (PCM, 1 or 2 channels, 8 or 16 bits,
// block align = channels x bits / 8, rate in range).
bool IsPlayableFormat(const WaveFormat& f);

constexpr uint32_t kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
// Frames per audio callback asked of SDL: the output latency of the mixer.
constexpr uint32_t kDeviceBufferFrames = 1024;

// Buffer creation flags (the classic values; only PositionNotify and the
// control flags change anything, the rest are accepted and kept).
namespace flags {
constexpr uint32_t Static = 0x2, Software = 0x8, CtrlFrequency = 0x20, CtrlPan = 0x40, CtrlVolume = 0x80,
                   CtrlPositionNotify = 0x100, StickyFocus = 0x4000, GlobalFocus = 0x8000,
                   GetCurrentPosition2 = 0x10000;
}  // namespace flags

// Status bits.
constexpr uint32_t kStatusPlaying = 0x1, kStatusLooping = 0x4;
// Lock flags.
constexpr uint32_t kLockFromWriteCursor = 0x1, kLockEntireBuffer = 0x2;
// Volume and pan limits.
constexpr int32_t kVolumeMin = -10000, kVolumeMax = 0, kPanLeft = -10000, kPanRight = 10000;
// Frequency 0 restores the buffer's own rate.
constexpr uint32_t kFrequencyOriginal = 0, kFrequencyMin = 100, kFrequencyMax = 200000;
// Notification offset that fires when the buffer stops.
constexpr uint32_t kNotifyOnStop = 0xFFFFFFFFu;

struct Device;
struct Buffer;

// Opens the output device: SDL audio on the real backend, the headless mixer
// in headless. Null when no device can be opened (the game then runs without
// sound).
Device* OpenDevice();
// Stops and closes the device. Buffers still alive are detached from it: they
// stay valid, never play again and are freed by ReleaseBuffer.
void CloseDevice(Device* device);

// A buffer of `bytes` bytes (rounded down to whole frames, at least one frame)
// in the format, zero-filled (silence), stopped at position 0, volume 0 dB,
// pan 0, frequency of the format. Null on a null device or an unplayable
// format.
Buffer* CreateBuffer(Device* device, const WaveFormat& format, uint32_t bytes, uint32_t flags);
// Stops and frees the buffer. No notification fires (its events may already
// be gone).
void ReleaseBuffer(Buffer* buffer);

uint32_t BufferBytes(const Buffer* buffer);
bool GetFormat(const Buffer* buffer, WaveFormat* out);

// Plays from the current position, once or looping; playing again only
// changes the looping.
bool Play(Buffer* buffer, bool loop);
// Stops at the current position; fires the stop notification when it was
// playing.
bool Stop(Buffer* buffer);
// kStatusPlaying and kStatusLooping bits; 0 for a null buffer.
uint32_t GetStatus(Buffer* buffer);
// The play position and the write position (the first byte that may be
// written safely), in bytes.
bool GetPosition(Buffer* buffer, uint32_t* play, uint32_t* write);
// Moves the play position (taken modulo the size, to a whole frame).
bool SetPosition(Buffer* buffer, uint32_t bytePos);

// Hundredths of a decibel, clamped to -10000..0 (-10000 is silence).
bool SetVolume(Buffer* buffer, int32_t volume);
bool GetVolume(Buffer* buffer, int32_t* volume);
// -10000 (right silent) .. 10000 (left silent), in hundredths of a decibel of
// attenuation of the other side.
bool SetPan(Buffer* buffer, int32_t pan);
bool GetPan(Buffer* buffer, int32_t* pan);
// Samples per second, 100..200000, or kFrequencyOriginal.
bool SetFrequency(Buffer* buffer, uint32_t hz);
bool GetFrequency(Buffer* buffer, uint32_t* hz);

// Locks `bytes` bytes from `offset` (from the write position with
// kLockFromWriteCursor, the whole buffer with kLockEntireBuffer) for writing:
// the first region runs to the end of the buffer at most, the second (null,
// 0 when the lock does not wrap) continues at the start. The regions hold the
// buffer's current bytes; what is written there reaches the buffer at Unlock.
// One lock at a time per buffer; false for a bad range or a second lock.
bool Lock(Buffer* buffer, uint32_t offset, uint32_t bytes, void** ptr1, uint32_t* bytes1, void** ptr2,
          uint32_t* bytes2, uint32_t lockFlags);
bool Unlock(Buffer* buffer, void* ptr1, uint32_t bytes1, void* ptr2, uint32_t bytes2);

// Position notifications: each sets its event when the play position reaches
// the offset (a byte offset in the buffer, including the position playing
// starts from) or, for kNotifyOnStop, when the buffer stops. Replaces the
// buffer's earlier list; allowed only while the buffer is stopped and when it
// was created with flags::CtrlPositionNotify. The events must outlive the
// list: clear it (an empty list) or release the buffer before they go.
struct Notification {
  uint32_t offset = 0;
  Event* event = nullptr;
};
bool SetNotifications(Buffer* buffer, const Notification* list, size_t count);

// Headless backend: the mixer's clock, output capture, and device failures.
namespace headless {
// Mixes up to plat::TimeMs() now (every call of this module also does).
void Pump();
// Starts (clearing it) or stops keeping every mixed frame.
void Capture(bool on);
// Interleaved left/right samples mixed since capture began.
const std::vector<int16_t>& Captured();
void ClearCaptured();
// The next OpenDevice fails (once).
void FailNextOpen();
}  // namespace headless

// Mixes `frames` stereo frames of the device rate from the buffers playing
// on the device into `out`, exactly as the output callback does (benchmarks
// and tests call it directly; playing positions advance).
void Render(Device* device, int16_t* out, uint32_t frames);
// The frames of each output callback of an open device (0 for null).
uint32_t DeviceBufferFrames(Device* device);

}  // namespace plat::snd
