// The desktop's speech: speech-dispatcher, the Linux desktop's speech service, through its client
// library (libspeechd).
//
// Every word of SSIP, the service's protocol, is said on a thread of this client's own: Speak and
// Interrupt only change a queue under a lock that nothing holds for longer than that, so a service
// that is slow, stalled or gone never holds up the game. When the service cannot be reached (none
// is installed, it will not start, it went away and does not come back), one line says so, once,
// and what the game says afterwards is dropped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/speech_output.h"

namespace talvo {

class SpeechDispatcher final : public SpeechOutput {
 public:
  struct Options {
    // The name the service knows us by ("user:talvo:main" in its client list).
    std::string client_name = "talvo";
    // The service's Unix socket. Empty: where the desktop's own is (SPEECHD_ADDRESS when it is
    // set, as "unix_socket:PATH" or "inet_socket:HOST:PORT"; else the user's runtime folder).
    std::string socket_path;
    // Start the service when none is running, as speech-dispatcher's clients do on a desktop.
    bool autospawn = true;
    // Told the one line when speech is given up (the program's standard error by default).
    std::function<void(const std::string&)> tell;
  };

  // Starts the client's thread, which connects at once: a missing service is told at the start.
  explicit SpeechDispatcher(Options options);
  // Drops whatever is still queued and ends the connection. It does not wait on a service that has
  // stopped answering: such a connection is cut.
  ~SpeechDispatcher() override;
  SpeechDispatcher(const SpeechDispatcher&) = delete;
  SpeechDispatcher& operator=(const SpeechDispatcher&) = delete;

  void Speak(std::string_view text) override;
  void Interrupt() override;

  // The most lines kept waiting: past this a stalled service misses the later ones (a new screen
  // clears the queue anyway).
  static constexpr size_t kMaxQueued = 256;

 private:
  struct Shared;
  static void Run(const std::shared_ptr<Shared>& shared);  // the client's thread
  std::shared_ptr<Shared> shared_;  // the thread holds it too, so it outlives a thread let go
  std::thread worker_;
};

// A line as the service is given it: each control character (a line break, a tab) becomes a
// space, and spaces at either end go.
std::string SpeakableLine(std::string_view text);

}  // namespace talvo
