// The adventure's script machine: every host command goes to AdvSysCall.
#pragma once
#include "adventure/script/script_vm.h"

class AdvScriptHost : public ScriptVM {
 public:
  int32_t HandleCommand(int32_t command) override;
};
