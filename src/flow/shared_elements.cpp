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
  const Rect& o = s.draw.Outer;
  s.draw.SetOuter(Rect{AddStored(o.left, d), AddStored(o.top, d), AddStored(o.right, d),
                       AddStored(o.bottom, d)});
}

void DrawTitleOnce(Game& g, const Font* font, const Text& Title) {
  const Rect& o = g.s.draw.Outer;
  DrawTextInBox(g.screen, font, o.bottom, o.right, o.top, o.left, Title);
}

void SetPanel(GameState& s, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  s.draw.SetOuter(Rect{left, top, right, bottom});
}

}  // namespace

void PlayNextNote(Game& g) {
  GameState& s = g.s;
  if (s.core.SongRecordNo > kLastSongNote || s.core.SongRecordNo == 0) {
    s.core.SongRecordNo = g.rt.MoveToRecord(s.core.SongFile, RecordMove::First);
  }
  s.core.SongStatus = g.rt.ReloadRecord(s.core.SongFile);
  if (s.core.SoundOff == 0) {
    g.screen.SoundTone(s.core.SongFile.GetInt(kFieldFreq), s.core.SongFile.GetInt(kFieldDuration));
  } else {
    // Silent, but just as long as a note, so that a song loop keeps its length.
    g.screen.WaitMs(250);
  }
  s.core.SongRecordNo = g.rt.MoveToRecord(s.core.SongFile, RecordMove::Next);
}

void DrawShadowedTitle(Game& g, const Text& Title) {
  static const Font* const font = FindFont(kTitleFontName);
  // The shadow one pixel right and down, the highlight one pixel left and up, the face between.
  MoveTitleBox(g.s, 1);
  SetTextColor(g.screen, 0);
  DrawTitleOnce(g, font, Title);
  MoveTitleBox(g.s, -2);
  SetTextColor(g.screen, 15);
  DrawTitleOnce(g, font, Title);
  SetTextColor(g.screen, 8);
  MoveTitleBox(g.s, 1);
  DrawTitleOnce(g, font, Title);
  SetTextColor(g.screen, 0);
}

void CenterPanel(Game& g) {
  GameState& s = g.s;
  Rect o = s.draw.Outer;
  const int16_t PanelWidth = StoreInteger(static_cast<double>(o.right) - o.left);
  o.left = StoreInteger((static_cast<double>(s.core.ScreenWidth) - PanelWidth) / 2);
  o.right = StoreInteger(static_cast<double>(o.left) + PanelWidth);
  s.draw.SetOuter(o);
}

void DrawGameFrame(Game& g) {
  GameState& s = g.s;
  // The upper panel: the card table, and at its right the money or the tickets.
  SetPanel(s, 26, 10, 599, 210);
  CenterPanel(g);
  DrawFramedPanel(g.screen, s.draw.Outer.left, s.draw.Outer.top, s.draw.Outer.right,
                  s.draw.Outer.bottom, 0, FillColor, LightColor, ShadowColor);
  DrawLowerTablePanel(g);
  // The groove that divides the upper panel, ten pixels short of its top and bottom.
  SetPanel(s, 26, 10, 599, 210);
  const Rect& o = s.draw.Outer;
  s.draw.SetOuter(Rect{o.left, AddStored(o.top, 10), o.right, AddStored(o.bottom, -10)});
  DrawGrooveLine(g.screen, 446, s.draw.Outer.top, 366, s.draw.Outer.bottom, ShadowColor, LightColor,
                 1, 0);
  SetPanel(s, 26, 10, 599, 210);
}

void DrawLowerTablePanel(Game& g) {
  GameState& s = g.s;
  SetPanel(s, 26, 212, 599, 339);
  CenterPanel(g);
  DrawFramedPanel(g.screen, s.draw.Outer.left, s.draw.Outer.top, s.draw.Outer.right,
                  s.draw.Outer.bottom, 0, FillColor, LightColor, ShadowColor);
}

void ClearTableArea(Game& g) {
  g.screen.FillBox(3, Rect{61, 20, 436, 203});
}

void PointAtPanel(Game& g) {
  const GameState& s = g.s;
  const Rect& o = s.draw.Outer;
  const int16_t MouseX = StoreInteger((static_cast<double>(o.left) + o.right) / 2);
  const int16_t MouseY = StoreInteger((static_cast<double>(o.top) + o.bottom) / 2);
  MouseMoveTo(g.screen, MouseX, MouseY);
}

void DrawCardRow(Game& g, int16_t PauseMs) {
  GameState& s = g.s;
  s.draw.ClickPitch = 100;
  const bool table = s.draw.FirstShow == 1;
  const Rect first = table ? kTableFirstCard : kCreditsFirstCard;
  const int16_t step = table ? kTableStep : kCreditsStep;
  s.draw.Box = first;
  for (int16_t Index = 1; Index <= 4; Index = AddStored(Index, 1)) {
    FrameCard(g);
    if (s.draw.CardsFaceDown == 1) {
      static const Picture* const back = FindPicture(kCardBackName);
      if (back != nullptr)
        g.rt.DrawPicture(*back, s.draw.Box.left, s.draw.Box.top, s.draw.Box.right,
                         s.draw.Box.bottom);
      PlayClick(g);
    } else {
      DrawCardPicture(g, s.draw.DrawnCards.Get(Index), PauseMs);
    }
    s.draw.Box.left = AddStored(s.draw.Box.left, step);
    s.draw.Box.right = AddStored(s.draw.Box.right, step);
  }
}

void FrameCard(Game& g) {
  GameState& s = g.s;
  SetPanel(s, AddStored(s.draw.Box.left, -5), AddStored(s.draw.Box.top, -5),
           AddStored(s.draw.Box.right, 5), AddStored(s.draw.Box.bottom, 5));
  // Light above and left, dark below and right: the card sits on a raised ring.
  DrawBevelBox(g.screen, s.draw.Outer.left, s.draw.Outer.top, s.draw.Outer.right,
               s.draw.Outer.bottom,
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
  constexpr int16_t PauseMs = 1000;
  s.draw.CardsFaceDown = 0;
  DrawCardRow(g, PauseMs);
  g.screen.WaitMs(PauseMs);
}

void TitleText(Game& g, const Text& Title) {
  GameState& s = g.s;
  const Font* font = FindFont("Beach 18 B");
  SetTextColor(g.screen, ShadowColor);
  const Rect& o = s.draw.Outer;
  DrawTextInBox(g.screen, font, StoreInteger(o.bottom + 1.0), StoreInteger(o.right + 1.0),
                StoreInteger(o.top + 1.0), StoreInteger(o.left + 1.0), Title);
  SetTextColor(g.screen, LightColor);
  DrawTextInBox(g.screen, font, StoreInteger(o.bottom - 1.0), StoreInteger(o.right - 1.0),
                StoreInteger(o.top - 1.0), StoreInteger(o.left - 1.0), Title);
  SetTextColor(g.screen, TextGrey);
  DrawTextInBox(g.screen, font, o.bottom, o.right, o.top, o.left, Title);
  SetTextColor(g.screen, 0);
}

// The most characters the money text box shows whole.
constexpr int16_t kMoneyChars = 22;

void ShowMoney(Game& g) {
  GameState& s = g.s;
  g.screen.FillBox(8, Rect{457, 154, 593, 185});
  Text BankrollText;
  FormatReal(s.core.Bankroll, BankrollText, 1, 2, s.core.Bankroll <= 999.99 ? 4 : 6);
  BankrollText = Text("You Have ") + BankrollText;
  // The box holds 22 characters of the caption font. A bankroll whose text is longer (from
  // $10,000,000.00 up, or -$100,000,000.00 down: far beyond what deals pay, but a TALVO.DAT may
  // hold it) shows the largest whole amount that fits, marked as a bound.
  int16_t chars = 0;
  TextLength(BankrollText, chars);
  if (chars > kMoneyChars) {
    BankrollText = Text(s.core.Bankroll > 0 ? "You Have >$9,999,999" : "You Have <-$99999999");
  }
  SetTextColor(g.screen, 0);
  DrawCenteredCaption(g.screen, 457, 154, 593, 185, BankrollText, 0, 0);
}

}  // namespace talvo
