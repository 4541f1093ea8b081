// Texts of the game state and the save list (compiled as CP932).
#include "adventure/state/game_state.h"

const char kStateUnknownName[] = "？？？";
const char kCaptionEllipsis[] = "…";
const char kCaptionDivePoint[] = "【ダイブポイント】";
const char kCaptionClearedFormat[] = "【%d周目クリア】";
const char kCaptionSavePoint[] = "【セーブポイント】";
