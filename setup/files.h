// What setup installs and how it keeps track: the two file lists, the
// manifest of the files it wrote, folder checks and the removal.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

enum class Kind { Full = 0, Minimal = 1 };

// Entries in order: "*N" switches to disc N, "X\" is every file directly in
// folder X, anything else one file; relative to the disc's root.
const std::vector<std::string>& FileList(Kind kind);
// Volume label of disc N (1-4).
const char* DiscLabel(int disc);
// The list entry that installs the program beside setup instead of the disc's.
inline constexpr std::string_view kProgramEntry = "Veltrane.exe";
inline constexpr std::string_view kProgramName = "Veltrane";

// Percentage of a file copied so far (sizes above 10,000,000 bytes divided
// first, so nothing overflows).
int Percent(uint64_t pos, uint64_t size);

// The manifest in the installation folder: every file the copy completed
// (path relative to the folder, '/'-separated) with its size.
inline constexpr std::string_view kManifestName = "Setup.manifest";
struct ManifestEntry {
  std::string path;
  uint64_t size = 0;
};
std::vector<uint8_t> EncodeManifest(const std::vector<ManifestEntry>& entries);
// False when the bytes are not a whole manifest or a path could leave the
// folder (absolute, empty, "." or ".." parts, control characters).
bool DecodeManifest(std::span<const uint8_t> bytes, std::vector<ManifestEntry>& out);
bool IsSafeRelative(std::string_view path);

// Reads the manifest of an installation folder (nothing when missing or bad).
std::optional<std::vector<ManifestEntry>> LoadManifest(const std::string& folder);
// Writes a file through a temporary one renamed over it.
bool ReplaceFile(const std::string& path, std::span<const uint8_t> data);

// An installation folder fit to write into or remove from: absolute, neither
// the root nor the home folder (links resolved). Empty when refused.
bool IsAcceptableFolder(const std::string& folder);

// Removes what the manifest of `folder` lists (regular files reached through
// no linked folder), then the folders of those files that are left empty,
// the manifest and the folder when empty. ".part" files of the listed names
// go too, and `alsoFolders` (relative) when empty. False (nothing removed)
// when the folder is refused or has no manifest.
bool RemoveInstallation(const std::string& folder, const std::vector<std::string>& alsoFolders = {});
// The folders of a file list, '/'-separated.
std::vector<std::string> ListFolders(Kind kind);

// Copies an open source of `size` bytes to an open destination in chunks of
// `chunk` bytes, calling `between(pos)` after each full chunk (false stops the
// copy). Done only when the source ended at exactly `size` bytes; tests make
// the source end early, as a failed read would, after `failAt` bytes.
enum class CopyResult { Done, Failed, Stopped };
CopyResult CopyChunks(int in, int out, uint64_t size, size_t chunk, const std::function<bool(uint64_t)>& between,
                      uint64_t failAt = UINT64_MAX);

// "a/b/" + "c": joins with one '/'.
std::string Join(const std::string& folder, std::string_view rel);
std::string WithSlash(std::string folder);

}  // namespace setup
