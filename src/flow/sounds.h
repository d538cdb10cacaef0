// The game's three feedback sounds, heard only while sound is on.
#pragma once

#include "state/game.h"

namespace talvo {

void PlayClick(Game& g);      // a 10 ms tick at ClickPitch
void PlayWarning(Game& g);    // 200 Hz then 100 Hz: something went wrong
void PlayAlertBeep(Game& g);  // a short 600 Hz beep

}  // namespace talvo
