// Every engine reader that opens a file, against each hostile file at the name
// it opens (huge, FIFO, folder, unreadable): refused at once, without a hang or
// an allocation of the claimed size, and nothing replaced. Then names from data
// that would leave their folder, and the font reader's refusals.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/display/image.h"
#include "engine/display/pack.h"
#include "engine/sound/sound.h"
#include "engine/text/font.h"
#include "platform/files.h"
#include "tests/engine/sprite_fixture.h"
#include "tests/support/font_files.h"
#include "tests/support/hostile_files.h"
#include "tests/support/image_files.h"

namespace {

using testsupport::Hostile;

class HostileFiles : public SpriteEnv {
 protected:
  void TearDown() override {
    plat::fs::InjectUnreadable("");
    SpriteEnv::TearDown();
  }
};

TEST_F(HostileFiles, EveryReaderRefusesThemAndLeavesThemAlone) {
  struct Reader {
    const char* name;
    const char* file;  // the name it opens, relative to the test folder
    std::function<bool()> read;
  };
  const Reader readers[] = {
      {"font", "Font\\x.fnt", [] { return FNT_Load(0, "Font\\x.fnt") != 0; }},
      {"sprite set", "Bmp\\x.spr", [] { return SPR_LoadSet(0, "Bmp\\x.spr", 0) != 0; }},
      {"grp picture", "Bmp\\x.grp",
       [] {
         GrpImage g;
         return GRP_Load("Bmp\\x.grp", g) != 0;
       }},
      {"bmp picture", "Bmp\\x.bmp",
       [] {
         DibBlock d;
         return DD_ReadBmpFile("Bmp\\x.bmp", d) != 0;
       }},
      {"picture surface", "Bmp\\y.grp",
       [] {
         DDSurface* s = DD_LoadImageSurface("Bmp\\y.grp", 0, nullptr, nullptr);
         if (s) DD_ReleaseSurface(s);
         return s != nullptr;
       }},
      {"snd sound", "Se\\x.snd",
       [] {
         std::vector<uint8_t> pcm;
         plat::snd::WaveFormat f;
         return SND_LoadSnd("Se\\x.snd", pcm, f) != 0;
       }},
      {"wav sound", "Se\\x.wav",
       [] {
         std::vector<uint8_t> pcm;
         plat::snd::WaveFormat f;
         return SND_LoadWav("Se\\x.wav", pcm, f) != 0;
       }},
      {"packed stream", "Data\\x.pak",
       [] {
         plat::fs::File f;
         std::vector<uint8_t> out;
         // Read from where the file stands, not whole: the zeros of the huge
         // file are an empty stream, and nothing comes of it.
         return f.Open("Data\\x.pak", plat::fs::File::ForRead) && PACK_ReadAlloc(f, out, nullptr) != 0 &&
                !out.empty();
       }},
  };
  for (const Reader& r : readers) {
    const std::string host = folder_.Host(testsupport::TempFolder::HostRel(r.file));
    for (const testsupport::HostileKind& k : testsupport::HostileKinds()) {
      SCOPED_TRACE(std::string(r.name) + " / " + k.name);
      ASSERT_TRUE(testsupport::MakeHostile(k.kind, host));
      EXPECT_FALSE(r.read());
      EXPECT_TRUE(testsupport::StillHostile(k.kind, host));
      testsupport::ClearHostile(host);
    }
  }
}

// A sheet name is a bare name joined to the set's folder: one that leaves it
// is refused with the set, and the picture outside is never opened.
TEST_F(HostileFiles, SheetNamesThatLeaveTheSetsFolderAreRefused) {
  const std::vector<uint8_t> sheet = fixtures::MakeSheet(4, 4, [](int, int) { return uint16_t{7}; });
  Write("outside\\evil.grp", sheet);
  Write("Game\\Bmp\\good.grp", sheet);
  const char* bad[] = {"..\\..\\outside\\evil", "..\\..\\outside/evil", "/outside/evil", "\\outside\\evil",
                       "C:\\outside\\evil",     "a\\..\\..\\..\\outside\\evil"};
  for (const char* name : bad) {
    SCOPED_TRACE(name);
    fixtures::SprSpec s;
    s.names = {"good", name};
    s.patterns = {fixtures::OnePart({0, 0, 4, 4}, {0, 0, 4, 4})};
    Write("Game\\Bmp\\a.spr", fixtures::MakeSpr(s));
    plat::debugcapture::Take();
    EXPECT_EQ(SPR_LoadSet(0, "Game\\Bmp\\a.spr", 0), 0);
    EXPECT_FALSE(SPR_Sets[0].loaded);
    EXPECT_NE(plat::debugcapture::Take().find("leaves its folder"), std::string::npos);
    for (const BitmapEntry& e : SPR_BitmapTable) EXPECT_EQ(e.refs, 0) << e.name;
  }
  // A bare name still loads from the set's own folder.
  fixtures::SprSpec s;
  s.names = {"good"};
  s.patterns = {fixtures::OnePart({0, 0, 4, 4}, {0, 0, 4, 4})};
  Write("Game\\Bmp\\a.spr", fixtures::MakeSpr(s));
  ASSERT_EQ(SPR_LoadSet(0, "Game\\Bmp\\a.spr", 0), 1);
  EXPECT_GE(SPR_Sets[0].header.bitmaps[0], 0);
  SPR_FreeSet(0);
}

// The font reader's refusal names what is wrong with the file.
TEST_F(HostileFiles, FontRefusalsSayWhatWasWrong) {
  const std::vector<uint8_t> good = fixtures::MakeFnt(16, 16, fixtures::SelfNamingGlyph);
  std::vector<uint8_t> cut(good.begin(), good.begin() + 100);  // the size word says the whole sheet
  std::vector<uint8_t> small = fixtures::MakeFntFromBody(16, 16, std::vector<uint8_t>(64, 0));
  std::vector<uint8_t> damaged = good;
  damaged.resize(good.size() - 10);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* says;
  };
  const Case cases[] = {
      {"cut to 100 bytes", cut, "more than its 93 packed bytes can hold"},
      {"too few glyph bytes", small, "unpacks to 64 bytes; 16x16 glyphs need"},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 7), "ends after its header"},
      {"no header", {'F', 'N', 'X', 16, 0, 16, 0, 0, 0, 0, 0}, "without the \"FNT\" header"},
      {"glyph size", fixtures::MakeFntFromBody(33, 16, {}), "glyph size 33x16 refused"},
      {"stream cut short", damaged, "damaged or cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("Font\\bad.fnt", c.bytes);
    plat::debugcapture::Take();
    EXPECT_EQ(FNT_Load(1, "Font\\bad.fnt"), 0);
    const std::string said = plat::debugcapture::Take();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
  Write("Font\\good.fnt", good);
  EXPECT_EQ(FNT_Load(1, "Font\\good.fnt"), 1);
}

}  // namespace
