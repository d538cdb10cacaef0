// Where the game's words go for a player who cannot see the screen: the desktop's speech service,
// or the page's live region. Each backend has its own; the game's thread only hands words over.
#pragma once

#include <string_view>

namespace talvo {

class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;
  // Queues one line (UTF-8) to be said after those before it. Returns at once, whatever the speech
  // service is doing.
  virtual void Speak(std::string_view text) = 0;
  // A new screen: what is queued is dropped and what is being said stops. Returns at once.
  virtual void Interrupt() = 0;
};

}  // namespace talvo
