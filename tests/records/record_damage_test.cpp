// Damaged files: whatever is wrong with a file, opening it says "damaged" (3), the file is left
// exactly as it was, and nothing the header claims is trusted before it is checked.
#include <gtest/gtest.h>

#include <random>

#include "record_test_util.h"

namespace talvo {
namespace {

using namespace talvo::testing;

// Builds one valid settings file and one valid song file as strings, damages copies of them and
// expects the reader to answer kRecordDamaged. Damage takes two routes: ExpectDamaged goes through
// a real file and RecordFile::Open, while Reason and the in-memory tests hand the bytes to
// ParseRecordFile. Plain damage can be stopped by a checksum, so tests aimed at a later check must
// reseal the checksums after changing bytes, or that check is never reached. The fixture's strings
// are copied before they are changed, because one test uses them for many cases.
class DamageTest : public ::testing::Test {
 protected:
  // Writes `bytes` as the file, opens it with `layout`, and checks that the open fails as damaged
  // and leaves the file alone.
  void ExpectDamaged(std::string_view bytes, const RecordLayout& layout, const std::string& what) {
    // Replaces whatever the previous case left at path_, so one test can call this in a loop.
    WriteBytes(path_, bytes);
    RecordFile f;
    EXPECT_EQ(f.Open(path_, layout), kRecordDamaged) << what;
    EXPECT_FALSE(f.IsOpen()) << what;
    // A failed open must not leave the object half usable: a later Write has to be refused too.
    // The bytes are compared after this call, so the comparison covers both the open and the
    // refused write.
    EXPECT_EQ(f.Write(), kRecordNotOpen) << what;
    EXPECT_EQ(ReadBytes(path_), bytes) << what << ": the file was changed";
    EXPECT_FALSE(HasTemporaries(path_)) << what;
  }

  // The reason the in-memory reader gives for `bytes`, opened as `layout`.
  static std::string Reason(std::string_view bytes, const RecordLayout& layout) {
    // The parsed layout and records are discarded; the call is made for the text in `why`. The
    // expected layout is passed as well, so a mismatch with it can also be the reason returned.
    RecordLayout found;
    std::vector<std::vector<uint8_t>> records;
    std::string why;
    const uint8_t status = ParseRecordFile(bytes, found, records, &why, &layout);
    EXPECT_EQ(status, kRecordDamaged) << why;
    return why;
  }

  // Must stay declared before path_, whose initializer uses it; members are initialized in
  // declaration order.
  TempDir dir_;
  fs::path path_ = dir_ / "TALVO.DAT";
  std::string settings_ = SerializeRecordFile(SettingsLayout(), FiveSchemes());
  std::string song_ = SerializeRecordFile(
      SongLayout(),
      {SongRecord(523, 120), SongRecord(659, 120), SongRecord(784, 120), SongRecord(1047, 700)});
};

// The control for the other tests: without it, a reader that refused every file would pass them.
// The same RecordFile is opened twice, so opening a second file on an open object has to work as
// well.
TEST_F(DamageTest, TheUndamagedFilesOpen) {
  RecordFile f;
  WriteBytes(path_, settings_);
  EXPECT_EQ(f.Open(path_, SettingsLayout()), kRecordDone);
  WriteBytes(path_, song_);
  EXPECT_EQ(f.Open(path_, SongLayout()), kRecordDone);
}

TEST_F(DamageTest, TruncatedAtEveryLength) {
  // The bound leaves out the full length, so the intact file is never expected to fail. Length 0
  // is included, and so are cuts inside the header, at its end and between records.
  for (size_t n = 0; n < settings_.size(); ++n)
    ExpectDamaged(settings_.substr(0, n), SettingsLayout(), "settings cut to " + std::to_string(n));
  for (size_t n = 0; n < song_.size(); ++n)
    ExpectDamaged(song_.substr(0, n), SongLayout(), "song cut to " + std::to_string(n));
}

TEST_F(DamageTest, EveryByteFlipped) {
  // Holds references, so the strings and layouts must outlive the array. The strings belong to the
  // fixture, and each case below damages its own copy.
  struct File {
    const char* name;
    const std::string& bytes;
    const RecordLayout& layout;
  };
  const File files[] = {{"settings", settings_, SettingsLayout()}, {"song", song_, SongLayout()}};
  for (const File& file : files) {
    for (size_t i = 0; i < file.bytes.size(); ++i) {
      // Inverts the whole byte, then its lowest bit, then its highest: 0x54 becomes 0xAB, 0x55 and
      // 0xD4. XOR with a nonzero mask changes every value, so no pass leaves the file intact.
      for (uint8_t mask : {0xFF, 0x01, 0x80}) {
        std::string bad = file.bytes;
        bad[i] = static_cast<char>(bad[i] ^ mask);
        ExpectDamaged(
            bad, file.layout,
            std::string(file.name) + " byte " + std::to_string(i) + " ^ " + std::to_string(mask));
      }
    }
  }
}

// Every single bit of the header, the field table and the records, in memory (fast).
TEST_F(DamageTest, EveryBitFlippedInMemory) {
  // Covers all eight single-bit changes per byte, where the test on disk tries two of them. A CRC
  // detects any single-bit error, and a flip inside a stored CRC makes it disagree with the data,
  // so no position may get through.
  for (size_t i = 0; i < settings_.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string bad = settings_;
      bad[i] = static_cast<char>(bad[i] ^ (1 << bit));
      RecordLayout layout;
      std::vector<std::vector<uint8_t>> records;
      EXPECT_EQ(ParseRecordFile(bad, layout, records, nullptr, &SettingsLayout()), kRecordDamaged)
          << "byte " << i << " bit " << bit;
    }
  }
}

TEST_F(DamageTest, TrailingBytes) {
  // Built with a count because appending the literal "\0" would add nothing: it is read as an
  // empty C string.
  ExpectDamaged(settings_ + std::string(1, '\0'), SettingsLayout(), "one zero byte");
  ExpectDamaged(settings_ + "\xFF", SettingsLayout(), "one 0xFF byte");
  // 44 bytes is one settings record. The header still claims five records, so the extra one must
  // be refused and not taken for a sixth.
  ExpectDamaged(settings_ + std::string(44, '\0'), SettingsLayout(), "a whole record of zeros");
  EXPECT_NE(Reason(settings_ + "x", SettingsLayout()).find("after the last record"),
            std::string::npos);
}

// Header values changed and the header CRC made to match again: each must be caught by its own
// check, with a reason that says what is wrong.
TEST_F(DamageTest, HostileHeaderValuesAreCheckedBeforeTheyAreTrusted) {
  const size_t fields = SettingsLayout().fields.size();
  // Entries are 24 bytes long: name at +0 (16 bytes), type at +16, a reserved byte at +17, offset
  // at +18, count or size at +20 and a reserved word at +22. The second entry therefore starts at
  // 64 and its offset is at 82.
  constexpr size_t table = 40;  // first field-table entry
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas can't capture. They can still use `table` because
    // it is constexpr.
    void (*change)(std::string&);
    const char* reason;
  };
  // The expected reasons follow from five records of 44 bytes, 220 in all. Record size 45 needs
  // 225 and count 6 needs 264, so both are truncated; count 4 uses 176 and leaves 44 bytes after
  // the last record. A 22-byte text at offset 30 would end at 52, past the record's 44, and a
  // second field at offset 20 starts inside the first, which covers bytes 0 to 21.
  const Case cases[] = {
      {"magic", [](std::string& b) { b[0] = 'X'; }, "not a Talvo record file"},
      {"version 2", [](std::string& b) { Set16(b, 8, 2); }, "version 2"},
      {"version 0", [](std::string& b) { Set16(b, 8, 0); }, "version 0"},
      {"field count 0", [](std::string& b) { Set16(b, 10, 0); }, "field count"},
      {"field count 65", [](std::string& b) { Set16(b, 10, 65); }, "field count"},
      {"record size 0", [](std::string& b) { Set16(b, 12, 0); }, "record size"},
      {"record size 65535", [](std::string& b) { Set16(b, 12, 65535); }, "record size"},
      {"record size 45", [](std::string& b) { Set16(b, 12, 45); }, "truncated"},
      {"reserved header word", [](std::string& b) { Set16(b, 14, 1); }, "reserved"},
      {"record count 4294967295", [](std::string& b) { Set32(b, 32, 0xFFFFFFFFu); },
       "record count"},
      {"record count 1000000", [](std::string& b) { Set32(b, 32, 1000000); }, "truncated"},
      {"record count 4", [](std::string& b) { Set32(b, 32, 4); }, "after the last record"},
      {"record count 6", [](std::string& b) { Set32(b, 32, 6); }, "truncated"},
      {"record CRC", [](std::string& b) { Set32(b, 36, Get32(b, 36) + 1); }, "record checksum"},
      {"title not padded", [](std::string& b) { b[31] = 'Z'; }, "title"},
      {"unprintable title", [](std::string& b) { b[16] = '\x01'; }, "title"},
      {"field name not padded", [](std::string& b) { b[table + 15] = 'Q'; }, "name"},
      {"empty field name", [](std::string& b) { b[table] = '\0'; }, "name"},
      {"unknown field type", [](std::string& b) { b[table + 16] = 9; }, "unknown type"},
      {"field type 0", [](std::string& b) { b[table + 16] = 0; }, "unknown type"},
      {"reserved field byte", [](std::string& b) { b[table + 17] = 1; }, "reserved"},
      {"reserved field word", [](std::string& b) { Set16(b, table + 22, 1); }, "reserved"},
      {"text field past the record", [](std::string& b) { Set16(b, table + 18, 30); }, "past"},
      {"overlapping fields", [](std::string& b) { Set16(b, table + 24 + 18, 20); }, "overlaps"},
      {"text of 0 bytes", [](std::string& b) { Set16(b, table + 20, 0); }, "text size"},
      {"text of 60000 bytes", [](std::string& b) { Set16(b, table + 20, 60000); }, "text size"},
      {"list of 0", [](std::string& b) { Set16(b, table + 24 + 20, 0); }, "list size"},
      {"integer count 2", [](std::string& b) { Set16(b, table + 3 * 24 + 20, 2); }, "count"},
      {"duplicate field name",
       [](std::string& b) {
         b[table + 24 + 3] = 'M';  // C_NUM becomes a second C_NME
         b[table + 24 + 4] = 'E';
       },
       "twice"},
  };
  for (const Case& c : cases) {
    std::string bad = settings_;
    c.change(bad);
    // A changed field count moves the header CRC; reseal where the reader will look for it.
    const size_t claimed = static_cast<uint8_t>(bad[10]) | (static_cast<uint8_t>(bad[11]) << 8);
    // A claimed count outside 1 to 64 gives no usable place for the checksum, so counts 0 and 65
    // are sealed with the real number of fields. These cases must then be refused for the count
    // itself, as the expected reason demands.
    ResealHeader(bad, claimed >= 1 && claimed <= 64 ? claimed : fields);
    ExpectDamaged(bad, SettingsLayout(), c.what);
    const std::string why = Reason(bad, SettingsLayout());
    // Being refused is not enough: the reason must match too, or a case could pass because some
    // other check caught it.
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

// Record bytes that a valid writer never makes, with both CRCs made to match.
TEST_F(DamageTest, RecordsThatNoWriterMakes) {
  const size_t fields = SettingsLayout().fields.size();
  // Records follow the header directly, so record n starts at first + (n - 1) * 44.
  const size_t first = HeaderSizeOf(SettingsLayout());
  std::string unterminated = settings_;
  for (size_t i = 0; i < 22; ++i) unterminated[first + 44 + i] = 'N';  // record 2's C_NME
  ResealRecords(unterminated, fields);
  ExpectDamaged(unterminated, SettingsLayout(), "name without terminator");
  EXPECT_NE(Reason(unterminated, SettingsLayout()).find("record 2"), std::string::npos);

  std::string dirty = settings_;
  // Offset 21 is the last byte of the 22-byte name. The name's text ends earlier, so the string
  // still reads the same and just the padding is wrong.
  dirty[first + 21] = 'x';  // after record 1's terminator
  ResealRecords(dirty, fields);
  ExpectDamaged(dirty, SettingsLayout(), "bytes after the terminator");
}

TEST_F(DamageTest, AnotherLayoutIsDamaged) {
  ExpectDamaged(song_, SettingsLayout(), "song file opened as settings");
  ExpectDamaged(settings_, SongLayout(), "settings file opened as song");
  EXPECT_NE(Reason(song_, SettingsLayout()).find("TALVO SONG"), std::string::npos);

  // The file written from this layout is sound in itself, checksums included, so it is the
  // comparison with the expected layout that has to refuse it.
  RecordLayout renamed = SettingsLayout();
  renamed.title = "OTHER SETTINGS";
  ExpectDamaged(SerializeRecordFile(renamed, FiveSchemes()), SettingsLayout(), "other title");

  RecordLayout swapped = SettingsLayout();  // same title, SOUND and HELP swapped
  // Names, types and field order stay the same and just two offsets trade places. No fields
  // overlap, so the table passes its own checks and the difference shows when it is compared with
  // the expected one.
  std::swap(swapped.fields[kFieldSound].offset, swapped.fields[kFieldHelp].offset);
  ExpectDamaged(SerializeRecordFile(swapped, FiveSchemes()), SettingsLayout(), "swapped fields");
  EXPECT_NE(Reason(SerializeRecordFile(swapped, FiveSchemes()), SettingsLayout())
                .find("field table differs"),
            std::string::npos);

  RecordLayout song_swapped = SongLayout();  // frequency first in the record: not our song file
  song_swapped.fields[kFieldFreq].offset = 0;
  song_swapped.fields[kFieldDuration].offset = 2;
  ExpectDamaged(SerializeRecordFile(song_swapped, {SongRecord(440, 10)}), SongLayout(),
                "song with frequency first");
}

TEST_F(DamageTest, AFolderOrAnEmptyFileIsDamagedNotMissing) {
  ExpectDamaged("", SettingsLayout(), "empty file");
  RecordFile f;
  // Opened directly because ExpectDamaged would first try to write bytes to the path.
  fs::create_directory(dir_ / "FOLDER.DAT");
  EXPECT_EQ(f.Open(dir_ / "FOLDER.DAT", SettingsLayout()), kRecordDamaged);
}

TEST_F(DamageTest, AFileLargerThanAnyRecordFileIsNotRead) {
  WriteBytes(path_, settings_);
  // Grows the file to one byte over the limit, the smallest size that must be refused; the added
  // bytes read as zeros.
  fs::resize_file(path_, kMaxFileBytes + 1);
  RecordLayout layout;
  std::vector<std::vector<uint8_t>> records;
  std::string why;
  EXPECT_EQ(ReadRecordFile(path_, layout, records, &why), kRecordDamaged);
  // Bytes after the last record would also count as damage, so the reason is what shows that the
  // size check refused the file.
  EXPECT_NE(why.find("larger"), std::string::npos) << why;
  EXPECT_EQ(fs::file_size(path_), kMaxFileBytes + 1);
}

// Random damage of several bytes at once: never a crash (run under the sanitizers), always
// "damaged", and a failed read leaves the caller's layout and records as they were.
TEST_F(DamageTest, RandomDamageIsAlwaysCaught) {
  // The fixed seed repeats the same sequence on every run, so a failing round can be reproduced
  // from its number.
  std::mt19937 rng(1993);
  // Matches neither real layout, so any write to the caller's layout during a failed parse would
  // show in the comparison below.
  const RecordLayout sentinel{"SENTINEL", {{"X", FieldType::Int16, 0, 1}}, 2};
  for (int round = 0; round < 3000; ++round) {
    std::string bad = round % 2 ? settings_ : song_;
    const int changes = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < changes; ++k) {
      const size_t at = rng() % bad.size();
      switch (rng() % 3) {
        case 0:
          // The mask runs from 1 to 255 and is never 0, so this step changes the byte.
          bad[at] = static_cast<char>(bad[at] ^ (1 + rng() % 255));
          break;
        case 1:
          // Removes 1 to 8 bytes; near the end, erase stops at the end of the string.
          bad.erase(at, 1 + rng() % 8);
          break;
        default:
          bad.insert(at, 1 + rng() % 8, static_cast<char>(rng()));
          break;
      }
      // Keeps the next round of `rng() % bad.size()` from dividing by zero.
      if (bad.empty()) bad = "T";
    }
    RecordLayout layout = sentinel;
    std::vector<std::vector<uint8_t>> records{{1, 2}};
    // No expected layout is passed, so the damage has to be found by the file's own checks and not
    // by a difference from a known layout.
    EXPECT_EQ(ParseRecordFile(bad, layout, records), kRecordDamaged) << "round " << round;
    EXPECT_EQ(layout, sentinel);
    EXPECT_EQ(records.size(), 1u);
  }
}

}  // namespace
}  // namespace talvo
