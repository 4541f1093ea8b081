#include <cstring>

#include "platform/sound.h"
#include "screens/network/network.h"
#include "screens/network/notice_texts.h"
#include "screens/services.h"

namespace {

constexpr const char kNoticeAni[] = "VoiceMessage.ani";
constexpr const char* kVoices[network::kNoticeKinds] = {"v_Login.wav",    "v_Logout.wav", "v_Abort.wav",
                                                        "v_Flipfrop.wav", "v_Drain.wav",  "v_Move.wav"};
// Tile (delay index, centre x, centre y) in the composed picture.
constexpr int32_t kTiles[5][3] = {{0, 32, 32}, {2, 96, 32}, {0, 160, 32}, {1, 64, 80}, {1, 128, 80}};
constexpr int32_t kPictureW = 192, kPictureH = 112;

ScreenObject* AddTrace(const int32_t* points, int32_t speed, int32_t grey) {
  ObjectParams t;
  t[8] = speed, t[9] = speed;
  t[10] = t[11] = t[12] = grey;
  t.SetPointer(22, points);
  return AdvAddObject(NewPolylineTrace(), &t);
}

void CloseTrace(ScreenObject*& trace) {
  if (trace != nullptr) trace->BeginClose();
  trace = nullptr;
}

void CutRow(ImageSurface* from, ImageSurface* to, int32_t left, int32_t top, int32_t right, int32_t bottom,
            int32_t dx, int32_t dy) {
  const RECT r{left, top, right, bottom};
  from->DrawRect(to, dx, dy, &r, kDrawCopy, 256);
}

}  // namespace

namespace network {

int32_t VoiceVolume(int32_t setting) {
  if (setting <= 0) return plat::snd::kVolumeMin;
  return (5 * setting - 640) * 1000 / 128;
}

}  // namespace network

ScreenObject* NewVoiceMessageScreen() { return new VoiceMessageScreen; }

// ---------------------------------------------------------------------------
// Tile
// ---------------------------------------------------------------------------

void VoiceMessageEntry::Init(const ObjectParams* params) {
  const ObjectParams none;
  const ObjectParams& p = params != nullptr ? *params : none;
  const int32_t cx = p[2], cy = p[3];
  ImageSurface* picture = p.Pointer<ImageSurface>(22);
  x = (640 - kPictureW) / 2 + cx - 32;
  y = (480 - kPictureH) / 2 + cy - 64;
  tile = new ImageSurface;
  work = new ImageSurface;
  tile->Create(64, 64, 1);
  work->Create(64, 64, 1);
  if (picture != nullptr && !picture->IsEmpty() && !tile->IsEmpty()) {
    CutRow(picture, tile, cx - 32, cy - 16, cx + 32, cy + 16, 0, 16);
    for (int32_t k = 0; k < 16; ++k) {
      CutRow(picture, tile, cx - 2 - 2 * k, cy - 32 + k, cx + 2 + 2 * k, cy - 31 + k, 30 - 2 * k, k);
      CutRow(picture, tile, cx - 32 + 2 * k, cy + 16 + k, cx + 32 - 2 * k, cy + 17 + k, 2 * k, 48 + k);
    }
  }
  delay = 4 * p[1];
  state = 0;
  progress = 0;
}

void VoiceMessageEntry::Term() {
  delete tile;
  delete work;
  tile = work = nullptr;
}

void VoiceMessageEntry::Update() {
  switch (state) {
    case 0:
      if (delay > 0) {
        --delay;
        break;
      }
      {
        const int32_t right[] = {x + 32, y, x + 63, y + 15, x + 63, y + 48, x + 32, y + 63, -1, -1};
        const int32_t left[] = {x + 31, y + 63, x, y + 48, x, y + 15, x + 31, y, -1, -1};
        outline[0] = AddTrace(right, 8, 192);
        outline[1] = AddTrace(left, 8, 192);
      }
      state = 1;
      step = 8;
      break;
    case 1:
      progress += step;
      if (--step <= 0) state = 2, progress = 256;
      break;
    case 2:
      progress -= 16;
      if (progress <= 0) state = 3;
      break;
    case 4:
      progress -= step;
      if (--step <= 0) Kill();
      break;
    default:
      break;
  }
}

void VoiceMessageEntry::BeginClose() {
  state = 4;
  step = 8;
  progress = total;
  CloseTrace(outline[0]);
  CloseTrace(outline[1]);
}

void VoiceMessageEntry::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || tile == nullptr) return;
  const int32_t d = 128 * progress / total, a = 64 * progress / total;
  switch (state) {
    case 1:
      tile->Draw(s, x, y + d - 128, kDrawAdditive, a);
      tile->Draw(s, x + d - 128, y + 64 - a, kDrawAdditive, a);
      tile->Draw(s, x - d + 128, y + 64 - a, kDrawAdditive, a);
      break;
    case 2:
      tile->Draw(work, 0, 0, kDrawBrighten, progress);
      work->Draw(s, x, y, kDrawAdditive, 192);
      break;
    case 3:
      tile->Draw(s, x, y, kDrawAdditive, 192);
      break;
    case 4:
      tile->Draw(s, x, y + 128 - d, kDrawAdditive, a);
      tile->Draw(s, x + d - 128, y + a - 64, kDrawAdditive, a);
      tile->Draw(s, x - d + 128, y + a - 64, kDrawAdditive, a);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Notice
// ---------------------------------------------------------------------------

void VoiceMessageScreen::Init(const ObjectParams* params) {
  kind = params != nullptr ? (*params)[1] : 0;
  valid = kind >= 0 && kind < network::kNoticeKinds;
  if (!valid) {
    SYS_DebugPrint("voice notice: kind %d lies outside 0..5; nothing is shown", kind);
    return;
  }
  ani = AdvAniBank != nullptr ? AdvAniBank->Acquire(AdvMainGroup(), kNoticeAni, 1) : nullptr;
  if (ani == nullptr) SYS_DebugPrint("voice notice: \"%s\" is missing; the notice runs unseen", kNoticeAni);
  ImageSurface picture;
  picture.Create(kPictureW, kPictureH, 0);
  if (!picture.IsEmpty()) {
    for (const auto& t : kTiles) {
      if (ani != nullptr) ani->DrawFrame(&picture, t[1], t[2], kind, 0, kDrawCopy, 256);
    }
    const char* label = kNoticeLabels[kind];
    const char* subtitle = kNoticeSubtitles[kind];
    const int32_t nl = static_cast<int32_t>(std::strlen(label)), ns = static_cast<int32_t>(std::strlen(subtitle));
    if (BitmapFont* f = AdvFonts[3]) f->DrawText(&picture, label, (192 - 17 * nl) / 2, 48, 1, 0, 0);
    if (BitmapFont* f = AdvFonts[0]) f->DrawText(&picture, subtitle, (192 - 7 * ns) / 2, 32, 1, 0, 0);
  }
  voice = AdvSoundCache != nullptr ? AdvSoundCache->Acquire(AdvMainGroup(), kVoices[kind]) : nullptr;
  if (voice == nullptr) {
    SYS_DebugPrint("voice notice: \"%s\" is missing; the notice runs silently", kVoices[kind]);
  } else {
    plat::snd::SetVolume(voice->buffer, network::VoiceVolume(g_SystemBlock.VoiceVolume));
  }
  for (int i = 0; i < 5; ++i) {
    ObjectParams p;
    p[1] = kTiles[i][0], p[2] = kTiles[i][1], p[3] = kTiles[i][2];
    p.SetPointer(22, &picture);
    tiles[i] = static_cast<VoiceMessageEntry*>(AdvAddObject(new VoiceMessageEntry, &p));
  }
  step = 12;
  total = 78;
  flash = 0;
  progress = 0;
  state = 0;
  static constexpr int32_t kTop[] = {0, 176, 640, 176, -1, -1};
  static constexpr int32_t kBottom[] = {640, 240, 0, 240, -1, -1};
  band[0] = AddTrace(kTop, 12, 128);
  band[1] = AddTrace(kBottom, 12, 128);
}

void VoiceMessageScreen::Term() {
  if (ani != nullptr && AdvAniBank != nullptr) AdvAniBank->Release(ani);
  ani = nullptr;
  if (voice != nullptr && AdvSoundCache != nullptr) AdvSoundCache->Release(voice);
  voice = nullptr;
}

void VoiceMessageScreen::Update() {
  if (!valid) {
    AdvWaitMode = 1;
    Kill();
    return;
  }
  switch (state) {
    case 0:
      if (step > 0) {
        progress += step;
        --step;
      }
      for (const VoiceMessageEntry* t : tiles) {
        if (t != nullptr && t->state < 2) return;
      }
      if (voice != nullptr) voice->PlayOnce();
      state = 1;
      counter = 0;
      flash = 240;
      break;
    case 1:
      ++counter;
      if (counter == 19) AdvWaitMode = 1;
      if (counter == 20) {
        for (VoiceMessageEntry*& t : tiles) {
          if (t != nullptr) t->BeginClose();
          t = nullptr;
        }
        CloseTrace(band[0]);
        CloseTrace(band[1]);
        state = 2;
        step = 12;
        progress = total;
      }
      break;
    case 2:
      progress -= step;
      if (--step <= 0) Kill();
      break;
    default:
      break;
  }
  if (flash > 0) flash -= 80;
}

void VoiceMessageScreen::Draw() {
  ImageSurface* s = AdvRenderTarget;
  if (s == nullptr || !valid) return;
  const int32_t f = flash > 0 ? flash : 0;
  const uint16_t g = PackPixel(g_PixelFormat, static_cast<uint32_t>(f), static_cast<uint32_t>(f),
                               static_cast<uint32_t>(f));
  if (state == 1) {
    s->FillRect(0, 176, 640, 240, g, kDrawAlpha, 96);
    if (ani != nullptr) {
      ani->DrawFrame(s, 320, 144, kind, 1, kDrawAdditive, 128);
      ani->DrawFrame(s, 320, 272, kind, 2, kDrawAdditive, 128);
    }
    return;
  }
  const int32_t p = progress;
  const int32_t a = 32 * p / total, b = 96 * p / total, o = 64 * p / total;
  s->FillRect(0, 208 - a, 640, 208 + a, g, kDrawAlpha, b);
  if (ani != nullptr) {
    ani->DrawFrame(s, 320, 208 - o, kind, 1, kDrawAdditive, 128 * p / total);
    ani->DrawFrame(s, 320, 208 + o, kind, 2, kDrawAdditive, 128 * p / total);
  }
}
