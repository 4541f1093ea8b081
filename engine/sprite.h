// The sprite engine: bitmap table, sprite sets, sprite objects, drawing.
#pragma once
#include "engine/bitmap_table.h"
#include "engine/sprite_draw.h"
#include "engine/sprite_object.h"
#include "engine/sprite_set.h"
