// The desktop's speech client against a small speech service of the tests' own (fake_ssip_server.h),
// which answers as speech-dispatcher does and notes what it was asked: what the game says arrives
// in order, a new screen cancels what was queued and what is being said, and a service that is
// missing, goes away or stops answering is told in one line, once, and never holds up the game.
#include "platform/speechd/speech_dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_ssip_server.h"
#include "temp_dir.h"

namespace talvo {
namespace {

using namespace std::chrono_literals;
using test::FakeSsipServer;
using Lines = std::vector<std::string>;

// Runs the game's calls on a thread of their own: calls that wait on the speech service would
// still be there after the bound, which is far longer than any of them takes when they do not.
void ExpectReturns(const char* what, const std::function<void()>& calls) {
  auto state = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  auto done = std::make_shared<bool>(false);
  std::thread([=] {
    calls();
    std::lock_guard lock(state->first);
    *done = true;
    state->second.notify_all();
  }).detach();
  std::unique_lock lock(state->first);
  if (!state->second.wait_for(lock, 20s, [&] { return *done; })) {
    // What it holds is going away under it: nothing can go on.
    std::fprintf(stderr, "%s: still waiting on the speech service after 20 s\n", what);
    std::abort();
  }
}

struct Speechd : ::testing::Test {
  TempDir dir{"speechd"};
  std::filesystem::path socket_path = dir / "speechd.sock";

  // The client's options: our socket, no service started by it, and its one line kept here.
  SpeechDispatcher::Options Options() {
    SpeechDispatcher::Options o;
    o.socket_path = socket_path.string();
    o.autospawn = false;
    o.tell = [this](const std::string& line) {
      std::lock_guard lock(m);
      told.push_back(line);
      told_changed.notify_all();
    };
    return o;
  }
  Lines Told() {
    std::lock_guard lock(m);
    return told;
  }
  Lines WaitTold(size_t count) {
    std::unique_lock lock(m);
    told_changed.wait_for(lock, 10s, [&] { return told.size() >= count; });
    return told;
  }

  std::mutex m;
  std::condition_variable told_changed;
  Lines told;
};

// The handshake's note: the name the service knows the game by, the user's before it.
MATCHER(IsOurClientName, "") {
  return arg.starts_with("client ") && arg.ends_with(":talvo:main");
}

TEST_F(Speechd, WhatIsSpokenArrivesInOrderAsOneLineEach) {
  struct Case {
    const char* text;
    const char* heard;  // nullptr: nothing is said
  };
  const Case cases[] = {
      {"Welcome to Talvo", "Welcome to Talvo"},
      {".25 a ticket", ".25 a ticket"},  // a leading dot is not the end of the data
      {"Queen of Hearts, picked", "Queen of Hearts, picked"},
      {"You Have\r\n$12.50", "You Have  $12.50"},  // one line: SSIP's line ends are its own
      {"\tPlay Game  ", "Play Game"},
      {"   ", nullptr},
      {"", nullptr},
      {"Caf\xc3\xa9 \xe2\x99\xa5", "Caf\xc3\xa9 \xe2\x99\xa5"},  // UTF-8 as it is
  };
  FakeSsipServer server(socket_path);
  Lines expected;
  {
    SpeechDispatcher speech(Options());
    for (const Case& c : cases) {
      speech.Speak(c.text);
      if (c.heard != nullptr) expected.push_back(std::string("speak ") + c.heard);
    }
    const Lines heard = server.WaitHeard(expected.size() + 1);
    ASSERT_EQ(heard.size(), expected.size() + 1);
    EXPECT_THAT(heard[0], IsOurClientName());
    EXPECT_EQ(Lines(heard.begin() + 1, heard.end()), expected);
  }
  // Going away closes the connection, and nothing was told.
  EXPECT_EQ(server.WaitHeard(expected.size() + 2).back(), "closed");
  EXPECT_EQ(Told(), Lines{});
}

TEST_F(Speechd, ANewScreenDropsWhatIsQueuedAndCancelsWhatIsBeingSaid) {
  FakeSsipServer server(socket_path);
  SpeechDispatcher speech(Options());
  ASSERT_EQ(server.WaitHeard(1).size(), 1u);
  // The service is slow to take the first line: the game goes on meanwhile.
  server.HoldAnswers();
  speech.Speak("The old screen's title");
  ASSERT_TRUE(server.WaitHolding());
  speech.Speak("The old screen's text");
  speech.Speak("The old screen's button");
  speech.Interrupt();
  speech.Speak("The new screen's title");
  server.Answer();
  const Lines heard = server.WaitHeard(4);
  EXPECT_EQ(Lines(heard.begin() + 1, heard.end()),
            (Lines{"speak The old screen's title", "cancel", "speak The new screen's title"}));
}

TEST_F(Speechd, AMissingServiceIsToldInOneLineOnceAndNothingWaits) {
  // Each way the service can be missing: no socket, a socket no one listens on, not a socket.
  const std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>>
      cases = {
          {"no socket", [](const std::filesystem::path&) {}},
          {"no one listening",
           [](const std::filesystem::path& p) {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             std::strcpy(a.sun_path, p.c_str());
             ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
             close(fd);  // the socket file stays behind
           }},
          {"a plain file", [](const std::filesystem::path& p) { std::ofstream(p) << "hello"; }},
      };
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    std::filesystem::remove(socket_path);
    make(socket_path);
    {
      std::lock_guard lock(m);
      told.clear();
    }
    {
      SpeechDispatcher speech(Options());
      ExpectReturns(what, [&] {
        for (int i = 0; i < 100; ++i) {
          speech.Interrupt();
          speech.Speak("Welcome to Talvo");
        }
      });
      const Lines line = WaitTold(1);
      ASSERT_EQ(line.size(), 1u);
      EXPECT_TRUE(
          line[0].starts_with("talvo: speech is off: speech-dispatcher cannot be reached ("))
          << line[0];
      EXPECT_NE(line[0].find(socket_path.string()), std::string::npos) << line[0];
      EXPECT_EQ(line[0].find('\n'), std::string::npos);
      speech.Speak("You Have $12.50");
    }
    EXPECT_EQ(Told().size(), 1u);
  }
}

TEST_F(Speechd, TheOneLineGoesToStandardErrorWhenNoOneElseIsTold) {
  SpeechDispatcher::Options options = Options();
  options.tell = nullptr;
  testing::internal::CaptureStderr();
  {
    SpeechDispatcher speech(options);
    for (int i = 0; i < 10; ++i) speech.Speak("Welcome to Talvo");
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(err.starts_with("talvo: speech is off: speech-dispatcher cannot be reached")) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_TRUE(err.ends_with(")\n")) << err;
}

TEST_F(Speechd, AServiceThatGoesAwayIsToldOnceAndTheGamePlaysOn) {
  auto server = std::make_unique<FakeSsipServer>(socket_path);
  {
    SpeechDispatcher speech(Options());
    speech.Speak("Welcome to Talvo");
    ASSERT_EQ(server->WaitHeard(2).size(), 2u);
    server.reset();  // gone, its socket with it
    // Writing to the closed connection raises SIGPIPE, which would end this program.
    ExpectReturns("after the service went away", [&] {
      for (int i = 0; i < 50; ++i) speech.Speak("Queen of Hearts, picked");
    });
    EXPECT_EQ(WaitTold(1).size(), 1u);
    speech.Interrupt();
    speech.Speak("You Have $12.50");
  }
  EXPECT_EQ(Told().size(), 1u);
}

TEST_F(Speechd, AConnectionTheServiceCutIsMadeAgainWithNothingTold) {
  FakeSsipServer server(socket_path);
  SpeechDispatcher speech(Options());
  speech.Speak("Welcome to Talvo");
  ASSERT_EQ(server.WaitHeard(2).size(), 2u);
  server.CutConnection();
  speech.Speak("Play Game");
  const Lines heard = server.WaitHeard(4);
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_THAT(heard[2], IsOurClientName());
  EXPECT_EQ(heard[3], "speak Play Game");
  EXPECT_EQ(Told(), Lines{});
}

TEST_F(Speechd, AServiceThatStopsAnsweringHoldsNoCallOfTheGame) {
  FakeSsipServer server(socket_path);
  auto speech = std::make_unique<SpeechDispatcher>(Options());
  ASSERT_EQ(server.WaitHeard(1).size(), 1u);
  server.HoldAnswers();
  speech->Speak("Welcome to Talvo");
  ASSERT_TRUE(server.WaitHolding());
  // Far more than the queue keeps, new screens among them.
  ExpectReturns("Speak and Interrupt", [&] {
    for (int i = 0; i < 2000; ++i) {
      speech->Speak("Card " + std::to_string(i));
      if (i % 500 == 499) speech->Interrupt();
    }
  });
  // Once it answers again, only what came after the last new screen is said.
  speech->Interrupt();
  speech->Speak("Play Game");
  server.Answer();
  Lines heard = server.WaitHeard(4);
  EXPECT_EQ(Lines(heard.begin() + 1, heard.end()),
            (Lines{"speak Welcome to Talvo", "cancel", "speak Play Game"}));

  // And a client going away while the service holds its answer does not wait for it.
  server.HoldAnswers();
  speech->Speak("Quit");
  ASSERT_TRUE(server.WaitHolding());
  ExpectReturns("the client's end", [&] { speech.reset(); });
  EXPECT_EQ(Told(), Lines{});
}

TEST_F(Speechd, SpeechdAddressSaysWhereTheDesktopsServiceIs) {
  FakeSsipServer server(socket_path);
  ASSERT_EQ(setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket_path.string()).c_str(), 1), 0);
  SpeechDispatcher::Options options = Options();
  options.socket_path.clear();
  {
    SpeechDispatcher speech(options);
    speech.Speak("Welcome to Talvo");
    const Lines heard = server.WaitHeard(2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], "speak Welcome to Talvo");
  }
  unsetenv("SPEECHD_ADDRESS");
}

TEST(SpeakableLine, IsOneLineWithoutSpacesAtItsEnds) {
  const std::pair<const char*, const char*> cases[] = {
      {"Play Game", "Play Game"},
      {"  Play Game \t", "Play Game"},
      {"a\nb", "a b"},
      {"\x01\x7f", ""},
      {"", ""},
      {" $ 12.50 ", "$ 12.50"},
      {"\xe2\x99\xa5", "\xe2\x99\xa5"},
  };
  for (const auto& [text, line] : cases) EXPECT_EQ(SpeakableLine(text), line) << text;
}

}  // namespace
}  // namespace talvo
