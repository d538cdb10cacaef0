// The welcome screen: a white board in a double black frame (the outer one bevelled in the
// scheme's colour 2) under a title band of the same colour; the greeting in the caption font, the
// hint framed, the game's credits, our name and a small picture; below the text the three setting
// buttons on their plate.
#include "flow/welcome.h"

#include <string_view>

#include "flow/data_files.h"
#include "flow/help_tips.h"
#include "flow/shared_elements.h"
#include "flow/sounds.h"
#include "platform/assets/assets.h"
#include "procs/bevel_boxes.h"
#include "procs/text_helpers.h"
#include "values/value_rules.h"

namespace talvo {

namespace {

// The greeting, one line per entry, from (127,78). The lines stand 13 pixels apart: the caption
// font's 12-pixel line and one pixel of lead, so that the hint (the eighth line, at y 169..180)
// sits inside its frame with two blank rows above its capitals and below its descenders.
constexpr int kGreetingLeft = 127;
constexpr int kGreetingTop = 78;
constexpr int kGreetingLineStep = 13;
constexpr const char* kGreeting[] = {
    "Welcome to Talvo.  In addition to spectacular graphics, this game",
    "also includes on-line help screens and music.",
    "",
    "Currently the game is configured as listed below.  You may change",
    "these options now, or change them later within the \"Options Menu\"",
    "in the game.",
    "",
    "Hint:  If you've never played before, set \"Help On.\"",
    "",
    "Good Luck and have fun!",
};

// The frame around the hint. The hint is 52 characters of 6 pixels from x 127; its letters run
// from x 127 to 436 (the closing quote), so the frame's right edge at 439 leaves the same two
// blank columns as its left edge at 124.
constexpr int kHintLeft = 124, kHintTop = 168, kHintRight = 439, kHintBottom = 183;

// The game's credits, in the small narrow font, left of the picture.
constexpr const char* kCredits =
    "Talvo  Version 2.0\r"
    "by KVL Software\r"
    "(c) 1993, 2026  All rights reserved.";

// The welcome picture stands in the board's bottom right corner; what lies beyond the board's
// white is cut off.
constexpr int kPictureLeft = 418, kPictureTop = 247, kPictureRight = 524, kPictureBottom = 319;

// The plate under the three buttons, and the buttons: 85 x 17, at 5, 29 and 53 pixels below the
// panel's place, character cell row 24, column 35, that is pixel (280,192).
constexpr int kPlateLeft = 275, kPlateTop = 192, kPlateRight = 368, kPlateBottom = 265;
constexpr int kPanelRow = 24, kPanelCol = 35;
constexpr int kButtonWidth = 85, kButtonHeight = 17;
constexpr int kSoundDy = 5, kHelpDy = 29, kPlayDy = 53;

constexpr const char* kPanelName = "INIT_SET";
constexpr const char* kSoundButton = "SOUND";
constexpr const char* kHelpButton = "HELP";
constexpr const char* kPlayButton = "PLAY";

// Besides a click, Tab or the arrows and Enter, or the first letter of a caption, choose a button.
const Panel& WelcomePanel() {
  static const Panel panel{
      kPanelName,
      {PanelButton{kSoundButton, 0, kSoundDy, kButtonWidth, kButtonHeight, 'S'},
       PanelButton{kHelpButton, 0, kHelpDy, kButtonWidth, kButtonHeight, 'H'},
       PanelButton{kPlayButton, 0, kPlayDy, kButtonWidth, kButtonHeight, 'P'}}};
  return panel;
}

// A button's box on the screen into BoxLeft .. BoxBottom.
void SetButtonBox(GameState& s, int dy) {
  s.draw.Box.left = kPanelCol * 8;
  s.draw.Box.top = StoreInteger(kPanelRow * 8.0 + dy);
  s.draw.Box.right = StoreInteger(s.draw.Box.left + kButtonWidth - 1.0);
  s.draw.Box.bottom = StoreInteger(s.draw.Box.top + kButtonHeight - 1.0);
}

}  // namespace

void DrawWelcomeFrame(Game& g) {
  g.screen.FillRect(0, 0, 0, 640, 350);

  // A black frame bevelled in colour 2, and inside it a black one, both filled white.
  DrawBevelBox(g.screen, 100, 23, 539, 327,
               {.outline = 1,
                .style = 1,
                .depth = 3,
                .outline_color = 0,
                .fill_color = 15,
                .shadow_color = 2,
                .light_color = 2,
                .corners = 0});
  DrawBevelBox(g.screen, 104, 27, 535, 323,
               {.outline = 1,
                .style = 1,
                .depth = 3,
                .outline_color = 0,
                .fill_color = 15,
                .shadow_color = 0,
                .light_color = 0,
                .corners = 0});

  g.screen.FillBox(2, Rect{108, 31, 531, 62});    // the title band
  g.screen.FillBox(0, Rect{108, 63, 531, 67});    // the dark rule under it
  g.screen.FillBox(15, Rect{112, 68, 528, 319});  // the board
}

namespace {

void DrawWelcomeScreen(Game& g) {
  GameState& s = g.s;
  DrawWelcomeFrame(g);

  s.draw.SetOuter(Rect{247, 37, 406, 60});
  DrawShadowedTitle(g, Text("W E L C O M E"));  // leaves the text colour 0

  g.screen.SetTextAttribute(0);
  g.screen.SetFont(FindFontOrSystem(kCaptionFontName));
  int y = kGreetingTop;
  for (const char* line : kGreeting) {
    g.screen.DrawText(line, kGreetingLeft, y);
    y += kGreetingLineStep;
  }
  g.screen.DrawRect(kHintLeft, kHintTop, kHintRight, kHintBottom);

  g.screen.SetFont(FindFontOrSystem("Helv Narrow 8pt"));
  g.screen.DrawText(kCredits, 259, 285);
  g.screen.SetFont(FindFontOrSystem("Draftman 12 B"));
  g.screen.DrawText("KVL Software", 127, 267);
  g.screen.SelectSystemFont();

  if (const Picture* picture = FindPicture("welcome")) {
    const Rect box = g.rt.SetPixelWindow(kPictureLeft, kPictureTop, kPictureRight, kPictureBottom);
    g.rt.DrawPicture(*picture, box.left, box.top, box.right, box.bottom);
  }
}

// The plate and the three captions; the plate wipes the captions drawn before.
void DrawButtons(Game& g) {
  GameState& s = g.s;
  if (const Picture* plate = FindPicture("button_plate")) {
    const Rect box = g.rt.SetPixelWindow(kPlateLeft, kPlateTop, kPlateRight, kPlateBottom);
    g.rt.DrawPicture(*plate, box.left, box.top, box.right, box.bottom);
  }
  SetButtonBox(s, kPlayDy);
  ShowBoxCaption(g, "Play Game");
  SetButtonBox(s, kSoundDy);
  ShowSoundCaption(g);
  SetButtonBox(s, kHelpDy);
  ShowHelpCaption(g);
}

}  // namespace

void ShowBoxCaption(Game& g, const char* text) {
  const GameState& s = g.s;
  DrawCenteredCaption(g.screen, s.draw.Box.left, s.draw.Box.top, s.draw.Box.right,
                      s.draw.Box.bottom, Text(text), 0, 0);
}

void RunWelcome(Game& g) {
  GameState& s = g.s;
  DrawWelcomeScreen(g);
  SetTextColor(g.screen, 5);  // the captions' colour
  g.rt.NewScreen();

  // The clicks sound at ClickPitch; nothing has set it before this first screen, so they are the
  // speaker's lowest tick.
  do {
    DrawButtons(g);
    s.welcome.WelcomeChoice = g.rt.RunPanel(WelcomePanel(), kPanelRow, kPanelCol);
    if (s.welcome.WelcomeChoice.Is(kPanelName, kSoundButton)) {
      ToggleSound(g);
      // Kept at once, as Quit would keep it: a game that never reaches Quit starts so next time.
      KeepAsPlayed(g);
      TellIfNotKept(g);
    } else if (s.welcome.WelcomeChoice.Is(kPanelName, kHelpButton)) {
      PlayClick(g);
      ToggleHelp(g);
      KeepAsPlayed(g);
      TellIfNotKept(g);
    } else if (s.welcome.WelcomeChoice.Is(kPanelName, kPlayButton)) {
      PlayClick(g);
    }
    // Esc and every other key: the screen stays.
  } while (!s.welcome.WelcomeChoice.Is(kPanelName, kPlayButton));

  // With help on all five tips are due again; the second reset leaves the marks equal to the help
  // setting, whichever it is.
  if (s.core.HelpOff == 0) ResetTips(g);
  ResetTips(g);
}

void ShowSoundCaption(Game& g) {
  switch (g.s.core.SoundOff) {
    case 0:
      ShowBoxCaption(g, "Sound On");
      break;
    case 1:
      ShowBoxCaption(g, "Sound Off");
      break;
    default:
      break;
  }
}

void ShowHelpCaption(Game& g) {
  switch (g.s.core.HelpOff) {
    case 0:
      ShowBoxCaption(g, "Help On");
      break;
    case 1:
      ShowBoxCaption(g, "Help Off");
      break;
    default:
      break;
  }
}

void ToggleSound(Game& g) {
  GameState& s = g.s;
  if (s.core.SoundOff == 0) {
    s.core.SoundOff = 1;
  } else if (s.core.SoundOff == 1) {
    s.core.SoundOff = 0;
    PlayClick(g);
  }
}

void ToggleHelp(Game& g) {
  GameState& s = g.s;
  if (s.core.HelpOff == 0) {
    s.core.HelpOff = 1;
  } else if (s.core.HelpOff == 1) {
    s.core.HelpOff = 0;
  }
  ResetTips(g);
}

}  // namespace talvo
