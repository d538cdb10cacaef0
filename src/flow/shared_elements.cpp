#include "flow/shared_elements.h"

#include "flow/card_display.h"
#include "flow/sounds.h"
#include "platform/assets/assets.h"
#include "platform/records/layouts.h"
#include "procs/bevel_boxes.h"
#include "procs/palette_mouse.h"
#include "procs/text_helpers.h"
#include "values/value_rules.h"

namespace talvo {

namespace {

constexpr const char* kTitleFontName = "Gilligan 18 N";
constexpr const char* kCardBackName = "card_back";

// Where the row of four cards stands: the first card's box and the step to the next one.
constexpr Rect kTableFirstCard{129, 228, 199, 323};
constexpr int16_t kTableStep = 105;
constexpr Rect kCreditsFirstCard{159, 172, 229, 267};
constexpr int16_t kCreditsStep = 88;

// Moves the title box by d on all four sides.
void MoveTitleBox(GameState& s, int d) {
  s.PanelLeft = AddStored(s.PanelLeft, d);
  s.PanelTop = AddStored(s.PanelTop, d);
  s.OuterRight = AddStored(s.OuterRight, d);
  s.OuterBottom = AddStored(s.OuterBottom, d);
}

void DrawTitleOnce(Game& g, const Font* font) {
  DrawTextInBox(g.screen, font, g.s.OuterBottom, g.s.OuterRight, g.s.PanelTop, g.s.PanelLeft,
                g.s.Title);
}

void SetPanel(GameState& s, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  s.PanelLeft = left;
  s.PanelTop = top;
  s.OuterRight = right;
  s.OuterBottom = bottom;
}

}  // namespace

void PlayNextNote(Game& g) {
  GameState& s = g.s;
  if (s.SongRecordNo > kLastSongNote || s.SongRecordNo == 0) {
    s.SongRecordNo = g.rt.MoveToRecord(s.SongFile, RecordMove::First);
  }
  s.SongStatus = g.rt.ReloadRecord(s.SongFile);
  if (s.SoundOff == 0) {
    g.screen.SoundTone(s.SongFile.GetInt(kFieldFreq), s.SongFile.GetInt(kFieldDuration));
  } else {
    // Silent, but just as long as a note, so that a song loop keeps its length.
    g.screen.WaitMs(250);
  }
  s.SongRecordNo = g.rt.MoveToRecord(s.SongFile, RecordMove::Next);
}

void DrawShadowedTitle(Game& g) {
  static const Font* const font = FindFont(kTitleFontName);
  // The shadow one pixel right and down, the highlight one pixel left and up, the face between.
  MoveTitleBox(g.s, 1);
  SetTextColor(g.screen, 0);
  DrawTitleOnce(g, font);
  MoveTitleBox(g.s, -2);
  SetTextColor(g.screen, 15);
  DrawTitleOnce(g, font);
  SetTextColor(g.screen, 8);
  MoveTitleBox(g.s, 1);
  DrawTitleOnce(g, font);
  SetTextColor(g.screen, 0);
}

void CenterPanel(Game& g) {
  GameState& s = g.s;
  const int16_t PanelWidth = StoreInteger(static_cast<double>(s.OuterRight) - s.PanelLeft);
  s.PanelLeft = StoreInteger((static_cast<double>(s.ScreenWidth) - PanelWidth) / 2);
  s.OuterRight = StoreInteger(static_cast<double>(s.PanelLeft) + PanelWidth);
}

void DrawGameFrame(Game& g) {
  GameState& s = g.s;
  // The upper panel: the card table, and at its right the money or the tickets.
  SetPanel(s, 26, 10, 599, 210);
  CenterPanel(g);
  DrawFramedPanel(g.screen, s.PanelLeft, s.PanelTop, s.OuterRight, s.OuterBottom, 0, FillColor,
                  LightColor, ShadowColor);
  DrawLowerTablePanel(g);
  // The groove that divides the upper panel, ten pixels short of its top and bottom.
  SetPanel(s, 26, 10, 599, 210);
  s.PanelTop = AddStored(s.PanelTop, 10);
  s.OuterBottom = AddStored(s.OuterBottom, -10);
  DrawGrooveLine(g.screen, 446, s.PanelTop, 366, s.OuterBottom, ShadowColor, LightColor, 1, 0);
  SetPanel(s, 26, 10, 599, 210);
}

void DrawLowerTablePanel(Game& g) {
  GameState& s = g.s;
  SetPanel(s, 26, 212, 599, 339);
  CenterPanel(g);
  DrawFramedPanel(g.screen, s.PanelLeft, s.PanelTop, s.OuterRight, s.OuterBottom, 0, FillColor,
                  LightColor, ShadowColor);
}

void ClearTableArea(Game& g) {
  g.screen.FillBox(3, Rect{61, 20, 436, 203});
}

void PointAtPanel(Game& g) {
  const GameState& s = g.s;
  const int16_t MouseX = StoreInteger((static_cast<double>(s.PanelLeft) + s.OuterRight) / 2);
  const int16_t MouseY = StoreInteger((static_cast<double>(s.PanelTop) + s.OuterBottom) / 2);
  MouseMoveTo(g.screen, MouseX, MouseY);
}

void DrawCardRow(Game& g) {
  GameState& s = g.s;
  s.ClickPitch = 100;
  const bool table = s.FirstShow == 1;
  const Rect first = table ? kTableFirstCard : kCreditsFirstCard;
  const int16_t step = table ? kTableStep : kCreditsStep;
  s.BoxLeft = static_cast<int16_t>(first.left);
  s.BoxTop = static_cast<int16_t>(first.top);
  s.BoxRight = static_cast<int16_t>(first.right);
  s.BoxBottom = static_cast<int16_t>(first.bottom);
  for (int16_t Index = 1; Index <= 4; Index = AddStored(Index, 1)) {
    s.PictureCard = s.DrawnCards.Get(Index);
    FrameCard(g);
    if (s.CardsFaceDown == 1) {
      static const Picture* const back = FindPicture(kCardBackName);
      if (back != nullptr) g.rt.DrawPicture(*back, s.BoxLeft, s.BoxTop, s.BoxRight, s.BoxBottom);
      PlayClick(g);
    } else {
      DrawCardPicture(g);
    }
    s.BoxLeft = AddStored(s.BoxLeft, step);
    s.BoxRight = AddStored(s.BoxRight, step);
  }
}

void FrameCard(Game& g) {
  GameState& s = g.s;
  SetPanel(s, AddStored(s.BoxLeft, -5), AddStored(s.BoxTop, -5), AddStored(s.BoxRight, 5),
           AddStored(s.BoxBottom, 5));
  // Light above and left, dark below and right: the card sits on a raised ring.
  DrawBevelBox(g.screen, s.PanelLeft, s.PanelTop, s.OuterRight, s.OuterBottom,
               {.outline = 0,
                .style = 1,
                .depth = 1,
                .outline_color = 0,
                .fill_color = kNoFill,
                .shadow_color = LightColor,
                .light_color = ShadowColor,
                .corners = 0});
}

void RevealCardRow(Game& g) {
  GameState& s = g.s;
  s.PauseMs = 1000;
  s.CardsFaceDown = 0;
  DrawCardRow(g);
  g.screen.WaitMs(s.PauseMs);
  s.PauseMs = 0;
}

void TitleText(Game& g) {
  GameState& s = g.s;
  const Font* font = FindFont("Beach 18 B");
  SetTextColor(g.screen, ShadowColor);
  DrawTextInBox(g.screen, font, StoreInteger(s.OuterBottom + 1.0), StoreInteger(s.OuterRight + 1.0),
                StoreInteger(s.PanelTop + 1.0), StoreInteger(s.PanelLeft + 1.0), s.Title);
  SetTextColor(g.screen, LightColor);
  DrawTextInBox(g.screen, font, StoreInteger(s.OuterBottom - 1.0), StoreInteger(s.OuterRight - 1.0),
                StoreInteger(s.PanelTop - 1.0), StoreInteger(s.PanelLeft - 1.0), s.Title);
  SetTextColor(g.screen, TextGrey);
  DrawTextInBox(g.screen, font, s.OuterBottom, s.OuterRight, s.PanelTop, s.PanelLeft, s.Title);
  SetTextColor(g.screen, 0);
}

// The most characters the money text box shows whole.
constexpr int16_t kMoneyChars = 22;

void ShowMoney(Game& g) {
  GameState& s = g.s;
  g.screen.FillBox(8, Rect{457, 154, 593, 185});
  Text BankrollText;
  FormatReal(s.Bankroll, BankrollText, 1, 2, s.Bankroll <= 999.99 ? 4 : 6);
  BankrollText = Text("You Have ") + BankrollText;
  // The box holds 22 characters of the caption font. A bankroll whose text is longer (from
  // $10,000,000.00 up, or -$100,000,000.00 down: far beyond what deals pay, but a TALVO.DAT may
  // hold it) shows the largest whole amount that fits, marked as a bound.
  int16_t chars = 0;
  TextLength(BankrollText, chars);
  if (chars > kMoneyChars) {
    BankrollText = Text(s.Bankroll > 0 ? "You Have >$9,999,999" : "You Have <-$99999999");
  }
  SetTextColor(g.screen, 0);
  DrawCenteredCaption(g.screen, 457, 154, 593, 185, BankrollText, 0, 0);
}

}  // namespace talvo
