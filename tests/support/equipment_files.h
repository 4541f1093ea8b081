// The equipment screen's files: "EquipmentInfo.dat" (records of 240 bytes,
// one detail text each) and "Equipment.ani" over "EquipmentSheet.bmp"
// (256 x 64): sequences 0 to 11, tick t showing frame t, with the frames the
// screen draws (sequence 0: 5, 1: 3, 2: 2, 3: 4, 4: 3, 5: 3, 6: 3, 7 to 9: 1,
// 10: 4, 11: 1). Sequence 0 frame 0, the panel, is 190 x 26; the bars of
// sequence 6 are 128 x 4; the rest 8 x 8 pieces; hot spots at the top left.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

constexpr int32_t kEquipmentPanelWidth = 190, kEquipmentPanelHeight = 26;

// `records` records; record k holds texts[k] with its end mark (a text of
// 240 bytes or more fills the record without one), the others are empty.
std::vector<uint8_t> EquipmentInfoBytes(const std::vector<std::string>& texts, size_t records = 85);
std::vector<uint8_t> EquipmentAniBytes();

}  // namespace testsupport
