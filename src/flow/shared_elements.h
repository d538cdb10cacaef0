// Small procedures that several screens share: the song-note player, the shadowed title, the framed
// panels of the card table, and the row of four cards face down or face up. Each works on the game
// state its caller has set (see the comment on each). The three feedback sounds are in sounds.h.
#pragma once

#include "state/game.h"

namespace talvo {

void PlayNextNote(Game& g);       // plays record SongRecordNo of TALVO.SNG, moves to the next one
void DrawShadowedTitle(Game& g);  // Title in the box PanelLeft, PanelTop .. OuterRight, OuterBottom
void CenterPanel(Game& g);        // centres PanelLeft .. OuterRight on the screen's width
void DrawGameFrame(Game& g);      // the card table: two framed panels and the divider
void ClearTableArea(Game& g);     // (61,20)-(436,203) in the panel colour 3
void PointAtPanel(Game& g);       // the pointer to the middle of the panel box
void DrawCardRow(Game& g);        // the four cards of DrawnCards, face down or up (CardsFaceDown)
void FrameCard(Game& g);          // the frame around the card box BoxLeft .. BoxBottom
void RevealCardRow(Game& g);      // the four cards turned face up, one second apart

}  // namespace talvo
