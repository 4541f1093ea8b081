// Texts of the equipment screen (compiled as CP932).
#include "screens/equipment/equipment_texts.h"

const char kEquipmentSetLabel[] = "装備%2d";
const char kEquipmentAskDevelop[] = "この兵器を開発しますか？";
