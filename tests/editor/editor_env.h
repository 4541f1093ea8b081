// Shared set-up of the editor's tests: a battle-world game folder (see
// tests/battle), the headless dialogs with every unexpected message box or
// modal dialog a test failure, and the editor reset.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/services.h"
#include "editor/frame/editor.h"
#include "editor/services.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text.h"
#include "tests/battle/battle_env.h"

namespace dlg = plat::dlg;
namespace hl = plat::dlg::headless;

// Shift-JIS of a UTF-8 literal.
inline std::string J(const char* utf8) { return plat::Utf8ToCp932(utf8); }

class EditorEnv : public BattleEnv {
 protected:
  void SetUp() override {
    BattleEnv::SetUp();
    hl::SetUnexpected([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
    hl::Reset();
    ED_Init();
    ed::S() = ed::State{};
  }
  void TearDown() override {
    hl::Reset();
    ed::ClearRecordClip();
    ed::S() = ed::State{};
    hl::SetUnexpected(nullptr);
    BattleEnv::TearDown();
  }
  static dlg::Handle Open(int templateId) { return hl::Find(templateId); }
};
