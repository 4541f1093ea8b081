/*
 * Sets up the adventure engine's globals on a headless platform and takes them down again. The
 * constructor opens display and sound, writes three archives, registers them and the fonts, then
 * creates the caches, object manager and game state. Tests advance objects with Frame, render with
 * Draw and read the result through Pixel and Channels. As the state is global, two worlds must not
 * live at the same time.
 */
#include "tests/support/message_world.h"

#include <vector>

#include "adventure/files/pac_archive.h"
#include "adventure/media/ani_file.h"
#include "adventure/media/sound_buffer.h"
#include "adventure/objects/object_manager.h"
#include "adventure/objects/ptr_list.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/services.h"
#include "adventure/settings/system_block.h"
#include "adventure/state/game_state.h"
#include "adventure/text/bitmap_font.h"
#include "engine/display/display.h"
#include "engine/services.h"
#include "engine/sound/sound.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "platform/display.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "tests/support/message_fixtures.h"
#include "tests/support/pac_writer.h"

namespace testsupport {

namespace {

// Codes are in ascending order, the double-byte ones with the lead byte on top: lead 0x82 and
// trail 0x60 give 0x8260. Trail 0x7F is skipped.
std::vector<uint32_t> FontCodes() {
  std::vector<uint32_t> c;
  for (uint32_t b = 0x21; b < 0x7F; ++b) c.push_back(b);
  // Every double-byte code of rows 0x81..0x84 and 0x88..0x9F.
  for (uint32_t lead = 0x81; lead <= 0x9F; ++lead)
    for (uint32_t t = 0x40; t <= 0xFC; ++t)
      if (t != 0x7F) c.push_back(lead << 8 | t);
  return c;
}

}  // namespace

// A failing step returns early and leaves ok false with the later globals not set up, so a test
// must check ok before using the world. The destructor still runs in that case.
MessageWorld::MessageWorld() {
  plat::UseHeadless(true);
  plat::win::headless::Reset();
  plat::debugcapture::Enable(true);
  plat::dd::headless::Reset();
  g_Display = DisplayState{};
  int32_t fs = 0;
  if (DD_Init(640, 480, 16, fs) != 1) return;
  auto* device = plat::snd::OpenDevice();
  device_ = device;
  SYS_SetSoundDevice(device);

  SystemBlockDefaults(g_SystemBlock);
  PacWriter main;
  main.Add("Message.ani", MessageAniBytes());
  main.Add("MessageSheet.bmp", SheetBmpBytes(64, 32));
  main.Add("MenuTitle.ani", MenuTitleAniBytes());
  main.Add("MenuTitleSheet.bmp", SheetBmpBytes(64, 64));
  main.Add("ScrollBar.ani", ScrollBarAniBytes());
  main.Add("ScrollBarSheet.bmp", SheetBmpBytes(64, 72));
  main.Add("SelectMenu.ani", SelectMenuAniBytes());
  main.Add("SelectMenuSheet.bmp", SheetBmpBytes(128, 64));
  main.Add("Confirmation.ani", ConfirmationAniBytes());
  main.Add("ConfirmationSheet.bmp", SheetBmpBytes(128, 64));
  main.Add("GameMenu.ani", GameMenuAniBytes());
  main.Add("GameMenuSheet.bmp", SheetBmpBytes(256, 128));
  main.Add("SaveMenu.ani", SaveMenuAniBytes());
  main.Add("SaveMenuSheet.bmp", SheetBmpBytes(640, 128));
  main.Add("BackLog.ani", BackLogAniBytes());
  main.Add("BackLogSheet.bmp", SheetBmpBytes(64, 32));
  main.Add("SkillUp.ani", SkillUpAniBytes());
  main.Add("SkillUpSheet.bmp", SheetBmpBytes(256, 64));
  main.Add("SkillUp1.wav", VoiceWavBytes(441));
  main.Add("SkillUp2.wav", VoiceWavBytes(882));
  PacWriter voice;
  voice.Add("0001.wav", VoiceWavBytes());
  PacWriter face;
  face.Add("A34.bmp", SheetBmpBytes(48, 48));
  // The relative names land in the temporary folder, because the member folder_ is constructed
  // before this body runs.
  if (!main.WriteTo("main.pac") || !voice.WriteTo("voice.pac") || !face.WriteTo("face.pac")) return;
  const char* files[3] = {"main.pac", "voice.pac", "face.pac"};
  const int groups[3] = {kGroupMain, kGroupVoice, kGroupFace};
  for (int i = 0; i < 3; ++i) {
    groups_[i] = std::make_unique<PacArchive>();
    if (!groups_[i]->AddPac(files[i])) return;
    // The global table only borrows the archive; groups_ owns it. The fonts below are held the
    // same way.
    AdvGroups[groups[i]] = groups_[i].get();
  }
  const std::vector<uint32_t> codes = FontCodes();
  for (int i = 0; i < 4; ++i) {
    fonts_[i] = std::make_unique<BitmapFont>();
    const std::vector<uint8_t> bytes = MessageFontBytes(i, codes);
    if (fonts_[i]->ReadBytes(bytes.data(), bytes.size()) != 1) return;
    AdvFonts[i] = fonts_[i].get();
  }
  AdvAniBank = new AniBank;
  // The cache is obtained from the bank, so the bank must exist first. The destructor clears this
  // pointer but does not delete it.
  AdvImageCacheObject = &AdvAniBank->Sheets();
  // Wraps the display's own render target, hence after DD_Init and deleted before DD_ReleaseAll.
  AdvRenderTarget = new ImageSurface(&g_Display.renderTarget);
  AdvVoice = new SoundBuffer;
  AdvSoundCache = new SoundCache;
  AdvSoundCache->Init();
  AdvCreateObjectManager();
  g_GameState = new GameState;
  g_GameState->Reset();
  AdvBackLog = new PtrList;
  MessageText::singleByteParity = 0;
  SkipActive = 0;
  WaitTarget = WaitCount = 0;
  AdvWaitMode = 2;
  PageMarker = nullptr;
  ok = true;
}

// Objects go first, while the surfaces, caches and fonts set up for them still exist; then the
// pointers to them are cleared. After this body the members are destroyed in reverse order, so
// fonts and archives go before the temporary folder.
MessageWorld::~MessageWorld() {
  AdvDestroyObjectManager();
  for (ScreenObject*& o : MessageWindows) o = nullptr;
  for (ScreenObject*& o : TextAreas) o = nullptr;
  for (ScreenObject*& o : FaceIcons) o = nullptr;
  PageMarker = nullptr;
  AdvMessageWindowSource = nullptr;
  // Must come before the delete, as it needs the list.
  AdvClearBackLog();
  delete AdvBackLog;
  AdvBackLog = nullptr;
  delete g_GameState;
  g_GameState = nullptr;
  delete AdvVoice;
  AdvVoice = nullptr;
  delete AdvSoundCache;
  AdvSoundCache = nullptr;
  delete AdvRenderTarget;
  AdvRenderTarget = nullptr;
  AdvImageCacheObject = nullptr;
  delete AdvAniBank;
  AdvAniBank = nullptr;
  // Clears the borrowed pointers before fonts_ and groups_ free their targets.
  for (BitmapFont*& f : AdvFonts) f = nullptr;
  for (PacArchive*& g : AdvGroups) g = nullptr;
  // The engine lets go of the device before it is closed.
  SYS_SetSoundDevice(nullptr);
  if (device_ != nullptr) plat::snd::CloseDevice(static_cast<plat::snd::Device*>(device_));
  DD_ReleaseAll();
  plat::dd::headless::Reset();
  plat::debugcapture::Enable(false);
}

// Draws nothing; call Draw before reading pixels.
void MessageWorld::Frame() {
  AdvFlushObjects();
  AdvSweepObjects();
  AdvUpdateObjects();
}

// Runs no update, so a test can draw again without advancing a frame.
void MessageWorld::Draw() {
  AdvFlushObjects();
  AdvRenderTarget->Clear();
  AdvDrawObjects();
}

// A failed lock also gives 0, so 0 may mean black, outside or not readable. The pitch counts in
// pixels here, not bytes.
uint16_t MessageWorld::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= 640 || y >= 480 || !AdvRenderTarget->Lock()) return 0;
  const uint16_t p = AdvRenderTarget->pixels[static_cast<ptrdiff_t>(y) * AdvRenderTarget->pitch + x];
  AdvRenderTarget->Unlock();
  return p;
}

// The bits lost in the display format come back as 0: a full five-bit red of 31 becomes 31 << 3 =
// 248, not 255. Comparisons with 8-bit source colours must allow for that.
void MessageWorld::Channels(uint16_t pixel, int32_t& r, int32_t& g, int32_t& b) {
  const PixelFormat& f = g_PixelFormat;
  r = ((pixel & f.redMask) >> f.redShift) << f.redLoss;
  g = ((pixel & f.greenMask) >> f.greenShift) << f.greenLoss;
  b = ((pixel & f.blueMask) >> f.blueShift) << f.blueLoss;
}

}  // namespace testsupport
