// Shift-JIS notices of the battle director (defined in director_text_cp932.cpp).
#pragma once

extern const char kTextItemNumber[];        // %d: the item number - 30
extern const char kTextScrollSearch[];      // %d: a mech ID not placed
extern const char kTextMechLoadedTwice[];   // %d, %s: mech number, name
extern const char kTextMechNotLoaded[];     // %d, %s
extern const char kTextWeaponNoMech[];
extern const char kTextWeaponNone[];
extern const char kTextWeaponFull[];
extern const char kTextWeaponFreeNoMech[];
extern const char kTextWeaponFreeNone[];
extern const char kTextWeaponNotLoaded[];
extern const char kTextEventSlots[];
extern const char kTextChrMovFull[];
// Range notices of script numbers (printf formats, ASCII).
extern const char kTextBadMechId[];      // %s command, %d ID
extern const char kTextBadMechNumber[];  // %s, %d
extern const char kTextBadTeam[];        // %s, %d
extern const char kTextSlotTaken[];      // %d
extern const char kTextSlotEmpty[];      // %s, %d
extern const char kTextNoTask[];         // %s
extern const char kTextBadPlace[];       // %s, %d x, %d y, %d z, %d limit
extern const char kTextBadValue[];       // %s, %d value, %d limit
extern const char kTextBadLevel[];       // %s, %d
extern const char kTextBadWeapon[];      // %s, %d
extern const char kTextBadEventValue[];  // %d slot, %d, %d values, %d limit
