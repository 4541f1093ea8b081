/*
 * Holds the one shared SpriteLink, copied in whole and returned by reference.
 */
#include "engine/sprites/sprite_link.h"

namespace {
SpriteLink g_link;
}

void SpriteLink_Set(const SpriteLink& link) { g_link = link; }
const SpriteLink& SpriteLink_Get() { return g_link; }
