// Small procedures that several screens share: the song-note player, the shadowed title, the framed
// panels of the card table, the row of four cards face down or face up, and the card table's
// embossed title and money display. Each works on the game state its caller has set (see the
// comment on each). The three feedback sounds are in sounds.h; the cards' pictures and the
// tickets' rows in card_display.h.
#pragma once

#include <cstdint>

#include "state/game.h"

namespace talvo {

// The song of TALVO.SNG: the opening plays records 1 to kLastSongNote (the results' fanfare its
// last four); SongRecordNo = kSongStopped marks it over or stopped.
inline constexpr int32_t kLastSongNote = 142;
inline constexpr int32_t kSongStopped = 143;

void PlayNextNote(Game& g);  // plays record SongRecordNo of TALVO.SNG, moves to the next one
// Title in the outer panel's box, shadowed and lit.
void DrawShadowedTitle(Game& g, const Text& Title);
void CenterPanel(Game& g);          // centres the outer panel on the screen's width
void DrawGameFrame(Game& g);        // the card table: two framed panels and the divider
void DrawLowerTablePanel(Game& g);  // its lower panel alone (the row of cards, or the options)
void ClearTableArea(Game& g);       // (61,20)-(436,203) in the panel colour 3
void PointAtPanel(Game& g);         // the pointer to the middle of the outer panel
// The four cards of DrawnCards, face down or up (CardsFaceDown); face up, each after a pause of
// PauseMs milliseconds.
void DrawCardRow(Game& g, int16_t PauseMs = 0);
void FrameCard(Game& g);      // the frame around the card box BoxLeft .. BoxBottom
void RevealCardRow(Game& g);  // the four cards turned face up, one second apart

// Title embossed in "Beach 18 B" in the outer panel's box: a dark copy one pixel right and down, a
// light one one pixel left and up, the grey face on the box. The text colour is left at 0 and the
// box where it was.
void TitleText(Game& g, const Text& Title);

// "You Have " and the bankroll as money text ("$", two decimals, commas above 999.99, a minus
// before the "$" when it is negative), centred in (457, 154)-(593, 185) on colour 8.
void ShowMoney(Game& g);

}  // namespace talvo
