// The welcome screen: the first screen of every start. It greets the player, says that the game has
// help screens and music, and offers the sound and help settings and "Play Game". The two toggles
// and their captions are shared with the options screen.
#pragma once

#include "state/game.h"

namespace talvo {

// The welcome screen; returns when the player chooses "Play Game". The tip marks end up equal to
// the help setting (all due when help is on).
void RunWelcome(Game& g);

// The text centred in BoxLeft, BoxTop .. BoxRight, BoxBottom in the current text colour: how the
// buttons of the welcome and options screens show their captions.
void ShowBoxCaption(Game& g, const char* text);

// "Sound On" / "Sound Off" (SoundOff 0 / 1) centred in BoxLeft, BoxTop .. BoxRight, BoxBottom in
// the current text colour; any other value draws nothing.
void ShowSoundCaption(Game& g);
// "Help On" / "Help Off" (HelpOff 0 / 1), the same way.
void ShowHelpCaption(Game& g);

// The welcome screen's frame on a black screen: two bevelled boxes, the title band (colour 2) with
// the dark rule under it, and the white board (112,68)-(528,319). The colour editor uses it too.
void DrawWelcomeFrame(Game& g);

// Sound off, or on with a click to prove it.
void ToggleSound(Game& g);
// Help off or on; either way the tip marks follow the new setting (ResetTips).
void ToggleHelp(Game& g);

}  // namespace talvo
