// Save files: the input is taken as a whole "Save\Save%03d.dat" image and read
// for each kind of load. Whatever is accepted must hold blocks of their full
// sizes whose state image deserialises with every stored id in range, and
// must build a file that reads back to the same blocks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "adventure/settings/info_tables.h"
#include "adventure/state/game_state.h"
#include "adventure/state/save_file.h"
#include "platform/backend.h"
#include "platform/debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    plat::UseHeadless(true);
    plat::debugcapture::Enable(true);
    return true;
  }();
  (void)ready;
  auto contents = std::make_unique<SaveContents>();
  for (int parts : {kSaveStateOnly, kSaveThumbnailOnly, kSaveFullAndThumbnail}) {
    if (!ParseSaveFile(data, size, parts, *contents, "fuzz")) continue;
    if (parts == kSaveThumbnailOnly) continue;
    auto state = std::make_unique<GameState>();
    state->Deserialize(contents->image);
    if (state->bgm < -1 || state->bgm >= kBgmInfoRows) std::abort();
    if (state->eventCg < -1 || state->eventCg >= kVisualInfoRows) std::abort();
    for (int32_t c : state->characters)
      if (c < -1 || c >= kStandInfoRows) std::abort();
    if (state->chapter < 0 || state->chapter >= kChapterFlowInfoRows) std::abort();
    if (ReadWindowIndex(contents->image) < 0 || ReadWindowIndex(contents->image) >= kMessageWindowSlots) std::abort();
    MessageWindowRecord records[kMessageWindowSlots];
    ReadWindowRecords(contents->image, records);
    if (parts != kSaveFullAndThumbnail) continue;
    const std::vector<uint8_t> file =
        BuildSaveFile(contents->image, contents->snapshot, contents->skills, contents->thumbnail);
    auto again = std::make_unique<SaveContents>();
    if (!ParseSaveFile(file.data(), file.size(), kSaveFullAndThumbnail, *again, "fuzz")) std::abort();
    if (std::memcmp(again->image, contents->image, kStateImageSize) != 0) std::abort();
    if (std::memcmp(again->snapshot.bytes, contents->snapshot.bytes, BattleSnapshot::kSize) != 0) std::abort();
    if (std::memcmp(again->thumbnail, contents->thumbnail, kThumbnailBytes) != 0) std::abort();
  }
  plat::debugcapture::Take();
  return 0;
}
