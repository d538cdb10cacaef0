// The text form of the game's record files, as talvo-data dumps and builds them: one line per
// record, fields separated by tabs, the record number first (1, 2, 3, ...).
//   settings file (TALVO.DAT):  number  C_NME  C_NUM  SRE  SOUND  HELP
//   song file (TALVO.SNG):      number  frequency  duration
// C_NUM is five comma-separated numbers. SRE is written as the shortest decimal that reads back as
// exactly the same double ("nan:" and 16 hex digits for a NaN, to keep its bits). C_NME is the
// scheme's name (at most 21 bytes) with these escapes: "\\" a backslash, "\t" a tab, "\xHH" any
// byte; the text form writes \xHH for control bytes, bytes 7F to FF and a space at either end of
// the name. Reading also takes lines starting with "#" (comments) and blank lines, and ignores
// spaces around a field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/record_file.h"

namespace talvo {

// The records as text, one line each, every line ended by a newline.
std::string RecordsToText(const RecordLayout& layout,
                          const std::vector<std::vector<uint8_t>>& records);

// What is wrong with a text: the line (1-based; 0 when it is the whole text, such as a rule of the
// game's files that the records break) and why.
struct TextError {
  size_t line = 0;
  std::string message;
};

// Reads the text into records of the layout. The records must make a file the game plays with
// (KeepsGameRules). On failure false, the error in `error`, and `records` left as it was.
bool TextToRecords(std::string_view text, const RecordLayout& layout,
                   std::vector<std::vector<uint8_t>>& records, TextError& error);

}  // namespace talvo
