// The welcome screen: the first screen of every start. It greets the player, says that the game has
// help screens and music, and offers the sound and help settings and "Play Game". The two toggles
// and their captions are shared with the options screen.
#pragma once

#include "state/game.h"

namespace talvo {

// The welcome screen; returns when the player chooses "Play Game". The tip marks end up equal to
// the help setting (all due when help is on).
void RunWelcome(Game& g);

// "Sound On" / "Sound Off" (SoundOff 0 / 1) centred in BoxLeft, BoxTop .. BoxRight, BoxBottom in the
// current text colour; any other value draws nothing.
void ShowSoundCaption(Game& g);
// "Help On" / "Help Off" (HelpOff 0 / 1), the same way.
void ShowHelpCaption(Game& g);

// Sound off, or on with a click to prove it.
void ToggleSound(Game& g);
// Help off or on; either way the tip marks follow the new setting (ResetTips).
void ToggleHelp(Game& g);

}  // namespace talvo
