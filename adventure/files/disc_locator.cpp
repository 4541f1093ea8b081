/*
 * Turns the platform's optional volume lookup into a flag and a root string.
 */
#include "adventure/files/disc_locator.h"

#include "platform/shell.h"

bool AdvFindDiscRoot(std::string& root, std::string_view label) {
  root.clear();
  auto found = plat::shell::FindVolumeByLabel(label);
  if (!found) return false;
  root = *found;
  return true;
}
