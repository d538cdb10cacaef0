// Runs of any length through talvo-headless: it reads its script as the game goes and streams its
// log to its file, holding neither whole. A script read so plays exactly as the whole script taken
// in at once, and a run of ten thousand deals fits in a few megabytes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "startup/startup.h"
#include "temp_dir.h"
#include "test_files.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

const fs::path kBin = TALVO_BIN_DIR;
const fs::path kSource = TALVO_SOURCE_DIR;

fs::path FreshGame(const fs::path& dir) {
  fs::create_directories(dir);
  for (const char* name : {"TALVO.DAT", "TALVO.SNG"}) fs::copy_file(kBin / name, dir / name);
  return dir;
}

// What a run leaves: its exit code as the harness gives it, its log, its shots, the saved file.
struct Outcome {
  int code = -1;
  std::vector<std::string> log;
  std::vector<std::pair<std::string, std::string>> shots;  // name, bytes
  std::string dat;
};

Outcome Play(HeadlessBackend& backend, const fs::path& game, const fs::path& shots,
             const std::vector<std::string>* streamed = nullptr) {
  Outcome out;
  try {
    out.code = RunTalvo(backend, game);
  } catch (const ScriptEnded&) {
    out.code = 3;
  }
  backend.FlushShots();
  backend.LogLine("exit " + std::to_string(out.code));
  out.log = streamed ? *streamed : backend.Log();
  for (const auto& e : fs::directory_iterator(shots))
    out.shots.emplace_back(e.path().filename(), ReadAll(e.path()));
  std::sort(out.shots.begin(), out.shots.end());
  out.dat = ReadAll(game / "TALVO.DAT");
  return out;
}

// Every script the tests play, and one that puts what counts wherever it stands out of its order
// (the clock last, snaps backwards, a quit before the inputs it ends among, a hide) and a shot
// after the last input: read as the game goes (the log streamed, none kept), each gives the same
// log, the same shots, the same saved file and the same exit code as when taken in whole.
TEST(LongRuns, AScriptReadAsTheGameGoesPlaysAsTheWholeScript) {
  const TempDir dir("long-runs");
  std::vector<fs::path> scripts;
  for (const char* folder : {"tests/scenarios", "tests/web"}) {
    for (const auto& e : fs::directory_iterator(kSource / folder))
      if (e.path().extension() == ".script") scripts.push_back(e.path());
  }
  std::sort(scripts.begin(), scripts.end());
  ASSERT_GE(scripts.size(), 20u);
  const fs::path odd = dir / "out_of_order.script";
  // (The click at 5 5 comes while the song waits for keys alone: the Esc after it stops the song
  // all the same, and the click is read after it.)
  std::ofstream(odd) << "wait 1000\nclick 322 253\nshot after-play\nsnap 9000 late\nsnap 2000 "
                        "early\nquit 70000\nwait 1000\nkey Esc\nhide 4000\nwait 5000\nclick 5 5\n"
                        "wait 1000\nkey Esc\nwait 1000\nkey Esc\nwait 1000\ntype Zz\nwait 1000\n"
                        "click 203 62\nwait 80000\nclick 305 62\nshot last\nclock 4242\n";
  scripts.push_back(odd);

  for (const fs::path& script : scripts) {
    SCOPED_TRACE(script.filename().string());
    const fs::path whole_dir = dir / "whole" / script.stem();
    const fs::path read_dir = dir / "read" / script.stem();
    fs::create_directories(whole_dir / "shots");
    fs::create_directories(read_dir / "shots");
    HeadlessBackend whole(ParseScript(ReadAll(script)), {true, whole_dir / "shots", 0});
    const Outcome expected = Play(whole, FreshGame(whole_dir / "game"), whole_dir / "shots");

    std::optional<ScriptReader> reader = ScriptReader::Open(script);
    ASSERT_TRUE(reader);
    HeadlessBackend read(std::move(*reader), {true, read_dir / "shots", 0});
    read.keep_log = false;
    std::vector<std::string> streamed;
    read.on_log = [&streamed](const std::string& line) { streamed.push_back(line); };
    const Outcome got = Play(read, FreshGame(read_dir / "game"), read_dir / "shots", &streamed);

    EXPECT_TRUE(read.Log().empty()) << "a streamed log keeps no line";
    EXPECT_FALSE(expected.log.empty());
    EXPECT_EQ(got.code, expected.code);
    EXPECT_EQ(got.log, expected.log);
    EXPECT_EQ(got.shots, expected.shots);
    EXPECT_EQ(got.dat, expected.dat);
  }
}

// The deals of the soak: "$.25", "1 Ticket", a card of each suit (another rank each deal),
// Ctrl+T, the results' banner once the fanfare is over; then Quit.
std::string DealsScript(int deals) {
  std::string s = "clock 1234\nwait 1000\nclick 322 229\nclick 322 253\nkey Esc\n";
  for (int d = 0; d < deals; ++d) {
    s += "wait 1000\nclick 203 62\nclick 305 62\nwait 1000\n";
    for (int x : {75, 156, 237, 318})
      s += "click " + std::to_string(x + 5) + " " + std::to_string(25 + 14 * (d % 13)) + "\n";
    s += "key Ctrl+T\nwait 20000\nkey Enter\n";
  }
  return s + "wait 1000\nclick 305 182\n";
}

// Ten thousand deals through talvo-headless with its log to a file, the program's heap and other
// private memory held to 32 MB (RLIMIT_DATA): it plays them all to Quit. Held whole, the script
// and the log of such a run take more than that (a run past the limit ends on bad_alloc).
TEST(LongRuns, TenThousandDealsFitInAFewMegabytes) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer's own memory does not fit under a data limit";
#endif
  const TempDir dir("soak");
  const fs::path game = FreshGame(dir / "game");
  const fs::path script = dir / "deals.script";
  std::ofstream(script) << DealsScript(10'000);
  const fs::path log = dir / "log.txt";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit limit{32u << 20, 32u << 20};
    if (setrlimit(RLIMIT_DATA, &limit) != 0) _exit(77);
    const std::string program = (kBin / "talvo-headless").string();
    execl(program.c_str(), program.c_str(), "--log", log.c_str(), game.c_str(), script.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no data limit to set";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(log);
  size_t lines = 0, inputs = 0;
  std::string line, last;
  while (std::getline(in, line)) {
    ++lines;
    inputs += line.find(" input key ") != std::string::npos;
    last = line;
  }
  EXPECT_EQ(inputs, 2u * 10'000 + 1) << "every key of every deal, and the first Esc, in the log";
  EXPECT_TRUE(last.ends_with(" exit 0")) << last;
  EXPECT_GT(lines, 300'000u);
}

}  // namespace
}  // namespace talvo
