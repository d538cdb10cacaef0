// The program's speech on the desktop: speech-dispatcher's client when the build has one, else a
// speech that says, once, why there is none.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/speech_output.h"

namespace talvo {

// `tell` gets the one line when speech is off (standard error when it is empty).
std::unique_ptr<SpeechOutput> OpenDesktopSpeech(std::function<void(const std::string&)> tell = {});

}  // namespace talvo
