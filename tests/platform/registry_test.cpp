/*
 * Tests the settings store, which keeps typed values under a key path and a name in one file. The
 * fixture points the store at a temporary folder; the tests then go through Write, Read, Delete
 * and KeyExists, and in places look at the file itself. The last test skips the fixture and feeds
 * bytes from Serialize straight to Parse, to show that damaged input is refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "tests/support/temp_folder.h"

namespace reg = plat::reg;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { reg::SetStoreFolder(tmp.Host("config/veltrane")); }
  // The injected failure and the store folder are global, so both are reset here, where a test
  // that stopped at a failed assertion also passes.
  void TearDown() override {
    plat::fs::InjectWriteFailureAfter(-1);
    reg::SetStoreFolder("");
  }
  testsupport::TempFolder tmp;
};

const std::string kKey = "Software\\ZEFA\\VT_T01\\Data";

TEST_F(RegistryTest, ValuesRoundTrip) {
  EXPECT_EQ(reg::StorePath(), tmp.Host("config/veltrane/registry"));
  uint8_t rect[16];
  for (int i = 0; i < 16; ++i) rect[i] = static_cast<uint8_t>(i * 17);  // includes 0x00 and 0xFF
  ASSERT_TRUE(reg::Write(kKey, "WndRect", reg::Type::Binary, rect, sizeof rect));
  uint32_t mode = 1;
  ASSERT_TRUE(reg::Write(kKey, "WndMode", reg::Type::Dword, &mode, 4));
  // The size of a string counts its closing zero: '/', 'g' and 0 make 3.
  ASSERT_TRUE(reg::Write("Software\\ZEFA\\Veltrane", "DIRECTORY", reg::Type::String, "/g\0", 3));

  uint8_t got[16] = {};
  size_t size = 0;
  reg::Type type{};
  // Keys and names ignore case and stray separators.
  ASSERT_TRUE(reg::Read("\\software\\zefa\\vt_t01\\\\DATA\\", "wndrect", got, sizeof got, &size, &type));
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(type, reg::Type::Binary);
  EXPECT_EQ(std::memcmp(got, rect, 16), 0);

  // A short buffer takes what fits and learns the stored size.
  uint8_t small[4] = {};
  ASSERT_TRUE(reg::Read(kKey, "WndRect", small, sizeof small, &size));
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(std::memcmp(small, rect, 4), 0);

  // Overwrite keeps one value.
  mode = 0;
  // The name differs from WndMode in case alone, so this must change the value already there and
  // not add a second one.
  ASSERT_TRUE(reg::Write(kKey, "WNDMODE", reg::Type::Dword, &mode, 4));
  uint32_t m = 7;
  ASSERT_TRUE(reg::Read(kKey, "WndMode", &m, 4, &size, &type));
  EXPECT_EQ(m, 0u);
  EXPECT_EQ(type, reg::Type::Dword);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(plat::fs::ReadAll(reg::StorePath(), bytes, size_t{1} << 30));
  std::vector<reg::store::Value> values;
  ASSERT_TRUE(reg::store::Parse(bytes.data(), bytes.size(), values));
  // WndRect, WndMode and DIRECTORY. A duplicate made by the overwrite would give 4.
  EXPECT_EQ(values.size(), 3u);

  EXPECT_FALSE(reg::Read(kKey, "Missing", got, sizeof got));
  EXPECT_FALSE(reg::Read("Software\\Other", "WndMode", got, sizeof got));
  EXPECT_FALSE(reg::Write("", "x", reg::Type::Dword, &mode, 4));
}

TEST_F(RegistryTest, DeleteValueAndKeyWithSubKeys) {
  uint32_t v = 5;
  ASSERT_TRUE(reg::Write("A\\B", "x", reg::Type::Dword, &v, 4));
  ASSERT_TRUE(reg::Write("A\\B", "y", reg::Type::Dword, &v, 4));
  ASSERT_TRUE(reg::Write("A\\B\\C", "z", reg::Type::Dword, &v, 4));
  // A\BB begins with the text A\B but is no sub-key of it. Matching has to stop at a separator, or
  // the delete below would take this value too.
  ASSERT_TRUE(reg::Write("A\\BB", "w", reg::Type::Dword, &v, 4));

  EXPECT_TRUE(reg::KeyExists("a\\b"));
  EXPECT_TRUE(reg::KeyExists("A"));  // through its sub-keys
  EXPECT_FALSE(reg::KeyExists("A\\B\\C\\D"));
  EXPECT_FALSE(reg::KeyExists("A\\BBB"));
  EXPECT_TRUE(reg::Delete("a\\b", "X"));
  EXPECT_FALSE(reg::Read("A\\B", "x", &v, 4));
  EXPECT_TRUE(reg::Read("A\\B", "y", &v, 4));
  EXPECT_FALSE(reg::Delete("A\\B", "x"));  // already gone

  // Takes the remaining y and also z in the sub-key, as the next two reads show.
  EXPECT_TRUE(reg::Delete("A\\B", ""));
  EXPECT_FALSE(reg::Read("A\\B", "y", &v, 4));
  EXPECT_FALSE(reg::Read("A\\B\\C", "z", &v, 4));
  EXPECT_TRUE(reg::Read("A\\BB", "w", &v, 4));  // a sibling with the same prefix stays
  EXPECT_FALSE(reg::KeyExists("A\\B"));
}

TEST_F(RegistryTest, CorruptStoreReadsAsEmptyAndIsReplaced) {
  tmp.WriteHostFile("config/veltrane/registry", "VREG\x01\x00\x00\x00garbage");
  uint32_t v = 0;
  // A damaged store counts as having no values, so this read fails and the write below may replace
  // the file.
  EXPECT_FALSE(reg::Read(kKey, "WndMode", &v, 4));
  v = 1;
  ASSERT_TRUE(reg::Write(kKey, "WndMode", reg::Type::Dword, &v, 4));
  // Cleared so that the 1 checked below can only come from the store.
  v = 0;
  ASSERT_TRUE(reg::Read(kKey, "WndMode", &v, 4));
  EXPECT_EQ(v, 1u);
}

TEST_F(RegistryTest, FailedWriteKeepsTheStore) {
  uint32_t v = 1;
  ASSERT_TRUE(reg::Write(kKey, "WndMode", reg::Type::Dword, &v, 4));
  plat::fs::InjectWriteFailureAfter(10);
  v = 2;
  // The failed write must change neither the file nor what later reads return: the old 1 is still
  // found, not 2.
  EXPECT_FALSE(reg::Write(kKey, "WndMode", reg::Type::Dword, &v, 4));
  v = 0;
  ASSERT_TRUE(reg::Read(kKey, "WndMode", &v, 4));
  EXPECT_EQ(v, 1u);
}

TEST(RegistryStore, RejectsEveryTruncationAndBitFlip) {
  reg::store::Value a{"K\\Sub", "name", reg::Type::Binary, {0, 1, 2, 0xFF}};
  reg::store::Value b{"K", "s", reg::Type::String, {'h', 'i', 0}};
  const std::vector<uint8_t> bytes = reg::store::Serialize({a, b});
  std::vector<reg::store::Value> out;
  ASSERT_TRUE(reg::store::Parse(bytes.data(), bytes.size(), out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, a.key);
  EXPECT_EQ(out[0].data, a.data);
  EXPECT_EQ(out[1].type, reg::Type::String);

  // Cuts at every length from 0 up to one byte short. A failed Parse also has to leave the output
  // empty, so the two values of the good parse above must be gone.
  for (size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_FALSE(reg::store::Parse(bytes.data(), n, out)) << n;
    EXPECT_TRUE(out.empty());
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::vector<uint8_t> bad = bytes;
    // Flips one bit in one byte of a fresh copy, so each byte in turn is the sole damage and none
    // may go unnoticed.
    bad[i] ^= 0x20;
    EXPECT_FALSE(reg::store::Parse(bad.data(), bad.size(), out)) << i;
  }
  std::vector<uint8_t> longer = bytes;
  // Bytes after the end are refused as well: the length must match exactly.
  longer.push_back(0);
  EXPECT_FALSE(reg::store::Parse(longer.data(), longer.size(), out));
  EXPECT_FALSE(reg::store::Parse(nullptr, 0, out));
}

}  // namespace
