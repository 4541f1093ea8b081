// Shift-JIS texts of the mech task (defined in meka_text_cp932.cpp).
#pragma once

extern const char kTextMekaIdTaken[];  // format: mech ID already placed
