// The headless world of the message and widget tests: a 640 x 480 16-bit
// display with the render target as AdvRenderTarget, the four fonts, a main
// group holding "Message.ani", "MenuTitle.ani", "ScrollBar.ani",
// "SelectMenu.ani", "Confirmation.ani", "GameMenu.ani", "SaveMenu.ani",
// "BackLog.ani" and "SkillUp.ani" with their sheets, the result board's
// "SkillUp1.wav" and "SkillUp2.wav" in the sound cache, a voice
// group with "0001.wav", a face group with "A34.bmp" (48 x 48), a sound
// device and the voice player, the object manager, a new game state and the
// back log. A temporary folder is current while it lives; everything is put
// back when it goes.
#pragma once
#include <cstdint>
#include <memory>

#include "tests/support/temp_folder.h"

class PacArchive;
class BitmapFont;

namespace testsupport {

class MessageWorld {
 public:
  MessageWorld();
  ~MessageWorld();
  MessageWorld(const MessageWorld&) = delete;
  MessageWorld& operator=(const MessageWorld&) = delete;

  // One frame of the objects: flush, sweep, update.
  void Frame();
  // The render target cleared to black, then every object drawn.
  void Draw();
  // A pixel of the render target (0 outside it).
  uint16_t Pixel(int32_t x, int32_t y) const;
  // 8-bit channels of a pixel of the display format.
  static void Channels(uint16_t pixel, int32_t& r, int32_t& g, int32_t& b);

  bool ok = false;

 private:
  TempFolder folder_{true};
  std::unique_ptr<PacArchive> groups_[3];
  std::unique_ptr<BitmapFont> fonts_[4];
  void* device_ = nullptr;
};

}  // namespace testsupport
