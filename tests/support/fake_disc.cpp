/*
 * Lays out a miniature disc on the real file system and returns what an install should make of it.
 * Files are written through Put, and those an install copies are also entered in the result under
 * the lists' spelling, which can differ from the name on the disc. Entries written but not
 * recorded are there to be left out. ManifestBytes is independent of the disc and only encodes its
 * arguments.
 */
#include "tests/support/fake_disc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace testsupport {

namespace {

void Put(const std::string& path, const std::string& content) {
  // Makes each parent folder in turn, starting past a leading '/'. For a folder that exists mkdir
  // just fails, and its result is ignored.
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
  }
  std::ofstream(path, std::ios::binary) << content;
}

void Le32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

FakeDisc WriteFakeDisc(const std::string& root, size_t bigSize) {
  FakeDisc d;
  // (folder as listed, folder on the disc)
  const std::pair<const char*, const char*> folders[] = {
      {"Bmp/BatParts", "BMP/BatParts"}, {"Bmp/Cursor", "BMP/cursor"}, {"Bmp/Effect", "BMP/Effect"},
      {"Bmp/Hell", "BMP/Hell"},         {"Bmp/Map", "BMP/Map"},       {"Bmp/Meka", "BMP/Meka"},
      {"Bmp/Menu", "BMP/Menu"},         {"Dat/BatVoice", "Dat/BatVoice"}, {"Dat/Cpu", "Dat/Cpu"},
      {"Dat/Waza", "Dat/Waza"},         {"Se/Voice", "Se/Voice"},     {"Movie", "Movie"}};
  int n = 0;
  for (const auto& [listed, onDisc] : folders) {
    for (const char* name : {"a.dat", "B.dat"}) {
      // The content names the listed path, and 0 to 6 marks vary the length: Bmp/Effect/a.dat, the
      // fifth file, gets four.
      const std::string content = std::string(listed) + "/" + name + std::string(static_cast<size_t>(n++ % 7), '#');
      Put(root + "/" + onDisc + "/" + name, content);
      d.files[std::string(listed) + "/" + name] = content;
      if (std::string(listed) == "Bmp/Hell" || std::string(listed) == "Movie")
        d.fullOnly.push_back(std::string(listed) + "/" + name);
    }
  }
  // The parent folders' own files (the case of "BMP" on the disc is kept for them).
  for (const char* f : {"Bmp/top.bmp", "Dat/top.dat", "Se/top.wav"}) {
    const std::string rel = f;
    // rfind from position 0 acts as a prefix test: Bmp/top.bmp is written as BMP/top.bmp but
    // recorded as listed.
    Put(root + "/" + (rel.rfind("Bmp/", 0) == 0 ? "BMP/" + rel.substr(4) : rel), rel);
    d.files[rel] = rel;
  }
  Put(root + "/Dat/Empty.dat", "");
  d.files["Dat/Empty.dat"] = "";
  Put(root + "/BMP/Extra/inner.bmp", "not listed");
  (void)!::symlink("top.bmp", (root + "/BMP/Link.bmp").c_str());
  for (const char* f : {"Chapter.pac", "Face.pac", "Font.pac", "Script.pac", "Se_Adv.pac", "Stand.pac", "Table.pac",
                        "Thumbnail.pac", "Visual.pac", "Voice1.pac", "Bgm.pac", "Voice2.pac", "Ulx.pac"}) {
    Put(root + "/" + f, std::string("member of ") + f);
    d.files[f] = std::string("member of ") + f;
  }
  d.fullOnly.push_back("Bgm.pac");
  Put(root + "/bmp_adv.PAC", "adventure pictures");
  d.files["Bmp_adv.pac"] = "adventure pictures";
  std::string big(bigSize, '\0');
  // The bytes climb slightly faster than one per step, so data 256 bytes out of place reads 6
  // higher: 256 * 131 / 128 = 262, modulo 256.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) >> 7);
  Put(root + "/Update.pac", big);
  d.files["Update.pac"] = big;
  Put(root + "/Veltrane.exe", "the disc's own program");
  return d;
}

std::vector<uint8_t> ManifestBytes(const std::vector<std::pair<std::string, uint64_t>>& entries) {
  std::vector<uint8_t> out;
  Le32(out, 0x4E414D56);
  Le32(out, static_cast<uint32_t>(entries.size()));
  for (const auto& [path, size] : entries) {
    Le32(out, static_cast<uint32_t>(path.size()));
    // The path has no end mark; the length before it delimits it. An entry for "a.dat" takes 4 + 5
    // + 8 = 17 bytes.
    out.insert(out.end(), path.begin(), path.end());
    Le32(out, static_cast<uint32_t>(size));
    Le32(out, static_cast<uint32_t>(size >> 32));
  }
  return out;
}

}  // namespace testsupport
