// Small procedures that several screens share: the song-note player, the shadowed title, the framed
// panels of the card table, and the row of four cards face down or face up. Each works on the game
// state its caller has set (see the comment on each). The three feedback sounds are in sounds.h.
#pragma once

#include <cstdint>

#include "state/game.h"

namespace talvo {

// The song of TALVO.SNG: the opening plays records 1 to kLastSongNote (the results' fanfare its
// last four); SongRecordNo = kSongStopped marks it over or stopped.
inline constexpr int32_t kLastSongNote = 142;
inline constexpr int32_t kSongStopped = 143;

void PlayNextNote(Game& g);       // plays record SongRecordNo of TALVO.SNG, moves to the next one
void DrawShadowedTitle(Game& g);  // Title in the box PanelLeft, PanelTop .. OuterRight, OuterBottom
void CenterPanel(Game& g);        // centres PanelLeft .. OuterRight on the screen's width
void DrawGameFrame(Game& g);      // the card table: two framed panels and the divider
void DrawLowerTablePanel(Game& g);  // its lower panel alone (the row of cards, or the options)
void ClearTableArea(Game& g);       // (61,20)-(436,203) in the panel colour 3
void PointAtPanel(Game& g);         // the pointer to the middle of the panel box
void DrawCardRow(Game& g);          // the four cards of DrawnCards, face down or up (CardsFaceDown)
void FrameCard(Game& g);            // the frame around the card box BoxLeft .. BoxBottom
void RevealCardRow(Game& g);        // the four cards turned face up, one second apart

}  // namespace talvo
