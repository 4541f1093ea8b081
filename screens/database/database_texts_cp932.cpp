// Texts of the encyclopedia (compiled as CP932).
#include "screens/database/database.h"

const char kDatabaseQuitLabel[] = "終了";
const char kDatabaseClosedPage[] = "　";
