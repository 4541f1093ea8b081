// Shift-JIS messages of the sound effects (defined in sound_effect_cp932.cpp).
#pragma once

extern const char kTextSeNotFound[];          // format: name
extern const char kTextSeMissingNotice[];     // format: name
extern const char kTextSeUnbalancedUnload[];
