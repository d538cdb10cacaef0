// A small speech service for the tests: it listens on a Unix socket, answers what libspeechd asks
// as speech-dispatcher does (text lines ending in CR LF, each answer a three-digit code and its
// words, the last line of an answer with a space after the code), and notes what it was asked:
//
//   "client NAME"  SET SELF CLIENT_NAME, the handshake
//   "speak TEXT"   SPEAK and its text, once the data's ending dot came (lines joined with "\n")
//   "cancel"       CANCEL SELF
//   "stop"         STOP SELF
//   "closed"       the client closed its connection
//
// Each is noted once it has been answered. It takes one connection at a time, a new one once the last one is closed. It can hold its answers
// back (a service that stops answering) and let them go, and cut its connection or go away.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvo::test {

class FakeSsipServer {
 public:
  // Listens at `socket_path` (which must not exist yet).
  explicit FakeSsipServer(std::filesystem::path socket_path);
  ~FakeSsipServer();  // goes away, if it has not yet
  FakeSsipServer(const FakeSsipServer&) = delete;
  FakeSsipServer& operator=(const FakeSsipServer&) = delete;

  const std::filesystem::path& socket_path() const { return path_; }

  // What it was asked so far, in order.
  std::vector<std::string> Heard() const;
  // Waits until the notes hold `count` of them, or the time is up (a generous bound, so that a
  // client that never delivers fails instead of hanging); returns the notes either way.
  std::vector<std::string> WaitHeard(size_t count,
                                     std::chrono::milliseconds limit = std::chrono::seconds(10));

  // From the next command on, nothing is answered until Answer(); what is asked meanwhile is noted.
  void HoldAnswers();
  void Answer();
  // Waits until a command has come that it holds the answer of.
  bool WaitHolding(std::chrono::milliseconds limit = std::chrono::seconds(10));

  // Closes the connection it has, and listens on for the next one.
  void CutConnection();
  // Closes everything and removes its socket: the service has gone away.
  void GoAway();

 private:
  void Serve();
  void Note(std::string note);
  enum class After { kGoOn, kClientGone, kClose };
  After Reply(int fd, const std::string& line, std::string& data, bool& in_data);

  std::filesystem::path path_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};  // a byte written to [1] makes Serve look at its orders

  mutable std::mutex m_;
  std::condition_variable changed_;
  std::vector<std::string> heard_;
  bool hold_ = false, holding_ = false, cut_ = false, gone_ = false;
  int message_id_ = 0;
  std::thread thread_;
};

}  // namespace talvo::test
