// The enemy CPU editor's shared row text.
#include <cstdio>

#include "editor/frame/editor.h"
#include "engine/services.h"

namespace ed {

std::string MoveRow(const CpuData& cpu, int i) {
  if (!cpu.behaviors || i < 0 || i >= cpu.behaviorCount) return {};
  const CpuBehavior& b = cpu.behaviors[i];
  static const char* const kType[4] = {"停", "歩", "Ｄ", "Ｓ"};
  static const char* const kTarget[4] = {"適当", "目標", "味方", "未定"};
  static const char* const kTurn[4] = {"－", "回", "未定", "未定"};
  static const char* const kSteer[4] = {"－－", "壁避", "未定", "未定"};
  static const char* const kSpeed[4] = {"－－", "慣性", "未定", "未定"};
  static const char* const kRise[4] = {"－", "Ｊ", "浮", "未定"};
  auto pick = [](const char* const* names, int v) { return v >= 0 && v < 4 ? names[v] : ""; };
  char row[160];
  std::snprintf(row, sizeof row, "[%02d] %03d%%｜%03df｜%2s｜%4s｜%2s｜%4s｜%4s｜%2s", i, b.start.chance, b.duration,
                pick(kType, b.motion), pick(kTarget, b.movement), pick(kTurn, b.angleKind), pick(kSteer, b.steering),
                pick(kSpeed, b.turnKind), pick(kRise, b.verticalKind));
  return row;
}

int ED_CpuEditor_Open(int mech) {
  SYS_DebugPrint("editor: the CPU editor for mech %d is not built yet", mech);
  return 0;
}

}  // namespace ed
