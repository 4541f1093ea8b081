// Replays of the continuous mode: every frame's pad word of a run, the
// player's state at the start of each stage and the run's random seed. One
// global state; written to and read from packed files, the stored image laid
// out field by field (little-endian) and checked whole before it is taken.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/services.h"

struct TASK;

constexpr int kReplayStages = 999;
constexpr uint16_t kReplayStageEnd = 0xFFFF;
constexpr uint32_t kReplayGrowWords = 54000;

// One slot of a stage record: the progress of one equipped skill.
struct ReplaySkillRecord {
  int32_t costReduction;
  int32_t grade;
  uint32_t experience;
};

// The player's state when a stage began.
struct ReplayStageRecord {
  int32_t health;
  int32_t barsLeft;
  int32_t special;  // 0..10000
  ReplaySkillRecord skills[kEquipSlots];
};
constexpr size_t kReplayStageRecordSize = 12 + kEquipSlots * 12;
static_assert(kReplayStageRecordSize == 168);

struct ReplayState {
  uint32_t seed = 0;
  uint32_t count = 0;     // input words recorded
  uint32_t position = 0;  // next word to play back
  uint32_t capacity = 0;  // words the buffer holds
  std::vector<uint16_t> words;  // capacity words
  int32_t stage = 0;      // stage of the last stage record
  uint16_t equipped[kEquipSlots] = {};
  ReplayStageRecord records[kReplayStages] = {};
  WazaProgress capRows[kEquipSlots] = {};
};
extern ReplayState Replay;

// The stored image: header, the words, a closing 0 word.
constexpr size_t kReplayHeaderSize = 42 + kReplayStages * kReplayStageRecordSize + kEquipSlots * 24;
static_assert(kReplayHeaderSize == 168186);
constexpr size_t kReplayImageFixed = kReplayHeaderSize + 2;
// The most words a file may hold (about 150 hours of play at 30 frames a
// second): a larger count is a damaged file.
constexpr uint32_t kReplayMaxWords = 1u << 24;

// The stored image of the state.
std::vector<uint8_t> RPL_Image(const ReplayState& s);
// Reads a stored image into out (its buffer sized to the count); false and
// why (a static text) for any image that is not a sound replay.
bool RPL_Parse(const uint8_t* data, size_t size, ReplayState& out, const char** why);
// The same for a whole file: a packed stream of such an image.
bool RPL_ParseFile(const uint8_t* data, size_t size, ReplayState& out, const char** why);

int RPL_Save(int number, int kept);
int RPL_StageStart(TASK* mech, int stage);
int RPL_Seek(int stages);
int RPL_Grow();
int RPL_Record();
int RPL_EndStage();
int RPL_Play();
