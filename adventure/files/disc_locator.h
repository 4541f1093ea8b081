// Finds the game disc by its volume label.
#pragma once
#include <string>
#include <string_view>

// The root folder of the first volume labelled `label` (ignoring case), ending
// with a separator so that names can be appended; empty and false when none.
bool AdvFindDiscRoot(std::string& root, std::string_view label);
