#include "platform/speechd/speech_dispatcher.h"

#include <fcntl.h>
#include <libspeechd.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

namespace talvo {

std::string SpeakableLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// What the game's thread and the client's thread share, under `m`.
struct SpeechDispatcher::Shared {
  struct Command {
    bool cancel = false;  // else: say `text`
    std::string text;
  };

  explicit Shared(Options o) : options(std::move(o)) {}

  const Options options;
  std::mutex m;
  std::condition_variable wake;  // for the thread: a command queued, or the end
  std::condition_variable end;   // for the destructor: the thread is done
  std::deque<Command> queue;
  bool stop = false;        // the client is going away
  bool off = false;         // speech given up: nothing more is queued
  bool ended = false;       // the thread has closed everything
  bool connecting = false;  // the thread is in libspeechd's connection, which nothing can wake
  // A duplicate of the open connection's socket, ours alone (libspeechd closes its own when a read
  // fails): shutting it down wakes a thread blocked on a service that stopped answering.
  int socket = -1;
};

namespace {

// The service's connection, opened where the options say.
SPDConnection* Connect(const SpeechDispatcher::Options& options, std::string& error) {
  SPDConnectionAddress address{};
  const SPDConnectionAddress* where = nullptr;  // libspeechd's own choice (SPEECHD_ADDRESS, ...)
  std::string path = options.socket_path;
  if (!path.empty()) {
    address.method = SPD_METHOD_UNIX_SOCKET;
    address.unix_socket_name = path.data();
    where = &address;
  }
  char* failure = nullptr;
  SPDConnection* connection =
      spd_open2(options.client_name.c_str(), "main", nullptr, SPD_MODE_SINGLE, where,
                options.autospawn ? 1 : 0, &failure);
  if (connection != nullptr && connection->stream == nullptr) {
    // It answered the connection and then closed it before taking our name.
    spd_close(connection);
    connection = nullptr;
    error = "the service closed the connection";
  } else if (connection == nullptr) {
    error = failure != nullptr ? failure : "no connection could be made";
  }
  std::free(failure);
  return connection;
}

// The client's thread: connects, then carries out the commands in their order until the end.
}  // namespace

void SpeechDispatcher::Run(const std::shared_ptr<Shared>& s) {
  // A write to a connection the service has closed raises SIGPIPE in the thread that wrote, and
  // the game's signals are the game's thread's: all blocked here, a broken write only fails.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);

  SPDConnection* connection = nullptr;
  bool said_something =
      false;  // on this connection: a connection that breaks at once is not retried
  auto open = [&](std::string& error) {
    {
      std::lock_guard lock(s->m);
      s->connecting = true;
    }
    s->end.notify_all();
    connection = Connect(s->options, error);
    {
      std::lock_guard lock(s->m);
      s->connecting = false;
    }
    if (connection == nullptr) return false;
    said_something = false;
    const int mine = fcntl(connection->socket, F_DUPFD_CLOEXEC, 0);
    std::lock_guard lock(s->m);
    s->socket = mine;
    if (s->stop && mine >= 0) shutdown(mine, SHUT_RDWR);
    return true;
  };
  auto close = [&] {
    int mine;
    {
      std::lock_guard lock(s->m);
      mine = s->socket;
      s->socket = -1;
    }
    if (connection != nullptr) spd_close(connection);
    connection = nullptr;
    if (mine >= 0) ::close(mine);
  };
  auto give_up = [&](const std::string& reason) {
    {
      std::lock_guard lock(s->m);
      s->off = true;
      s->queue.clear();
    }
    const std::string line =
        "talvo: speech is off: speech-dispatcher cannot be reached (" + SpeakableLine(reason) + ")";
    if (s->options.tell) {
      s->options.tell(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  };
  // Carries out one command; false when the connection broke under it.
  auto carry_out = [&](const Shared::Command& command) {
    if (command.cancel) {
      spd_cancel(connection);
    } else {
      spd_say(connection, SPD_TEXT, command.text.c_str());
    }
    return connection->stream != nullptr;
  };

  std::string error;
  if (!open(error)) give_up(error);
  for (;;) {
    Shared::Command command;
    {
      std::unique_lock lock(s->m);
      s->wake.wait(lock, [&] { return s->stop || (!s->off && !s->queue.empty()); });
      if (s->stop) break;
      command = std::move(s->queue.front());
      s->queue.pop_front();
    }
    if (carry_out(command)) {
      said_something = true;
      continue;
    }
    // The service went away, or closed our connection: one more connection (which may start the
    // service again) takes the command; when that fails too, speech is given up.
    const bool worth_retrying = said_something;
    close();
    {
      std::lock_guard lock(s->m);
      if (s->stop) break;
    }
    if (!worth_retrying) {
      give_up("the service closed the connection");
    } else if (!open(error)) {
      give_up(error);
    } else if (carry_out(command)) {
      said_something = true;
    } else {
      close();
      give_up("the service closed the connection");
    }
  }
  close();
  {
    std::lock_guard lock(s->m);
    s->ended = true;
  }
  s->end.notify_all();
}

SpeechDispatcher::SpeechDispatcher(Options options)
    : shared_(std::make_shared<Shared>(std::move(options))) {
  worker_ = std::thread(Run, shared_);
}

SpeechDispatcher::~SpeechDispatcher() {
  {
    std::lock_guard lock(shared_->m);
    shared_->stop = true;
    shared_->queue.clear();
    if (shared_->socket >= 0) shutdown(shared_->socket, SHUT_RDWR);
  }
  shared_->wake.notify_all();
  // The thread is woken from any call to the service by the cut of its socket, but not from a
  // connection being made (a service that took it and never answers, or one being started): a
  // thread still in one after half a second is let go with what it shares, which it holds.
  bool ended;
  {
    std::unique_lock lock(shared_->m);
    shared_->end.wait(lock, [&] { return shared_->ended || shared_->connecting; });
    ended =
        shared_->end.wait_for(lock, std::chrono::milliseconds(500), [&] { return shared_->ended; });
  }
  if (ended) {
    worker_.join();
  } else {
    worker_.detach();
  }
}

void SpeechDispatcher::Speak(std::string_view text) {
  std::string line = SpeakableLine(text);
  if (line.empty()) return;
  {
    std::lock_guard lock(shared_->m);
    if (shared_->off || shared_->queue.size() >= kMaxQueued) return;
    shared_->queue.push_back({false, std::move(line)});
  }
  shared_->wake.notify_one();
}

void SpeechDispatcher::Interrupt() {
  {
    std::lock_guard lock(shared_->m);
    if (shared_->off) return;
    shared_->queue.clear();
    shared_->queue.push_back({true, {}});
  }
  shared_->wake.notify_one();
}

}  // namespace talvo
