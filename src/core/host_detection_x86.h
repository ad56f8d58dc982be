// Which edition of the game the plug-in has been loaded into, and its
// adapter.
#pragma once

#include <cstdint>

#include "game/api.h"

// The host executable's entry point at its preferred base 0x400000, taken
// from its own PE header, so that a relocated executable gives the same.
uint32_t HostIdentification();

// A new adapter for the edition with this identification value; null for
// a host that is not supported.
Game::Api* CreateEditionAdapter(uint32_t identification);
