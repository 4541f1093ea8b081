// Texts of the equipment screen (CP932).
#pragma once

extern const char kEquipmentSetLabel[];   // "装備%2d" with the set number + 1
extern const char kEquipmentAskDevelop[];  // asked before a development is chosen
