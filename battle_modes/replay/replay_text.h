// Notices of the replays (defined in replay_text_cp932.cpp).
#pragma once

extern const char kTextReplayStageOver[];  // playback met a stage end mark in a fight
extern const char kTextReplayNotSaved[];   // %s file, %s why
extern const char kTextReplayRefused[];    // %s file, %s why
