// Writes the demo's install disc: the demo folder as the disc's root, with
// every folder setup's full list names present (empty where the demo has
// nothing for it) and every file it names checked to be there, so setup can
// install the demo from it and the installed game, with the disc mounted,
// finds the rows it leaves on the disc.
//   veltrane_demo_disc DEMO_FOLDER DISC_FOLDER
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "setup/files.h"

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The path below `root` whose parts match `rel`'s ('\'-separated) ignoring
// case, as setup matches names on a disc; the parts not found are appended
// as spelt. `found` tells whether every part was there.
fs::path Resolve(const fs::path& root, const std::string& rel, bool& found) {
  fs::path p = root;
  found = true;
  size_t i = 0;
  while (i < rel.size()) {
    size_t j = rel.find('\\', i);
    if (j == std::string::npos) j = rel.size();
    const std::string part = rel.substr(i, j - i);
    std::string match;
    std::error_code ec;
    if (found && fs::is_directory(p, ec))
      for (const auto& e : fs::directory_iterator(p, ec))
        if (SameIgnoringCase(e.path().filename().string(), part)) {
          match = e.path().filename().string();
          break;
        }
    if (match.empty()) {
      found = false;
      match = part;
    }
    p /= match;
    i = j + 1;
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DEMO_FOLDER DISC_FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path demo = argv[1], disc = argv[2];
  std::error_code ec;
  fs::remove_all(disc, ec);
  fs::copy(demo, disc, fs::copy_options::recursive, ec);
  if (ec) {
    std::fprintf(stderr, "cannot copy %s to %s: %s\n", argv[1], argv[2], ec.message().c_str());
    return 1;
  }
  // Saves and settings of a game played in the demo folder are not the disc's.
  for (const char* kept : {"Save", "Replay"}) fs::remove_all(disc / kept, ec);
  int missing = 0;
  for (const std::string& entry : setup::FileList(setup::Kind::Full)) {
    if (entry.empty() || entry[0] == '*' || entry == setup::kProgramEntry) continue;
    const bool folder = entry.back() == '\\';
    const std::string rel = folder ? entry.substr(0, entry.size() - 1) : entry;
    bool found = false;
    const fs::path p = Resolve(disc, rel, found);
    if (folder && !found) {
      if (!fs::create_directories(p, ec) && ec) {
        std::fprintf(stderr, "cannot make %s: %s\n", p.c_str(), ec.message().c_str());
        return 1;
      }
    } else if (!folder && (!found || !fs::is_regular_file(p, ec))) {
      std::fprintf(stderr, "the demo has no %s, which setup installs\n", entry.c_str());
      ++missing;
    }
  }
  return missing ? 1 : 0;
}
