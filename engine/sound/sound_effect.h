// The sound-effect table: 181 named effects addressed by id, loaded with
// reference counts (a resident set at start-up, the rest on demand), three
// group ids that play a random member, and eight channels that play a file by
// name once or looping.
#pragma once
#include <cstdint>

#include "engine/sound/sound.h"

constexpr int kSeRows = 181;  // ids 0..180; row 181 is the end row
constexpr int kSeChannels = 8;

// Group ids and their members.
constexpr int kSeGroupHit = 39;     // rows 34..38
constexpr int kSeGroupVulcan = 110; // rows 106..109
constexpr int kSeGroupKin = 149;    // rows 146..148

// One row of the table as the editor shows it.
struct SeRow {
  char name[16];   // file stem under "SE\"
  char label[16];  // Shift-JIS display text
  int32_t count;   // initially 1 = resident; at run time the reference count
  int32_t loops;   // looping plays running
};

// The table as it starts (kSeRows rows and the end row, whose name is empty).
extern const SeRow kSeInitialTable[kSeRows + 1];

struct SeChannel {
  uint32_t busy;
  uint32_t loop;
  SoundHandle buffer;
};

// Run-time state, for the editor and tests.
const SeRow* SE_GetRow(int id);       // null outside 0..180
SoundHandle SE_GetBuffer(int id);     // null when not loaded
const SeChannel* SE_GetChannel(int channel);
int SE_GetVolume();

// Loads the resident rows (the table's starting counts) and clears the
// channels.
void SE_Init();
// Releases every row's buffer and every busy channel.
void SE_Shutdown();

void SE_LoadOne(int id);
void SE_UnloadOne(int id);
// Group ids act on their members, other ids on their row; negative ids and ids
// above 180 do nothing.
void SE_LoadGroup(int id);
void SE_UnloadGroup(int id);

// Plays an effect: a group id plays a random member once; 1/0.
int SE_Play(int id, int loop);
int SE_PlayRow(int id, int loop);
// Mode 0 stops unless someone loops it, mode 1 ends one looping play, any
// other mode stops at once; 1/0.
int SE_Stop(int id, int mode);
int SE_IsPlaying(int id);
// 0..100: stored and applied to every loaded row.
void SE_SetVolume(int volume);

// Plays "SE\<name>.wav" on a free channel (0..7); 1/0.
int SE_PlayChannel(int channel, const char* name, int loop);
// -1 stops all eight.
void SE_StopChannel(int channel);
// Frees every busy channel whose sound has ended; once a game frame.
void SE_ReapChannels();

// The buffer volume, in hundredths of a decibel, of effect volume 0..100.
int32_t SE_VolumeToDb(int volume);
