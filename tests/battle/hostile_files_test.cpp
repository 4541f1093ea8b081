// The battle world's readers against hostile files (huge, FIFO, folder,
// unreadable) at the names they open: refused at once and left as they are
// (a skill file that cannot be read is never replaced by an empty list).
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
