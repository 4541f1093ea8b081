// Entry point of the game program.
//
// Environment:
//   VELTRANE_HEADLESS=1         run without a window, sound or input devices.
//   VELTRANE_HEADLESS_FRAMES=N  (headless only) after N frames the program sends
//                               itself a close message and ends as if its window
//                               had been closed, writing its window settings; a
//                               scripted end for runs that have no user.
//   VELTRANE_TEST_PICTURE=DIR   (testing, either backend) every frame shows the
//                               fixed test picture of game/test_picture.h; after
//                               30 frames the file DIR/ready is written, and the
//                               program closes itself once DIR/close exists.
//   VELTRANE_TEST_PICTURE_MOVING=1  (with the test picture) every pixel of it
//                               changes every frame: the background's colour
//                               steps and the boxes move (for measuring).
//   VELTRANE_PRESENT=renderer   frames go through SDL's renderer instead of the
//                               program's own conversion into the window.
//   VELTRANE_INPUT=FILE         (headless only) scripted input, one event a
//                               line, "FRAME WHAT ...", in frame order:
//                                 FRAME click X Y   left button held 2 frames at X, Y
//                                 FRAME key DIK N   key (scan code) held N frames
//                                 FRAME hash        prints "frame F hash H": H hashes
//                                                   the game mode and the picture shown
//                                 FRAME shot FILE   writes the picture shown as a PPM
//                               "#" starts a comment; the program prints
//                               "ended at frame F" when it ends. The random
//                               numbers start from a fixed seed then, and the
//                               clock is the frames' own: each frame comes
//                               exactly one frame interval after the last, as
//                               fast as the machine runs them, so a run is the
//                               same however busy the machine is.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services.h"
#include "game/test_picture.h"
#include "platform/files.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/window.h"

namespace {

uint32_t g_closeAfterFrames = 0;  // 0: no scripted end
bool g_closeSent = false;
bool g_seedFixed = false;  // scripted input: the start-up's clock seed replaced once

// The test picture: a folder for its ready and close files, and whether its
// object has been made.
const char* g_pictureDir = nullptr;
bool g_pictureMade = false, g_readyWritten = false;
bool g_pictureMoves = false;

void DrawTestPicture(int32_t) {
  DDSurface* target = SPR_GetRenderTarget();
  if (!target) return;
  int32_t dx = 0;
  if (g_pictureMoves) {
    const RECT all{0, 0, 640, 480};
    DD_FillRect(target, &all, static_cast<uint16_t>(FrameCount * 0x0841u + 1u));
    dx = static_cast<int32_t>(FrameCount % 32u);
  }
  for (const test_picture::Box& b : test_picture::kBoxes) {
    const RECT r{b.left + dx, b.top, b.right + dx, b.bottom};
    DD_FillRect(target, &r, DD_PackColor(b.r, b.g, b.b));
  }
  if (FNT_State.slots[0].loaded) {
    const test_picture::Box& t = test_picture::kTextBox;
    const uint16_t c = DD_PackColor(t.r, t.g, t.b);
    FNT_Select(0, FNT_PLAIN, 0);
    FNT_SetColours(c, c, -1);
    FNT_DrawText(target, t.left, t.top, "%s", test_picture::kText);
  }
}

// Between frames: makes the picture's object once start-up is done, notes
// when frames have been shown and closes when asked to.
void TestPictureIdle() {
  if (!g_pictureMade && TASK_PoolReady()) {
    g_pictureMade = true;
    TASK* t = TASK_Make(TT_PARTS, TASK_GROUP_SYSTEM, 0);
    if (TaskDisplay* d = t ? TASK_Display_Make(t) : nullptr) {
      d->sprite = SPR_FindFreeObject();
      SPR_CreateCallbackObject(d->sprite, t->index, 0, DrawTestPicture);
    }
  }
  const std::string dir = g_pictureDir;
  if (!g_readyWritten && FrameCount >= 30) {
    g_readyWritten = true;
    plat::fs::AtomicReplace(dir + "/ready", "1", 1);
  }
  if (g_readyWritten && !g_closeSent && plat::fs::Exists(dir + "/close")) {
    plat::win::PostMessage({plat::win::Msg::Close, 0, 0});
    g_closeSent = true;
  }
}

// Scripted input: events in frame order, and the releases they schedule.
struct InputEvent {
  uint32_t frame = 0;
  std::string what;
  int32_t a = 0, b = 0;
  std::string file;
};
std::vector<InputEvent> g_input;
size_t g_nextInput = 0;
uint32_t g_releaseMouse = 0;
std::vector<std::pair<uint32_t, int>> g_releaseKeys;  // frame, key

bool ReadInputScript(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "VELTRANE_INPUT: cannot read %s\n", path);
    return false;
  }
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    InputEvent e;
    if (!(words >> e.frame)) continue;
    words >> e.what;
    const bool ok = e.what == "hash" || (e.what == "shot" && (words >> e.file)) ||
                    ((e.what == "click" || e.what == "key") && (words >> e.a >> e.b));
    if (!ok || (!g_input.empty() && e.frame < g_input.back().frame)) {
      std::fprintf(stderr, "VELTRANE_INPUT: line %d is not an event in frame order\n", n);
      return false;
    }
    g_input.push_back(e);
  }
  return true;
}

// FNV-1a over the game mode and the last picture shown.
uint64_t StateHash() {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  mix(static_cast<uint32_t>(GameMode), 4);
  const auto& frames = plat::win::headless::Frames();
  if (!frames.empty())
    for (uint16_t px : frames.back().pixels) mix(px, 2);
  return h;
}

// The last picture shown as a binary PPM.
void WriteShot(const std::string& path) {
  const auto& frames = plat::win::headless::Frames();
  if (frames.empty()) return;
  const plat::win::headless::Frame& f = frames.back();
  std::string ppm = "P6\n" + std::to_string(f.width) + " " + std::to_string(f.height) + "\n255\n";
  for (uint16_t px : f.pixels) {
    const int r = f.is565 ? px >> 11 : (px >> 10) & 31, g = f.is565 ? (px >> 5) & 63 : ((px >> 5) & 31) << 1,
              b = px & 31;
    ppm.push_back(static_cast<char>(r << 3 | r >> 2));
    ppm.push_back(static_cast<char>(g << 2 | g >> 4));
    ppm.push_back(static_cast<char>(b << 3 | b >> 2));
  }
  if (!plat::fs::AtomicReplace(path, ppm.data(), ppm.size()))
    std::fprintf(stderr, "VELTRANE_INPUT: cannot write %s\n", path.c_str());
}

void RunInputScript() {
  namespace hin = plat::input::headless;
  if (g_releaseMouse != 0 && FrameCount >= g_releaseMouse) {
    hin::SetMouseButtons(false, false, false);
    g_releaseMouse = 0;
  }
  for (auto it = g_releaseKeys.begin(); it != g_releaseKeys.end();) {
    if (FrameCount >= it->first) {
      hin::SetKey(it->second, false);
      it = g_releaseKeys.erase(it);
    } else {
      ++it;
    }
  }
  while (g_nextInput < g_input.size() && g_input[g_nextInput].frame <= FrameCount) {
    const InputEvent& e = g_input[g_nextInput++];
    if (e.what == "click") {
      hin::SetMouseClient(e.a, e.b);
      hin::SetMouseButtons(true, false, false);
      g_releaseMouse = FrameCount + 2;
    } else if (e.what == "key") {
      hin::SetKey(e.a, true);
      g_releaseKeys.push_back({FrameCount + static_cast<uint32_t>(e.b), e.a});
    } else if (e.what == "shot") {
      WriteShot(e.file);
    } else {
      std::printf("frame %" PRIu32 " hash %016" PRIx64 "\n", e.frame, StateHash());
      std::fflush(stdout);
    }
  }
}

// After each idle wait (which in headless sleeps until the next frame is due).
void HeadlessIdle() {
  if (g_pictureDir) TestPictureIdle();
  if (!g_input.empty()) {
    // Start-up seeds the game's random numbers from the clock; scripted runs
    // must repeat, so they start from a fixed seed.
    if (!g_seedFixed) {
      g_seedFixed = true;
      plat::Srand(1);
    }
    RunInputScript();
    // The next frame falls due now: one frame for each pass through here, so
    // every frame meets the events of its number.
    plat::fakeclock::Advance(SYS_MsUntilNextFrame());
  }
  if (g_closeAfterFrames == 0 || g_closeSent || FrameCount < g_closeAfterFrames) return;
  plat::win::PostMessage({plat::win::Msg::Close, 0, 0});
  g_closeSent = true;
}

}  // namespace

int main() {
  g_pictureDir = std::getenv("VELTRANE_TEST_PICTURE");
  if (g_pictureDir && !*g_pictureDir) g_pictureDir = nullptr;
  if (const char* moving = std::getenv("VELTRANE_TEST_PICTURE_MOVING")) g_pictureMoves = *moving == '1';
  if (plat::SelectBackendFromEnvironment()) {
    // No one sees a box without a window: its text goes to stderr as well.
    plat::win::headless::EchoMessageBoxes(true);
    if (const char* frames = std::getenv("VELTRANE_HEADLESS_FRAMES")) {
      char* end = nullptr;
      const unsigned long n = std::strtoul(frames, &end, 10);
      if (end != frames && *end == '\0' && n > 0 && n <= UINT32_MAX) g_closeAfterFrames = static_cast<uint32_t>(n);
    }
    if (const char* input = std::getenv("VELTRANE_INPUT"); input && *input) {
      if (!ReadInputScript(input)) return 2;
      plat::win::headless::SetFrameHistory(1);  // the picture the hashes take in
      plat::fakeclock::Enable(true);
      plat::fakeclock::Set(1);
      // Saves carry their date; scripted runs save on a fixed day.
      const int32_t date[6] = {2001, 4, 1, 12, 0, 0};
      plat::fixeddate::Set(date);
    }
    SYS_SetIdleHook(HeadlessIdle);
  } else if (g_pictureDir) {
    SYS_SetIdleHook(TestPictureIdle);
  }
  const int code = SYS_WinMain();
  if (!g_input.empty()) std::printf("ended at frame %" PRIu32 "\n", FrameCount);
  return code;
}
