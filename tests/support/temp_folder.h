// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes. Optionally the process's current folder while it
// lives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class TempFolder {
 public:
  explicit TempFolder(bool makeCurrent = false);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + rel
  std::string Host(const std::string& rel) const { return path_ + "/" + rel; }
  // Creates a file (and its folders) directly on the host, bypassing plat::fs.
  void WriteHostFile(const std::string& rel, const std::string& content) const;
  std::string ReadHostFile(const std::string& rel) const;
  // A game path ("A\B\x") as the host's relative path (A/B/x).
  static std::string HostRel(std::string gamePath);
  // The file at a game path, written or read directly on the host.
  void WriteGameFile(const std::string& gamePath, const std::vector<uint8_t>& data) const;
  std::vector<uint8_t> ReadGameFile(const std::string& gamePath) const;

 private:
  std::string path_;
  std::string oldCwd_;
};

}  // namespace testsupport
