/*
 * Plays a movie picture by picture into the surface that MoviePlayer itself is. Both open calls
 * drop what was open, give the decoder a path and, for an archive, a byte range, and end in Start,
 * which makes the surface in the movie's size. After that Run starts the clock and repeated
 * NextFrame calls bring the surface up to date. With nothing open the calls do nothing or return
 * fixed values.
 */
#include "adventure/media/movie_player.h"

#include "adventure/adv_debug.h"
#include "adventure/files/pac_archive.h"
#include "engine/services.h"
#include "platform/movie.h"

MoviePlayer::MoviePlayer() = default;

MoviePlayer::~MoviePlayer() { Close(); }

void MoviePlayer::Close() {
  movie_.reset();
  Release();
}

int MoviePlayer::Start(const std::string& what) {
  if (!movie_) {
    AdvDebugReport("movie %s does not open: %s", what.c_str(), plat::movie::LastError());
    return 0;
  }
  if (!Create(movie_->Width(), movie_->Height(), 0)) {
    AdvDebugReport("movie %s: no surface of %d x %d", what.c_str(), movie_->Width(), movie_->Height());
    // Without a surface the movie goes too, so movie_ stays set only when Start returned 1.
    movie_.reset();
    return 0;
  }
  colorKey = 0;
  return 1;
}

namespace {

plat::movie::Options OptionsFor() {
  plat::movie::Options o;
  // Bit 10 is green only in a 5-6-5 layout: its mask 0x07E0 contains 0x400, the 5-5-5 mask 0x03E0
  // does not.
  o.rgb565 = (g_PixelFormat.greenMask & 0x400) != 0;
  o.audio = SYS_GetSoundDevice();
  return o;
}

}  // namespace

int MoviePlayer::OpenFile(const std::string& path) {
  Close();
  plat::movie::Source s;
  s.path = path;
  movie_ = plat::movie::Open(s, OptionsFor());
  return Start(path);
}

int MoviePlayer::OpenFromArchive(ArchiveGroup* archive, const char* name) {
  Close();
  if (!archive || !name) return 0;
  // The first stored member of the name; compressed ones are passed over.
  const PacMember* member = nullptr;
  for (size_t i = 0; i < archive->Count() && !member; ++i) {
    const PacMember& m = archive->Member(i);
    if (m.method == kPacStored && !m.containerPath.empty() && PacNameEquals(m.name, name)) member = &m;
  }
  if (!member) {
    AdvDebugReport("movie %s: no stored member of that name", name);
    return 0;
  }
  plat::movie::Source s;
  s.path = member->containerPath;
  s.offset = member->offset;
  s.size = member->storedSize;
  movie_ = plat::movie::Open(s, OptionsFor());
  return Start(name);
}

void MoviePlayer::Run() {
  if (movie_) movie_->Run();
}

int32_t MoviePlayer::NextFrame() {
  if (!movie_) return -1;
  if (!Lock()) {
    // Keep the clock's pictures flowing (and the sound fed) without a surface.
    return movie_->NextFrame(nullptr, 0) ? 0 : 1;
  }
  const bool drawn = movie_->NextFrame(pixels, pitch);
  Unlock();
  return drawn ? 0 : 1;
}

int64_t MoviePlayer::GetTime() const { return movie_ ? movie_->Time() : 0; }

int64_t MoviePlayer::GetDuration() const { return movie_ ? movie_->Duration() : 0; }

bool MoviePlayer::Ended() const { return !movie_ || movie_->Ended(); }
