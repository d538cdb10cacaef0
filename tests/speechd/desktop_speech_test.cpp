// The program's speech on the desktop: speech-dispatcher's client in a build that has libspeechd,
// else a speech that says once that there is none and takes what the game says without a word.
#include "platform/speechd/desktop_speech.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fake_ssip_server.h"
#include "temp_dir.h"

namespace talvo {
namespace {

using Lines = std::vector<std::string>;

#ifdef TALVO_HAVE_SPEECHD

TEST(DesktopSpeech, IsSpeechDispatchersClientWhereTheDesktopSays) {
  TempDir dir("speechd");
  test::FakeSsipServer server(dir / "speechd.sock");
  const std::string address = "unix_socket:" + (dir / "speechd.sock").string();
  ASSERT_EQ(setenv("SPEECHD_ADDRESS", address.c_str(), 1), 0);
  Lines told;
  {
    auto speech = OpenDesktopSpeech([&](const std::string& line) { told.push_back(line); });
    speech->Speak("Welcome to Talvo");
    EXPECT_EQ(server.WaitHeard(2).back(), "speak Welcome to Talvo");
  }
  unsetenv("SPEECHD_ADDRESS");
  EXPECT_EQ(told, Lines{});
}

#else

TEST(DesktopSpeech, WithoutTheClientSaysOnceThatThereIsNone) {
  Lines told;
  {
    auto speech = OpenDesktopSpeech([&](const std::string& line) { told.push_back(line); });
    speech->Speak("Welcome to Talvo");
    speech->Interrupt();
    speech->Speak("Play Game");
  }
  EXPECT_EQ(told, Lines{"talvo: speech is off: this build has no speech-dispatcher client"});
}

#endif

}  // namespace
}  // namespace talvo
