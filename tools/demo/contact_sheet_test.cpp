// Runs the contact sheet tool on small pictures and reads back its PNG.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Runs the contact sheet executable as a separate process and checks its exit status, its error
// text and the picture it leaves. Each test writes small PPM inputs into the fixture's own folder,
// passes their paths to Sheet, then either decodes sheet.png with ReadPng or checks that no such
// file exists. ReadPng walks the PNG chunks itself and uses zlib just for CRCs and inflating, so
// the tool's encoder is not checked against its own code.
struct Outcome {
  int status;
  std::string err;
};

class ContactSheetTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time in separate folders; the
    // remove_all below clears what an earlier process with the same id may have left.
    dir = fs::temp_directory_path() / ("contact_sheet_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool opens it.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // The length of rgb is not compared with w * h * 3; the short.ppm case relies on that to build a
  // truncated picture.
  static std::string Ppm(int w, int h, const Bytes& rgb) {
    return "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + std::string(rgb.begin(), rgb.end());
  }
  Outcome Sheet(const std::vector<std::string>& inputs) {
    std::string cmd = std::string(CONTACT_SHEET_EXE) + " " + (dir / "sheet.png").string();
    for (const std::string& in : inputs) cmd += " " + in;
    const fs::path err = dir / "err";
    const int raw = std::system((cmd + " 2>" + err.string()).c_str());
    std::ifstream e(err);
    // A tool that did not exit normally, for example one killed by a signal, gives -1, which
    // matches no status the tests expect.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(std::istreambuf_iterator<char>(e), {})};
  }

  fs::path dir;
};

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The PNG's size and its unpacked rows (filter byte and RGB each); checks the
// signature, every chunk's CRC and the RGB header.
void ReadPng(const fs::path& path, uint32_t& w, uint32_t& h, Bytes& rows) {
  std::ifstream in(path, std::ios::binary);
  const Bytes png((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(png.size(), 8u);
  ASSERT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  Bytes idat;
  bool ended = false;
  for (size_t at = 8; at < png.size();) {
    // 12 bytes is the smallest chunk: length, type and CRC of four bytes each, with no data.
    ASSERT_LE(at + 12, png.size());
    const uint32_t len = Be32(&png[at]);
    ASSERT_LE(at + 12 + len, png.size());
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    const uint8_t* data = &png[at + 8];
    // The CRC covers the type and the data but not the length field, hence the start at at + 4 and
    // the len + 4 bytes.
    EXPECT_EQ(Be32(data + len), crc32(0, &png[at + 4], len + 4)) << type;
    if (type == "IHDR") {
      ASSERT_EQ(len, 13u);
      w = Be32(data), h = Be32(data + 4);
      EXPECT_EQ(Bytes(data + 8, data + 13), (Bytes{8, 2, 0, 0, 0}));
    } else if (type == "IDAT") {
      idat.insert(idat.end(), data, data + len);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + len;
  }
  ASSERT_TRUE(ended);
  // The buffer has exactly the expected size, 7 bytes for a 2x1 picture, so a longer stream makes
  // uncompress fail and a shorter one fails the size check.
  rows.assign(static_cast<size_t>(w * 3 + 1) * h, 0xEE);
  uLongf size = rows.size();
  ASSERT_EQ(uncompress(rows.data(), &size, idat.data(), idat.size()), Z_OK);
  ASSERT_EQ(size, rows.size());
}

TEST_F(ContactSheetTest, ShotsSitSideBySideAtHalfSize) {
  // Each 2x2 shot becomes the mean of its four pixels (rounded).
  const std::string a = Write("a.ppm", Ppm(2, 2, {10, 20, 30, 30, 40, 50, 50, 60, 70, 70, 80, 92}));
  const std::string b = Write("b.ppm", Ppm(2, 2, {255, 0, 1, 255, 0, 2, 255, 0, 2, 255, 0, 2}));
  const Outcome r = Sheet({a, b});
  ASSERT_EQ(r.status, 0) << r.err;
  uint32_t w = 0, h = 0;
  Bytes rows;
  ReadPng(dir / "sheet.png", w, h, rows);
  EXPECT_EQ(w, 2u);
  EXPECT_EQ(h, 1u);
  // The leading 0 is the row's filter byte. The first shot's blue shows the rounding: 30 + 50 + 70
  // + 92 = 242, and (242 + 2) / 4 = 61.
  EXPECT_EQ(rows, (Bytes{0, 40, 50, 61, 255, 0, 2}));
}

TEST_F(ContactSheetTest, GridWrapsAfterFourColumns) {
  // Five 3x3 shots: cells of 2x2, four columns, two rows; the empty cells black.
  std::vector<std::string> shots;
  for (int k = 0; k < 5; ++k) shots.push_back(Write(std::to_string(k) + ".ppm", Ppm(3, 3, Bytes(27, 100))));
  const Outcome r = Sheet(shots);
  ASSERT_EQ(r.status, 0) << r.err;
  uint32_t w = 0, h = 0;
  Bytes rows;
  ReadPng(dir / "sheet.png", w, h, rows);
  EXPECT_EQ(w, 8u);
  EXPECT_EQ(h, 4u);
  const size_t stride = w * 3 + 1;
  EXPECT_EQ(rows[2 * stride + 1], 100);  // the fifth shot, first row of the second row of cells
  // Two pixels further right begins the cell beside the fifth shot, which no shot fills.
  EXPECT_EQ(rows[2 * stride + 1 + 2 * 3], 0);
}

TEST_F(ContactSheetTest, BadInputIsNamedAndWritesNothing) {
  const std::string good = Write("good.ppm", Ppm(2, 2, Bytes(12, 7)));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"text.ppm", "not a picture"},
      {"plain.ppm", "P3\n1 1\n255\n0 0 0\n"},
      {"short.ppm", Ppm(2, 2, Bytes(11, 7))},
      {"wide.ppm", Ppm(4, 2, Bytes(24, 7))},
      {"deep.ppm", "P6\n1 1\n65535\n" + std::string(6, '\0')},
      {"noheader.ppm", "P6\n2"},
  };
  for (const auto& c : cases) {
    const Outcome r = Sheet({good, Write(c.name, c.bytes)});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find(c.name), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(fs::exists(dir / "sheet.png")) << c.name;
  }
  const Outcome missing = Sheet({(dir / "none.ppm").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("none.ppm"), std::string::npos) << missing.err;
  EXPECT_NE(Sheet({}).status, 0);
}

}  // namespace
