// Stand-ins for the adventure engine's services until its modules are built:
// each does the least its callers rely on. A module that lands replaces its
// lines.
#include "adventure/settings/config_file.h"
#include "adventure/objects/object_manager.h"
#include "adventure/objects/ptr_list.h"
#include "adventure/runtime/adv_runtime.h"
#include "adventure/runtime/runtime_functions.h"
#include "adventure/runtime/startup.h"
#include "adventure/script/script_host.h"
#include "adventure/services.h"
#include "adventure/state/game_state.h"
#include "engine/services.h"

uint32_t AdvWaitMode;
uint32_t AdvSkipping;
