// Shared state of the sound module's mixer and its backends.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sound.h"

namespace plat::snd {

// Every field of every device and buffer is guarded by this one lock, which
// the audio callback takes for each block it mixes.
std::mutex& MixLock();

struct Buffer {
  Device* device = nullptr;  // null once the device has closed
  WaveFormat format;
  uint32_t createFlags = 0;
  std::vector<uint8_t> data;
  uint32_t frames = 0;

  bool playing = false;
  bool looping = false;
  uint64_t pos = 0;  // play position in frames, 32.32 fixed point
  int32_t volume = 0;
  int32_t pan = 0;
  uint32_t frequency = 0;
  uint64_t step = 0;  // source frames per output frame, 32.32
  float gainL = 1.0f, gainR = 1.0f;

  struct Note {
    uint32_t frame;  // offset in frames; kNotifyOnStop for the stop event
    Event* event;
  };
  std::vector<Note> notes;

  // The copy handed out by Lock, written back at Unlock.
  std::vector<uint8_t> staging;
  bool locked = false;
  uint32_t lockOffset = 0, lockBytes = 0;
};

struct Device {
  bool headless = false;
  uint32_t sdlId = 0;
  uint32_t callbackFrames = kDeviceBufferFrames;
  std::vector<Buffer*> buffers;
  std::vector<float> acc;  // stereo accumulator of one block

  // Headless clock: milliseconds accounted and frames mixed so far.
  uint32_t lastMs = 0;
  uint64_t elapsedMs = 0;
  uint64_t mixedFrames = 0;
};

// Mixes `frames` frames into out (interleaved stereo); the lock is held.
void RenderLocked(Device* d, int16_t* out, uint32_t frames);

// SDL backend (sound_sdl.cpp). Open fills sdlId and callbackFrames.
bool SdlOpen(Device* d);
void SdlClose(Device* d);

}  // namespace plat::snd
