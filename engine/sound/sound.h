// Sound device and sound buffers of the engine: the output device opened at
// start-up and published to the adventure side, buffers loaded whole from WAV
// or ".snd" files, and the buffer operations. A null buffer stands for no
// sound: every function accepts it and does nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound.h"

using SoundHandle = plat::snd::Buffer*;

// ---------------------------------------------------------------------------
// Device
// ---------------------------------------------------------------------------

// Made by the sound start-up with the main window and the device; publishes
// the device to the adventure side's sound classes. Deleted by the sound
// shutdown; it releases nothing.
class SoundDeviceHolder {
 public:
  SoundDeviceHolder(void* window, plat::snd::Device* device);
  virtual ~SoundDeviceHolder();
  void* Window() const { return window_; }
  plat::snd::Device* Device() const { return device_; }

 private:
  void* window_;
  plat::snd::Device* device_;
};

// Opens the output device and publishes it; 1, or 0 (after SND_Shutdown) when
// there is none: the game then runs without sound.
int SND_Init(void* window);
// Closes the device and deletes the holder.
void SND_Shutdown();
// The device the engine opened (null without sound).
plat::snd::Device* SND_GetDevice();

// The device the adventure side's sound classes use (null: no sound).
void SYS_SetSoundDevice(plat::snd::Device* device);
plat::snd::Device* SYS_GetSoundDevice();

// SND_Init on the main window, the resident sound effects, effect volume 50.
int SYS_InitSound();
// The sound effects, then the device.
void SYS_ShutdownSound();

// ---------------------------------------------------------------------------
// Files and buffers
// ---------------------------------------------------------------------------

// The buffer flags every loaded sound gets: frequency, pan, volume and
// position-notify control, sticky focus, accurate play position.
constexpr uint32_t kSoundLoadFlags = 0x141E0;

// Largest PCM body a sound file may give (a header asking for more is refused
// before anything is allocated).
constexpr uint32_t kSoundMaxBytes = 64u << 20;

// A sound file whole into a new buffer: ".snd" (any case) or WAV. Null when
// there is no device, the file is missing or bad, or the buffer cannot be made.
SoundHandle SND_Load(const char* path);

// ".snd": "SN", version ('D' = body packed), an 18-byte wave format, the PCM
// size, the body. The PCM block has the header's size, zero-filled past what
// the body gives. 1, or 0 with pcm cleared.
int SND_LoadSnd(const char* path, std::vector<uint8_t>& pcm, plat::snd::WaveFormat& format);
int SND_ParseSnd(const uint8_t* data, size_t size, std::vector<uint8_t>& pcm, plat::snd::WaveFormat& format);
// WAV: RIFF "WAVE" with a PCM "fmt " chunk and a "data" chunk held whole.
int SND_LoadWav(const char* path, std::vector<uint8_t>& pcm, plat::snd::WaveFormat& format);
int SND_ParseWav(const uint8_t* data, size_t size, std::vector<uint8_t>& pcm, plat::snd::WaveFormat& format);

// A buffer of size bytes holding data (silence when data is null), at position
// 0 and pan 0. Null without a device or when it cannot be made.
SoundHandle SND_CreateBuffer(const void* data, uint32_t size, uint32_t flags, const plat::snd::WaveFormat& format);

// Plays from the current position, looping when loop is non-zero; 1/0.
int SND_Play(SoundHandle buffer, int loop);
void SND_Stop(SoundHandle buffer);
void SND_SetPos(SoundHandle buffer, uint32_t bytePos);
// Hundredths of a decibel, -10000..0.
void SND_SetVolume(SoundHandle buffer, int32_t volume);
void SND_SetPan(SoundHandle buffer, int32_t pan);
// Status bits (plat::snd::kStatusPlaying, kStatusLooping), 0 for none.
uint32_t SND_GetStatus(SoundHandle buffer);
// 1 while it plays.
int SND_IsPlaying(SoundHandle buffer);
// Stops and releases.
void SND_Release(SoundHandle buffer);

// Plays a sound file once from its start (the shell's hot-key sounds): the
// engine keeps the one buffer and releases the previous one, so repeated
// plays hold one sound at a time. 1 when it plays.
int SND_PlayFileOnce(const char* path);
