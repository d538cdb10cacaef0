#include "game/card_picker.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "flow/card_display.h"
#include "flow/help_tips.h"
#include "flow/sounds.h"
#include "platform/assets/assets.h"
#include "platform/keys.h"
#include "platform/screen/screen.h"
#include "procs/bevel_boxes.h"
#include "procs/palette_mouse.h"
#include "procs/text_helpers.h"
#include "values/value_rules.h"

namespace talvo {

namespace {

constexpr int16_t kDeck = DeckSize;
constexpr int16_t kCardsPerColumn = DeckSize / CardColumns;  // one suit a column
constexpr int16_t kCompletionButton = 53;                    // the entry after the last card
constexpr int16_t kButtonFill = 2;

const Font* CaptionFont() {
  static const Font* const font = FindFont(kCaptionFontName);
  return font;
}

// The top of ticket TicketNo's row of pictures; the completion button lies across it.
int16_t TicketRowTop(const GameState& s) {
  return StoreInteger(63 - 11.0 * (s.menu.Tickets - 1) + 22.0 * (s.picker.TicketNo - 1));
}

// Whether (x, y) lies inside hit rectangle k, all four bounds inclusive.
bool InsideButton(const PickerValues& p, int16_t k, int16_t x, int16_t y) {
  return p.CardBtn.Get(k).Contains(x, y);
}

// The pointer onto button k: a card's button a little right of and below its middle, the
// completion button in the middle of its width, 6 pixels below its top.
void PointAtButton(Game& g, int16_t k) {
  const Rect& button = g.s.picker.CardBtn.Get(k);
  const int16_t MouseX = k == kCompletionButton ? StoreInteger((button.left + button.right) / 2.0)
                                                : StoreInteger(button.left + 5.0);
  const int16_t MouseY = StoreInteger(button.top + 6.0);
  MouseMoveTo(g.screen, MouseX, MouseY);
}

}  // namespace

void SelectCardButton(Game& g, int16_t card) {
  GameState& s = g.s;
  s.draw.Panel.left = s.picker.CardBtn.Get(card).left;
  s.draw.Panel.top = s.picker.CardBtn.Get(card).top;
  s.draw.Panel.right = StoreInteger(s.draw.Panel.left + static_cast<double>(CardButtonSize));
  s.draw.Panel.bottom = StoreInteger(s.draw.Panel.top + static_cast<double>(CardButtonSize));
}

namespace {

// The card grid as it was last drawn, and what it was drawn from: the grid is drawn the same way
// every deal, so after the first time it goes down as a prepared picture.
struct PreparedGrid {
  std::vector<std::string> captions;
  std::array<int, 7> layout{};  // the first button's box, the button size and the gaps
  PreparedPicture picture;
};

std::optional<PreparedGrid>& LastGrid() {
  static std::optional<PreparedGrid> grid;
  return grid;
}

}  // namespace

void LayOutCardGrid(Game& g) {
  GameState& s = g.s;
  SetTextColor(g.screen, 0);
  const std::array<int, 7> layout{s.draw.Panel.left,   s.draw.Panel.top, s.draw.Panel.right,
                                  s.draw.Panel.bottom, CardButtonSize,   CardColumnGap,
                                  CardRowGap};
  std::optional<PreparedGrid>& last = LastGrid();
  auto same_captions = [&] {
    for (int16_t n = 1; n <= kDeck; ++n) {
      if (s.draw.Captions.Get(n).view() != last->captions[n - 1]) return false;
    }
    return true;
  };
  const bool prepared =
      last && last->layout == layout && same_captions() && g.screen.DrawPrepared(last->picture);
  if (prepared) {
    // What drawing the captions leaves behind.
    g.screen.SetTextAttribute(0);
    g.screen.ClearClipRect();
    g.screen.SelectSystemFont();
  }
  const bool preparing = !prepared && g.screen.BeginPrepared(kScreenRect);
  int16_t RowInColumn = 0;
  for (int16_t n = 1; n <= kDeck; ++n) {
    if (RowInColumn == kCardsPerColumn) {
      // The next suit's column: past the widest caption of the one before (its Ace), a button's
      // width and the column gap; back to the top row.
      s.draw.Panel.left = StoreInteger(s.picker.CardBtn.Get(n - 1).right +
                                       static_cast<double>(CardButtonSize) + CardColumnGap);
      s.draw.Panel.right = StoreInteger(s.draw.Panel.left + static_cast<double>(CardButtonSize));
      s.draw.Panel.top = s.picker.CardBtn.Get(1).top;
      s.draw.Panel.bottom = StoreInteger(s.draw.Panel.top + static_cast<double>(CardButtonSize));
      RowInColumn = 0;
    }

    // The caption to the right of the button, in a box of 12 pixels a character.
    const Text ItemText = s.draw.Captions.Get(n);
    int16_t CaptionLen = 0;
    TextLength(ItemText, CaptionLen);
    if (!prepared) {
      DrawTextInBox(g.screen, CaptionFont(), StoreInteger(s.draw.Panel.top + 11.0),
                    StoreInteger(s.draw.Panel.left + 20.0 + 12.0 * CaptionLen),
                    StoreInteger(s.draw.Panel.top - 1.0), StoreInteger(s.draw.Panel.left + 20.0),
                    ItemText);
      DrawCardButton(g, true);
    }

    // The hit rectangle takes in the button and its caption at 6 pixels a character.
    s.picker.CardBtn.Put(n, Rect{s.draw.Panel.left, s.draw.Panel.top,
                                 StoreInteger(s.draw.Panel.left + 20.0 + 6.0 * CaptionLen),
                                 StoreInteger(s.draw.Panel.top + 11.0)});

    const double row_step = static_cast<double>(CardButtonSize) + CardRowGap;
    s.draw.Panel.top = StoreInteger(s.draw.Panel.top + row_step);
    s.draw.Panel.bottom = StoreInteger(s.draw.Panel.bottom + row_step);
    RowInColumn = StoreInteger(RowInColumn + 1.0);
  }
  if (preparing) {
    if (std::optional<PreparedPicture> picture = g.screen.EndPrepared()) {
      std::vector<std::string> captions;
      for (int16_t n = 1; n <= kDeck; ++n) captions.emplace_back(s.draw.Captions.Get(n).view());
      last = PreparedGrid{std::move(captions), layout, std::move(*picture)};
    }
  }
}

void PickTicket(Game& g) {
  GameState& s = g.s;
  s.help.TipNo = 5;
  ShowTipOnce(g, 5, kTipPlacePicker);

  s.picker.PickSlot = 1;
  for (int16_t slot = 1; slot <= 4; ++slot) {
    if (s.picker.Picks.Get(slot) != 0) s.picker.PickSlot = StoreInteger(s.picker.PickSlot + 1.0);
  }
  s.picker.HitButton = 0;
  int16_t KeyChar = kCharTab;  // the last input's key

  while (s.picker.HitButton <= s.picker.LastCard && KeyChar != s.picker.FinishKey) {
    MouseEnable(g.screen, 2);
    const InputResult in = g.rt.WaitForInput(false, false);
    const auto KeyScan = static_cast<int16_t>(in.key_scan);
    KeyChar = static_cast<int16_t>(in.key_char);
    const auto MouseButtons = static_cast<int16_t>(in.mouse_buttons);
    // Every button is tested against where this input happened (a pick may move the pointer onto
    // the completion button meanwhile, and that must not choose it as well).
    const auto MouseX = static_cast<int16_t>(in.mouse_x);
    const auto MouseY = static_cast<int16_t>(in.mouse_y);

    if (MouseButtons == 1 || MouseButtons == 2 || KeyChar == kCharEnter) {
      for (int16_t k = 1; k <= s.picker.ButtonCount; ++k) {
        if (!InsideButton(s.picker, k, MouseX, MouseY)) continue;
        s.picker.HitButton = k;
        if (k <= s.picker.LastCard && KeyChar != s.picker.FinishKey) TogglePick(g);
      }
    } else {
      MoveCursorKey(g, KeyScan);
    }
  }
  g.screen.HideFocus();
}

void TogglePick(Game& g) {
  GameState& s = g.s;
  const int16_t card = s.picker.HitButton;
  SelectCardButton(g, card);
  MarkCardButton(g);

  const int16_t SuitBase = StoreInteger(13.0 * ((card - 1) / 13));
  bool to_place = true;
  for (int16_t PickScan = 1; to_place && PickScan <= s.picker.PickSlot;
       PickScan = StoreInteger(PickScan + 1.0)) {
    const int16_t picked = s.picker.Picks.Get(PickScan);
    if (picked == card) {
      // Picked before: dropped.
      SelectCardButton(g, card);
      DrawCardButton(g, true);
      ClearTicketRow(g);
      g.rt.DeleteListElement(s.picker.Picks, PickScan);
      g.rt.InsertListElement(s.picker.Picks, s.picker.PickSlot);
      to_place = false;
    } else if (picked > SuitBase && picked <= SuitBase + 13) {
      // The suit's earlier pick gives way to this card.
      SelectCardButton(g, picked);
      DrawCardButton(g, true);
      g.rt.DeleteListElement(s.picker.Picks, PickScan);
      s.picker.PickSlot = StoreInteger(s.picker.PickSlot - 1.0);
      ClearTicketRow(g);
    }
  }

  if (to_place) {
    s.picker.Picks.Put(s.picker.PickSlot, card);
    s.picker.PickSlot = StoreInteger(s.picker.PickSlot + 1.0);
  } else {
    s.picker.PickSlot = StoreInteger(s.picker.PickSlot - 1.0);
  }
  UpdateTicketDisplay(g);
}

void UpdateTicketDisplay(Game& g) {
  GameState& s = g.s;
  if (s.picker.TicketsShown == 0) {
    // The first pick of the deal: the money display gives way to the tickets' cards.
    g.screen.FillBox(kButtonFill, Rect{451, 33, 598, 190});
    s.picker.TicketsShown = 1;
  }
  SortPicks(g);
  DrawTicketRow(g);

  // The completion button of this ticket, across its row of pictures.
  const int16_t row_top = TicketRowTop(s);
  s.draw.Panel = Rect{460, StoreInteger(row_top + 35.0), 590, StoreInteger(row_top + 59.0)};
  s.picker.TicketLabel = "\xB3icket ";
  Text Word;
  FormatInt(s.picker.TicketNo, Word, 1, 1, 0);
  s.picker.TicketLabel += Word;

  if (s.picker.Picks.Get(1) != 0 && s.picker.Picks.Get(2) != 0 && s.picker.Picks.Get(3) != 0 &&
      s.picker.Picks.Get(4) != 0) {
    s.picker.ButtonCount = kCompletionButton;
    s.picker.FinishKey = kCharCtrlT;
    DrawCompletionButton(g);
    PointAtButton(g, kCompletionButton);
  } else {
    s.picker.FinishKey = -1;
    s.picker.ButtonCount = kDeck;
    g.rt.DeleteListElement(s.picker.CardBtn, kCompletionButton);
  }
}

void SortPicks(Game& g) {
  GameState& s = g.s;
  for (int16_t SortPass = 1; SortPass <= 4; SortPass = StoreInteger(SortPass + 1.0)) {
    for (int16_t SortI = 1; SortI <= 3; SortI = StoreInteger(SortI + 1.0)) {
      const int16_t SortJ = StoreInteger(SortI + 1.0);
      const int16_t a = s.picker.Picks.Get(SortI), b = s.picker.Picks.Get(SortJ);
      if (a < b && a != 0) continue;
      const int16_t SortHold = a;
      s.picker.Picks.Put(SortI, b);
      s.picker.Picks.Put(SortJ, SortHold);
    }
  }
}

void MoveCursorKey(Game& g, int16_t KeyScan) {
  GameState& s = g.s;
  int16_t k = s.picker.CursorButton;
  switch (KeyScan) {
    case kScanUp:         // Up
    case kScanPgUp:       // Page Up
    case kScanBackspace:  // Backspace
      k = StoreInteger(k - 1.0);
      break;
    case kScanDown:  // Down
    case kScanPgDn:  // Page Down
    case kScanTab:   // Tab
      k = StoreInteger(k + 1.0);
      break;
    case kScanRight:  // Right: the same value of the next suit
      k = StoreInteger(k + 13.0);
      if (k > kDeck) k = StoreInteger(k - 52.0);
      break;
    case kScanLeft:  // Left: the same value of the suit before
      k = StoreInteger(k - 13.0);
      if (k < 1) k = StoreInteger(k + 52.0);
      break;
    case kScanHome:  // Home
      k = FirstButton;
      break;
    case kScanEnd:  // End
      k = s.picker.ButtonCount;
      break;
    default:
      break;
  }
  if (k > s.picker.ButtonCount) k = 1;
  if (k < 1) k = 1;
  PointAtButton(g, k);
  s.picker.CursorButton = k;
  // The button the keys have reached is marked, until the mouse moves.
  g.screen.ShowFocus(s.picker.CardBtn.Get(k));
}

void DrawCardButton(Game& g, bool raised) {
  GameState& s = g.s;
  const Rect box{s.draw.Panel.left, s.draw.Panel.top, s.draw.Panel.right, s.draw.Panel.bottom};
  FillUnlessNoFill(g.screen, box, kButtonFill);
  if (raised) {
    DrawBoxEdges(g.screen, box, 15, 0);
  } else {
    DrawBoxEdges(g.screen, box, 0, 15);
  }
}

void MarkCardButton(Game& g) {
  GameState& s = g.s;
  DrawCardButton(g, false);
  // The mark fills the button's inside: 2 pixels in at the left and top, 3 at the right and bottom.
  const Rect inner{StoreInteger(s.draw.Panel.left + 2.0), StoreInteger(s.draw.Panel.top + 2.0),
                   StoreInteger(s.draw.Panel.right - 3.0), StoreInteger(s.draw.Panel.bottom - 3.0)};
  FillUnlessNoFill(g.screen, inner, 0);
}

void DrawCompletionButton(Game& g) {
  GameState& s = g.s;
  PlayAlertBeep(g);
  if (BevelOutline == 1) {
    DrawBoxEdges(g.screen, s.draw.Panel, 0, 0);
  }
  for (int16_t ring = 1; ring <= BevelDepth; ++ring) {
    s.draw.Panel.left = StoreInteger(s.draw.Panel.left + 1.0);
    s.draw.Panel.top = StoreInteger(s.draw.Panel.top + 1.0);
    s.draw.Panel.right = StoreInteger(s.draw.Panel.right - 1.0);
    s.draw.Panel.bottom = StoreInteger(s.draw.Panel.bottom - 1.0);
    DrawCardButton(g, true);
  }
  DrawCompletionCaption(g);

  // Only the inside of the bevel counts as the button.
  s.picker.CardBtn.Put(kCompletionButton, s.draw.Panel);
}

void DrawCompletionCaption(Game& g) {
  GameState& s = g.s;
  int16_t CapChars = 0;
  TextLength(s.picker.TicketLabel, CapChars);
  const int16_t CapHalfWidth = StoreInteger(CapChars * 6 / 2.0);
  const int16_t x = StoreInteger(StoreInteger((s.draw.Panel.right - s.draw.Panel.left) / 2.0) -
                                 CapHalfWidth + s.draw.Panel.left);
  const int16_t y = StoreInteger(StoreInteger((s.draw.Panel.bottom - s.draw.Panel.top) / 2.0) +
                                 s.draw.Panel.top - 6.0);
  DrawTextInBox(g.screen, CaptionFont(), s.draw.Panel.bottom, s.draw.Panel.right, y, x,
                s.picker.TicketLabel);
}

}  // namespace talvo
