// The opening: the screen tiled with card backs, the credits box with the four aces turning face
// up, and the song from TALVO.SNG while sound is on. Esc or Enter cuts it short; the mouse is not
// read while it runs.
#pragma once

#include "state/game.h"

namespace talvo {

// The whole opening, once per run, after the welcome screen; ends with FirstShow 1.
void RunOpening(Game& g);

// The credits box: two sunken boxes, "KVL Software", "presents", "Talvo", the version line, and the
// four aces dealt face down and turned face up. Also shown from the options screen's card back.
void RunCredits(Game& g);

// One look at the keyboard, without waiting and without reading the mouse: Esc or Enter sets
// SongRecordNo to 143 (the song is over) and pushes BoxRight and BoxBottom past the screen so that
// the tiling loops end at their next test.
void CheckStopKey(Game& g);

}  // namespace talvo
