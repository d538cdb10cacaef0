/*
 * Sends short tones to the screen's speaker, and only while SoundOff is 0.
 */
#include "flow/sounds.h"

namespace talvo {

// The pitch is whatever ClickPitch holds; BettingMenu stores 500 only after its own click.
void PlayClick(Game& g) {
  if (g.s.core.SoundOff == 0) g.screen.SoundTone(g.s.draw.ClickPitch, 10);
}

void PlayWarning(Game& g) {
  if (g.s.core.SoundOff != 0) return;
  g.screen.SoundTone(200, 200);
  g.screen.SoundTone(100, 300);
}

void PlayAlertBeep(Game& g) {
  if (g.s.core.SoundOff == 0) g.screen.SoundTone(600, 25);
}

}  // namespace talvo
