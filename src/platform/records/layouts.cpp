/*
 * Builds the two record layouts as tables and decides whether records already in such a layout
 * hold what the game needs. Each layout is a function-local static, made at the first call and
 * shared by reference afterwards. Both forms of the public check reduce their input to a record
 * count and the first record, then hand these to one private function. That function picks its
 * rules by comparing the layout it was given with the two known ones; a layout equal to neither
 * passes.
 */
#include "platform/records/layouts.h"

#include <cmath>
#include <cstring>

namespace talvo {

const RecordLayout& SettingsLayout() {
  // The order of the fields must match the kField constants, which index this table. The offsets
  // leave no gap: 5 colors from byte 22 end at 32, the 8-byte real at 40, and the two int16 at 44.
  static const RecordLayout layout{
      "TALVO SETTINGS",
      {
          {"C_NME", FieldType::Text, 0, kSchemeNameBytes},
          {"C_NUM", FieldType::Int16List, 22, kSchemeColors},
          {"SRE", FieldType::Real, 32, 1},
          {"SOUND", FieldType::Int16, 40, 1},
          {"HELP", FieldType::Int16, 42, 1},
      },
      44,
  };
  return layout;
}

const RecordLayout& SongLayout() {
  static const RecordLayout layout{
      "TALVO SONG",
      {
          {"FREQUENCY", FieldType::Int16, 2, 1},
          {"DURATION", FieldType::Int16, 0, 1},
      },
      4,
  };
  return layout;
}

namespace {

// The rules, on the record count and record 1 (null when there is none).
bool KeepsRules(const RecordLayout& layout, size_t count, const std::vector<uint8_t>* first,
                std::string* why) {
  auto fail = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (layout == SongLayout()) {
    if (count < static_cast<size_t>(kSongNotes)) {
      return fail("the song must hold at least " + std::to_string(kSongNotes) +
                  " notes (the opening plays notes 1 to " + std::to_string(kSongNotes) +
                  ", the win fanfare the last four of them); it holds " + std::to_string(count));
    }
    return true;
  }
  if (layout == SettingsLayout()) {
    if (count == 0 || first == nullptr) {
      return fail(
          "record 1 must be there (it holds the bankroll, the sound and help settings and "
          "the first colour scheme); the file holds no records");
    }
    const FieldDef& sre = layout.fields[kFieldSre];
    // Records passed in as plain vectors may not have been checked, so the length is tested before
    // the bytes are read: 32 + 8 = 40 here.
    if (first->size() < static_cast<size_t>(sre.offset) + 8) return fail("record 1 is too short");
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | (*first)[sre.offset + i];
    double bankroll = 0;
    std::memcpy(&bankroll, &bits, sizeof bankroll);
    if (!std::isfinite(bankroll)) {
      return fail(std::string("the bankroll SRE of record 1 must be a number, not ") +
                  (std::isnan(bankroll) ? "NaN"
                   : bankroll > 0       ? "infinity"
                                        : "-infinity"));
    }
  }
  return true;
}

}  // namespace

bool KeepsGameRules(const RecordLayout& layout, const std::vector<std::vector<uint8_t>>& records,
                    std::string* why) {
  return KeepsRules(layout, records.size(), records.empty() ? nullptr : &records.front(), why);
}

bool KeepsGameRules(const RecordFile& file, std::string* why) {
  const int32_t count = file.Count();
  // The pointer refers to the file's own record, so nothing is copied.
  return KeepsRules(file.Layout(), count > 0 ? static_cast<size_t>(count) : 0,
                    count > 0 ? &file.RecordBytes(1) : nullptr, why);
}

}  // namespace talvo
