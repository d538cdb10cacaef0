// talvo-data and the shipped data files: text round trips, error messages naming file and line,
// and what the game needs from TALVO.DAT and TALVO.SNG.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "record_test_util.h"

namespace talvo {
namespace {

using namespace talvo::testing;

// The two macros come from the build: kSourceDir holds the text sources the tests build from,
// kBinDir the data files the build itself made. The tests read both folders and write to neither.
const fs::path kSourceDir = fs::path(TALVO_SOURCE_DIR) / "data";
const fs::path kBinDir = TALVO_BIN_DIR;

// What one run of the tool left behind. exit_code is -1 when the command did not exit normally, a
// value that matches neither the 0 nor the 2 the tests expect.
struct Result {
  int exit_code;
  std::string out;
  std::string err;
};

// Runs the real talvo-data program as a child process. Build and Dump both go through Run, and
// googletest makes a new fixture for each test, so files made in dir_ by one test are not shared
// with the next.
class TalvoDataTest : public ::testing::Test {
 protected:
  // Runs talvo-data with these arguments (no shell quoting needed: our paths have no spaces).
  Result Run(const std::string& args) {
    // Both streams go to files, so that a test can tell what went to stdout from what went to
    // stderr.
    const fs::path out = dir_ / "stdout.txt";
    const fs::path err = dir_ / "stderr.txt";
    const std::string command =
        std::string(TALVO_DATA_TOOL) + " " + args + " >" + out.string() + " 2>" + err.string();
    // std::system gives a wait status, not an exit code, so it has to be taken apart with
    // WIFEXITED and WEXITSTATUS.
    const int status = std::system(command.c_str());
    Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(out), ReadBytes(err)};
    // The streams are already copied into r. Removing the files keeps a later Run in the same test
    // from picking up old output.
    fs::remove(out);
    fs::remove(err);
    return r;
  }

  // Writes text to name.txt in dir_, builds it to name and returns the built bytes. The file stays
  // in dir_ for the test to open or dump. The checks are EXPECTs, so after a failed build the test
  // goes on with whatever is on the disk under that name.
  std::string Build(const std::string& kind, const std::string& text, const std::string& name) {
    const fs::path source = dir_ / (name + ".txt");
    WriteBytes(source, text);
    const Result r = Run("build " + kind + " " + source.string() + " " + (dir_ / name).string());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // A build that succeeds must also be silent: a warning on stderr fails the test.
    EXPECT_EQ(r.err, "");
    return ReadBytes(dir_ / name);
  }

  // Returns the text the tool prints for the file. Only the exit code is checked here; comparing
  // the text is left to the caller.
  std::string Dump(const fs::path& file) {
    const Result r = Run("dump " + file.string());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
  }

  // The source as dump writes it: without comment lines and blank lines.
  static std::string RecordLines(const std::string& source) {
    // Splits on '\n' and puts one back after each kept line, so a last line without a line end
    // gains one. A '\r' or spaces inside a kept line stay, which is why this suits only sources
    // already spelled as dump spells them.
    std::istringstream in(source);
    std::string line, out;
    while (std::getline(in, line)) {
      // A line of blanks gives npos, which must be tested before line[first] is read. Only a '#'
      // that comes first makes a comment; one further along is data.
      const size_t first = line.find_first_not_of(" \t");
      if (first != std::string::npos && line[first] != '#') out += line + "\n";
    }
    return out;
  }

  // A song's text of that many notes: the given lines first, then notes of 440 Hz for 100 ms.
  static std::string SongText(int notes, const std::string& first = "") {
    std::string text = first;
    // Numbering goes on after the given lines, counted by their line ends: three lines in first
    // make n start at 4. So first must hold one note per line, each with its '\n'. If it already
    // has that many notes, nothing is added.
    for (int n = static_cast<int>(std::count(first.begin(), first.end(), '\n')) + 1; n <= notes;
         ++n) {
      text += std::to_string(n) + "\t440\t100\n";
    }
    return text;
  }

  // Holds the sources, the built files and the captured output of the test.
  TempDir dir_;
};

// The shipped sources are written exactly as dump writes them, so dump(build(source)) gives the
// source's record lines back, and build(dump) gives the same file byte for byte.
TEST_F(TalvoDataTest, ShippedSourcesRoundTrip) {
  // Each file goes source to binary to text to binary, and both ends of the chain are compared.
  for (const char* name : {"TALVO.DAT", "TALVO.SNG"}) {
    const std::string kind = std::string(name) == "TALVO.DAT" ? "dat" : "sng";
    const fs::path source = kSourceDir / (std::string(name) + ".txt");
    const fs::path built = dir_ / name;
    const Result r = Run("build " + kind + " " + source.string() + " " + built.string());
    // Stops the test here, since the dump and the comparisons below need the built file.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string dump = Dump(built);
    EXPECT_EQ(dump, RecordLines(ReadBytes(source))) << name;
    // The second build gets its own name: under the first one it would overwrite the file it is
    // compared with.
    EXPECT_EQ(Build(kind, dump, std::string(name) + ".again"), ReadBytes(built)) << name;
  }
}

// The build puts both files beside the programs; the song is only ever read, so it is exactly
// what its source makes.
TEST_F(TalvoDataTest, BuiltFilesLandBesideThePrograms) {
  RecordFile dat, sng;
  ASSERT_EQ(dat.Open(kBinDir / "TALVO.DAT", SettingsLayout()), kRecordDone);
  // At least five, not exactly five: this copy may hold more records than its source, so it is not
  // compared byte for byte as the song is.
  EXPECT_GE(dat.Count(), 5);
  ASSERT_EQ(sng.Open(kBinDir / "TALVO.SNG", SongLayout()), kRecordDone);
  // Builds the song afresh in dir_ to have something to compare the installed copy with.
  const Result r = Run("build sng " + (kSourceDir / "TALVO.SNG.txt").string() + " " +
                       (dir_ / "TALVO.SNG").string());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadBytes(kBinDir / "TALVO.SNG"), ReadBytes(dir_ / "TALVO.SNG"));
}

// Builds the shipped settings source and checks record 1 as the starting state, then the name and
// the five colour numbers of each of the five records.
TEST_F(TalvoDataTest, ShippedSettingsAreWhatTheGameStartsWith) {
  Build("dat", ReadBytes(kSourceDir / "TALVO.DAT.txt"), "TALVO.DAT");
  RecordFile f;
  ASSERT_EQ(f.Open(dir_ / "TALVO.DAT", SettingsLayout()), kRecordDone);
  ASSERT_EQ(f.Count(), 5);  // so the game starts with the default scheme
  // Open leaves the file at record 1, so Reload fetches that record without a MoveTo.
  ASSERT_EQ(f.Reload(), kRecordDone);
  EXPECT_EQ(f.GetReal(kFieldSre), 100.0);
  EXPECT_EQ(f.GetInt(kFieldSound), 0);
  EXPECT_EQ(f.GetInt(kFieldHelp), 0);
  // The C_NUM values of record 1 in order. The index given to GetInt starts at 0, while record
  // numbers start at 1.
  const int16_t classic[] = {42, 14, 47, 27, 38};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.GetInt(kFieldCNum, i), classic[i]);
  for (int n = 1; n <= 5; ++n) {
    // MoveTo picks the record and Reload fetches its fields, so both are needed before the Get
    // calls.
    f.MoveTo(n);
    ASSERT_EQ(f.Reload(), kRecordDone);
    const std::string name = f.GetText(kFieldCName);
    EXPECT_FALSE(name.empty()) << "record " << n;
    // Tighter than the file format, which takes names of up to 21 bytes.
    EXPECT_LE(name.size(), 20u) << "longer than the game lets a player type: " << name;
    for (int i = 0; i < 5; ++i) {
      const int v = f.GetInt(kFieldCNum, i);
      EXPECT_TRUE(v >= 1 && v <= 63) << name << " value " << i + 1 << " = " << v;
      // Compares each value with those before it, so all ten pairs of the five are covered and no
      // number may appear twice in a scheme.
      for (int j = 0; j < i; ++j) EXPECT_NE(v, f.GetInt(kFieldCNum, j)) << name;
    }
    // Headings (value 4) must stand out from the panels they are drawn on (value 2).
    EXPECT_NE(f.GetInt(kFieldCNum, 1), f.GetInt(kFieldCNum, 3)) << name;
  }
}

// Checks the first 142 notes one by one, then the length of the whole and the shape of the last
// four.
TEST_F(TalvoDataTest, ShippedSongIsTheOpeningAndEndsWithTheFanfare) {
  Build("sng", ReadBytes(kSourceDir / "TALVO.SNG.txt"), "TALVO.SNG");
  RecordFile f;
  ASSERT_EQ(f.Open(dir_ / "TALVO.SNG", SongLayout()), kRecordDone);
  // More notes than 142 are allowed; the ones after that are not looked at.
  ASSERT_GE(f.Count(), 142);
  int total_ms = 0;
  std::vector<int> freq, ms;
  for (int n = 1; n <= 142; ++n) {
    f.MoveTo(n);
    ASSERT_EQ(f.Reload(), kRecordDone);
    freq.push_back(f.GetInt(kFieldFreq));
    ms.push_back(f.GetInt(kFieldDuration));
    EXPECT_GT(freq.back(), 18) << "record " << n << " would sound as the lowest tone";
    EXPECT_LE(freq.back(), 4000) << "record " << n;
    EXPECT_GT(ms.back(), 0) << "record " << n;
    total_ms += ms.back();
  }
  // The 142 notes together must last between 30 and 40 seconds, both ends included.
  EXPECT_GE(total_ms, 30000);
  EXPECT_LE(total_ms, 40000);
  // Records 139 to 142: a rising figure ending on its longest, highest note.
  for (int n = 139; n < 142; ++n) EXPECT_LT(freq[n - 1], freq[n]) << "record " << n;
  // The vectors start at 0, so record n is at n - 1: this asks that record 142 last more than
  // twice as long as record 139. The loop above likewise compares 139 with 140, 140 with 141 and
  // 141 with 142.
  EXPECT_GT(ms[141], 2 * ms[138]);
  int fanfare_ms = 0;
  for (int n = 139; n <= 142; ++n) fanfare_ms += ms[n - 1];
  // The four notes of the fanfare may take two seconds at most.
  EXPECT_LE(fanfare_ms, 2000);
}

// Names with unusual bytes, numbers at their limits and reals that need every digit: the text
// says exactly what is in the file, in both directions.
TEST_F(TalvoDataTest, UnusualValuesRoundTripExactly) {
  // Each record tries a different limit. Record 3 writes its outer spaces as \x20, because plain
  // ones around a field are dropped on reading. Record 5 has a name of 21 bytes, the longest
  // allowed. Record 4 has an empty name and a negative zero whose sign must survive. The
  // infinities and the NaN stand in later records, since a build refuses them as the SRE of record
  // 1.
  const std::string canonical =
      "1\tTab\\there\t-32768,32767,0,-1,63\t0.1\t-32768\t32767\n"
      "2\tback\\\\slash \\xe9t\\xe9\t1,2,3,4,5\t5e-324\t1\t0\n"
      "3\t\\x20spaces at both ends\\x20\t1,2,3,4,5\t1.7976931348623157e+308\t0\t1\n"
      "4\t\t0,0,0,0,0\t-0\t0\t0\n"
      "5\t123456789012345678901\t9,9,9,9,9\tinf\t0\t0\n"
      "6\t\\x01\\x1f\\x7f\\xff#\t9,9,9,9,9\t-inf\t0\t0\n"
      "7\tNaN bits\t9,9,9,9,9\tnan:7ff8000000000001\t0\t0\n"
      "8\tMoney\t9,9,9,9,9\t1234567.89\t0\t0\n";
  const std::string file = Build("dat", canonical, "ODD.DAT");
  // Shows that the text survives the trip; the reads below show that the file holds the decoded
  // values, so the escapes were not just stored as written.
  EXPECT_EQ(Dump(dir_ / "ODD.DAT"), canonical);
  RecordFile f;
  ASSERT_EQ(f.Open(dir_ / "ODD.DAT", SettingsLayout()), kRecordDone);
  ASSERT_EQ(f.Reload(), kRecordDone);
  EXPECT_EQ(f.GetText(kFieldCName), "Tab\there");
  EXPECT_EQ(f.GetReal(kFieldSre), 0.1);
  f.MoveTo(2);
  ASSERT_EQ(f.Reload(), kRecordDone);
  EXPECT_EQ(f.GetText(kFieldCName), "back\\slash \xe9t\xe9");
  f.MoveTo(3);
  ASSERT_EQ(f.Reload(), kRecordDone);
  EXPECT_EQ(f.GetText(kFieldCName), " spaces at both ends ");

  // Three odd notes, two of them at the limits of a 16-bit number or at zero, then ordinary ones
  // numbered 4 to 142, because a shorter song would be refused.
  const std::string song = SongText(142, "1\t440\t250\n2\t-32768\t32767\n3\t0\t0\n");
  Build("sng", song, "ODD.SNG");
  EXPECT_EQ(Dump(dir_ / "ODD.SNG"), song);
}

// Comments, blank lines, spaces around fields, Windows line ends and other spellings are read;
// dump writes them the one canonical way, and building that gives the same file.
TEST_F(TalvoDataTest, HandWrittenSourcesAreNormalised) {
  // An escape takes exactly two hex digits, so \x4Ac is the byte 4A, a 'J', followed by a plain
  // 'c', and the second name reads AJc. The numbers 100.50 and 1e2 must come back as 100.5 and
  // 100.
  const std::string hand =
      "# a comment\r\n"
      "\r\n"
      "   \t  \n"
      "  # an indented comment\n"
      "1\t  Classic  \t 42, 14 ,47,27 , 38 \t 100.50 \t0\t 0\r\n"
      "2\t\\x41\\x4Ac\t1,2,3,4,5\t1e2\t1\t1";  // no line end at the end
  const std::string canonical =
      "1\tClassic\t42,14,47,27,38\t100.5\t0\t0\n"
      "2\tAJc\t1,2,3,4,5\t100\t1\t1\n";
  const std::string file = Build("dat", hand, "HAND.DAT");
  EXPECT_EQ(Dump(dir_ / "HAND.DAT"), canonical);
  // Both spellings must give the same bytes, so nothing of the hand-made layout gets into the
  // file.
  EXPECT_EQ(Build("dat", canonical, "CANON.DAT"), file);
}

// Each case is one faulty source. The tool must exit with 2, name file and line, give the reason
// and leave an existing output file as it was.
TEST_F(TalvoDataTest, BadSourcesNameTheFileAndLine) {
  const std::string good = "1\tA\t1,2,3,4,5\t0\t0\t0\n";
  struct Case {
    const char* kind;
    std::string text;
    int line;
    const char* message;
  };
  // The messages are fragments to be found in the error text. Record numbers are compared as
  // written, so 01 is refused for 1. The name limit counts decoded bytes: twenty digits and two
  // escapes make 22, one too many. The bits 3ff0000000000000 are those of 1.0, so they are refused
  // after nan:.
  const Case cases[] = {
      {"dat", "# one\n1\tA\t1,2,3,4,5\t0\t0\n", 2, "expected 6 tab-separated fields"},
      {"dat", good + "2\tA\t1,2,3,4,5\t0\t0\t0\t9\n", 2, "found 7"},
      {"dat", "2\tA\t1,2,3,4,5\t0\t0\t0\n", 1, "record number 1 expected"},
      {"dat", good + good, 2, "record number 2 expected, found \"1\""},
      {"dat", "01\tA\t1,2,3,4,5\t0\t0\t0\n", 1, "record number 1 expected"},
      {"dat", "1\t1234567890123456789012\t1,2,3,4,5\t0\t0\t0\n", 1, "longer than 21"},
      {"dat", "1\t12345678901234567890\\xff\\xfe\t1,2,3,4,5\t0\t0\t0\n", 1, "longer than 21"},
      {"dat", "1\ta\\qb\t1,2,3,4,5\t0\t0\t0\n", 1, "unknown escape"},
      {"dat", "1\tab\\\t1,2,3,4,5\t0\t0\t0\n", 1, "lone"},
      {"dat", "1\tab\\x4\t1,2,3,4,5\t0\t0\t0\n", 1, "two hex digits"},
      {"dat", "1\tab\\x4g\t1,2,3,4,5\t0\t0\t0\n", 1, "two hex digits"},
      {"dat", "1\tab\\x00\t1,2,3,4,5\t0\t0\t0\n", 1, "zero byte"},
      {"dat", "1\tA\t1,2,3,4\t0\t0\t0\n", 1, "field C_NUM: needs 5 comma-separated numbers"},
      {"dat", "1\tA\t1,2,3,4,5,6\t0\t0\t0\n", 1, "found 6"},
      {"dat", "1\tA\t1,2,x,4,5\t0\t0\t0\n", 1, "\"x\" is not a whole number"},
      {"dat", "1\tA\t1,2,,4,5\t0\t0\t0\n", 1, "C_NUM"},
      {"dat", "1\tA\t1,2,40000,4,5\t0\t0\t0\n", 1, "out of range"},
      {"dat", "1\tA\t1,2,3,4,5\tabc\t0\t0\n", 1, "field SRE: \"abc\" is not a number"},
      {"dat", "1\tA\t1,2,3,4,5\t1e999\t0\t0\n", 1, "field SRE"},
      {"dat", "1\tA\t1,2,3,4,5\t12.5.1\t0\t0\n", 1, "field SRE"},
      {"dat", "1\tA\t1,2,3,4,5\tnan:12\t0\t0\n", 1, "field SRE"},
      {"dat", "1\tA\t1,2,3,4,5\tnan:3ff0000000000000\t0\t0\n", 1, "NaN"},
      {"dat", "1\tA\t1,2,3,4,5\t0\t1.5\t0\n", 1, "field SOUND"},
      {"dat", "1\tA\t1,2,3,4,5\t0\t0\t\n", 1, "field HELP"},
      {"dat", "1\tA\t1,2,3,4,5\t0\t0\t-32769\n", 1, "out of range"},
      {"sng", "1\t440\n", 1, "expected 3 tab-separated fields"},
      {"sng", "# song\n\n1\t440\t100\n2\tA4\t100\n", 4, "field FREQUENCY"},
      {"sng", "1\t440\t100\n2\t440\t99999\n", 2, "field DURATION"},
      {"sng", good, 1, "expected 3"},
  };
  const fs::path out = dir_ / "OUT.BIN";
  for (const Case& c : cases) {
    const fs::path source = dir_ / "BAD.txt";
    WriteBytes(source, c.text);
    // Put back before each case, so that a build which empties or replaces the output before it
    // finds the error is caught.
    WriteBytes(out, "old contents");
    const Result r =
        Run(std::string("build ") + c.kind + " " + source.string() + " " + out.string());
    const std::string where = source.string() + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(r.exit_code, 2) << c.text;
    EXPECT_NE(r.err.find(where), std::string::npos) << c.text << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.text << "\n" << r.err;
    EXPECT_EQ(ReadBytes(out), "old contents") << c.text;
    EXPECT_FALSE(HasTemporaries(out));
  }
}

// Files the game would not play with are not made: a song shorter than the 142 notes the opening
// plays, settings without record 1, a bankroll in record 1 that is no number. The error names the
// source and the rule; the output is left alone.
TEST_F(TalvoDataTest, BuildRefusesFilesThatBreakTheGameRules) {
  // The middle of a settings record with its tabs: "1" + scheme + "nan\t0\t0\n" makes a full line
  // of six fields, so the rule is the only thing broken.
  const std::string scheme = "\tA\t1,2,3,4,5\t";
  const struct {
    const char* what;
    const char* kind;
    std::string text;
    const char* message;
  } cases[] = {
      {"a song of 141 notes", "sng", SongText(141),
       "the song must hold at least 142 notes (the opening plays notes 1 to 142, the win fanfare "
       "the last four of them); it holds 141"},
      {"a song of no notes", "sng", "# nothing yet\n", "it holds 0"},
      {"settings of no records", "dat", "\n# none\n", "record 1 must be there"},
      {"a bankroll of NaN", "dat", "1" + scheme + "nan\t0\t0\n",
       "the bankroll SRE of record 1 must be a number, not NaN"},
      {"a bankroll of NaN bits", "dat", "1" + scheme + "nan:fff8000000000001\t0\t0\n", "not NaN"},
      {"a bankroll of infinity", "dat", "1" + scheme + "inf\t0\t0\n", "not infinity"},
      {"a bankroll of -infinity", "dat", "1" + scheme + "-inf\t0\t0\n", "not -infinity"},
  };
  const fs::path out = dir_ / "OUT.BIN";
  for (const auto& c : cases) {
    // Names the case in each failure below, so the checks need not repeat it.
    SCOPED_TRACE(c.what);
    const fs::path source = dir_ / "RULES.txt";
    WriteBytes(source, c.text);
    WriteBytes(out, "old contents");
    const Result r =
        Run(std::string("build ") + c.kind + " " + source.string() + " " + out.string());
    EXPECT_EQ(r.exit_code, 2);
    // These rules concern the whole file, so the path is followed directly by ": ". A message with
    // a line number between them would not match.
    EXPECT_NE(r.err.find(source.string() + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(out), "old contents");
    EXPECT_FALSE(HasTemporaries(out));
  }
  // Just inside the rules: 142 notes; record 1's bankroll a number, a later record's not (no
  // other record's SRE is a bankroll).
  Build("sng", SongText(142), "FULL.SNG");
  // Build itself expects exit code 0 and an empty stderr, so these two calls are the whole check.
  Build("dat", "1" + scheme + "1e308\t0\t0\n2" + scheme + "nan\t0\t0\n", "LATER.DAT");
}

// Makes one file for each reason a dump can fail, all but the missing one written here by hand.
TEST_F(TalvoDataTest, DumpExplainsWhyAFileCannotBeRead) {
  const std::string good = Build("dat", "1\tA\t1,2,3,4,5\t0\t0\t0\n", "GOOD.DAT");
  std::string flipped = good;
  // Flips a single bit near the end of the file, in bytes the record checksum covers.
  flipped[flipped.size() - 3] ^= 0x10;
  WriteBytes(dir_ / "FLIPPED.DAT", flipped);
  WriteBytes(dir_ / "SHORT.DAT", good.substr(0, 100));
  // One Int16 at offset 0 gives a record size of 2, matched by the two bytes {1, 0} below. The
  // file is well formed, so its layout name is what gets it refused.
  const RecordLayout other{"SOMETHING ELSE", {{"X", FieldType::Int16, 0, 1}}, 2};
  WriteBytes(dir_ / "OTHER.DAT", SerializeRecordFile(other, {{1, 0}}));
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"MISSING.DAT", "no such file"},
      {"FLIPPED.DAT", "damaged record file: record checksum does not match"},
      {"SHORT.DAT", "damaged record file: truncated"},
      {"OTHER.DAT", "layout \"SOMETHING ELSE\" is neither"},
  };
  for (const Case& c : cases) {
    const Result r = Run("dump " + (dir_ / c.file).string());
    EXPECT_EQ(r.exit_code, 2) << c.file;
    // Not even part of a dump may be printed before the error is found.
    EXPECT_EQ(r.out, "") << c.file;
    EXPECT_NE(r.err.find((dir_ / c.file).string() + ": " + c.message), std::string::npos)
        << c.file << ": " << r.err;
  }
  // Dumping a damaged file must not alter it.
  EXPECT_EQ(ReadBytes(dir_ / "FLIPPED.DAT"), flipped);
}

// Covers no arguments, too few, too many, an unknown kind and an unknown command. All of them
// print the usage on stderr and exit with 2.
TEST_F(TalvoDataTest, BadArgumentsShowTheUsage) {
  for (const char* args : {"", "dump", "dump a b", "build", "build dat a", "build xyz a b",
                           "build dat a b c", "convert a"}) {
    const Result r = Run(args);
    EXPECT_EQ(r.exit_code, 2) << args;
    EXPECT_NE(r.err.find("usage: talvo-data dump FILE"), std::string::npos) << args;
    EXPECT_NE(r.err.find("talvo-data build dat|sng TEXTFILE OUTFILE"), std::string::npos) << args;
  }
  // Help that was asked for is no error: it goes to stdout with exit code 0.
  const Result help = Run("--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("usage:"), std::string::npos);
}

TEST_F(TalvoDataTest, MissingSourceAndUnwritableOutputAreErrors) {
  Result r = Run("build dat " + (dir_ / "NONE.txt").string() + " " + (dir_ / "X.DAT").string());
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find((dir_ / "NONE.txt").string() + ": cannot read"), std::string::npos) << r.err;
  // A build without a source must not leave an output file behind.
  EXPECT_FALSE(fs::exists(dir_ / "X.DAT"));

  // A valid song of 142 notes, so that writing to the folder NOFOLDER, which does not exist, is
  // the only step that can fail.
  WriteBytes(dir_ / "OK.txt", SongText(142));
  r = Run("build sng " + (dir_ / "OK.txt").string() + " " + (dir_ / "NOFOLDER" / "X.SNG").string());
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find((dir_ / "NOFOLDER" / "X.SNG").string() + ": cannot write"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace talvo
