/*
 * Chooses the speech backend at compile time, so the caller gets a usable, non-null SpeechOutput
 * either way.
 */
#include "platform/speechd/desktop_speech.h"

#include <cstdio>
#include <string_view>
#include <utility>

#ifdef TALVO_HAVE_SPEECHD
#include "platform/speechd/speech_dispatcher.h"
#endif

namespace talvo {
namespace {

// Built without speech-dispatcher's client: nothing is said.
class NoSpeech final : public SpeechOutput {
 public:
  void Speak(std::string_view) override {}
  void Interrupt() override {}
};

}  // namespace

std::unique_ptr<SpeechOutput> OpenDesktopSpeech(std::function<void(const std::string&)> tell) {
#ifdef TALVO_HAVE_SPEECHD
  SpeechDispatcher::Options options;
  // SpeechDispatcher calls this from its own thread when it gives up, so it must not rely on
  // running on the caller's thread.
  options.tell = std::move(tell);
  return std::make_unique<SpeechDispatcher>(std::move(options));
#else
  const std::string line = "talvo: speech is off: this build has no speech-dispatcher client";
  // Calling an empty std::function would throw.
  if (tell) {
    tell(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  return std::make_unique<NoSpeech>();
#endif
}

}  // namespace talvo
