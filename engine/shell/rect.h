// The engine's rectangle: left, top, right (exclusive), bottom (exclusive), i32.
#pragma once
#include "platform/window.h"

using RECT = plat::win::Rect;
