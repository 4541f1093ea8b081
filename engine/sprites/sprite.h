// The sprite engine: bitmap table, sprite sets, sprite objects, drawing.
#pragma once
#include "engine/sprites/bitmap_table.h"
#include "engine/sprites/sprite_draw.h"
#include "engine/sprites/sprite_object.h"
#include "engine/sprites/sprite_set.h"
