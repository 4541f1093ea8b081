// A movie played into an image surface of its own size: the picture of the
// platform's movie decoder (its time following the clock from Run), its
// first sound stream through the mixer. Times are in 100-ns units.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "adventure/images/image_surface.h"

namespace plat::movie {
class Movie;
}

class MoviePlayer : public ImageSurface {
 public:
  MoviePlayer();
  ~MoviePlayer() override;

  // A whole movie file (host path). 1, or 0 (reported) when it does not open.
  int OpenFile(const std::string& path);
  // A stored member of the archive, read in place from its container: 0 when
  // there is no stored member of that name (compressed ones cannot play) or
  // it does not open.
  int OpenFromArchive(ArchiveGroup* archive, const char* name);
  // Starts the clock and the sound.
  void Run();
  // The newest picture that is due into the surface: 0 when one was drawn, 1
  // when none was due, -1 with nothing open. Never waits.
  int32_t NextFrame();
  int64_t GetTime() const;
  // The container's duration; the longest time when it tells none.
  int64_t GetDuration() const;
  // The stream has run out (its end or damage) and its last picture has had
  // its time; true with nothing open.
  bool Ended() const;
  void Close();

 private:
  int Start(const std::string& what);

  std::unique_ptr<plat::movie::Movie> movie_;
};
