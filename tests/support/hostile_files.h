// Files a reader must refuse without hanging, crashing or losing data: a huge
// sparse file, a FIFO, a folder, a file that cannot be read (an injected
// open failure always, mode 000 as well when the tests do not run as root),
// and links: one to nothing and one to a regular file (neither is followed).
#pragma once
#include <string>
#include <vector>

namespace testsupport {

enum class Hostile { Huge, Fifo, Folder, Unreadable, ModeZero, DanglingLink, FileLink };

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
// Whether the kind is a link (refused as "not a regular file").
bool IsLink(Hostile kind);
// Ends an injected failure, gives a mode-000 file its mode back and removes
// what was made (a link's target included).
void ClearHostile(const std::string& hostPath);

}  // namespace testsupport
