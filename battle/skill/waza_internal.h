// Inside the skill module: record arrays, the stored record images and the
// ".waz" parser (the bullet table reads and writes the same records).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/services.h"
#include "platform/bytes.h"

// A zero-filled array of n elements (a block even for n = 0), or null.
template <class T>
T* WAZA_NewArray(size_t n) {
  return static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)));
}

// A deep copy (fresh phases and frames); false (nothing held) when memory
// runs out.
bool WAZA_Record_Clone(const WazaRecord& from, WazaRecord* to);

// The most a ".waz" file may hold: far above any kind's list (a kind's skills
// take some hundred kilobytes).
constexpr size_t kWazaFileMax = size_t{64} << 20;
// The effect handler table, the sprite actions of a set, the draw attributes
// and the shot classes that stored fields index.
constexpr int kWazaEffectKinds = 43;
constexpr int kWazaActions = 512;
constexpr int kWazaDrawAttributes = 15;
constexpr int kWazaShotClasses = 3;

// The stored image of one record: its 108 bytes, then each phase's 396 bytes
// followed by its frames.
void WAZA_Record_Write(plat::ByteWriter& w, const WazaRecord& record);
// Reads one record image, allocating its phases and frames. Fields that would
// index outside the tables they name are reported (with `what` naming the
// file and the record) and neutralised; false on a truncated image (nothing
// held then).
bool WAZA_Record_Read(plat::ByteReader& r, WazaRecord* record, const char* what, int index);

// A whole record list: i16 count, then the records.
std::vector<uint8_t> WAZA_List_Bytes(const WazaRecord* records, int count);
// Parses a record list into a fresh array of count + spare records (the spare
// ones zero); 1 with the array and count, 0 when the list is bad or empty
// (nothing held; a reason reported).
int WAZA_List_Parse(const uint8_t* data, size_t size, int spare, const char* what, WazaRecord** records,
                    int16_t* count);
// Frees count records and the array.
void WAZA_List_Free(WazaRecord* records, int count);
