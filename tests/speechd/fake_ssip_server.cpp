/*
 * One thread accepts a client, cuts what it reads into CR LF lines and answers each in turn, while
 * the test's thread gives orders and waits for notes. The two sides share the notes and the order
 * flags under one mutex. Orders set a flag and then wake the thread, which alone touches the
 * connection and closes the listener. Destroying the object ends that thread before the wake pipe
 * is closed.
 */
#include "fake_ssip_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace talvo::test {

namespace {

std::string Upper(std::string text) {
  // toupper is undefined for a negative char, which a byte of UTF-8 text can be, hence the cast to
  // unsigned.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool SendAll(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    // Without MSG_NOSIGNAL, a client that has already closed would raise SIGPIPE and end the whole
    // test program. A send may also take only part of the text, so the loop goes on from what was
    // sent.
    const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FakeSsipServer::FakeSsipServer(std::filesystem::path socket_path) : path_(std::move(socket_path)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = path_.string();
  // The path needs room for its closing NUL, so one that exactly fills sun_path is refused too.
  if (path.size() >= sizeof(address.sun_path)) throw std::runtime_error("socket path too long");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 ||
      bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 4) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
    throw std::runtime_error("the fake speech service cannot listen at " + path);
  }
  // Started last, since Serve uses the listener and the wake pipe from its first pass.
  thread_ = std::thread([this] { Serve(); });
}

FakeSsipServer::~FakeSsipServer() {
  GoAway();
  thread_.join();
  close(wake_[0]);
  close(wake_[1]);
}

std::vector<std::string> FakeSsipServer::Heard() const {
  std::lock_guard lock(m_);
  return heard_;
}

std::vector<std::string> FakeSsipServer::WaitHeard(size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(m_);
  changed_.wait_for(lock, limit, [&] { return heard_.size() >= count; });
  return heard_;
}

void FakeSsipServer::HoldAnswers() {
  std::lock_guard lock(m_);
  hold_ = true;
}

void FakeSsipServer::Answer() {
  {
    std::lock_guard lock(m_);
    hold_ = false;
  }
  changed_.notify_all();
}

bool FakeSsipServer::WaitHolding(std::chrono::milliseconds limit) {
  std::unique_lock lock(m_);
  return changed_.wait_for(lock, limit, [&] { return holding_; });
}

void FakeSsipServer::CutConnection() {
  {
    std::lock_guard lock(m_);
    cut_ = true;
  }
  // Serve may be blocked in either of two places: the notification reaches it while Reply holds an
  // answer, the byte while it sits in poll.
  changed_.notify_all();
  [[maybe_unused]] ssize_t n = write(wake_[1], "c", 1);
}

void FakeSsipServer::GoAway() {
  {
    std::lock_guard lock(m_);
    // A second call does nothing, so the destructor can follow an explicit GoAway.
    if (gone_) return;
    gone_ = true;
  }
  changed_.notify_all();
  [[maybe_unused]] ssize_t n = write(wake_[1], "g", 1);
}

void FakeSsipServer::Note(std::string note) {
  {
    std::lock_guard lock(m_);
    heard_.push_back(std::move(note));
  }
  changed_.notify_all();
}

// Answers one line of the client's, and then notes it.
FakeSsipServer::After FakeSsipServer::Reply(int fd, const std::string& line, std::string& data,
                                            bool& in_data) {
  std::string answer, note;
  if (in_data) {
    if (line != ".") {
      // A line of the text; one that starts with a dot came with a second one before it.
      data += (data.empty() ? "" : "\n") + (line.starts_with("..") ? line.substr(1) : line);
      return After::kGoOn;
    }
    in_data = false;
    note = "speak " + data;
    std::lock_guard lock(m_);
    answer = "225-" + std::to_string(++message_id_) + "\r\n225 OK MESSAGE QUEUED\r\n";
  } else {
    const std::string command = Upper(line);
    if (command.starts_with("SET SELF CLIENT_NAME ")) {
      // Cut from the line as it came, not from the upper-case copy, so that the name keeps its
      // case. Upper changes no lengths, so the offset fits both.
      std::string name = line.substr(std::strlen("SET SELF CLIENT_NAME "));
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
      }
      note = "client " + name;
      answer = "208 OK CLIENT NAME SET\r\n";
    } else if (command.starts_with("SET SELF PRIORITY ")) {
      answer = "202 OK PRIORITY SET\r\n";
    } else if (command.starts_with("SET ")) {
      answer = "200 OK\r\n";
    } else if (command == "SPEAK") {
      in_data = true;
      data.clear();
      answer = "230 OK RECEIVING DATA\r\n";
    } else if (command == "CANCEL SELF") {
      note = "cancel";
      answer = "210 OK CANCELED\r\n";
    } else if (command == "STOP SELF") {
      note = "stop";
      answer = "210 OK STOPPED\r\n";
    } else if (command == "QUIT") {
      // Returns before the check for held answers, so a QUIT that gets here is answered even while
      // hold_ is set.
      SendAll(fd, "231 HAPPY HACKING\r\n");
      return After::kClientGone;
    } else {
      answer = "500 ERR INVALID COMMAND\r\n";
    }
  }
  {
    // A service that stops answering: the answer waits until it is let go.
    std::unique_lock lock(m_);
    if (hold_) {
      holding_ = true;
      changed_.notify_all();
      // Waiting releases the mutex, so the test can still read the notes or give orders. After a
      // cut or a going away the command is neither answered nor noted, and cut_ stays set for
      // Serve to clear.
      changed_.wait(lock, [&] { return !hold_ || cut_ || gone_; });
      holding_ = false;
      if (cut_ || gone_) return After::kClose;
    }
  }
  // An answer the client is no longer there for: it has closed the connection.
  if (!SendAll(fd, answer)) return After::kClientGone;
  // Note takes the mutex itself, so the lock above must be released by now.
  if (!note.empty()) Note(std::move(note));
  return After::kGoOn;
}

void FakeSsipServer::Serve() {
  int connection = -1;
  std::string pending, data;
  bool in_data = false;
  auto close_connection = [&](bool by_client) {
    if (connection < 0) return;
    close(connection);
    connection = -1;
    pending.clear();
    in_data = false;
    if (by_client) Note("closed");
  };
  for (;;) {
    // The listener is polled only while there is no connection, so a second client waits in the
    // backlog until the first is closed.
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {connection >= 0 ? connection : listener_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents & POLLIN) {
      char byte;
      [[maybe_unused]] ssize_t n = read(wake_[0], &byte, 1);
      std::unique_lock lock(m_);
      // The flags decide, not the byte's value. A byte that finds no flag set falls through to the
      // socket's own events.
      if (gone_) break;
      if (cut_) {
        cut_ = false;
        lock.unlock();
        close_connection(false);
        continue;
      }
    }
    if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    if (connection < 0) {
      connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      continue;
    }
    char buffer[4096];
    const ssize_t n = read(connection, buffer, sizeof buffer);
    if (n <= 0) {
      close_connection(true);
      continue;
    }
    pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    // One read can bring several lines or part of one: "SPEAK\r\nHel" handles SPEAK and leaves
    // "Hel" for the next read. The connection is checked each time because a reply may have closed
    // it.
    while (connection >= 0 && (end = pending.find("\r\n")) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 2);
      const After after = Reply(connection, line, data, in_data);
      if (after != After::kGoOn) close_connection(after == After::kClientGone);
    }
  }
  close_connection(false);
  close(listener_);
  std::error_code ignored;
  // The error_code form does not throw on a failed removal; an exception leaving this thread would
  // end the program.
  std::filesystem::remove(path_, ignored);
}

}  // namespace talvo::test
