// The replays' notices (Shift-JIS).
#include "battle_modes/replay/replay_text.h"

// Defines the replay notices; without the included header's extern declarations, these const
// arrays would have internal linkage.
const char kTextReplayStageOver[] = "あれ！？ここでステージクリアしてるはずだよ！";
const char kTextReplayNotSaved[] = "RPL_Save: \"%s\" not written (%s)";
const char kTextReplayRefused[] = "RPL_Load: \"%s\" refused: %s";
