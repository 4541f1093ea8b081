// SDL audio output: the callback runs the mixer for each block SDL asks for.
#include <SDL.h>

#include "platform/sound_internal.h"

namespace plat::snd {
namespace {

void Callback(void* user, Uint8* stream, int len) {
  auto* d = static_cast<Device*>(user);
  std::lock_guard<std::mutex> g(MixLock());
  RenderLocked(d, reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(static_cast<size_t>(len) / (2 * sizeof(int16_t))));
}

}  // namespace

bool SdlOpen(Device* d) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = static_cast<int>(kDeviceRate);
  want.format = AUDIO_S16SYS;
  want.channels = kDeviceChannels;
  want.samples = kDeviceBufferFrames;
  want.callback = Callback;
  want.userdata = d;
  // No changes allowed: SDL converts to whatever the hardware takes.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  d->sdlId = id;
  d->callbackFrames = have.samples ? have.samples : kDeviceBufferFrames;
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void SdlClose(Device* d) {
  if (d->sdlId == 0) return;
  SDL_CloseAudioDevice(d->sdlId);
  d->sdlId = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace plat::snd
