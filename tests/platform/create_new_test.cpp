#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {

// An exclusive create writes only where no file of the name exists, in any
// case of its letters.
TEST(CreateNew, WritesOnlyWhereNothingExists) {
  testsupport::TempFolder folder(true);
  plat::fs::FlushCache();
  ASSERT_TRUE(plat::fs::CreateNew("new.bin", "abc", 3));
  EXPECT_EQ(folder.ReadHostFile("new.bin"), "abc");
  folder.WriteHostFile("Old.BIN", "keep");
  EXPECT_FALSE(plat::fs::CreateNew("old.bin", "xyz", 3));
  EXPECT_EQ(plat::fs::LastErrorCode(), plat::fs::Error::Exists);
  EXPECT_EQ(folder.ReadHostFile("Old.BIN"), "keep");
  EXPECT_FALSE(plat::fs::CreateNew("missing\\folder.bin", "x", 1));
  EXPECT_EQ(plat::fs::LastErrorCode(), plat::fs::Error::CreateFailed);
  EXPECT_STREQ(plat::fs::LastError(), "cannot be created");
}

// A write cut short leaves nothing under the name, nor a temporary file.
TEST(CreateNew, AFailedWriteLeavesNothing) {
  testsupport::TempFolder folder(true);
  plat::fs::FlushCache();
  plat::fs::InjectWriteFailureAfter(2);
  EXPECT_FALSE(plat::fs::CreateNew("new.bin", "abcdef", 6));
  EXPECT_EQ(plat::fs::LastErrorCode(), plat::fs::Error::WriteFailed);
  EXPECT_EQ(plat::fs::ListDir("."), std::vector<std::string>{});
  ASSERT_TRUE(plat::fs::CreateNew("new.bin", "abcdef", 6));
  EXPECT_EQ(folder.ReadHostFile("new.bin"), "abcdef");
  EXPECT_EQ(plat::fs::ListDir("."), std::vector<std::string>{"new.bin"});
}

}  // namespace
