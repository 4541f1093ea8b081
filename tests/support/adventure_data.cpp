/*
 * Collects the members of each archive row in memory first, then writes the rows one by one, as
 * folders or as ".pac" files. Rows without members are still written, empty, so that the start-up
 * finds them. The first failed write ends the work and leaves the earlier rows in place.
 */
#include "tests/support/adventure_data.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "adventure/settings/info_tables.h"
#include "tests/support/pac_writer.h"
#include "tests/support/script_assembler.h"

namespace testsupport {

namespace {

bool WriteHost(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // The error code is not looked at: if the folder is missing, opening the file fails and the
  // result shows it.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

const std::vector<std::string>& AdventureArchiveRows() {
  static const std::vector<std::string> rows = {"Update", "Voice1",  "Voice2", "Stand", "Face",  "Chapter",
                                                "Ulx",    "Thumbnail", "Bgm",  "Movie", "Bmp_adv", "Script",
                                                "Font",   "Visual",  "Table",  "Se",    "Se_Adv"};
  return rows;
}

bool WriteAdventureData(const std::string& hostFolder, const AdventureData& data) {
  std::map<std::string, std::vector<std::pair<std::string, std::vector<uint8_t>>>> members;
  for (int id = 0; id < kInfoTableCount; ++id) {
    // Each table is a single zero-filled record of the size its description asks for.
    const InfoTableDesc& d = InfoTable(id);
    members["Table"].push_back({d.member, std::vector<uint8_t>(d.recordSize, 0)});
  }
  if (!data.titleScript.empty()) members["Script"].push_back({"Title.bin", AssembleScriptBytes(data.titleScript)});

  const std::filesystem::path root(hostFolder);
  for (const std::string& row : AdventureArchiveRows()) {
    if (std::find(data.leaveOut.begin(), data.leaveOut.end(), row) != data.leaveOut.end()) continue;
    if (data.asPac) {
      PacWriter pac;
      // operator[] adds an empty list for a row that has no members, which gives an empty archive.
      for (const auto& m : members[row]) pac.Add(m.first, m.second);
      if (!WriteHost(root / (row + ".pac"), pac.Build())) return false;
      continue;
    }
    std::error_code ec;
    // Created here because WriteHost makes folders for members only, and a row may have none.
    std::filesystem::create_directories(root / row, ec);
    if (ec) return false;
    for (const auto& m : members[row])
      if (!WriteHost(root / row / m.first, m.second)) return false;
  }
  return true;
}

}  // namespace testsupport
