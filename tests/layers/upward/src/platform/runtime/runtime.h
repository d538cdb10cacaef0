// The runtime reaching up into the game state: the include the check must refuse.
#pragma once

#include "state/game.h"
