// The headless world of the encyclopedia, gallery and music-room tests: the
// message world (display, fonts, object manager, game state) with a main
// group that also holds "Database.ani", "DatabaseFace.ani", "CGMode.Ani",
// "SoundMode.Ani", "VoiceMessage.ani", "Download.ani", "RestTime.ani",
// "Ranking.ani", the ending's "Staffroll1.ani", "Staffroll2.ani",
// "ENDING2_01.ANI", "Hex.ani", "0101.ani", "Hex4.bmp" and "EndPicture.bmp"
// (320 x 240), the diagnosis' "Shindan1.ani" to "Shindan3.ani", its guide
// and "Diagnosis01.wav" to "Diagnosis03.wav", "PushStart.ani",
// "CardiacBeat.ani", "GameOver.ani", "Emblem.ani", "GameMenu.ani",
// "SaveMenu.ani", "Confirmation.ani", with their sheets,
// "Ranking.wav",
// "Database01.wav" to "Database03.wav", the six notice voices,
// the three background pictures of VisualInfo rows 916 to 918 and two music
// tracks (BGMInfo rows 0 and 1, "Track00.wav" and "Track01.wav"); a
// thumbnail group with "Thum_%03d.bmp" for the numbers given and
// "Thum_Nodata.bmp"; the sound cache, the music player, and system sounds
// that record which of them played. The info tables it touches are cleared
// when it goes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/message_world.h"

class PacArchive;

namespace testsupport {

class ScreenWorld {
 public:
  explicit ScreenWorld(const std::vector<int32_t>& thumbnails = {1, 2, 3, 4, 5, 6, 7, 8},
                       const std::vector<std::string>& leaveOut = {});
  ~ScreenWorld();
  ScreenWorld(const ScreenWorld&) = delete;
  ScreenWorld& operator=(const ScreenWorld&) = delete;

  void Frame() { message.Frame(); }
  void Draw() { message.Draw(); }
  uint16_t Pixel(int32_t x, int32_t y) const { return message.Pixel(x, y); }

  // The system sounds played since the last call (numbers 1..9), in order.
  std::vector<int> TakeSystemSounds();
  // Whether a sound of the main group is playing; Silence stops it.
  bool Playing(const char* name) const;
  void Silence(const char* name) const;

  MessageWorld message;
  bool ok = false;

 private:
  std::unique_ptr<PacArchive> main_, thumbnails_;
  std::vector<int> plays_;
};

}  // namespace testsupport
