// Shift-JIS texts of the skill records and the phase engine (defined in
// waza_text_cp932.cpp).
#pragma once

extern const char kTextWazaNewName[];        // the name of a new record
extern const char kTextWazaLoad[];           // format: bytes, mech number, name, skill count
extern const char kTextWazaDel[];            // format: bytes, mech number, name
extern const char kTextWazaClockNegative[];  // the special-skill count went below 0
extern const char kTextWazaSmokeNotEffect[]; // a missile smoke link is not an effect
extern const char kTextWazaSeLoopFull[];     // a fifth looping sound effect
extern const char kTextWazaSeNotHeld[];      // stopping a looping sound effect not held
