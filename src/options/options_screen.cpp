// The options screen: it takes the lower panel of the card table, while the upper panel with the
// money stays. Two rows of bevelled buttons (the score, the sound and help toggles, the colour
// editor and the way back to the game), the colour scheme controls at the right and the card back
// at the left, which shows the credits.
#include "options/options_screen.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "flow/data_files.h"
#include "flow/help_tips.h"
#include "flow/opening.h"
#include "flow/shared_elements.h"
#include "flow/sounds.h"
#include "flow/welcome.h"
#include "options/color_schemes.h"
#include "options/scheme_remover.h"
#include "platform/assets/assets.h"
#include "platform/records/layouts.h"
#include "procs/bevel_boxes.h"
#include "procs/text_helpers.h"
#include "values/value_rules.h"

namespace talvo {

namespace {

constexpr const char* kPanelName = "F_OPTIONS";
constexpr int kPanelRow = 29, kPanelCol = 6;  // the panel's place: pixel (48, 232)
constexpr int kPanelX = kPanelCol * 8, kPanelY = kPanelRow * 8;

constexpr const char* kCardButton = "INFO_CARD";
constexpr const char* kResetButton = "S_RESET";
constexpr const char* kSoundButton = "SOUND";
constexpr const char* kEditorButton = "INFO";
constexpr const char* kRecallButton = "S_RECALL";
constexpr const char* kHelpButton = "HELP";
constexpr const char* kPlayButton = "QUIT";
constexpr const char* kRandomButton = "RANDOM";
constexpr const char* kSaveButton = "SAVE";
constexpr const char* kPreviousButton = "UP";  // the selector's left arrow
constexpr const char* kNextButton = "DOWN";    // and its right arrow

// A button from its box on the screen (inclusive), made relative to the panel's place.
constexpr PanelButton Button(std::string_view name, int left, int top, int right, int bottom) {
  return PanelButton{name, left - kPanelX, top - kPanelY, right - left + 1, bottom - top + 1, 0};
}

const Panel& OptionsPanel() {
  static const Panel panel{kPanelName,
                           {
                               Button(kCardButton, 50, 234, 116, 325),
                               Button(kResetButton, 131, 254, 212, 272),
                               Button(kSoundButton, 225, 254, 306, 272),
                               Button(kEditorButton, 319, 254, 400, 272),
                               Button(kRecallButton, 131, 291, 212, 309),
                               Button(kHelpButton, 225, 291, 306, 309),
                               Button(kPlayButton, 319, 291, 400, 309),
                               Button(kRandomButton, 413, 291, 494, 309),
                               Button(kSaveButton, 507, 291, 588, 309),
                               Button(kPreviousButton, 418, 258, 431, 280),
                               Button(kNextButton, 571, 258, 584, 280),
                           }};
  return panel;
}

bool Chosen(const OptionsValues& o, const char* button) {
  return o.OptionsChoice.Is(kPanelName, button);
}

// The three headings, moved by d pixels right and down, in the text colour in force. The first
// one's capitals (rows 226 to 235 with the shadow) reach below the card back's top (232): it
// starts over the buttons' left edge (131), clear of the card back (its right edge at 118), as it
// is clear of the panel's frame above it (217).
void DrawHeadings(Game& g, int16_t d) {
  static const Font* const big = FindFontOrSystem("Helv Normal 12");
  static const Font* const small = FindFontOrSystem("Helv Normal 8");
  DrawTextInBox(g.screen, big, AddStored(234, d), AddStored(620, d), AddStored(224, d),
                AddStored(130, d), Text("SELECT FROM THE OPTIONS LISTED BELOW"));
  DrawTextInBox(g.screen, small, AddStored(246, d), AddStored(234, d), AddStored(238, d),
                AddStored(139, d), Text("S C O R E"));
  DrawTextInBox(g.screen, small, AddStored(246, d), AddStored(596, d), AddStored(238, d),
                AddStored(409, d), Text("C H A N G E  C O L O R S"));
}

// The scheme's name in the name box, on the box's own colour; dy moves it up or down.
void DrawSchemeName(Game& g, int16_t dy) {
  g.screen.FillBox(2, Rect{436, 259, 566, 279});
  DrawCenteredCaption(g.screen, 435, 258, 567, 280, Text(g.s.core.DatFile.GetText(kFieldCName)), 0,
                      dy);
}

// "Recall": the score put aside comes back; with none put aside, the current one is put aside and
// the score this run started with comes back, the one the last game left in record 1. Record 1
// itself holds the last save by now (every deal is saved as it is paid), so the start's score is
// the one kept from the start (StartBankroll); the scheme's record stays current and in the buffer.
void RecallScore(Game& g) {
  GameState& s = g.s;
  if (s.options.ScoreSaved == 1) {
    s.core.Bankroll = s.options.SavedBankroll;
    s.options.ScoreSaved = 0;
  } else {
    s.options.SavedBankroll = s.core.Bankroll;
    s.core.Bankroll = s.core.StartBankroll;
    s.options.ScoreSaved = 1;
  }
  ShowMoney(g);
}

// What the chosen button does; "Play Game" and the keys do nothing here. The score and the
// switches are kept in record 1 the moment they change, as Quit would keep them.
void ApplyOptionsChoice(Game& g) {
  GameState& s = g.s;
  if (Chosen(s.options, kResetButton)) {
    s.options.SavedBankroll = s.core.Bankroll;
    s.core.Bankroll = 0;
    ShowMoney(g);
    s.options.ScoreSaved = 1;
    KeepAsPlayed(g);
    TellIfNotKept(g);
  } else if (Chosen(s.options, kRecallButton)) {
    RecallScore(g);
    KeepAsPlayed(g);
    TellIfNotKept(g);
  } else if (Chosen(s.options, kSoundButton)) {
    ToggleSound(g);
    s.draw.Box = Rect{229, 256, 303, 270};
    g.screen.FillBox(2, Rect{229, 256, 303, 270});
    ShowSoundCaption(g);
    KeepAsPlayed(g);
    TellIfNotKept(g);
  } else if (Chosen(s.options, kHelpButton)) {
    ToggleHelp(g);
    s.draw.Box = Rect{229, 293, 303, 307};
    g.screen.FillBox(2, Rect{229, 293, 303, 307});
    ShowHelpCaption(g);
    KeepAsPlayed(g);
    TellIfNotKept(g);
  } else if (Chosen(s.options, kEditorButton) || Chosen(s.options, kCardButton)) {
    ShowCreditsFromOptions(g);
  } else if (Chosen(s.options, kNextButton)) {
    BrowseSchemes(g, true);
  } else if (Chosen(s.options, kPreviousButton)) {
    BrowseSchemes(g, false);
  } else if (Chosen(s.options, kRandomButton)) {
    s.core.DatFile.SetText(kFieldCName, "Random");
    RandomScheme(g);
  } else if (Chosen(s.options, kSaveButton)) {
    SaveScheme(g);
  }
}

}  // namespace

void RunOptions(Game& g) {
  GameState& s = g.s;
  DrawOptionsScreen(g);
  s.help.TipNo = 4;
  ShowTipOnce(g, 4, kTipPlaceOptions);
  s.draw.ClickPitch = 500;
  DrawOptionsScreen(g);

  while (!Chosen(s.options, kPlayButton)) {
    DrawSchemeName(g, -1);
    s.options.OptionsChoice = g.rt.RunPanel(OptionsPanel(), kPanelRow, kPanelCol);
    PlayClick(g);
    ApplyOptionsChoice(g);
  }

  DrawLowerTablePanel(g);
}

void DrawOptionsScreen(Game& g) {
  GameState& s = g.s;
  DrawLowerTablePanel(g);

  // Anything but "Play Game", so that the options loop is entered.
  s.options.OptionsChoice = PanelChoice{};
  s.options.OptionsChoice.kind = PanelChoice::Kind::Button;
  s.options.OptionsChoice.panel = kPanelName;
  s.options.OptionsChoice.button = kRandomButton;

  // Three buttons in the upper row, five in the lower one, 94 pixels apart.
  int16_t SwatchNo = 1;
  for (int16_t GridRow = 1; GridRow <= 2; GridRow = AddStored(GridRow, 1)) {
    const int16_t in_row = GridRow == 1 ? 3 : 5;
    s.draw.Box = Rect{131, GridRow == 1 ? 254 : 291, 212, GridRow == 1 ? 272 : 309};
    for (int16_t GridCol = 1; GridCol <= in_row; GridCol = AddStored(GridCol, 1)) {
      DrawBevelBox(g.screen, s.draw.Box.left, s.draw.Box.top, s.draw.Box.right, s.draw.Box.bottom,
                   {.outline = 1,
                    .style = 1,
                    .depth = 1,
                    .outline_color = 5,
                    .fill_color = 2,
                    .shadow_color = 15,
                    .light_color = 0,
                    .corners = 0});
      SetTextColor(g.screen, 5);
      DrawOptionCaption(g, SwatchNo);
      SwatchNo = AddStored(SwatchNo, 1);
      s.draw.Box.left = AddStored(s.draw.Box.left, 94);
      s.draw.Box.right = AddStored(s.draw.Box.right, 94);
    }
  }

  if (const Picture* back = FindPicture("card_back")) g.rt.DrawPicture(*back, 48, 232, 118, 327);

  // The headings with a shadow: once in the text colour 5, then in 8 one pixel right and down.
  DrawHeadings(g, 0);
  SetTextColor(g.screen, 8);
  DrawHeadings(g, 1);

  DrawSchemeSelector(g);
  SetTextColor(g.screen, 5);
  DrawSchemeName(g, 0);
  g.rt.NewScreen();
}

void DrawOptionCaption(Game& g, int16_t SwatchNo) {
  switch (SwatchNo) {
    case 1:
      ShowBoxCaption(g, "Reset");
      break;
    case 2:
      ShowSoundCaption(g);
      break;
    case 3:
      ShowBoxCaption(g, "Color Editor");
      break;
    case 4:
      ShowBoxCaption(g, "Recall");
      break;
    case 5:
      ShowHelpCaption(g);
      break;
    case 6:
      ShowBoxCaption(g, "Play Game");
      break;
    case 7:
      ShowBoxCaption(g, "Random");
      break;
    case 8:
      ShowBoxCaption(g, "Save Color");
      break;
    default:
      break;
  }
}

namespace {

// The upper panel of the card table (33,10)-(606,210), with the betting menu and the money, as it
// stands on the screen.
struct UpperPanel {
  static constexpr int kLeft = 33, kTop = 10, kRight = 606, kBottom = 210;
  std::vector<uint8_t> pixels;

  void Keep(const Screen& screen) {
    pixels.clear();
    const Framebuffer& fb = screen.Pixels();
    for (int y = kTop; y <= kBottom; ++y) {
      for (int x = kLeft; x <= kRight; ++x) pixels.push_back(fb[y * kScreenWidth + x]);
    }
  }
  void PutBack(Screen& screen) const {
    const Rect& frame = screen.Frame();
    size_t i = 0;
    for (int y = kTop; y <= kBottom; ++y) {
      for (int x = kLeft; x <= kRight; ++x) {
        screen.PutPixel(pixels[i++], x - frame.left, y - frame.top);
      }
    }
  }
};

}  // namespace

void ShowCreditsFromOptions(Game& g) {
  GameState& s = g.s;
  // The credits and the colour editor take the whole screen; the card table is drawn again
  // afterwards, and the upper panel comes back as it was, menu and money included: the options
  // screen only ever replaces the lower panel.
  UpperPanel upper;
  upper.Keep(g.screen);
  s.draw.FirstShow = 0;
  g.screen.FillRect(1, 0, 0, kScreenWidth, kScreenHeight);
  if (Chosen(s.options, kEditorButton)) {
    RunSchemeRemover(g);
  } else if (Chosen(s.options, kCardButton)) {
    RunCredits(g);
    g.screen.WaitMs(1500);
  }
  g.screen.FillRect(1, 0, 0, kScreenWidth, kScreenHeight);
  s.draw.FirstShow = 1;
  DrawGameFrame(g);
  upper.PutBack(g.screen);
  DrawOptionsScreen(g);
}

}  // namespace talvo
