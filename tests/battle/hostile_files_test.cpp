// The battle world's readers against hostile files (huge, FIFO, folder,
// unreadable, links) at the names they open: refused at once and left as
// they are (a skill file, bullet table or computer program that cannot be
// read is never replaced by defaults).
#include <functional>
#include <string>

#include "tests/battle/battle_env.h"
#include "tests/support/hostile_files.h"

namespace {

class HostileFiles : public BattleEnv {
 protected:
  void TearDown() override {
    plat::fs::InjectUnreadable("");
    BattleEnv::TearDown();
  }
};

TEST_F(HostileFiles, EveryReaderRefusesThemAndLeavesThemAlone) {
  struct Reader {
    const char* name;
    const char* file;
    std::function<bool()> read;
  };
  const Reader readers[] = {
      {"stage map", "Bmp/Map/m.map", [] { return Map_ReadFile("m") != 0; }},
      {"mech roster", "Dat/Meka.dat", [] { return MEKA_Roster_Load() != 0; }},
      {"skill file", "Dat/Waza/Kind3.waz",
       [] {
         SetKind(3, "Kind3");
         return WAZA_File_Load(3, 0) != 0;
       }},
      {"bullet table", "Dat/Waza/Tama.dat", [] { return TAMA_Data_Load(0) != 0; }},
      {"computer program", "Dat/Cpu/Kind3.cpu",
       [] {
         SetKind(3, "Kind3");
         const bool read = CPU_Meka_Load(3) != 0;
         CPU_Meka_Free(3);
         return read;
       }},
  };
  for (const Reader& r : readers) {
    const std::string host = folder_.Host(r.file);
    for (const testsupport::HostileKind& k : testsupport::HostileKinds()) {
      SCOPED_TRACE(std::string(r.name) + " / " + k.name);
      ASSERT_TRUE(testsupport::MakeHostile(k.kind, host));
      EXPECT_FALSE(r.read());
      EXPECT_TRUE(testsupport::StillHostile(k.kind, host));
      testsupport::ClearHostile(host);
    }
  }
}

}  // namespace
