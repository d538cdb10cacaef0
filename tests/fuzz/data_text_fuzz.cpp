// libFuzzer target for talvo-data's text parser: any text at all must be either refused with a
// reason and a line that is in the text, or read into records that make a file the game plays
// with, and whose text reads back to the very same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "data_text.h"
#include "platform/records/layouts.h"
#include "platform/records/record_file.h"

namespace {

using namespace talvo;

void Check(std::string_view text, const RecordLayout& layout) {
  std::vector<std::vector<uint8_t>> records;
  TextError error;
  if (!TextToRecords(text, layout, records, error)) {
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (error.message.empty() || error.line > lines || !records.empty()) std::abort();
    return;
  }
  if (!KeepsGameRules(layout, records)) std::abort();
  for (const auto& r : records) {
    if (!CheckRecord(layout, r)) std::abort();
  }
  // The text form reads back exactly, and so does the file made of it.
  const std::string again = RecordsToText(layout, records);
  std::vector<std::vector<uint8_t>> reread;
  if (!TextToRecords(again, layout, reread, error) || reread != records) std::abort();
  if (RecordsToText(layout, reread) != again) std::abort();
  RecordLayout read_layout;
  std::vector<std::vector<uint8_t>> from_file;
  if (ParseRecordFile(SerializeRecordFile(layout, records), read_layout, from_file, nullptr,
                      &layout) != kRecordDone ||
      from_file != records) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Check(text, SettingsLayout());
  Check(text, SongLayout());
  return 0;
}
