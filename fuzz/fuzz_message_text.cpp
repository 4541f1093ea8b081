// Message layout over arbitrary bytes: a window text (or a text of another
// kind) laid out, advanced page by page, hidden, restored, skipped and drawn
// for a few frames, with every control code reachable. The first bytes pick
// the kind, the line width, the speaker, the window type and the speed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/message/message_text.h"
#include "adventure/message/message_window.h"
#include "adventure/objects/object_manager.h"
#include "adventure/objects/ptr_list.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/services.h"
#include "adventure/settings/system_block.h"
#include "adventure/state/game_state.h"
#include "adventure/text/bitmap_font.h"
#include "engine/display/display.h"
#include "platform/backend.h"
#include "platform/debug.h"
#include "tests/support/message_fixtures.h"

namespace {

// Runs a message text through its life on an object manager built once and kept between inputs.
// The first five bytes choose the settings and the rest is the text, shown either through a
// message window or as a lone text object. A 24-frame loop then updates and draws it while calls
// such as advance and hide land on fixed frames. Each input ends by killing its objects and
// clearing the shared slots, so the next starts without them.
void Setup() {
  plat::UseHeadless(true);
  plat::debugcapture::Enable(true);
  int32_t fs = 1;
  DD_Init(640, 480, 16, fs);
  std::vector<uint32_t> codes;
  for (uint32_t b = 0x21; b < 0x7F; ++b) codes.push_back(b);
  // Double-byte codes with lead byte 0x81 only, so text can also hold characters outside this
  // list.
  for (uint32_t t = 0x40; t <= 0xFC; ++t) codes.push_back(0x8100 | t);
  for (int i = 0; i < kAdvFontCount; ++i) {
    auto* font = new BitmapFont;
    const std::vector<uint8_t> bytes = testsupport::MessageFontBytes(i, codes);
    font->ReadBytes(bytes.data(), bytes.size());
    AdvFonts[i] = font;
  }
  AdvRenderTarget = new ImageSurface(&g_Display.renderTarget);
  AdvCreateObjectManager();
  g_GameState = new GameState;
  g_GameState->Reset();
  AdvBackLog = new PtrList;
  SystemBlockDefaults(g_SystemBlock);
  std::strcpy(MessageFacePrefixes[2], "face");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    Setup();
    ready = true;
  }
  if (size < 5) return 0;
  const int32_t kind = data[0] % 5;
  // Bytes below 16 give width 0; 16 gives 8 and 255 gives 725.
  const int32_t lineWidth = data[1] < 16 ? 0 : data[1] * 3 - 40;
  // The signed cast gives -128..127, so negative speakers are reached too.
  const int32_t speaker = static_cast<int8_t>(data[2]);
  const int32_t type = data[3] % 4;
  const int32_t speed = data[4] % 6;
  const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);  // cut at a NUL by the layouter
  g_SystemBlock.TextSpeed = speed;
  g_SystemBlock.PunctuationWait = data[4] & 8;
  // The mask keeps the index in 0..15: speaker -1 writes name 15.
  std::strncpy(g_GameState->names[speaker & 15], text.c_str(), kNameSize - 1);
  WaitTarget = 0;
  AdvWaitMode = 2;
  SkipActive = 0;

  MessageText* messageText = nullptr;
  ScreenObject* window = nullptr;
  if (kind == kTextWindow) {
    ObjectParams w;
    w[0] = type;
    w[1] = 0;
    w[8] = 40, w[9] = 300, w[10] = 40 + (lineWidth > 0 ? lineWidth : 560), w[11] = 440;
    // Width 0 falls back to 560, putting the right edge at 600.
    window = AdvAddObject(NewMessageWindow(), &w);
    MessageWindow_ShowMessage(window, speaker, text.c_str(), data[4] & 16);
    messageText = dynamic_cast<MessageText*>(TextAreas[0]);
  } else {
    ObjectParams p;
    p[0] = speaker;
    p[1] = speaker;  // window ids outside 0..15 too
    p[2] = 10, p[3] = 20;
    p[8] = 0xFFFF;
    p[9] = kind;
    p[10] = lineWidth;
    // Ranges over -1..5.
    p[11] = data[1] % 7 - 1;
    p[12] = speed;
    p.SetText(17, text.c_str());
    messageText = static_cast<MessageText*>(AdvAddObject(new MessageText, &p));
  }
  for (int frame = 0; frame < 24; ++frame) {
    AdvFlushObjects();
    AdvSweepObjects();
    AdvUpdateObjects();
    if (frame % 3 == 2) AdvDrawObjects();
    // The slot is compared each frame because the window may have left it during the updates
    // above.
    if (window != nullptr && MessageWindows[0] == window) {
      if (frame % 4 == 1) MessageWindow_Advance(window);
      if (frame == 6) static_cast<MessageWindow*>(window)->Hide();
      if (frame == 12) MessageWindow_Reappear(window);
      if (frame == 18) MessageWindow_FinishAndContinue(window);
    } else if (messageText != nullptr && frame == 5) {
      messageText->Advance();
      messageText->FinishAndContinue();
      messageText->Hide(frame & 1);
      messageText->Restore();
      messageText->GetHeight();
      messageText->CurrentLine();
      messageText->SetPos(3, 4);
      messageText = nullptr;  // it may close below
    }
    // Set after frame 20's work, so only frame 21's updates start with skipping on.
    SkipActive = frame == 20 ? 1 : 0;
  }
  if (window != nullptr && MessageWindows[0] == window) window->BeginClose();
  AdvObjectManager()->KillAll();
  AdvSweepObjects();
  // These globals outlive the call; a pointer left here would refer to an object of the previous
  // input.
  for (ScreenObject*& o : MessageWindows) o = nullptr;
  for (ScreenObject*& o : TextAreas) o = nullptr;
  for (ScreenObject*& o : FaceIcons) o = nullptr;
  PageMarker = nullptr;
  AdvClearBackLog();
  plat::debugcapture::Take();
  return 0;
}
