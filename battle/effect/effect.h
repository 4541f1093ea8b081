// Inside the effect module: the effect task's data block, the kind handlers'
// shared helpers, the effect sprite bank and the effect streams.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battle/services.h"

constexpr int kEftKinds = 43;
constexpr int kEftActions = 512;
constexpr int kEftStartActions = 41;
extern const int16_t kEftStartActionList[kEftStartActions];

// The data block of an effect task (type 7).
struct EftData {
  int32_t kind;
  int32_t ended;   // set when the sprite's once-played sequence ends
  void* kindData;  // zero-filled block of the kinds that keep state, freed with the task
};

// The data block of an effect task, or null.
EftData* EFT_Data(TASK* t);
// The animator's report that an effect's sequence has ended.
void EFT_AnimEnded(TASK* owner);

// Links kept in an effect's work words: the task's index + 1 in word w, its
// life serial in word w + 6, so a freed and reused record is never taken for
// the task that was linked.
constexpr int kEftLinkParent = 0;     // the parent (arcs, smoke, flame)
constexpr int kEftLinkSuccessor = 1;  // the next smoke segment
constexpr int kEftLinkTarget = 2;     // the missile a smoke trail points at
void EFT_SetLink(TASK* t, int word, const TASK* target);
TASK* EFT_GetLink(const TASK* t, int word);

// The effect sprite bank: the image file names of the effect set and the
// registration counts of its actions.
struct EftBank {
  std::vector<std::string> images;  // folder + name + ".grp", by the set's image number
  uint32_t users[kEftActions] = {};
  uint16_t holds[128] = {};         // loads of each image held by the registrations
};
extern EftBank g_EftBank;
int EFT_ReadImageNames(const char* path);

// The stream slots (tasks of type 8), cleared by EFT_Init.
constexpr int kEftStreams = 8;
extern TASK* EftStreamSlot[kEftStreams];
void EFT_Stream_Clear();

// Shift-JIS texts (effect_text_cp932.cpp).
extern const char kTextEftMissing[];      // format: file name
extern const char kTextEftDelUnused[];
extern const char kTextStreamBusy[];      // format: stream number
extern const char kTextStreamUnused[];    // format: stream number
extern const char kTextStreamNoMech[];    // format: mech slot
