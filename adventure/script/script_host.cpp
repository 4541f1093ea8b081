/*
 * Passes each host command and the machine's argument cells to AdvSysCall.
 */
#include "adventure/script/script_host.h"

#include "adventure/services.h"

int32_t AdvScriptHost::HandleCommand(int32_t command) { return AdvSysCall(command, Args()); }
