// Where the desktop program keeps its data files: the folder it chooses (chosen, portable,
// installed) and the installed folder's first start, in temporary folders laid out as an
// installation is (PREFIX/games/talvo beside PREFIX/share/games/talvo) and a player's home.
#include "program/data_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "test_files.h"

namespace talvo {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every name under a folder with its kind and bytes, to see that nothing changed.
std::set<std::string> Snapshot(const fs::path& root) {
  std::set<std::string> all;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string line = fs::relative(entry.path(), root).string();
    if (entry.is_regular_file()) line += "=" + ReadAll(entry.path());
    if (entry.is_directory()) line += "/ " + std::to_string(ModeOf(entry.path()));
    all.insert(line);
  }
  return all;
}

// The cases of a table set up the fixture through a reference to it, so all of it is public.
class DataFolderTest : public ::testing::Test {
 public:
  DataFolderTest() {
    fs::create_directories(program_dir);
    fs::create_directories(home);
    WriteFile(share / "TALVO.DAT", "shipped settings");
    WriteFile(share / "TALVO.SNG", "shipped song");
    inputs.program_dir = program_dir;
    inputs.home = home.string();
    inputs.shipped = ShippedFolders(program_dir);
  }

  DataFolder Choose() const { return ChooseDataFolder(inputs); }

  // A start: the folder chosen, then made and filled if it is an installed one's first start.
  DataFolder Start() {
    DataFolder folder = Choose();
    why.clear();
    note.clear();
    EXPECT_TRUE(PrepareDataFolder(folder, &why, &note)) << why;
    return folder;
  }

  TempDir temp{"data-folder"};
  const fs::path program_dir = temp / "usr" / "games";
  const fs::path share = temp / "usr" / "share" / "games" / "talvo";
  const fs::path home = temp / "home" / "player";
  const fs::path installed = home / ".local" / "share" / "talvo";
  DataFolderInputs inputs;
  std::string why, note;
};

// The share folder is found from where the program is, so an installation unpacked anywhere (or
// into a scratch root) finds its own files.
TEST_F(DataFolderTest, TheShippedFilesAreFoundBesideTheProgram) {
  ASSERT_FALSE(inputs.shipped.empty());
  EXPECT_EQ(inputs.shipped.front(), share.lexically_normal());
}

TEST_F(DataFolderTest, WhichFolderIsChosen) {
  using Kind = DataFolder::Kind;
  struct Case {
    const char* what;
    std::function<void(DataFolderTest&)> setup;
    Kind kind;
    fs::path path;  // expected
  };
  const fs::path cwd = fs::current_path();
  const std::vector<Case> cases = {
      {"nothing beside the program: the player's folder", [](DataFolderTest&) {}, Kind::kInstalled,
       installed},
      {"a TALVO.DAT beside the program that may be written: portable",
       [](DataFolderTest& t) { WriteFile(t.program_dir / "TALVO.DAT", "x"); }, Kind::kPortable,
       program_dir},
      {"whatever bears the name counts (the game then tells what is wrong with it)",
       [](DataFolderTest& t) { fs::create_directory(t.program_dir / "TALVO.DAT"); },
       Kind::kPortable, program_dir},
      {"TALVO.SNG alone beside the program is not enough",
       [](DataFolderTest& t) { WriteFile(t.program_dir / "TALVO.SNG", "x"); }, Kind::kInstalled,
       installed},
      {"the program's folder may not be written",
       [](DataFolderTest& t) {
         WriteFile(t.program_dir / "TALVO.DAT", "x");
         t.inputs.writable = [dir = t.program_dir](const fs::path& p) { return p != dir; };
       },
       Kind::kInstalled, installed},
      {"TALVO.DAT may not be written",
       [](DataFolderTest& t) {
         WriteFile(t.program_dir / "TALVO.DAT", "x");
         t.inputs.writable = [file = t.program_dir / "TALVO.DAT"](const fs::path& p) {
           return p != file;
         };
       },
       Kind::kInstalled, installed},
      {"--data-dir wins over a portable folder, made absolute from the current folder",
       [](DataFolderTest& t) {
         WriteFile(t.program_dir / "TALVO.DAT", "x");
         t.inputs.chosen = "saves";
       },
       Kind::kChosen, cwd / "saves"},
      {"--data-dir that is not there is still the one",
       [](DataFolderTest& t) { t.inputs.chosen = t.temp / "nowhere"; }, Kind::kChosen,
       temp / "nowhere"},
      {"XDG_DATA_HOME, when absolute",
       [](DataFolderTest& t) { t.inputs.xdg_data_home = (t.temp / "xdg").string(); },
       Kind::kInstalled, temp / "xdg" / "talvo"},
      {"a relative XDG_DATA_HOME is ignored",
       [](DataFolderTest& t) { t.inputs.xdg_data_home = "relative/data"; }, Kind::kInstalled,
       installed},
      {"XDG_DATA_HOME without HOME",
       [](DataFolderTest& t) {
         t.inputs.xdg_data_home = (t.temp / "xdg").string();
         t.inputs.home.clear();
       },
       Kind::kInstalled, temp / "xdg" / "talvo"},
      {"no HOME and no XDG_DATA_HOME: none",
       [](DataFolderTest& t) { t.inputs.home.clear(); },
       Kind::kNone,
       {}},
      {"a relative HOME is no home",
       [](DataFolderTest& t) { t.inputs.home = "home/player"; },
       Kind::kNone,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFolderTest& t = *this;
    const DataFolderInputs saved = inputs;
    fs::remove_all(program_dir / "TALVO.DAT");
    fs::remove_all(program_dir / "TALVO.SNG");
    c.setup(t);
    const auto before = Snapshot(temp);
    const DataFolder got = Choose();
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.path, c.path);
    if (got.kind == Kind::kNone) {
      EXPECT_FALSE(got.why_none.empty());
    }
    // Choosing, and naming the folder for --help, only look.
    DescribeDataFolder(got);
    EXPECT_EQ(Snapshot(temp), before);
    inputs = saved;
  }
}

// The same without a predicate: a folder the mode bits keep the player from writing. Root writes
// past them, so there the case says nothing and is skipped (the table above covers the choice).
TEST_F(DataFolderTest, AReadOnlyProgramFolderIsNotPortable) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into a folder of mode 0555";
  WriteFile(program_dir / "TALVO.DAT", "x");
  ::chmod(program_dir.c_str(), 0555);
  EXPECT_EQ(Choose().kind, DataFolder::Kind::kInstalled);
  ::chmod(program_dir.c_str(), 0755);
  ::chmod((program_dir / "TALVO.DAT").c_str(), 0444);
  EXPECT_EQ(Choose().kind, DataFolder::Kind::kInstalled);
}

TEST_F(DataFolderTest, TheFirstStartMakesThePlayersFolderAndCopiesTheShippedFiles) {
  const mode_t old_mask = ::umask(022);
  ASSERT_FALSE(fs::exists(home / ".local"));
  EXPECT_NE(DescribeDataFolder(Choose()).find("made at the first start"), std::string::npos);
  const DataFolder folder = Start();
  ::umask(old_mask);
  ASSERT_EQ(folder.kind, DataFolder::Kind::kInstalled);
  EXPECT_EQ(folder.path, installed);
  EXPECT_EQ(ModeOf(installed), 0700u);        // the player's alone
  EXPECT_EQ(ModeOf(home / ".local"), 0755u);  // its parents as mkdir -p makes them
  EXPECT_EQ(ReadAll(installed / "TALVO.DAT"), "shipped settings");
  EXPECT_EQ(ReadAll(installed / "TALVO.SNG"), "shipped song");
  EXPECT_FALSE(HasTemporaries(installed / "TALVO.DAT"));
  EXPECT_FALSE(HasTemporaries(installed / "TALVO.SNG"));
  EXPECT_TRUE(note.empty()) << note;
  EXPECT_EQ(DescribeDataFolder(Choose()), installed.string() + " (installed)");
}

// Whatever umask the player has, even one that takes the owner's own bits away, the folder is
// made for the player alone (its parents are there already: such a umask would lock them).
TEST_F(DataFolderTest, TheFolderIsPrivateWhateverTheUmask) {
  fs::create_directories(installed.parent_path());
  const mode_t old_mask = ::umask(0277);
  Start();
  ::umask(old_mask);
  EXPECT_EQ(ModeOf(installed), 0700u);
  EXPECT_EQ(ReadAll(installed / "TALVO.DAT"), "shipped settings");
}

// From the first start on, the folder is the game's: the game reports a missing or damaged file
// and leaves it so, and nothing shipped ever takes its place.
TEST_F(DataFolderTest, LaterStartsNeverCopyAgain) {
  Start();
  WriteFile(installed / "TALVO.SNG", "the player's own song");
  fs::remove(installed / "TALVO.DAT");
  const auto before = Snapshot(temp);
  Start();
  EXPECT_EQ(Snapshot(temp), before);
  EXPECT_FALSE(fs::exists(installed / "TALVO.DAT"));

  // A damaged TALVO.DAT and no TALVO.SNG: still the player's.
  fs::remove(installed / "TALVO.SNG");
  WriteFile(installed / "TALVO.DAT", "damaged");
  const auto damaged = Snapshot(temp);
  Start();
  EXPECT_EQ(Snapshot(temp), damaged);
}

// A folder that is there but holds neither file (made by hand, or a first start that could not
// copy) is filled, and keeps what it holds and its own mode.
TEST_F(DataFolderTest, AFolderHoldingNeitherFileIsFilled) {
  fs::create_directories(installed / "screenshots");
  WriteFile(installed / "TALVO.DAT.lock", "");
  ::chmod(installed.c_str(), 0750);
  EXPECT_EQ(DescribeDataFolder(Choose()),
            installed.string() + " (installed; filled at the next start, with the files of " +
                share.lexically_normal().string() + ")");
  Start();
  EXPECT_EQ(ModeOf(installed), 0750u);
  EXPECT_EQ(ReadAll(installed / "TALVO.DAT"), "shipped settings");
  EXPECT_EQ(ReadAll(installed / "TALVO.SNG"), "shipped song");
  EXPECT_TRUE(fs::is_directory(installed / "screenshots"));
}

TEST_F(DataFolderTest, ChosenAndPortableFoldersAreUsedAsTheyAre) {
  inputs.chosen = temp / "chosen";
  auto before = Snapshot(temp);
  EXPECT_EQ(Start().kind, DataFolder::Kind::kChosen);
  EXPECT_EQ(Snapshot(temp), before);  // not made

  fs::create_directory(temp / "chosen");
  before = Snapshot(temp);
  Start();
  EXPECT_EQ(Snapshot(temp), before);  // not filled

  inputs.chosen.reset();
  WriteFile(program_dir / "TALVO.DAT", "beside");
  before = Snapshot(temp);
  EXPECT_EQ(Start().kind, DataFolder::Kind::kPortable);
  EXPECT_EQ(Snapshot(temp), before);
}

TEST_F(DataFolderTest, TheShippedFilesComeFromTheFirstShareFolderThatHasThem) {
  const fs::path other = temp / "configured" / "share" / "games" / "talvo";
  WriteFile(other / "TALVO.DAT", "configured settings");
  WriteFile(other / "TALVO.SNG", "configured song");
  inputs.shipped = {temp / "missing", other, share};
  Start();
  EXPECT_EQ(ReadAll(installed / "TALVO.DAT"), "configured settings");
  EXPECT_EQ(ReadAll(installed / "TALVO.SNG"), "configured song");
}

// Only what is shipped is copied; the game then names the missing one.
TEST_F(DataFolderTest, AShippedFileThatIsMissingIsNotMadeUp) {
  fs::remove(share / "TALVO.SNG");
  Start();
  EXPECT_EQ(ReadAll(installed / "TALVO.DAT"), "shipped settings");
  EXPECT_FALSE(fs::exists(installed / "TALVO.SNG"));
}

TEST_F(DataFolderTest, NothingShippedMakesAnEmptyFolderAndSaysWhere) {
  fs::remove_all(share);
  EXPECT_NE(DescribeDataFolder(Choose()).find("no shipped files are in " + share.string()),
            std::string::npos)
      << DescribeDataFolder(Choose());
  Start();
  EXPECT_TRUE(fs::is_directory(installed));
  EXPECT_TRUE(fs::is_empty(installed));
  EXPECT_NE(note.find(share.string()), std::string::npos) << note;
  EXPECT_NE(note.find(installed.string()), std::string::npos) << note;
}

TEST_F(DataFolderTest, AFolderThatCannotBeMadeIsAnError) {
  struct Case {
    const char* what;
    fs::path file;  // a file where a folder must be
  };
  for (const Case& c : {Case{"the data folder's name is a file's", installed},
                        Case{"a parent's name is a file's", home / ".local"}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home / ".local");
    WriteFile(c.file, "in the way");
    const auto before = Snapshot(temp);
    std::string problem, said;
    EXPECT_FALSE(PrepareDataFolder(Choose(), &problem, &said));
    EXPECT_NE(problem.find(installed.string()), std::string::npos) << problem;
    EXPECT_EQ(Snapshot(temp), before);
  }
  inputs.home.clear();
  std::string problem, said;
  EXPECT_FALSE(PrepareDataFolder(Choose(), &problem, &said));
  EXPECT_NE(problem.find("--data-dir"), std::string::npos) << problem;
}

// A shipped file that cannot be copied is reported, and the other is not put in place either: the
// folder still holds neither file, no temporary is left, and the next start tries again.
TEST_F(DataFolderTest, ACopyThatFailsLeavesNothingHalfDone) {
  fs::remove(share / "TALVO.SNG");
  fs::create_directory(share / "TALVO.SNG");  // not a file
  std::string problem, said;
  EXPECT_FALSE(PrepareDataFolder(Choose(), &problem, &said));
  EXPECT_NE(problem.find("TALVO.SNG"), std::string::npos) << problem;
  EXPECT_TRUE(fs::is_directory(installed));
  EXPECT_TRUE(fs::is_empty(installed));

  fs::remove(share / "TALVO.SNG");
  WriteFile(share / "TALVO.SNG", "shipped song");
  Start();
  EXPECT_EQ(ReadAll(installed / "TALVO.DAT"), "shipped settings");
  EXPECT_EQ(ReadAll(installed / "TALVO.SNG"), "shipped song");
}

// What a start of talvo does with its folder before the game opens the files: made and filled if
// need be, what a killed fill left cleared. Then the game's look: 0 when both files are there,
// whole; 1 when the start failed; 2 when a file is missing or not the shipped one.
int StartAndLook(const DataFolder& folder) {
  std::string why, note;
  if (!PrepareDataFolder(folder, &why, &note)) return 1;
  // The look first, as the game opens both files at once; then what they hold.
  struct stat st {};
  if (::stat((folder.path / "TALVO.SNG").c_str(), &st) != 0 ||
      ::stat((folder.path / "TALVO.DAT").c_str(), &st) != 0)
    return 2;
  RemoveLeftFillTemporaries(folder.path);
  const bool whole = ReadAll(folder.path / "TALVO.DAT") == "shipped settings" &&
                     ReadAll(folder.path / "TALVO.SNG") == "shipped song";
  return whole ? 0 : 2;
}

// Two first starts at once, in many homes at the same time: one fills the folder, the other comes
// at the worst moment, as soon as the first's fill has put a file in place (before the other
// follows it). Each must find both files whole, as the game then opens them: a start that found
// one would name the other missing, and end.
TEST_F(DataFolderTest, TwoFirstStartsAtOnceEachFindBothFiles) {
  constexpr int kPairs = 8;
  constexpr int kRounds = 40;
  int barrier[2];
  int bad = 0;
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_EQ(::pipe(barrier), 0);
    std::vector<pid_t> children;
    for (int pair = 0; pair < kPairs; ++pair) {
      DataFolderInputs mine = inputs;
      const fs::path own_home =
          temp / "homes" / (std::to_string(round) + "-" + std::to_string(pair));
      fs::create_directories(own_home);
      mine.home = own_home.string();
      const DataFolder chosen = ChooseDataFolder(mine);  // as talvo chooses before the window
      const fs::path data = chosen.path;
      for (const bool second : {false, true}) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
          ::close(barrier[1]);
          char byte;
          while (::read(barrier[0], &byte, 1) < 0) {
          }
          if (second) {
            // Watches for the first file of the other start's fill to appear, then starts.
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            const std::string dat = (data / "TALVO.DAT").string();
            const std::string sng = (data / "TALVO.SNG").string();
            struct stat st {};
            while (::lstat(dat.c_str(), &st) != 0 && ::lstat(sng.c_str(), &st) != 0 &&
                   std::chrono::steady_clock::now() < give_up) {
            }
          }
          ::_exit(StartAndLook(chosen));
        }
        children.push_back(pid);
      }
    }
    ::close(barrier[0]);
    ::close(barrier[1]);  // they all go
    for (const pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++bad;
    }
  }
  EXPECT_EQ(bad, 0) << "of " << 2 * kPairs * kRounds << " starts, " << bad
                    << " found a file missing, or failed";
  EXPECT_FALSE(HasTemporaries(temp / "homes" / "0-0" / ".local" / "share" / "talvo" / "TALVO.SNG"));
}

// A fill killed once it has written its temporaries, before they have their names.
void DieHalfWay() {
  ::_exit(9);
}

// A start removes the temporaries of TALVO.SNG that a killed fill left, and nothing else: not a
// name that is not quite the game's, not a link (nor what it points to), not a folder or a FIFO,
// and not TALVO.DAT's (the next save clears those, under its own lock). The folder, holding
// neither file, is filled again.
TEST_F(DataFolderTest, AStartRemovesWhatAKilledFillLeftAndNothingElse) {
  FillHookForTests = &DieHalfWay;
  const int code = [&] {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(StartAndLook(Choose()));
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }();
  FillHookForTests = nullptr;
  ASSERT_EQ(code, 9) << "the fill was to die half-way";
  ASSERT_TRUE(HasTemporaries(installed / "TALVO.SNG"));
  ASSERT_TRUE(HasTemporaries(installed / "TALVO.DAT"));
  ASSERT_FALSE(fs::exists(installed / "TALVO.SNG"));

  // Beside them, what is not the game's to remove.
  WriteFile(temp / "elsewhere", "not the game's");
  const std::vector<std::string> kept = {"TALVO.SNG.tmp.abc",     "TALVO.SNG.tmp.abcdefg",
                                         "TALVO.SNG.tmp.ab-def",  "TALVO.SNG.tmpabcdef",
                                         "XTALVO.SNG.tmp.abcdef", "TALVO.SNG.tmp.link01",
                                         "TALVO.SNG.tmp.fold01",  "TALVO.SNG.tmp.fifo01"};
  for (size_t i = 0; i < 5; ++i) WriteFile(installed / kept[i], "the player's");
  fs::create_symlink(temp / "elsewhere", installed / "TALVO.SNG.tmp.link01");
  fs::create_directory(installed / "TALVO.SNG.tmp.fold01");
  ASSERT_EQ(::mkfifo((installed / "TALVO.SNG.tmp.fifo01").c_str(), 0600), 0);
  std::set<std::string> dat_temporaries;
  for (const auto& entry : fs::directory_iterator(installed)) {
    if (entry.path().filename().string().starts_with("TALVO.DAT.tmp."))
      dat_temporaries.insert(entry.path().filename());
  }

  EXPECT_EQ(StartAndLook(Choose()), 0) << "filled again";
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(installed)) left.insert(entry.path().filename());
  std::set<std::string> expected(kept.begin(), kept.end());
  expected.insert(dat_temporaries.begin(), dat_temporaries.end());
  expected.insert({"TALVO.DAT", "TALVO.SNG"});
  EXPECT_EQ(left, expected);
  EXPECT_EQ(ReadAll(temp / "elsewhere"), "not the game's");
  EXPECT_EQ(ReadAll(installed / "TALVO.SNG.tmp.abc"), "the player's");
}

// A start that clears left temporaries while another start's fill is under way leaves that fill's
// temporaries alone: the fill holds its lock until they have their names.
fs::path g_filling;  // the folder being filled
int g_look = -1;     // what the other start left of the fill's temporaries: their number
void OtherStartClears() {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    RemoveLeftFillTemporaries(g_filling);
    int count = 0;
    for (const auto& entry : fs::directory_iterator(g_filling))
      count += entry.path().filename().string().find(".tmp.") != std::string::npos;
    ::_exit(count);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  g_look = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DataFolderTest, AFillUnderWayKeepsItsTemporaries) {
  g_filling = installed;
  FillHookForTests = &OtherStartClears;
  const DataFolder folder = Choose();
  const bool filled = PrepareDataFolder(folder, &why, &note);
  FillHookForTests = nullptr;
  EXPECT_TRUE(filled) << why;
  EXPECT_EQ(g_look, 2) << "both temporaries were still there for the fill";
  EXPECT_EQ(ReadAll(installed / "TALVO.DAT"), "shipped settings");
  EXPECT_EQ(ReadAll(installed / "TALVO.SNG"), "shipped song");
  EXPECT_FALSE(HasTemporaries(installed / "TALVO.SNG"));
}

}  // namespace
}  // namespace talvo
