// Shift-JIS texts of the battle menu (defined in menu_text_cp932.cpp).
#pragma once

// The seven commands of the command list, in order.
extern const char* const kTextCommands[7];
// The description panel's lines (printf formats) and preferred ranges 1..3.
extern const char kTextPanelClass[];      // %s: class name
extern const char kTextPanelRange[];      // %s: range name
extern const char kTextPanelCount[];      // %d: encounters
extern const char* const kTextRanges[3];
extern const char kTextPanelNoText[];     // the hidden description
extern const char kTextUnknownName[];     // a row not yet named
// Game content not carried with the program: the class names (3) and the
// description lines (5 per roster row); empty entries show nothing.
extern const char* const kMechClassNames[3];
extern const char* const kMechDescriptions[75][5];
