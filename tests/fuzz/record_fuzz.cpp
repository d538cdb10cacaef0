// libFuzzer target for the record-file reader: any bytes at all must be either refused as damaged
// or read into a layout and records that serialise back to exactly those bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/layouts.h"
#include "platform/records/record_file.h"

namespace {

using namespace talvo;

void Check(std::string_view bytes) {
  RecordLayout layout;
  std::vector<std::vector<uint8_t>> records;
  std::string why;
  const uint8_t status = ParseRecordFile(bytes, layout, records, &why);
  if (status == kRecordDone) {
    if (!CheckLayout(layout) || SerializeRecordFile(layout, records) != bytes) std::abort();
    for (const auto& r : records) {
      if (!CheckRecord(layout, r)) std::abort();
    }
  } else if (status != kRecordDamaged || why.empty()) {
    std::abort();
  }
  // With an expected layout the answer may only get stricter.
  for (const RecordLayout* expected : {&SettingsLayout(), &SongLayout()}) {
    RecordLayout l;
    std::vector<std::vector<uint8_t>> r;
    const uint8_t s = ParseRecordFile(bytes, l, r, nullptr, expected);
    if (s == kRecordDone && (status != kRecordDone || !(l == *expected))) std::abort();
    if (s != kRecordDone && status == kRecordDone && layout == *expected) std::abort();
  }
}

// The same bytes with both CRCs made to match, so that the checks behind them are reached too.
std::string Resealed(std::string_view bytes) {
  std::string b(bytes);
  if (b.size() < 12) return b;
  const size_t fields = static_cast<uint8_t>(b[10]) | (static_cast<uint8_t>(b[11]) << 8);
  const size_t crc_at = 40 + 24 * fields;
  if (fields < 1 || fields > 64 || b.size() < crc_at + 4) return b;
  auto put32 = [&b](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto* p = reinterpret_cast<const uint8_t*>(b.data());
  put32(36, Crc32(p + crc_at + 4, b.size() - crc_at - 4));
  put32(crc_at, Crc32(p, crc_at));
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  Check(Resealed(bytes));
  return 0;
}
