/*
 * Plays sound effects in two ways: table rows, whose single buffer is shared by reference count,
 * and channels, which load a file for each play and drop it when it ends. SE_LoadOne and
 * SE_UnloadOne must be paired; the buffer lives from the first load to the last unload. Each row
 * also counts its looping plays, so one user's stop does not silence another's loop. SE_Init sets
 * up the table, and SE_ReapChannels must run regularly to free finished channels.
 */
#include "engine/sound/sound_effect.h"

#include <algorithm>
#include <cstring>

#include "engine/sound/sound_effect_text.h"
#include "engine/shell/utility.h"
#include "platform/random.h"

namespace {

SeRow g_rows[kSeRows + 1];
// May be null while the row's count is above 0: without a device, or when the file could not be
// loaded.
SoundHandle g_buffers[kSeRows];
SeChannel g_channels[kSeChannels];
int g_volume = 100;
bool g_rowsReady = false;

// The run-time table starts as a copy of the initial one.
void EnsureRows() {
  // Lets the row functions work before SE_Init has run.
  if (g_rowsReady) return;
  std::memcpy(g_rows, kSeInitialTable, sizeof(g_rows));
  g_rowsReady = true;
}

bool ValidId(int id) { return id >= 0 && id < kSeRows; }

// The members of a group id: first row and count; false for other ids.
bool GroupMembers(int id, int* first, int* count) {
  switch (id) {
    case kSeGroupHit: *first = 34, *count = 5; return true;
    case kSeGroupVulcan: *first = 106, *count = 4; return true;
    case kSeGroupKin: *first = 146, *count = 3; return true;
    default: return false;
  }
}

void ClearChannel(SeChannel& c) {
  SND_Release(c.buffer);
  c = SeChannel{};
}

SoundHandle LoadEffectFile(const char* name) {
  const char* path = SYS_MakePath("SE\\%s.wav", name);
  return SND_Load(path);
}

}  // namespace

int32_t SE_VolumeToDb(int volume) {
  if (volume < 1) return plat::snd::kVolumeMin;
  volume = std::min(volume, 100);
  // Each step is worth 20: volume 100 gives 0, 50 gives -1000 and 1 gives -1980. Volume 0 does not
  // follow this line but drops to the minimum above.
  return (volume * 5 + 2000) * 4 - 10000;
}

const SeRow* SE_GetRow(int id) {
  EnsureRows();
  return ValidId(id) ? &g_rows[id] : nullptr;
}

SoundHandle SE_GetBuffer(int id) { return ValidId(id) ? g_buffers[id] : nullptr; }

const SeChannel* SE_GetChannel(int channel) {
  return channel >= 0 && channel < kSeChannels ? &g_channels[channel] : nullptr;
}

int SE_GetVolume() { return g_volume; }

void SE_Init() {
  SE_Shutdown();  // nothing is held at start-up; a second start releases the first
  std::memcpy(g_rows, kSeInitialTable, sizeof(g_rows));
  g_rowsReady = true;
  for (int id = 0; id < kSeRows && g_rows[id].name[0]; ++id) {
    if (g_rows[id].count == 0) continue;
    // The starting count only marks the row as resident. It must be 0 for SE_LoadOne to see the
    // step to 1 and load the file. Group ids lie above their members, so the members' counts are
    // already reset when a group adds to them.
    g_rows[id].count = 0;
    g_rows[id].loops = 0;
    SE_LoadGroup(id);
  }
  for (SeChannel& c : g_channels) c = SeChannel{};
}

void SE_Shutdown() {
  // Counts are left as they are; SE_Init copies the table afresh.
  for (int id = 0; id < kSeRows; ++id) {
    SND_Release(g_buffers[id]);
    g_buffers[id] = nullptr;
  }
  for (SeChannel& c : g_channels) {
    if (c.busy) ClearChannel(c);
  }
}

void SE_LoadOne(int id) {
  EnsureRows();
  if (!ValidId(id)) return;
  SeRow& row = g_rows[id];
  // Only the step from 0 to 1 loads. After a failed load the count stays, so the matching unload
  // still balances and no retry happens until it is back at 0.
  if (++row.count != 1 || g_buffers[id]) return;
  // Without a device nothing loads; the counts still hold.
  if (!SND_GetDevice()) return;
  g_buffers[id] = LoadEffectFile(row.name);
  if (!g_buffers[id]) {
    SYS_DebugPrint(kTextSeNotFound, row.name);
    SYS_Notice(kTextSeMissingNotice, row.name);
    return;
  }
  SND_SetVolume(g_buffers[id], SE_VolumeToDb(g_volume));
}

void SE_UnloadOne(int id) {
  EnsureRows();
  if (!ValidId(id)) return;
  SeRow& row = g_rows[id];
  if (row.count < 1) {
    SYS_Notice("%s", kTextSeUnbalancedUnload);
    return;
  }
  // From 2 to 1 the buffer stays; from 1 to 0 it goes, even if a loop is still running.
  if (--row.count == 0) {
    SND_Release(g_buffers[id]);
    g_buffers[id] = nullptr;
    row.loops = 0;
  }
}

void SE_LoadGroup(int id) {
  int first, count;
  if (GroupMembers(id, &first, &count)) {
    for (int i = 0; i < count; ++i) SE_LoadOne(first + i);
  } else {
    SE_LoadOne(id);
  }
}

void SE_UnloadGroup(int id) {
  int first, count;
  if (GroupMembers(id, &first, &count)) {
    for (int i = 0; i < count; ++i) SE_UnloadOne(first + i);
  } else {
    SE_UnloadOne(id);
  }
}

int SE_Play(int id, int loop) {
  if (!ValidId(id)) return 0;
  switch (id) {
    // Groups ignore loop. SE_Stop knows no groups, so a member started here is stopped by its own
    // row id.
    case kSeGroupHit: return SE_PlayRow(34 + plat::Rand() % 5, 0);
    case kSeGroupVulcan: return SE_PlayRow(106 + (plat::Rand() & 3), 0);
    case kSeGroupKin: return SE_PlayRow(146 + plat::Rand() % 3, 0);
    default: return SE_PlayRow(id, loop);
  }
}

int SE_PlayRow(int id, int loop) {
  EnsureRows();
  if (!ValidId(id)) return 0;
  // Muted counts as success, even for a row not loaded, and no loop is recorded.
  if (g_volume < 1) return 1;
  SoundHandle b = g_buffers[id];
  if (!b) return 0;
  SeRow& row = g_rows[id];
  SND_SetVolume(b, SE_VolumeToDb(g_volume));
  SND_SetPos(b, 0);
  // A row has one buffer, so a new play restarts it. If someone is looping the row, a single play
  // must keep it looping or their loop would end.
  if (loop == 0) return SND_Play(b, row.loops != 0);
  ++row.loops;
  return SND_Play(b, 1);
}

int SE_Stop(int id, int mode) {
  EnsureRows();
  if (!ValidId(id) || !g_buffers[id]) return 0;
  SeRow& row = g_rows[id];
  if (mode == 0 && row.loops > 0) return 1;
  // With two loops running, the first call leaves one and the sound goes on; the second stops it.
  // With none running the count dips to -1, falls through to the stop and is set back to 0.
  if (mode == 1 && --row.loops > 0) return 1;
  SND_Stop(g_buffers[id]);
  row.loops = 0;
  return 1;
}

int SE_IsPlaying(int id) { return ValidId(id) ? SND_IsPlaying(g_buffers[id]) : 0; }

void SE_SetVolume(int volume) {
  g_volume = std::clamp(volume, 0, 100);
  const int32_t db = SE_VolumeToDb(g_volume);
  // Channels are not touched: a sound already playing on one keeps the volume it started with.
  for (SoundHandle b : g_buffers) {
    if (b) SND_SetVolume(b, db);
  }
}

int SE_PlayChannel(int channel, const char* name, int loop) {
  if (!name) return 0;
  // When muted, the channel stays free and its number is not checked.
  if (g_volume < 1) return 1;
  if (channel < 0 || channel >= kSeChannels || g_channels[channel].busy) return 0;
  SeChannel& c = g_channels[channel];
  SND_Release(c.buffer);
  c.buffer = LoadEffectFile(name);
  if (!c.buffer) {
    // The channel stays free: a failed load neither plays nor holds it.
    c = SeChannel{};
    if (SND_GetDevice()) SYS_DebugPrint(kTextSeNotFound, name);
    return 0;
  }
  // Set before playing: if the play fails, SE_ReapChannels finds the channel silent and frees it.
  c.busy = 1;
  c.loop = loop ? 1 : 0;
  SND_SetVolume(c.buffer, SE_VolumeToDb(g_volume));
  SND_SetPos(c.buffer, 0);
  return SND_Play(c.buffer, loop);
}

void SE_StopChannel(int channel) {
  if (channel == -1) {
    for (SeChannel& c : g_channels) {
      if (c.busy) ClearChannel(c);
    }
    return;
  }
  if (channel >= 0 && channel < kSeChannels && g_channels[channel].busy) ClearChannel(g_channels[channel]);
}

void SE_ReapChannels() {
  for (SeChannel& c : g_channels) {
    // A looping channel goes on playing, so it is held until SE_StopChannel or SE_Shutdown.
    if (c.busy && !SND_IsPlaying(c.buffer)) ClearChannel(c);
  }
}
