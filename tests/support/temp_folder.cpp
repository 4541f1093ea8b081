/*
 * Creates a uniquely named folder and reads and writes files in it with the standard library. The
 * constructor can make it the process's current folder, and the destructor then goes back before
 * deleting it. The game-file methods turn backslashes into slashes and pass through the host-file
 * ones.
 */
#include "tests/support/temp_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

TempFolder::TempFolder(bool makeCurrent) {
  const char* base = std::getenv("TMPDIR");
  // An unset or relative TMPDIR falls back to /tmp.
  std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/veltrane-test-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable buffer with its own terminator.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // The canonical spelling, so that it compares equal to what getcwd reports.
  path_ = std::filesystem::canonical(buf.data()).string();
  if (makeCurrent) {
    oldCwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // An empty oldCwd_ means the folder was never changed. The error_code forms keep these calls
  // from throwing out of the destructor.
  if (!oldCwd_.empty()) std::filesystem::current_path(oldCwd_, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::WriteHostFile(const std::string& rel, const std::string& content) const {
  std::filesystem::path p = Host(rel);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string TempFolder::ReadHostFile(const std::string& rel) const {
  // A file that can't be opened reads as an empty string, not an error.
  std::ifstream f(Host(rel), std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string TempFolder::HostRel(std::string gamePath) {
  for (char& c : gamePath)
    if (c == '\\') c = '/';
  return gamePath;
}

void TempFolder::WriteGameFile(const std::string& gamePath, const std::vector<uint8_t>& data) const {
  WriteHostFile(HostRel(gamePath), std::string(data.begin(), data.end()));
}

std::vector<uint8_t> TempFolder::ReadGameFile(const std::string& gamePath) const {
  const std::string s = ReadHostFile(HostRel(gamePath));
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace testsupport
