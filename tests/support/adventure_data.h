// Writes the data the adventure start-up needs into a folder: one folder per
// archive row (the archives of the game as loose files), the ten info tables
// in "Table" and the title scenario "Title.bin" in "Script".
#pragma once
#include <string>
#include <vector>

namespace testsupport {

struct AdventureData {
  // Assembler source of "Title.bin" (see script_assembler.h); empty: no file.
  std::string titleScript = "@0:\n host 1 0\n end\n";
  // Rows not written (nor their members when the row holds them).
  std::vector<std::string> leaveOut;
  // The rows as ".pac" files in place of folders.
  bool asPac = false;
};

// Every archive row in the order the start-up opens them (rows of several
// groups appear once).
const std::vector<std::string>& AdventureArchiveRows();

// Writes into the host folder; false when something cannot be written.
bool WriteAdventureData(const std::string& hostFolder, const AdventureData& data = {});

}  // namespace testsupport
