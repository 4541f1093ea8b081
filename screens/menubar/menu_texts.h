// Texts of the menu bar (CP932).
#pragma once

// The help line of each button kind 0..19.
extern const char* const kMenuHelpLines[20];
extern const char kMenuHelpOpen[];      // kind 8 on the edge peek
extern const char kMenuHelpHellMode[];  // kind 14 in play mode 5
extern const char kMenuAskTitle[];      // kind 7's question
extern const char kMenuAskSceneMode[];  // kind 13's question
