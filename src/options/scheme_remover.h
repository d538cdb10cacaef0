// The colour editor behind the options screen's "Color Editor" button: the schemes kept in
// TALVO.DAT from record 2 on, each with its name and colours; the player picks one with the mouse
// or the keys and removes it after a confirmation, or leaves without a change. Record 1 holds the
// settings and is never offered.
#pragma once

#include "state/game.h"

namespace talvo {

// Runs the colour editor over a screen filled with colour 1. On return the palette is the scheme
// in use again, DatRecordNo names the record that holds the scheme shown before (one less for every
// removed record in front of it) and that record is in the buffer.
void RunSchemeRemover(Game& g);

}  // namespace talvo
