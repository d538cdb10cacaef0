// Colour schemes: five 6-bit EGA values that colour the whole game.
#pragma once

#include "state/game.h"

namespace talvo {

// Loads the palette the current scheme makes: backgrounds, panels, title bands and headings take
// the scheme's values; black, red, white and yellow stay as they are in every scheme.
void ApplySchemePalette(Game& g);

// SchemeColor1 .. SchemeColor5 := C_NUM[1..5] of the record buffer of TALVO.DAT; the palette
// follows.
void LoadSchemeColors(Game& g);

// A new random scheme, five different values 1..63 (RandomUpTo), applied at once. The five are
// drawn again, in order, until none is 0 and no two are equal; should the generator keep
// reseeding to the same clock tick without giving such five, one tick (55 ms) is waited out.
void RandomScheme(Game& g);

// Asks for the name of the scheme to be saved, in the options screen's name box, into C_NME of the
// record buffer; a name longer than 20 characters gets the "Text too big!" window and a fresh edit.
// Esc leaves the name empty.
void AskSchemeName(Game& g);

// "Save Color": the scheme in use appended to TALVO.DAT under a name the player types; DatRecordNo
// names the new record. When the disk refuses the record, the "Sorry" window says so and the record
// buffer, DatRecordNo and the name box are as they were before. The scheme selector picture is
// drawn again afterwards.
void SaveScheme(Game& g);

// The selector's arrows: the next (forward) or the previous record of TALVO.DAT read and its
// scheme applied. Past the last record the read fails and nothing changes; before the first the
// position stays on record 1.
void BrowseSchemes(Game& g, bool forward);

// The scheme selector picture, the name box between the two arrows, at (413,253) clipped to
// (588,284).
void DrawSchemeSelector(Game& g);

}  // namespace talvo
