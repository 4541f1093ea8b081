/*
 * Drives the whole setup program through headless dialogs: tests queue message box answers, click
 * and type, then inspect the boxes shown, the files on the host, the settings store and the
 * desktop entry. The fixture points home, data, config, disc and free space into a temporary
 * folder or at stubs, so Start must come after a test has changed the options. Most tests go
 * through Install, whose last click runs the copy to its end before returning. Manifests for the
 * refusal cases are written by hand, and the manifest test ties that hand-made format to setup's
 * own encoder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/backend.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/window.h"
#include "setup/app.h"
#include "setup/files.h"
#include "tests/support/fake_disc.h"
#include "tests/support/temp_folder.h"

namespace {

namespace dlg = plat::dlg;
namespace hl = plat::dlg::headless;
namespace mb = plat::win::mb;
namespace stdfs = std::filesystem;
using setup::App;

// Dialog and box texts are CP932 while the literals here are UTF-8: U converts what is read, S
// what is typed.
std::string U(const std::string& sjis) { return plat::Cp932ToUtf8(sjis); }
std::string S(const std::string& utf8) { return plat::Utf8ToCp932(utf8); }

// lstat does not follow links, so a dangling symlink left behind still counts as existing.
bool Exists(const std::string& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0;
}

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseHeadless(true);
    hl::Reset();
    // Whatever the headless layer reports as unexpected fails the running test instead of passing
    // unnoticed.
    hl::SetUnexpected([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
    ::mkdir(tmp.Host("home").c_str(), 0755);
    ::setenv("HOME", tmp.Host("home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", tmp.Host("data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", tmp.Host("config").c_str(), 1);
    plat::reg::SetStoreFolder(tmp.Host("config/veltrane"));
    disc = testsupport::WriteFakeDisc(tmp.Host("disc"));
    plat::shell::SetDiscFolders({{"vtulx", tmp.Host("disc")}});
    // 2000 MiB lies above the 1600 MiB a full install needs, so tests that do not care about space
    // are not asked about it.
    plat::shell::SetFreeBytesStub(uint64_t{2000} << 20);
    tmp.WriteHostFile("bin/Veltrane", "#!/bin/sh\npwd > started\n");
    ::chmod(tmp.Host("bin/Veltrane").c_str(), 0755);
    options.program = tmp.Host("bin/Veltrane");
  }
  void TearDown() override {
    // The App goes first, while the stubs it was running on are still set; the rest is
    // process-wide state that would leak into the next test.
    app.reset();
    hl::Reset();
    hl::SetUnexpected(nullptr);
    plat::shell::SetDiscFolders({});
    plat::shell::SetFreeBytesStub(std::nullopt);
    plat::reg::SetStoreFolder("");
  }

  // make_unique builds the new App before the old one is destroyed, so tests that call this in a
  // loop reset app at the end of each round.
  App& Start() {
    app = std::make_unique<App>(options);
    EXPECT_TRUE(app->Open());
    return *app;
  }
  std::string Dest() const { return tmp.Host("games") + "/"; }
  std::string Folder() const { return Dest() + "Veltrane/"; }

  // From the launcher: the install page, the folder, the kind, "開始" with
  // the confirmation answered Yes; `answers` follow.
  void Install(const std::string& dest, bool minimal, std::vector<int> answers) {
    // ASSERT in a helper leaves the helper and not the calling test, so the caller's own checks
    // still run after a failed step.
    ASSERT_TRUE(hl::Click(app->launcher(), setup::kInstallButton));
    ASSERT_TRUE(hl::Type(app->install(), setup::kFolderEdit, S(dest)));
    if (minimal) {
      ASSERT_TRUE(hl::Click(app->install(), setup::kMinimalRadio));
    }
    // Answers are queued in the order the boxes appear, and before the click, because the boxes
    // open while the click is being handled.
    hl::AnswerMessageBox(mb::IdYes);
    for (int a : answers) hl::AnswerMessageBox(a);
    ASSERT_TRUE(hl::Click(app->install(), setup::kBeginButton));
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& b : hl::MessageBoxes()) out.push_back(U(b.text));
    return out;
  }
  // Nothing the copy wrote is left, nor the record.
  void ExpectNothingInstalled() {
    // Demands that the whole folder is gone, so it does not suit a test that put a file of its own
    // there beforehand.
    EXPECT_FALSE(Exists(Folder())) << "the installation folder is left";
    EXPECT_FALSE(plat::reg::KeyExists(setup::kRegistryKey));
    EXPECT_FALSE(Exists(setup::DesktopEntryPath()));
  }
  std::string Reg(const char* name) {
    char buf[512] = {};
    // The zeroed buffer and a length one short of its size keep the text terminated.
    plat::reg::Read(setup::kRegistryKey, name, buf, sizeof buf - 1);
    return buf;
  }

  // Declared first and so destroyed last: the folder outlives the App that works in it.
  testsupport::TempFolder tmp;
  testsupport::FakeDisc disc;
  setup::Options options;
  std::unique_ptr<App> app;
};

TEST_F(SetupTest, FullInstallCopiesTheListedFilesRecordsItAndWritesTheDesktopEntry) {
  // The decoy label comes first and points nowhere, so taking the first disc, or one whose label
  // just begins alike, would fail.
  plat::shell::SetDiscFolders({{"VTULX-other", "/nowhere"}, {"vtulx", tmp.Host("disc")}});
  Start();
  EXPECT_EQ(U(dlg::GetText(app->launcher(), setup::kInstallButton)), "インストール");
  EXPECT_FALSE(dlg::IsEnabled(app->launcher(), setup::kStartButton));
  EXPECT_EQ(U(dlg::GetText(app->install(), setup::kFolderEdit)), tmp.Host("data") + "/ZEFA/");
  Install(tmp.Host("games"), false, {mb::IdOk});
  for (const auto& [rel, content] : disc.files) {
    EXPECT_TRUE(Exists(Folder() + rel)) << rel;
    EXPECT_EQ(tmp.ReadHostFile("games/Veltrane/" + rel), content) << rel;
  }
  // The program is copied from options.program and not from the disc, which is why the file count
  // below is one more than the disc's list.
  EXPECT_EQ(tmp.ReadHostFile("games/Veltrane/Veltrane"), tmp.ReadHostFile("bin/Veltrane"));
  struct stat st{};
  ASSERT_EQ(::stat((Folder() + "Veltrane").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // Items that must not be copied; the disc's program in particular is replaced by the one checked
  // above.
  EXPECT_FALSE(Exists(Folder() + "Veltrane.exe"));
  EXPECT_FALSE(Exists(Folder() + "Bmp/Extra"));
  EXPECT_FALSE(Exists(Folder() + "Bmp/Link.bmp"));
  const int n = static_cast<int>(disc.files.size()) + 1;
  EXPECT_EQ(U(dlg::GetText(app->copy(), setup::kCountText)),
            std::to_string(n) + "ファイル中" + std::to_string(n) + "ファイルコピー完了");
  EXPECT_EQ(Reg("INSTALL"), "FULL");
  EXPECT_EQ(Reg("DIRECTORY"), Folder());
  const std::string entry = tmp.ReadHostFile("data/applications/ZEFA/VELTRANE/VELTRANE.desktop");
  EXPECT_NE(entry.find("Exec=" + plat::shell::DesktopExec(Folder() + "Veltrane") + "\n"), std::string::npos);
  EXPECT_NE(entry.find("Path=" + Folder() + "\n"), std::string::npos);
  const auto boxes = Boxes();
  // Box 0 is the confirmation answered by Install, box 1 the end message.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "インストールが完了しました。");
  EXPECT_EQ(U(hl::MessageBoxes()[1].caption), "終了");
  EXPECT_TRUE(dlg::IsEnabled(app->launcher(), setup::kStartButton));
  EXPECT_EQ(U(dlg::GetText(app->launcher(), setup::kInstallButton)), "削除");
  EXPECT_EQ(hl::ProgressPos(app->copy(), setup::kTotalBar), 100);
  auto manifest = setup::LoadManifest(Folder());
  ASSERT_TRUE(manifest.has_value());
  // The manifest lists the copied files, program included, but not itself; otherwise it would hold
  // n + 1 entries.
  EXPECT_EQ(manifest->size(), static_cast<size_t>(n));
  EXPECT_FALSE(app->Done());
}

TEST_F(SetupTest, MinimalInstallLeavesOutMusicMoviesAndHell) {
  Start();
  // The trailing slash is deliberate: "games/" must lead to the same folder as "games" in the full
  // install.
  Install(tmp.Host("games") + "/", true, {mb::IdOk});
  // Guards the loop below, which would pass without checking anything on an empty list.
  ASSERT_FALSE(disc.fullOnly.empty());
  for (const auto& rel : disc.fullOnly) EXPECT_FALSE(Exists(Folder() + rel)) << rel;
  EXPECT_FALSE(Exists(Folder() + "Bmp/Hell"));
  EXPECT_FALSE(Exists(Folder() + "Movie"));
  EXPECT_TRUE(Exists(Folder() + "Bmp/Map/a.dat"));
  EXPECT_EQ(Reg("INSTALL"), "MIN");
  EXPECT_EQ(U(hl::MessageBoxes()[0].text), tmp.Host("games") + "/にVeltraneフォルダを作成して\nそこへ最小インストールします。よろしいですか？");
}

TEST_F(SetupTest, FreeSpaceBelowTheKindsNeedAsks) {
  struct Case {
    bool minimal;
    std::optional<uint64_t> mb;
    bool asked;
  } cases[] = {{true, 899, true}, {true, 900, false}, {false, 1599, true}, {false, 1600, false}, {false, {}, true}};
  for (const Case& c : cases) {
    // Clears the boxes of the previous case, so the indices below start at 0 again.
    hl::Reset();
    Start();
    plat::shell::SetFreeBytesStub(c.mb ? std::optional<uint64_t>(*c.mb << 20) : std::nullopt);
    // Asked: answer No, nothing happens.
    Install(tmp.Host("games"), c.minimal, {c.asked ? mb::IdNo : mb::IdOk});
    const auto boxes = Boxes();
    if (c.asked) {
      ASSERT_EQ(boxes.size(), 2u);
      EXPECT_EQ(boxes[1], "インストール先のディスク容量が足りません。強行しますか？");
      EXPECT_FALSE(Exists(Folder()));
      EXPECT_TRUE(hl::Find(setup::kInstallTemplate));
    } else {
      ASSERT_EQ(boxes.size(), 2u);
      EXPECT_EQ(boxes[1], "インストールが完了しました。");
      // The next case needs a launcher that offers to install; with the record left, the same
      // button would uninstall.
      stdfs::remove_all(Folder());
      plat::reg::Delete(setup::kRegistryKey, "");
    }
    app.reset();
  }
}

TEST(SetupPercent, FitsAndNeverOverflows) {
  // An empty total gives 0 instead of a division by zero.
  EXPECT_EQ(setup::Percent(0, 0), 0);
  // Rounds down: 99.99999 becomes 99, so 100 is not shown before the end.
  EXPECT_EQ(setup::Percent(9999999, 10000000), 99);
  // 49000000 * 100 is 4900000000, more than 32 bits hold, so the product needs a wider type.
  EXPECT_EQ(setup::Percent(49000000, 50000000), 98);
  EXPECT_EQ(setup::Percent(uint64_t{4} << 32, uint64_t{8} << 32), 50);
}

TEST_F(SetupTest, MissingDiscIsAskedForAndCancelFails) {
  plat::shell::SetDiscFolders({});
  Start();
  // Yes starts the install, and Cancel then answers the request for the disc.
  Install(tmp.Host("games"), false, {mb::IdCancel});
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Discをセットしてください");
  EXPECT_EQ(U(hl::MessageBoxes()[1].caption), "ディスク交換");
  ExpectNothingInstalled();
  EXPECT_TRUE(dlg::Exists(app->install()));
  EXPECT_FALSE(app->Done());
}

TEST_F(SetupTest, DiscAddedAtThePromptGoesOn) {
  plat::shell::SetDiscFolders({});
  // The hook plays the user inserting the disc. The label is in capitals here and in small letters
  // in SetUp, so both spellings must match.
  options.onPump = [this] { plat::shell::SetDiscFolders({{"VTULX", tmp.Host("disc")}}); };
  Start();
  // The first Ok is meant for the disc prompt, the second for the end message.
  Install(tmp.Host("games"), false, {mb::IdOk, mb::IdOk});
  EXPECT_EQ(Boxes().back(), "インストールが完了しました。");
  EXPECT_EQ(Reg("INSTALL"), "FULL");
}

TEST_F(SetupTest, ReadErrorMidFileFailsAndRemovesWhatWasCopied) {
  options.failName = "Update.pac";
  // The read fails partway into Update.pac, so there are both finished files and a partial one to
  // clean up.
  options.failAfter = 1500000;
  Start();
  Install(tmp.Host("games"), false, {mb::IdOk});
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Update.pacのコピーに失敗しました");
  ExpectNothingInstalled();
  EXPECT_FALSE(Exists(Dest() + "Veltrane/Update.pac.part"));
  EXPECT_TRUE(dlg::Exists(app->install()));
}

TEST_F(SetupTest, AbortMidFileStopsAtTheNextChunk) {
  // Round 0 presses the abort button and round 1 closes the window; both must end in the same
  // state.
  for (int how = 0; how < 2; ++how) {
    hl::Reset();
    int seen = 0;
    options.onPump = [this, how, &seen] {
      // The hook also runs while other files are copied, so it waits until the copy page names
      // Update.pac.
      if (U(dlg::GetText(app->copy(), setup::kFileText)).find("Update.pac") == std::string::npos) return;
      // Acts on the first call for this file and just counts later ones. If the copy went on to
      // another chunk, seen would reach 2 and the check below would fail.
      if (++seen != 1) return;
      // Queued before the click, since the abort question opens inside it.
      hl::AnswerMessageBox(mb::IdYes);
      if (how == 0) {
        EXPECT_TRUE(hl::Click(app->copy(), setup::kAbortButton));
      } else {
        hl::Close(app->copy());
      }
    };
    Start();
    Install(tmp.Host("games"), false, {});
    EXPECT_EQ(seen, 1) << "the next chunk was not copied";
    ASSERT_EQ(Boxes().size(), 2u) << how;
    EXPECT_EQ(Boxes()[1], "インストールを中断しますか？");
    ExpectNothingInstalled();
    EXPECT_FALSE(app->Done());
    EXPECT_TRUE(dlg::Exists(app->install()));
    EXPECT_EQ(app->abortFlag(), -1);
    // The hook holds a reference to seen, so the App using it is dropped before seen goes out of
    // scope.
    app.reset();
  }
}

TEST_F(SetupTest, SecondCloseDuringTheCopyEndsSetupAfterTheCleanUp) {
  plat::shell::SetDiscFolders({});
  options.onPump = [this] {
    // One Yes is queued for two closes: the first close asks and uses it, the second ends setup
    // without a question of its own.
    hl::AnswerMessageBox(mb::IdYes);
    hl::Close(app->copy());
    hl::Close(app->copy());
  };
  Start();
  Install(tmp.Host("games"), false, {});
  EXPECT_TRUE(app->Done());
  ExpectNothingInstalled();
}

TEST_F(SetupTest, UsersFileAtATargetNameStopsTheCopyAndStays) {
  // The user's file is in place before the copy, so the clean-up may remove what setup wrote but
  // neither this file nor its folder.
  tmp.WriteHostFile("games/Veltrane/Face.pac", "mine");
  Start();
  Install(tmp.Host("games"), false, {mb::IdOk});
  EXPECT_EQ(Boxes().back(), "Face.pacのコピーに失敗しました");
  EXPECT_EQ(tmp.ReadHostFile("games/Veltrane/Face.pac"), "mine");
  // Checked one by one because the folder itself has to stay for the user's file, which
  // ExpectNothingInstalled would reject.
  EXPECT_FALSE(Exists(Folder() + "Chapter.pac"));
  EXPECT_FALSE(Exists(Folder() + "Bmp"));
  EXPECT_FALSE(Exists(Folder() + std::string(setup::kManifestName)));
  EXPECT_FALSE(plat::reg::KeyExists(setup::kRegistryKey));
}

TEST_F(SetupTest, FailedRecordRemovesTheInstallAndAFailedEntryIsReported) {
  Start();
  // 0 lets no write through, so the record fails after the files were copied and the whole copy
  // has to be undone.
  plat::fs::InjectWriteFailureAfter(0);  // the settings store's next write
  Install(tmp.Host("games"), false, {mb::IdOk});
  // Switched off again, because the second install below runs in the same App and must be able to
  // write its record.
  plat::fs::InjectWriteFailureAfter(-1);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1], "インストール情報を記録できませんでした");
  ExpectNothingInstalled();
  EXPECT_TRUE(dlg::Exists(app->install()));

  // A plain file at this path keeps the entry's folders from being created. Unlike a failed
  // record, this is reported and the install stands.
  tmp.WriteHostFile("data/applications", "a file where the folder goes");
  Install(tmp.Host("games"), false, {mb::IdOk, mb::IdOk});
  // Boxes add up over both installs: two from the first, then confirmation, entry failure and end
  // message, hence the indices 3 and 4.
  ASSERT_EQ(Boxes().size(), 5u);
  EXPECT_EQ(Boxes()[3], "メニューの項目を作成できませんでした");
  EXPECT_EQ(Boxes()[4], "インストールが完了しました。");
  EXPECT_EQ(Reg("DIRECTORY"), Folder());
  EXPECT_TRUE(Exists(Folder() + "Face.pac"));
}

TEST_F(SetupTest, DestinationMustBeAbsolute) {
  Start();
  for (const char* dest : {"", "rel/dir"}) {
    ASSERT_TRUE(hl::Click(app->launcher(), setup::kInstallButton));
    ASSERT_TRUE(hl::Type(app->install(), setup::kFolderEdit, dest));
    // One Ok per round is enough: a bad destination is refused before the confirmation, giving two
    // boxes over two rounds.
    hl::AnswerMessageBox(mb::IdOk);
    ASSERT_TRUE(hl::Click(app->install(), setup::kBeginButton));
    // Returns to the launcher, where the next round presses the install button again.
    ASSERT_TRUE(hl::Click(app->install(), setup::kBackButton));
  }
  ASSERT_EQ(Boxes().size(), 2u);
  // rfind with position 0 matches at the start only, so this tests for a prefix.
  EXPECT_EQ(Boxes()[0].rfind("インストール先は", 0), 0u);
  EXPECT_FALSE(Exists(tmp.Host("rel")));
  // A relative path would be resolved against the working folder and not the temporary one, so
  // both places are checked.
  EXPECT_FALSE(stdfs::exists("rel"));
}

TEST_F(SetupTest, UninstallRefusesFoldersItMustNotEmpty) {
  const std::string home = tmp.Host("home");
  tmp.WriteHostFile("home/Face.pac", "keep");
  tmp.WriteHostFile("home/Setup.manifest", "");
  // The home folder gets a well-formed manifest, so a refusal there must come from what the folder
  // is and not from a missing or broken list.
  auto m = testsupport::ManifestBytes({{"Face.pac", 4}});
  std::ofstream(home + "/Setup.manifest", std::ios::binary).write(reinterpret_cast<const char*>(m.data()),
                                                                    static_cast<std::streamsize>(m.size()));
  tmp.WriteHostFile("bad/Face.pac", "keep");
  tmp.WriteHostFile("bad2/Face.pac", "keep");
  // One path climbs out with "..", the other is absolute although it points into its own folder;
  // both spoil the manifest.
  for (auto [dir, rel] : std::vector<std::pair<std::string, std::string>>{{"bad", "../home/Face.pac"},
                                                                         {"bad2", tmp.Host("bad2/Face.pac")}}) {
    // A valid entry comes first, so removing files while still reading the list would delete
    // Face.pac before the bad path is met.
    auto b = testsupport::ManifestBytes({{"Face.pac", 4}, {rel, 4}});
    std::ofstream(tmp.Host(dir + "/Setup.manifest"), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  ::symlink(home.c_str(), tmp.Host("homelink").c_str());
  // Empty, relative, root, home with and without a slash, home through a symlink, two bad
  // manifests, and a folder with none.
  for (const std::string& dir : {std::string(), std::string("rel/dir"), std::string("/"), home, home + "/",
                                tmp.Host("homelink") + "/", tmp.Host("bad") + "/", tmp.Host("bad2") + "/",
                                tmp.Host("nomanifest") + "/"}) {
    hl::Reset();
    // Writing the record directly makes the launcher take setup for installed, so its button
    // uninstalls; the length includes the terminator.
    plat::reg::Write(setup::kRegistryKey, "DIRECTORY", plat::reg::Type::String, dir.c_str(), dir.size() + 1);
    Start();
    hl::AnswerMessageBox(mb::IdYes);
    hl::AnswerMessageBox(mb::IdOk);
    ASSERT_TRUE(hl::Click(app->launcher(), setup::kInstallButton)) << dir;
    ASSERT_EQ(Boxes().size(), 2u) << dir;
    EXPECT_EQ(Boxes()[1].rfind("インストール先のフォルダが正しくない", 0), 0u) << dir;
    // A refusal keeps the record too, so nothing is half uninstalled.
    EXPECT_TRUE(plat::reg::KeyExists(setup::kRegistryKey)) << dir;
    app.reset();
  }
  EXPECT_EQ(tmp.ReadHostFile("home/Face.pac"), "keep");
  EXPECT_TRUE(Exists(home + "/Setup.manifest"));
  EXPECT_EQ(tmp.ReadHostFile("bad/Face.pac"), "keep");
  EXPECT_EQ(tmp.ReadHostFile("bad2/Face.pac"), "keep");
}

TEST_F(SetupTest, UninstallRemovesWhatItInstalledAndKeepsTheRest) {
  Start();
  Install(tmp.Host("games"), false, {mb::IdOk});
  // Files setup did not install: two in folders of their own, one beside installed files in Bmp,
  // and another program's menu entry.
  tmp.WriteHostFile("games/Veltrane/Save/Config.dat", "cfg");
  tmp.WriteHostFile("games/Veltrane/Replay/r.dat", "r");
  tmp.WriteHostFile("games/Veltrane/Bmp/mine.bmp", "mine");
  tmp.WriteHostFile("data/applications/ZEFA/Other.desktop", "[Desktop Entry]\n");
  hl::AnswerMessageBox(mb::IdYes);
  ASSERT_TRUE(hl::Click(app->launcher(), setup::kInstallButton));
  EXPECT_EQ(Boxes().back(), "アンインストールしますか？");
  EXPECT_EQ(U(hl::MessageBoxes().back().caption), "確認");
  for (const auto& [rel, content] : disc.files) EXPECT_FALSE(Exists(Folder() + rel)) << rel;
  EXPECT_FALSE(Exists(Folder() + "Veltrane"));
  EXPECT_FALSE(Exists(Folder() + std::string(setup::kManifestName)));
  // Folders left empty go as well, while Bmp stays because of mine.bmp.
  EXPECT_FALSE(Exists(Folder() + "Dat"));
  EXPECT_FALSE(Exists(Folder() + "Bmp/Map"));
  EXPECT_EQ(tmp.ReadHostFile("games/Veltrane/Save/Config.dat"), "cfg");
  EXPECT_EQ(tmp.ReadHostFile("games/Veltrane/Replay/r.dat"), "r");
  EXPECT_EQ(tmp.ReadHostFile("games/Veltrane/Bmp/mine.bmp"), "mine");
  EXPECT_TRUE(Exists(tmp.Host("data/applications/ZEFA/Other.desktop")));
  EXPECT_FALSE(Exists(setup::DesktopEntryPath()));
  EXPECT_FALSE(Exists(tmp.Host("data/applications/ZEFA/VELTRANE")));
  EXPECT_FALSE(plat::reg::KeyExists(setup::kRegistryKey));
  EXPECT_EQ(U(dlg::GetText(app->launcher(), setup::kInstallButton)), "インストール");
  EXPECT_FALSE(dlg::IsEnabled(app->launcher(), setup::kStartButton));
}

TEST_F(SetupTest, StartRunsTheGameInItsFolderOrSaysWhyNot) {
  Start();
  // Spaces, quotes and the percent sign have special meaning in an Exec line, so the path survives
  // only when escaped there and parsed back.
  Install(tmp.Host("games") + "/with \"odd\" 100%", false, {mb::IdOk});
  const std::string folder = tmp.Host("games") + "/with \"odd\" 100%/Veltrane/";
  const std::string entry = tmp.ReadHostFile("data/applications/ZEFA/VELTRANE/VELTRANE.desktop");
  const size_t at = entry.find("Exec=");
  ASSERT_NE(at, std::string::npos);
  // Takes the text after the five characters of "Exec=" up to the line's end: with at 20 and the
  // newline at 50, that is 25 characters from 25.
  EXPECT_EQ(plat::shell::ParseDesktopExec(entry.substr(at + 5, entry.find('\n', at) - at - 5)).value_or(""),
            folder + "Veltrane");
  ::rename((folder + "Veltrane").c_str(), (folder + "Gone").c_str());
  // The program has just been renamed away, so the start must fail with a box and leave setup
  // open.
  hl::AnswerMessageBox(mb::IdOk);
  ASSERT_TRUE(hl::Click(app->launcher(), setup::kStartButton));
  EXPECT_EQ(Boxes().back(), folder + "Veltraneを起動できませんでした");
  EXPECT_FALSE(app->Done());
  ::rename((folder + "Gone").c_str(), (folder + "Veltrane").c_str());
  ASSERT_TRUE(hl::Click(app->launcher(), setup::kStartButton));
  EXPECT_TRUE(app->Done());
  std::string seen;
  // The game runs on its own, so its file is polled for up to 10 seconds; it can exist before its
  // line is written, hence the test on the text.
  for (int i = 0; i < 1000 && seen.empty(); ++i) {
    std::ifstream f(folder + "started");
    std::getline(f, seen);
    if (seen.empty()) ::usleep(10000);
  }
  // pwd prints no trailing slash, while folder ends in one.
  EXPECT_EQ(seen + "/", folder);
}

TEST_F(SetupTest, EscapeBeforeInstallingAsksThenCloses) {
  Start();
  hl::AnswerMessageBox(mb::IdYes);
  hl::Close(app->launcher());
  EXPECT_EQ(Boxes().back(), "インストールを中断しますか？");
  // The first close, though answered Yes, leaves setup open; the second ends it with no further
  // answer queued.
  EXPECT_FALSE(app->Done());
  hl::Close(app->launcher());
  EXPECT_TRUE(app->Done());
}

TEST(SetupManifest, RoundTripsAndRefusesPathsThatLeaveTheFolder) {
  // 5 << 33 is 42949672960, which does not fit in 32 bits, so a size cut short would show.
  const std::vector<setup::ManifestEntry> in = {{"Bmp/Map/a.map", 12}, {"Veltrane", uint64_t{5} << 33}};
  std::vector<setup::ManifestEntry> out;
  ASSERT_TRUE(setup::DecodeManifest(setup::EncodeManifest(in), out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].path, "Veltrane");
  EXPECT_EQ(out[1].size, uint64_t{5} << 33);
  // Byte equality with the support writer means the hand-made manifests of the uninstall test are
  // in the real format.
  EXPECT_EQ(testsupport::ManifestBytes({{"Bmp/Map/a.map", 12}, {"Veltrane", uint64_t{5} << 33}}),
            setup::EncodeManifest(in));
  for (const char* bad : {"../x", "/etc/passwd", "a/../b", "a//b", "./a", "a/", "", "a\\b", "a\nb"}) {
    // The good entry before the bad one shows that a refusal empties out instead of leaving the
    // part already decoded.
    EXPECT_FALSE(setup::DecodeManifest(testsupport::ManifestBytes({{"ok", 1}, {bad, 1}}), out)) << bad;
    EXPECT_TRUE(out.empty());
  }
  auto whole = testsupport::ManifestBytes({{"ok", 1}});
  // Cuts the manifest at each length short of the whole, 0 included; every such prefix must be
  // refused.
  for (size_t n = 0; n < whole.size(); ++n)
    EXPECT_FALSE(setup::DecodeManifest(std::span(whole.data(), n), out)) << n;
}

}  // namespace
