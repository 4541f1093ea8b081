// The effect sprite bank: the shared effect set "Bmp\Effect\Effect.spr"
// (loaded without its images), the image names, and the counted
// registration of each action's images.
#include <string>
#include <vector>

#include "battle/effect/effect.h"
#include "battle/services.h"
#include "engine/services.h"
#include "platform/files.h"

int32_t EffectSpriteSetSlot = -1;
EftBank g_EftBank;

const int16_t kEftStartActionList[kEftStartActions] = {92, 141, 97, 129, 104, 105, 106, 101, 102, 103, 93,
                                                       137, 57, 58, 59, 60, 107, 108, 128, 61, 115, 131,
                                                       132, 87, 171, 111, 52, 53, 66, 65, 134, 62, 63,
                                                       64, 114, 138, 116, 181, 182, 41, 174};

namespace {

constexpr size_t kEftSetFileMax = size_t{64} << 20;
constexpr size_t kEftNameSize = 260;  // a stored image file name, NUL included
constexpr const char* kEftSetFile = "Bmp\\Effect\\Effect.spr";

// Calls f(image) for every part of every step of the action's sequence.
template <class F>
void ForEachImage(int action, F f) {
  const AnimSequence* seq = SPR_GetSequence(EffectSpriteSetSlot, action);
  if (seq == nullptr) return;
  for (const AnimStep& step : seq->steps) {
    const SpritePattern* pat = SPR_GetPattern(EffectSpriteSetSlot, step.pattern);
    if (pat == nullptr) continue;
    for (const SpritePart& part : pat->parts) f(static_cast<int>(part.bitmap));
  }
}

}  // namespace

int EFT_ReadImageNames(const char* path) {
  g_EftBank.images.clear();
  std::vector<uint8_t> file;
  if (path == nullptr || path[0] == '\0' || !plat::fs::ReadAll(path, file, kEftSetFileMax)) {
    SYS_DebugPrint("EFT_ReadImageNames: %s %s", path != nullptr ? path : "", plat::fs::LastError());
    return 0;
  }
  SpriteSetData data;
  if (!SPR_ParseSet(file.data(), file.size(), data)) {
    SYS_DebugPrint("EFT_ReadImageNames: %s is not a sprite set", path);
    return 0;
  }
  const std::string p = path;
  const std::string folder = p.substr(0, p.find_last_of('\\') + 1);
  for (const std::string& name : data.names) {
    std::string full = folder + name + ".grp";
    // A name the set cannot hold or one that leaves the folder stays empty:
    // the parts drawing from it are not drawn.
    if (!plat::fs::IsSafeDataName(name) || full.size() >= kEftNameSize) {
      SYS_DebugPrint("EFT_ReadImageNames: %s names image \"%s\", not a plain file name", path, name.c_str());
      full.clear();
    }
    g_EftBank.images.push_back(full);
  }
  return 1;
}

void EFT_Init() {
  EFT_Stream_Clear();
  for (uint32_t& u : g_EftBank.users) u = 0;
  for (uint16_t& h : g_EftBank.holds) h = 0;
  g_EftBank.images.clear();
  EffectSpriteSetSlot = -1;
  const std::string path = SYS_MakePath("%s", kEftSetFile);
  const int slot = SPR_FindFreeSet();
  if (slot < 0 || path.empty() || !SPR_LoadSetNoBitmaps(slot, path)) {
    SYS_DebugPrint("EFT_Init: %s could not be loaded; effects are not drawn", kEftSetFile);
    return;
  }
  EffectSpriteSetSlot = slot;
  if (!EFT_ReadImageNames(path.c_str())) return;
  for (int16_t a : kEftStartActionList) EFT_Spr_Set(a);
}

void EFT_Exit() {
  if (EffectSpriteSetSlot < 0) return;
  for (int16_t a : kEftStartActionList)
    if (g_EftBank.users[a] != 0) EFT_Spr_Del(a);
  SPR_FreeSet(EffectSpriteSetSlot);
  EffectSpriteSetSlot = -1;
  g_EftBank.images.clear();
}

void EFT_Spr_Set(int action) {
  if (action < 0) return;
  if (action >= kEftActions) {
    SYS_DebugPrint("EFT_Spr_Set: action %d is beyond the set's %d", action, kEftActions);
    return;
  }
  if (++g_EftBank.users[action] != 1 || EffectSpriteSetSlot < 0) return;
  SpriteSet& s = SPR_Sets[EffectSpriteSetSlot];
  ForEachImage(action, [&](int image) {
    if (image >= kSetBitmapMax || image >= s.header.bitmapCount) return;
    const std::string name =
        static_cast<size_t>(image) < g_EftBank.images.size() ? g_EftBank.images[static_cast<size_t>(image)] : "";
    const int32_t id = name.empty() ? -1 : SPR_LoadBitmap(name, 0);
    if (id < 0) {
      SYS_DebugPrint(kTextEftMissing, name.c_str());
      SYS_Notice(kTextEftMissing, name.c_str());
      return;
    }
    s.header.bitmaps[image] = id;
    ++g_EftBank.holds[image];
  });
}

void EFT_Spr_Del(int action) {
  if (action < 0 || action >= kEftActions) return;
  if (g_EftBank.users[action] == 0) {
    SYS_DebugPrint("%s", kTextEftDelUnused);
    SYS_Notice("%s", kTextEftDelUnused);
    return;
  }
  if (--g_EftBank.users[action] != 0 || EffectSpriteSetSlot < 0) return;
  SpriteSet& s = SPR_Sets[EffectSpriteSetSlot];
  // Released as many times as loaded: an image that could not be loaded was
  // never held, so it is not released.
  ForEachImage(action, [&](int image) {
    if (image >= kSetBitmapMax || image >= s.header.bitmapCount) return;
    if (s.header.bitmaps[image] < 0 || g_EftBank.holds[image] == 0) return;
    int32_t id = s.header.bitmaps[image];
    SPR_ReleaseBitmap(&id);
    if (--g_EftBank.holds[image] == 0) s.header.bitmaps[image] = -1;
  });
}
