// The bullet table "Dat\Waza\Tama.dat": the bullet types in the skill record
// format, loaded for each battle, and the editor's list operations on it.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "battle/bullet/tama.h"
#include "battle/bullet/tama_text.h"
#include "battle/skill/waza_internal.h"
#include "engine/services.h"
#include "platform/files.h"

BulletTable g_BulletTable;

namespace {

// The table in memory is that of the file (or none existed).
bool g_tamaFromFile = false;


std::string TamaName() { return SYS_MakePath("%s", kTamaFile); }

bool Resize(int count) {
  void* grown = std::realloc(g_BulletTable.records, static_cast<size_t>(count > 0 ? count : 1) * sizeof(WazaRecord));
  if (grown == nullptr) {
    SYS_DebugPrint("TAMA: no memory for %d bullet types", count);
    return false;
  }
  g_BulletTable.records = static_cast<WazaRecord*>(grown);
  return true;
}

// Fire records naming a bullet type the table does not hold are reported and
// neutralised, so no bullet is ever made of a type that is not there.
void CheckTypes() {
  BulletTable& t = g_BulletTable;
  for (int i = 0; i < t.count; ++i) {
    WazaRecord& r = t.records[i];
    for (int p = 0; r.phases != nullptr && p < r.phaseCount; ++p) {
      int16_t& type = r.phases[p].fire.bulletType;
      if (type >= t.count) {
        SYS_DebugPrint("%s: type %d phase %d fires bullet type %d of %d; neutralised", kTamaFile, i, p, type,
                       t.count);
        type = -1;
      } else if (type == i) {
        SYS_DebugPrint("%s: type %d phase %d fires its own type", kTamaFile, i, p);
      }
    }
  }
}

}  // namespace

int TAMA_Data_Load(int spare) {
  const std::string name = TamaName();
  if (name.empty()) return 0;
  std::vector<uint8_t> bytes;
  if (!plat::fs::ReadAll(name, bytes, kWazaFileMax)) {
    if (plat::fs::LastErrorCode() == plat::fs::Error::Missing) {
      // The current table is written only where no such file exists; a file
      // that exists but cannot be read is never replaced.
      g_tamaFromFile = true;
      TAMA_Data_Save();
    } else {
      SYS_DebugPrint("TAMA_Data_Load: %s %s; nothing loaded, the file is left alone", name.c_str(),
                     plat::fs::LastError());
    }
    return 0;
  }
  if (!TAMA_Data_Parse(bytes.data(), bytes.size(), spare, name.c_str())) return 0;
  g_tamaFromFile = true;
  SYS_DebugPrint(kTextTamaLoad, (g_BulletTable.count - (spare > 0 ? spare : 0)) * 112);
  return 1;
}

int TAMA_Data_Parse(const uint8_t* data, size_t size, int spare, const char* what) {
  WazaRecord* records = nullptr;
  int16_t count = 0;
  if (!WAZA_List_Parse(data, size, spare, what, &records, &count)) return 0;
  TAMA_Type_Del(-1);
  g_BulletTable.records = records;
  g_BulletTable.count = count;
  CheckTypes();
  return 1;
}

int TAMA_Data_Save() {
  const std::string name = TamaName();
  if (name.empty()) return 0;
  const std::vector<uint8_t> bytes = WAZA_List_Bytes(g_BulletTable.records, g_BulletTable.count);
  if (!plat::fs::AtomicReplace(name, bytes.data(), bytes.size())) {
    SYS_DebugPrint("TAMA_Data_Save: %s could not be written (%s); the table stays in memory", name.c_str(),
                   plat::fs::LastError());
    return 0;
  }
  return 1;
}

bool TAMA_FromFile() { return g_tamaFromFile; }

int TAMA_Data_Del() {
  SYS_DebugPrint(kTextTamaDel, g_BulletTable.count * 112);
  TAMA_Type_Del(-1);
  g_tamaFromFile = false;
  return 1;
}

void TAMA_Type_Del(int n) {
  BulletTable& t = g_BulletTable;
  if (n < 0) {
    if (t.records != nullptr) WAZA_List_Free(t.records, t.count);
    t.records = nullptr;
    t.count = 0;
    return;
  }
  if (t.records == nullptr || n >= t.count) return;
  WAZA_Record_Free(&t.records[n]);
  std::memmove(static_cast<void*>(&t.records[n]), &t.records[n + 1],
               static_cast<size_t>(t.count - n - 1) * sizeof(WazaRecord));
  --t.count;
  if (t.count == 0) {
    std::free(t.records);
    t.records = nullptr;
    return;
  }
  Resize(t.count);  // shrinking: the old block stays valid when it fails
}

void TAMA_Type_Ins(int n) {
  BulletTable& t = g_BulletTable;
  if (t.count >= INT16_MAX || !Resize(t.count + 1)) return;
  if (n < 0) n = 0;
  if (n > t.count) n = t.count;
  std::memmove(static_cast<void*>(&t.records[n + 1]), &t.records[n],
               static_cast<size_t>(t.count - n) * sizeof(WazaRecord));
  std::memset(static_cast<void*>(&t.records[n]), 0, sizeof(WazaRecord));
  WAZA_Record_Default(&t.records[n]);
  ++t.count;
}

void TAMA_Type_Copy(int a, int b) {
  BulletTable& t = g_BulletTable;
  if (t.records == nullptr || a < 0 || b < 0 || a >= t.count || b >= t.count || a == b) return;
  WazaRecord copy;
  if (!WAZA_Record_Clone(t.records[a], &copy)) return;
  WAZA_Record_Free(&t.records[b]);
  t.records[b] = copy;
}

int TAMA_Data_Reload() {
  // Unsaved types are the only copy: they are kept when the write fails.
  if (!TAMA_Data_Save()) return 0;
  TAMA_Type_Del(-1);
  if (!TAMA_Data_Load(1)) {
    TAMA_Type_Ins(0);
    return g_BulletTable.records != nullptr ? 1 : 0;
  }
  WAZA_Record_Default(&g_BulletTable.records[g_BulletTable.count]);
  ++g_BulletTable.count;
  return 1;
}
