// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes. Optionally the process's current folder while it
// lives.
#pragma once
#include <string>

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

 private:
  std::string path_;
  std::string oldCwd_;
};

}  // namespace testsupport
