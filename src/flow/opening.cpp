// The opening: tip 0, the screen tiled with 45 card backs, then (unless the player cut it short)
// the credits box and, with sound on, the song with its stop prompt. Between card backs and between
// notes the keyboard is looked at once without waiting; the mouse is left alone, so clicks are not
// read here.
#include "flow/opening.h"

#include "flow/help_tips.h"
#include "flow/shared_elements.h"
#include "platform/assets/assets.h"
#include "platform/keys.h"
#include "procs/bevel_boxes.h"
#include "procs/palette_mouse.h"
#include "procs/text_helpers.h"
#include "values/value_rules.h"

namespace talvo {

namespace {

constexpr const char* kCardBackName = "card_back";
constexpr const char* kCreditsFontName = "Old English 24";
constexpr const char* kSmallFontName = "Helv Narrow 8pt";

// The tiling: the first card back's box, 72 x 98 pixels, and the steps to the next one across and
// down. A row goes on while the box's right edge is left of 640 (9 card backs), the rows while its
// bottom edge is on the screen (5 rows); each row overlaps the one above it.
constexpr int16_t kTileLeft = 4;
constexpr int16_t kTileTop = 3;
constexpr int16_t kTileRight = kTileLeft + 71;
constexpr int16_t kTileBottom = kTileTop + 97;
constexpr int16_t kTileStepAcross = 70;
constexpr int16_t kTileStepDown = 62;
constexpr int16_t kScreenRightLimit = 640;
constexpr int16_t kScreenBottomLimit = 350;

// A stop key moves the box past both limits, so that the tiling loops end at their next test.
constexpr int16_t kStoppedRight = 650;
constexpr int16_t kStoppedBottom = 375;

// The pitch of the clicks of the four-card row.
constexpr int16_t kRowClickPitch = 100;

// The version line: the game's version and the year of this release.
constexpr const char* kVersionLine = "Version 2.0  (2026)";

void TileCardBacks(Game& g) {
  GameState& s = g.s;
  static const Picture* const back = FindPicture(kCardBackName);
  s.draw.Box = Rect{kTileLeft, kTileTop, kTileRight, kTileBottom};
  while (s.draw.Box.bottom <= kScreenBottomLimit) {
    while (s.draw.Box.right < kScreenRightLimit) {
      if (back != nullptr)
        g.rt.DrawPicture(*back, s.draw.Box.left, s.draw.Box.top, s.draw.Box.right,
                         s.draw.Box.bottom);
      s.draw.Box.left = AddStored(s.draw.Box.left, kTileStepAcross);
      s.draw.Box.right = AddStored(s.draw.Box.right, kTileStepAcross);
      CheckStopKey(g);
    }
    s.draw.Box.left = kTileLeft;
    s.draw.Box.right = kTileRight;
    s.draw.Box.top = AddStored(s.draw.Box.top, kTileStepDown);
    s.draw.Box.bottom = AddStored(s.draw.Box.bottom, kTileStepDown);
  }
}

// The prompt under the credits, then the song note by note until its last note or a stop key.
void PlaySong(Game& g) {
  GameState& s = g.s;
  DrawTextInBox(g.screen, FindFontOrSystem(kSmallFontName), 305, 503, 288, 225,
                "PRESS [ESC] OR YOUR RETURN KEY TO STOP");
  while (s.core.SongRecordNo <= kLastSongNote) {
    PlayNextNote(g);
    CheckStopKey(g);
  }
}

}  // namespace

void RunOpening(Game& g) {
  GameState& s = g.s;
  // Tip 0 tells the player how to cut the opening short; shown only while help is on.
  SetTipWindowPlace(g, kTipPlaceCentre);
  s.help.TipNo = 0;
  ShowTipWindow(g);

  s.draw.ClickPitch = kRowClickPitch;
  MouseRestore(g.screen);

  g.screen.FillRect(1, 0, 0, kScreenWidth, kScreenHeight);
  TileCardBacks(g);

  if (s.core.SongRecordNo != kSongStopped) {
    DrawFramedPanel(g.screen, 101, 46, 552, 303, 0, 1, 15, 0);
    RunCredits(g);
    if (s.core.SoundOff == 0) PlaySong(g);
  }

  // The mouse is not read while the opening runs; the clicks made meanwhile (a player trying to
  // skip it with the mouse) were made before the betting menu was shown, so it takes none of them.
  s.draw.FirstShow = 1;
}

void RunCredits(Game& g) {
  GameState& s = g.s;
  // Two sunken boxes, one inside the other: the outer one dark below and right, the inner one the
  // other way round, so that the board sits in a groove.
  DrawBevelBox(g.screen, 129, 65, 525, 283,
               {.outline = 1,
                .style = 1,
                .depth = 3,
                .outline_color = 0,
                .fill_color = 2,
                .shadow_color = 15,
                .light_color = 2,
                .corners = 0});
  DrawBevelBox(g.screen, 133, 69, 521, 279,
               {.outline = 1,
                .style = 1,
                .depth = 3,
                .outline_color = 0,
                .fill_color = 2,
                .shadow_color = 0,
                .light_color = 15,
                .corners = 0});

  // In the text colour the screens before have left (black in every scheme).
  const Font* credits = FindFontOrSystem(kCreditsFontName);
  DrawTextInBox(g.screen, credits, 101, 461, 84, 223, "KVL Software");
  DrawTextInBox(g.screen, credits, 124, 406, 107, 272, "presents");
  DrawTextInBox(g.screen, credits, 146, 447, 131, 289, "Talvo");
  DrawTextInBox(g.screen, FindFontOrSystem(kSmallFontName), 168, 437, 153, 279, kVersionLine);

  // The four aces, one per suit, dealt face down and turned face up.
  s.draw.CardsFaceDown = 1;
  ListPut(s.draw.DrawnCards, 1, int16_t{13});
  ListPut(s.draw.DrawnCards, 2, int16_t{26});
  ListPut(s.draw.DrawnCards, 3, int16_t{39});
  ListPut(s.draw.DrawnCards, 4, int16_t{52});
  DrawCardRow(g);
  RevealCardRow(g);
}

void CheckStopKey(Game& g) {
  GameState& s = g.s;
  const InputResult in = g.rt.WaitForInput(true, true);
  if (!in.got) return;
  const int16_t KeyChar = StoreInteger(in.key_char);
  if (KeyChar == kCharEsc || KeyChar == kCharEnter) {
    s.core.SongRecordNo = kSongStopped;
    s.draw.Box.right = kStoppedRight;
    s.draw.Box.bottom = kStoppedBottom;
  }
}

}  // namespace talvo
