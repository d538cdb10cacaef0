// talvo-data: turns the game's record files into text and back.
//
//   talvo-data dump FILE                      one line per record on standard output
//   talvo-data build dat|sng TEXTFILE OUTFILE  a record file from that text (written atomically)
//
// The text is described in data_text.h. build makes only files the game plays with (the song's
// 142 notes, record 1 with a bankroll that is a number: KeepsGameRules). Errors name the file and
// the line (or the rule the records break) and end the program with exit code 2.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "data_text.h"
#include "platform/records/layouts.h"
#include "platform/records/record_file.h"

namespace talvo {
namespace {

constexpr int kExitError = 2;

constexpr const char* kUsage =
    "usage: talvo-data dump FILE\n"
    "       talvo-data build dat|sng TEXTFILE OUTFILE\n"
    "\n"
    "dump   prints a settings file (TALVO.DAT) or a song file (TALVO.SNG) as text,\n"
    "       one record per line, fields separated by tabs.\n"
    "build  makes a settings file (dat) or a song file (sng) from such text.\n";

int Fail(const std::string& message) {
  std::cerr << "talvo-data: " << message << "\n";
  return kExitError;
}

// ----- commands -----

int Dump(const std::string& file) {
  RecordLayout layout;
  std::vector<std::vector<uint8_t>> records;
  std::string why;
  const uint8_t status = ReadRecordFile(file, layout, records, &why);
  if (status == kRecordNotFound) return Fail(file + ": no such file");
  if (status == kRecordDamaged) return Fail(file + ": damaged record file: " + why);
  if (status != kRecordDone) return Fail(file + ": cannot read: " + why);
  if (!(layout == SettingsLayout()) && !(layout == SongLayout()))
    return Fail(file + ": layout \"" + layout.title +
                "\" is neither the settings layout nor the song layout");
  const std::string out = RecordsToText(layout, records);
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    return Fail(std::string("cannot write the dump: ") + std::strerror(errno));
  return 0;
}

int Build(const std::string& kind, const std::string& text_file, const std::string& out_file) {
  const RecordLayout& layout = kind == "dat" ? SettingsLayout() : SongLayout();
  std::ifstream in(text_file, std::ios::binary);
  if (!in) return Fail(text_file + ": cannot read: " + std::strerror(errno));
  std::stringstream whole;
  whole << in.rdbuf();
  if (in.bad()) return Fail(text_file + ": cannot read");
  const std::string text = whole.str();

  std::vector<std::vector<uint8_t>> records;
  TextError error;
  if (!TextToRecords(text, layout, records, error)) {
    return Fail(text_file + ":" + (error.line ? std::to_string(error.line) + ":" : "") + " " +
                error.message);
  }
  std::string why;
  if (WriteFileAtomically(out_file, SerializeRecordFile(layout, records), &why) != kRecordDone)
    return Fail(out_file + ": cannot write: " + why);
  return 0;
}

int Run(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  if (args.size() == 4 && args[0] == "build" && (args[1] == "dat" || args[1] == "sng"))
    return Build(args[1], args[2], args[3]);
  std::cerr << kUsage;
  return kExitError;
}

}  // namespace
}  // namespace talvo

int main(int argc, char** argv) {
  // Past a file size limit a write fails (EFBIG) and is reported, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  return talvo::Run(argc, argv);
}
