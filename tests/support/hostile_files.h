// Files a reader must refuse without hanging, crashing or losing data: a huge
// sparse file, a FIFO, a folder, and a file that cannot be read (an injected
// open failure always, mode 000 as well when the tests do not run as root).
#pragma once
#include <string>
#include <vector>

namespace testsupport {

enum class Hostile { Huge, Fifo, Folder, Unreadable, ModeZero };

struct HostileKind {
  Hostile kind;
  const char* name;
};

// Every kind this process can make (mode 000 keeps nothing from root).
std::vector<HostileKind> HostileKinds();

// Puts the hostile kind at hostPath (folders made as needed); an unreadable
// file holds `content`. False when it could not be made.
bool MakeHostile(Hostile kind, const std::string& hostPath, const std::string& content = "kept");
// True when hostPath is still what MakeHostile left there (not replaced).
bool StillHostile(Hostile kind, const std::string& hostPath, const std::string& content = "kept");
// Ends an injected failure and gives a mode-000 file its mode back.
void ClearHostile(const std::string& hostPath);

}  // namespace testsupport
