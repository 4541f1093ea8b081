// Shift-JIS texts of the bullet table (defined in tama_text_cp932.cpp).
#pragma once

extern const char kTextTamaLoad[];  // format: bytes
extern const char kTextTamaDel[];   // format: bytes
