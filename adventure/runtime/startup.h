// Adventure start-up, shutdown and frame.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class ScreenObject;

// Creates the six archive groups and fills them row by row, each row a
// ".pac" file or a folder of its name here, else on the game disc (looked for
// once, at the first row missing here: "VTULX", then "VT2"). 1, or 0 after
// the message box naming the first row found nowhere (rows opened stay open).
int OpenArchiveGroups();
// How the disc is found; tests point it elsewhere.
extern bool (*AdvDiscFinder)(std::string& root, std::string_view label);

// The wait step of the adventure frame: decides skipping, tests the wait
// mode's condition and runs the script while AdvWaitMode is 1.
void AdvWaitStep();
// The menu bar the start-up and the title skip add (creation word 1 = 0);
// null while the menu bar is not built.
ScreenObject* AdvMakeMenuBar();

// Texts of the start-up (CP932).
extern const char kStartupCaption[];        // "VELTRANE"
extern const char kMissingArchiveFormat[];  // "%sが見つかりません。..."
extern const char kMissingTitleText[];      // the title scenario cannot be read
extern const char kTitleScenario[];         // "Title.bin"
