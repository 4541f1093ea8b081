// Shift-JIS notices of the battle HUD (defined in hud_text_cp932.cpp).
#pragma once

extern const char kTextFadeSameLevel[];   // a fade between two equal levels
extern const char kTextSightNotMech[];    // the lock-on sight's owner or target is no mech
