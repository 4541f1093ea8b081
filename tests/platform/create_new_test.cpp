#include <gtest/gtest.h>

#include <string>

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
}

}  // namespace
