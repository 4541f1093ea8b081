/*
 * Reads and writes packed little-endian fields through ByteReader and ByteWriter. The reader tests
 * fix how the cursor and the lasting failure state behave at the end of the data, and the writer
 * test reads its own output back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/bytes.h"

namespace {

TEST(ByteReaderTest, ReadsFieldsLittleEndianAndStopsStickyAtTheEnd) {
  const uint8_t data[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0xF2, 0xFF, 0xFE};
  plat::ByteReader r(data, sizeof data);
  EXPECT_EQ(r.U8(), 0x01);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.U32(), 0xF2345678u);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Remaining(), 2u);
  EXPECT_EQ(r.I32(), 0);  // overrun: zero, and the cursor does not move
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.Pos(), 7u);
  EXPECT_EQ(r.I16(), 0);  // sticky: even a read that would fit fails now
  EXPECT_FALSE(r.Ok());
}

TEST(ByteReaderTest, TextFieldsSubReadersAndSeeks) {
  const uint8_t data[] = {'a', 'b', 'c', 0, 'x', 'd', 'e', 'f', 'g', 7, 8};
  plat::ByteReader r(data, sizeof data);
  char small[3];
  // The cursor passes all 5 bytes of the field, although only two letters fit, so the next field
  // starts at 'd'.
  EXPECT_TRUE(r.Text(small, sizeof small, 5));  // cut at cap - 1
  EXPECT_STREQ(small, "ab");
  char full[8];
  EXPECT_TRUE(r.Text(full, sizeof full, 4));  // a field with no NUL ends at its size
  EXPECT_STREQ(full, "defg");
  plat::ByteReader sub = r.Sub(2);
  EXPECT_EQ(sub.U16(), 0x0807);
  EXPECT_TRUE(r.AtEnd());
  // Asking for a sub-reader past the end fails the parent as well.
  EXPECT_FALSE(r.Sub(1).Ok());
  EXPECT_FALSE(r.Ok());

  plat::ByteReader s(data, sizeof data);
  EXPECT_FALSE(s.Seek(sizeof data + 1));
  EXPECT_FALSE(s.Ok());
  plat::ByteReader empty;
  // A length of 0 is no overrun, even without data.
  EXPECT_TRUE(empty.Span(0).empty());
  EXPECT_TRUE(empty.Ok());
  uint8_t out[2] = {9, 9};
  EXPECT_FALSE(empty.Bytes(out, 2));
  // A failed read clears the output instead of leaving the 9.
  EXPECT_EQ(out[0], 0);
}

TEST(ByteWriterTest, WritesWhatTheReaderReads) {
  std::vector<uint8_t> bytes;
  plat::ByteWriter w(bytes);
  w.I16(-2);
  w.U32(0xA1B2C3D4u);
  w.Text("name", 4);  // cut to 3 and a NUL
  w.Text("ab", 4);
  // 2 + 4 + 4 + 4: text fills its field width.
  ASSERT_EQ(bytes.size(), 14u);
  plat::ByteReader r(bytes.data(), bytes.size());
  EXPECT_EQ(r.I16(), -2);
  EXPECT_EQ(r.U32(), 0xA1B2C3D4u);
  char t[8];
  r.Text(t, sizeof t, 4);
  EXPECT_STREQ(t, "nam");
  r.Text(t, sizeof t, 4);
  EXPECT_STREQ(t, "ab");
  EXPECT_TRUE(r.AtEnd() && r.Ok());
}

}  // namespace
