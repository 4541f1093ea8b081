// Shell services: volumes (game discs) found by their label.
//
// The game finds its disc by volume label. Volumes are looked up, in order:
//   1. the list set by SetDiscFolders() (tests, and callers that know better);
//   2. the environment variable VELTRANE_DISCS, for a machine without a disc
//      drive or with the disc copied to a folder:
//          VELTRANE_DISCS="VTULX=/home/me/discs/one;VT2=/home/me/discs/two"
//      entries separated by ';', each LABEL=FOLDER (the folder is a host path);
//   3. the optical media mounted on the machine (iso9660 and udf file systems in
//      /proc/self/mountinfo, in the order listed there), labelled through the
//      links in /dev/disk/by-label.
// Labels are compared ignoring ASCII case. The headless backend looks at the
// settable list only, so tests see exactly the discs they set.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::shell {

struct Volume {
  std::string label;
  std::string root;  // host folder, always ending with '/'
};

// Replaces the settable list (an empty list clears it). Roots are given as host
// folders; a missing trailing '/' is added.
void SetDiscFolders(std::vector<Volume> volumes);

// Every volume in lookup order (settable list, VELTRANE_DISCS, mounted media).
std::vector<Volume> ListVolumes();

// Root of the first volume whose label equals `label` ignoring case.
std::optional<std::string> FindVolumeByLabel(std::string_view label);

// The pieces of the lookup, exposed for tests.
namespace detail {
// Parses "LABEL=/path;LABEL2=/path2"; malformed entries are skipped.
std::vector<Volume> ParseDiscList(std::string_view text);
// Undoes the "\x20" escapes of /dev/disk/by-label link names.
std::string DecodeHexEscapes(std::string_view name);
// Undoes the "\040" escapes of /proc/self/mountinfo fields.
std::string DecodeOctalEscapes(std::string_view field);
// Optical volumes of a mountinfo text whose source device has a link in the
// by-label folder (device paths compared after resolving links).
std::vector<Volume> ScanMountedMedia(std::string_view mountinfo, const std::string& byLabelDir);
}  // namespace detail

}  // namespace plat::shell
