// Message boxes of the adventure start-up (compiled as CP932).
#include "adventure/runtime/startup.h"

const char kStartupCaption[] = "VELTRANE";
const char kMissingArchiveFormat[] = "%sが見つかりません。VELTRANEのGAME DISCを入れて起動して下さい";
const char kMissingTitleText[] = "Title.binを読み込めません。VELTRANEのGAME DISCを入れて起動して下さい";
const char kTitleScenario[] = "Title.bin";
