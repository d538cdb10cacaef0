// The whole game when its data files are not what they should be: a FIFO in the place of either
// file gets the "Sorry" window at once instead of a start that waits for ever, and a save past a
// file size limit is told at the start, then refused and told again at Quit instead of killing
// the game.
#include <sys/stat.h>

#include "scenario_util.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

class DataFaultsTest : public ScenarioTest {
 protected:
  // Runs talvo-headless on the game's folder with `limits` (shell ulimit commands) set for it
  // alone, for at most 60 seconds; its log goes through a pipe, which no file size limit stops.
  int RunLimited(const std::string& script_text, const std::string& limits) {
    const fs::path script = dir_ / "run.script";
    std::ofstream(script) << script_text;
    const std::string cmd = "(" + limits + " exec timeout 60 " +
                            (kBin / "talvo-headless").string() + " --log /dev/stdout " +
                            GameDir().string() + " " + script.string() + ") 2>" +
                            (dir_ / "run.err").string() + " | cat >" + (dir_ / "run.log").string() +
                            "; exit ${PIPESTATUS[0]}";
    const std::string bash = "bash -c '" + cmd + "'";
    const int status = std::system(bash.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Count(const std::string& event) const {
    int n = 0;
    for (const LogLine& line : ReadLog(dir_ / "run.log")) n += line.event == event;
    return n;
  }
};

TEST_F(DataFaultsTest, AFifoInPlaceOfADataFileGetsTheSorryWindowAtOnce) {
  for (const char* name : {"TALVO.DAT", "TALVO.SNG"}) {
    SCOPED_TRACE(name);
    FreshGame();
    const fs::path fifo = GameDir() / name;
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(RunLimited("", ""), 0) << "124: the start waited on the FIFO";
    // One "Sorry" window with its warning, five seconds, and the end.
    EXPECT_EQ(Count("tone 200 200"), 1);
    EXPECT_EQ(Count("tone 100 300"), 1);
    EXPECT_EQ(Count("exit 0"), 1);
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left as it is";
  }
}

// Quit on the first menu under a file size limit smaller than TALVO.DAT: the start's "Sorry"
// window says at once that no save will work (a key closes it), the save at Quit is refused
// (EFBIG, not SIGXFSZ) and its window says so, the game ends normally, and the folder holds the
// old file whole and no temporary.
TEST_F(DataFaultsTest, ASavePastAFileSizeLimitIsRefusedAndTold) {
  const std::string script = "wait 1000\nkey Enter\n" +
                             ReadAll(kScripts / "quit_first_menu.script") +
                             "wait 1000\nkey Enter\n";
  const int code = RunLimited(script, "ulimit -f 0;");
  EXPECT_EQ(code, 0) << Errors("run") << "(153: killed by SIGXFSZ)";
  EXPECT_EQ(Count("tone 200 200"), 2) << "the start's window and the refused save's";
  EXPECT_EQ(ReadAll(Dat()), dat_before_);
  EXPECT_FALSE(HasTemporaries(Dat()));
}

}  // namespace
}  // namespace talvo
