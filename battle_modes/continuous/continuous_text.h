// Notices of the continuous mode (defined in continuous_text_cp932.cpp); each
// takes two strings.
#pragma once

extern const char kTextContNotSaved[];    // file, why
extern const char kTextContNotDeleted[];  // file, why
extern const char kTextContNoResume[];    // file, why
extern const char kTextContNewRun[];      // file, ""
extern const char kTextContRunEnded[];    // what, its name
