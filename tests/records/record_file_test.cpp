// Record files: the format on disk, the two game layouts, positions and the record buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "record_test_util.h"

namespace talvo {
namespace {

using namespace talvo::testing;

// The published CRC-32 check value for the nine digits pins down the polynomial, bit order and
// final inversion all at once.
TEST(Crc32Test, MatchesTheStandardCheckValueAndChains) {
  const std::string_view text = "123456789";
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  EXPECT_EQ(Crc32(p, text.size()), 0xCBF43926u);
  // The third argument is the CRC of the bytes that came before, so 4 bytes followed by 5 must
  // give the same value as all 9 in one call. A CRC can therefore be built up piece by piece.
  EXPECT_EQ(Crc32(p + 4, 5, Crc32(p, 4)), 0xCBF43926u);
  EXPECT_EQ(Crc32(p, 0), 0u);
}

TEST(LayoutsTest, SettingsLayoutHasTheGameFieldsInOrder) {
  const RecordLayout& l = SettingsLayout();
  std::string why;
  ASSERT_TRUE(CheckLayout(l, &why)) << why;
  EXPECT_EQ(l.title, "TALVO SETTINGS");
  ASSERT_EQ(l.fields.size(), 5u);
  EXPECT_EQ(l.FieldIndex("C_NME"), kFieldCName);
  EXPECT_EQ(l.FieldIndex("C_NUM"), kFieldCNum);
  EXPECT_EQ(l.FieldIndex("SRE"), kFieldSre);
  EXPECT_EQ(l.FieldIndex("SOUND"), kFieldSound);
  EXPECT_EQ(l.FieldIndex("HELP"), kFieldHelp);
  // An unknown name gives -1, an index that the field setters ignore, as
  // OutOfRangeFieldAccessTouchesNothing checks with SetInt(-1, 7).
  EXPECT_EQ(l.FieldIndex("NOPE"), -1);
  EXPECT_EQ(l.fields[kFieldCName].type, FieldType::Text);
  // 22 bytes hold up to 21 characters and a terminating zero.
  EXPECT_EQ(l.fields[kFieldCName].Bytes(), 22);
  EXPECT_EQ(l.fields[kFieldCNum].type, FieldType::Int16List);
  EXPECT_EQ(l.fields[kFieldCNum].count, 5);
  EXPECT_EQ(l.fields[kFieldSre].type, FieldType::Real);
  EXPECT_EQ(l.fields[kFieldSound].type, FieldType::Int16);
  EXPECT_EQ(l.fields[kFieldHelp].type, FieldType::Int16);
  // The fields are packed without padding: 22 for the text, 5 x 2 for the list, 8 for the real and
  // 2 + 2 for the flags make 44. SettingsRecord in the test helpers hard-codes the resulting
  // offsets, so a layout change must be made there as well.
  EXPECT_EQ(l.record_size, 44);
}

// A field's place in the record comes from its offset. The frequency sits behind the duration, so
// code that assumes the frequency comes first would swap the two values.
TEST(LayoutsTest, SongLayoutStoresTheDurationFirst) {
  const RecordLayout& l = SongLayout();
  std::string why;
  ASSERT_TRUE(CheckLayout(l, &why)) << why;
  EXPECT_EQ(l.title, "TALVO SONG");
  ASSERT_EQ(l.fields.size(), 2u);
  EXPECT_EQ(l.fields[kFieldFreq].offset, 2);
  EXPECT_EQ(l.fields[kFieldDuration].offset, 0);
  EXPECT_EQ(l.record_size, 4);
  EXPECT_NE(SettingsLayout(), SongLayout());
}

// The bytes a song note makes on disk: duration in bytes 0-1, frequency in bytes 2-3.
TEST(RecordFileTest, SongNoteBytesOnDisk) {
  TempDir dir;
  const auto path = dir / "TALVO.SNG";
  ASSERT_EQ(RecordFile::Create(path, SongLayout(), {}), kRecordDone);
  RecordFile song;
  ASSERT_EQ(song.Open(path, SongLayout()), kRecordDone);
  song.SetInt(kFieldFreq, 440);
  song.SetInt(kFieldDuration, 250);
  ASSERT_EQ(song.Append(), kRecordDone);
  const std::string bytes = ReadBytes(path);
  // The header takes 44 bytes plus 24 for each field, so with two fields it is 92 bytes and the
  // file with one note is 96.
  ASSERT_EQ(bytes.size(), HeaderSizeOf(SongLayout()) + 4);
  // Values are stored low byte first: 250 is 0x00FA and gives FA 00, 440 is 0x01B8 and gives B8
  // 01. The explicit length 4 is needed because the literal contains a zero byte, where the string
  // would otherwise end.
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\xFA\x00\xB8\x01", 4));
  EXPECT_EQ(bytes.substr(0, 8), "TALVOREC");
}

TEST(RecordFileTest, RoundTripKeepsEveryFieldExactly) {
  TempDir dir;
  const auto path = dir / "TALVO.DAT";
  const double tiny = std::numeric_limits<double>::denorm_min();
  // The values sit at the edges of each type: a name that fills all 21 characters, an empty name,
  // both ends of the 16-bit range, a negative zero and the smallest denormal double. A conversion
  // through text or a narrower type would lose some of them.
  const std::vector<std::vector<uint8_t>> records = {
      SettingsRecord("Talvo Classic", {42, 14, 47, 27, 38}, 100.25, 0, 1),
      SettingsRecord("123456789012345678901", {-32768, 32767, -1, 0, 63}, -0.0, -32768, 32767),
      SettingsRecord("", {1, 2, 3, 4, 5}, tiny, 1, 0),
  };
  ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), records), kRecordDone);
  RecordFile f;
  ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
  ASSERT_EQ(f.Count(), 3);
  // Record numbers start at 1 while the vector starts at 0, hence n - 1. Comparing raw bytes also
  // catches differences that the typed getters would hide.
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(f.RecordBytes(n), records[n - 1]) << "record " << n;

  ASSERT_EQ(f.Reload(), kRecordDone);
  EXPECT_EQ(f.GetText(kFieldCName), "Talvo Classic");
  EXPECT_EQ(f.GetReal(kFieldSre), 100.25);
  EXPECT_EQ(f.GetInt(kFieldHelp), 1);
  f.MoveNext();
  // MoveNext changes the position and leaves the buffer alone, so each record needs its own Reload
  // before the getters show it.
  ASSERT_EQ(f.Reload(), kRecordDone);
  EXPECT_EQ(f.GetText(kFieldCName), "123456789012345678901");
  EXPECT_EQ(f.GetInt(kFieldCNum, 0), -32768);
  EXPECT_EQ(f.GetInt(kFieldCNum, 1), 32767);
  EXPECT_EQ(f.GetInt(kFieldCNum, 4), 63);
  // Negative zero compares equal to 0.0, so EXPECT_EQ could not tell whether the sign survived;
  // signbit can.
  EXPECT_TRUE(std::signbit(f.GetReal(kFieldSre)));
  EXPECT_EQ(f.GetInt(kFieldSound), -32768);
  f.MoveNext();
  ASSERT_EQ(f.Reload(), kRecordDone);
  EXPECT_EQ(f.GetReal(kFieldSre), tiny);
  EXPECT_EQ(f.GetText(kFieldCName), "");

  // Serialising what was read gives the file back byte for byte.
  RecordLayout layout;
  std::vector<std::vector<uint8_t>> read;
  ASSERT_EQ(ParseRecordFile(ReadBytes(path), layout, read), kRecordDone);
  EXPECT_EQ(layout, SettingsLayout());
  EXPECT_EQ(SerializeRecordFile(layout, read), ReadBytes(path));
}

// After Open a caller must call Reload before using the getters, or it sees zeros and empty text
// instead of record 1.
TEST(RecordFileTest, OpenGivesPositionOneAndAZeroBuffer) {
  TempDir dir;
  const auto path = dir / "TALVO.DAT";
  ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), FiveSchemes()), kRecordDone);
  RecordFile f;
  ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
  EXPECT_TRUE(f.IsOpen());
  EXPECT_EQ(f.Position(), 1);
  EXPECT_EQ(f.Buffer(), std::vector<uint8_t>(44, 0));  // moving or opening never reads
}

TEST(RecordFileTest, AFileWithoutRecordsOpensAtTheEndPosition) {
  TempDir dir;
  const auto path = dir / "EMPTY.DAT";
  ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), {}), kRecordDone);
  RecordFile f;
  ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
  EXPECT_EQ(f.Count(), 0);
  // Positions run from 1 to Count() + 1, the last being the end position. With no records both
  // limits are 1, so every move below has to stay there.
  EXPECT_EQ(f.Position(), 1);
  EXPECT_EQ(f.MoveEnd(), 1);
  EXPECT_EQ(f.MovePrevious(), 1);
  EXPECT_EQ(f.Reload(), kRecordNoRecord);
  f.SetText(kFieldCName, "First");
  ASSERT_EQ(f.Write(), kRecordDone);  // at the end position a write appends
  EXPECT_EQ(f.Count(), 1);
  // The position does not move on after the append: 1 was the end and now names the new record.
  // The end is now 2, which is what MoveNext reaches.
  EXPECT_EQ(f.Position(), 1);
  EXPECT_EQ(f.MoveNext(), 2);
}

// A walk over a 3-record file: each step and the position it must give.
TEST(RecordFileTest, MovesStopAtTheEndsAndClamp) {
  TempDir dir;
  const auto path = dir / "TALVO.DAT";
  auto schemes = FiveSchemes();
  // Three records put the end position at 4, the upper limit for the steps below.
  schemes.resize(3);
  ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), schemes), kRecordDone);
  RecordFile f;
  ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
  struct Step {
    const char* what;
    int32_t (*move)(RecordFile&);
    int32_t want;
  };
  // The steps form a chain, each starting where the one before it stopped, so adding or reordering
  // one changes what the later ones must give. Targets outside 1 to 4 are pulled to the nearer
  // limit: -7 gives 1 and 99 gives 4.
  const Step steps[] = {
      {"next", [](RecordFile& r) { return r.MoveNext(); }, 2},
      {"next", [](RecordFile& r) { return r.MoveNext(); }, 3},
      {"next to the end", [](RecordFile& r) { return r.MoveNext(); }, 4},
      {"next stays at the end", [](RecordFile& r) { return r.MoveNext(); }, 4},
      {"previous from the end", [](RecordFile& r) { return r.MovePrevious(); }, 3},
      {"first", [](RecordFile& r) { return r.MoveFirst(); }, 1},
      {"previous stays at 1", [](RecordFile& r) { return r.MovePrevious(); }, 1},
      {"end", [](RecordFile& r) { return r.MoveEnd(); }, 4},
      {"to 2", [](RecordFile& r) { return r.MoveTo(2); }, 2},
      {"to 0", [](RecordFile& r) { return r.MoveTo(0); }, 1},
      {"to -7", [](RecordFile& r) { return r.MoveTo(-7); }, 1},
      {"to 99", [](RecordFile& r) { return r.MoveTo(99); }, 4},
      {"to 4", [](RecordFile& r) { return r.MoveTo(4); }, 4},
      {"to 3", [](RecordFile& r) { return r.MoveTo(3); }, 3},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.move(f), s.want) << s.what;
    EXPECT_EQ(f.Position(), s.want) << s.what;
  }
}

// Scheme browsing past the last record: the read fails and the buffer keeps the last record; one
// step back shows the last record again.
TEST(RecordFileTest, ReloadAtTheEndKeepsTheBuffer) {
  TempDir dir;
  const auto path = dir / "TALVO.DAT";
  ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), FiveSchemes()), kRecordDone);
  RecordFile f;
  ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
  f.MoveTo(5);
  ASSERT_EQ(f.Reload(), kRecordDone);
  // This has to be a copy, since the comparisons below are made against the live buffer after
  // further calls.
  const std::vector<uint8_t> last = f.Buffer();
  EXPECT_EQ(f.MoveNext(), 6);
  EXPECT_NE(f.Reload(), kRecordDone);
  EXPECT_EQ(f.Buffer(), last);
  EXPECT_EQ(f.GetText(kFieldCName), "Ocean Breeze");
  EXPECT_EQ(f.MovePrevious(), 5);
  ASSERT_EQ(f.Reload(), kRecordDone);
  EXPECT_EQ(f.Buffer(), last);
}

// Quit: record 1 is read, changed and written back; the other records stay as they were.
TEST(RecordFileTest, WriteReplacesOnlyTheCurrentRecord) {
  TempDir dir;
  const auto path = dir / "TALVO.DAT";
  const auto schemes = FiveSchemes();
  ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), schemes), kRecordDone);
  {
    RecordFile f;
    ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
    f.MoveFirst();
    // Write stores the whole 44-byte buffer, not just the changed fields. Without this read the
    // name and the colour list would go back to disk as zeros.
    ASSERT_EQ(f.Reload(), kRecordDone);
    f.SetReal(kFieldSre, 87.25);
    f.SetInt(kFieldSound, 1);
    f.SetInt(kFieldHelp, 0);
    ASSERT_EQ(f.Write(), kRecordDone);
    EXPECT_EQ(f.Position(), 1);
    // Closing and opening again with a fresh object makes the checks below look at what reached
    // the disk, not at records still held in memory.
    ASSERT_EQ(f.Close(), kRecordDone);
  }
  RecordFile f;
  ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
  ASSERT_EQ(f.Count(), 5);
  EXPECT_EQ(f.RecordBytes(1), SettingsRecord("Talvo Classic", {42, 14, 47, 27, 38}, 87.25, 1, 0));
  for (int n = 2; n <= 5; ++n) EXPECT_EQ(f.RecordBytes(n), schemes[n - 1]) << "record " << n;
}

// Save: the buffer becomes record N + 1 and the position names it; records 1 to N are untouched.
TEST(RecordFileTest, AppendAddsTheBufferAsTheLastRecord) {
  TempDir dir;
  const auto path = dir / "TALVO.DAT";
  const auto schemes = FiveSchemes();
  ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), schemes), kRecordDone);
  RecordFile f;
  ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
  f.MoveTo(2);
  ASSERT_EQ(f.Reload(), kRecordDone);  // the buffer still holds record 2's SRE, SOUND, HELP
  // Moving to the end leaves the buffer as it is, so the fields not set below carry over from
  // record 2 into the new record.
  f.MoveEnd();
  const int values[] = {9, 18, 27, 36, 45};
  for (int i = 0; i < 5; ++i) f.SetInt(kFieldCNum, static_cast<int16_t>(values[i]), i);
  f.SetText(kFieldCName, "Mine");
  ASSERT_EQ(f.Append(), kRecordDone);
  EXPECT_EQ(f.Position(), 6);
  EXPECT_EQ(f.Count(), 6);
  ASSERT_EQ(f.Close(), kRecordDone);

  RecordFile again;
  ASSERT_EQ(again.Open(path, SettingsLayout()), kRecordDone);
  ASSERT_EQ(again.Count(), 6);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(again.RecordBytes(n), schemes[n - 1]) << "record " << n;
  // The name and numbers are the ones set above, while 0.25, 1 and 0 are Midnight Blue's values
  // that stayed in the buffer.
  EXPECT_EQ(again.RecordBytes(6), SettingsRecord("Mine", {9, 18, 27, 36, 45}, 0.25, 1, 0));
}

// Unlike Write, which replaces the record at the position, Append ignores where the position
// stands. It is 1 here after Open, yet the new note becomes record 3 and record 1 keeps its bytes.
TEST(RecordFileTest, AppendFromTheMiddleStillAddsAtTheEnd) {
  TempDir dir;
  const auto path = dir / "TALVO.SNG";
  ASSERT_EQ(RecordFile::Create(path, SongLayout(), {SongRecord(440, 100), SongRecord(880, 50)}),
            kRecordDone);
  RecordFile f;
  ASSERT_EQ(f.Open(path, SongLayout()), kRecordDone);
  f.SetInt(kFieldFreq, 220);
  f.SetInt(kFieldDuration, 300);
  ASSERT_EQ(f.Append(), kRecordDone);
  EXPECT_EQ(f.Position(), 3);
  EXPECT_EQ(f.RecordBytes(1), SongRecord(440, 100));
  EXPECT_EQ(f.RecordBytes(3), SongRecord(220, 300));
}

TEST(RecordFileTest, SetTextCutsToFitAndClearsTheRest) {
  TempDir dir;
  const auto path = dir / "TALVO.DAT";
  ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), {}), kRecordDone);
  RecordFile f;
  ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
  f.SetText(kFieldCName, "A name far too long for the field");
  EXPECT_EQ(f.GetText(kFieldCName), "A name far too long f");  // 21 characters
  // Element 0 of the list lies in bytes 22 and 23, directly behind the text field, so it would be
  // the first thing damaged by a text write that runs too far.
  f.SetInt(kFieldCNum, 12345, 0);
  // The shorter name must also zero what the longer one left behind. Otherwise bytes would remain
  // after the terminator, and CheckRecord refuses such a record.
  f.SetText(kFieldCName, "Ab");
  EXPECT_EQ(f.GetText(kFieldCName), "Ab");
  EXPECT_EQ(f.GetInt(kFieldCNum, 0), 12345);  // the text never runs into the next field
  std::string why;
  EXPECT_TRUE(CheckRecord(SettingsLayout(), f.Buffer(), &why)) << why;  // the old tail is gone
  ASSERT_EQ(f.Append(), kRecordDone);
}

// Out-of-range field indexes and elements read as 0 and write nothing, not the neighbour.
TEST(RecordFileTest, OutOfRangeFieldAccessTouchesNothing) {
  TempDir dir;
  const auto path = dir / "TALVO.DAT";
  ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), FiveSchemes()), kRecordDone);
  RecordFile f;
  ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
  ASSERT_EQ(f.Reload(), kRecordDone);
  const std::vector<uint8_t> before = f.Buffer();
  // The list has elements 0 to 4. Without a range check, element 5 would land at 22 + 2 x 5 = 32,
  // the start of SRE, and element -1 at byte 20, inside the name.
  f.SetInt(kFieldCNum, 7, 5);
  f.SetInt(kFieldCNum, 7, -1);
  // SOUND holds a single value at byte 40, so an unchecked element 1 would overwrite HELP at 42.
  f.SetInt(kFieldSound, 7, 1);
  // With five fields the last valid index is 4, so 5 is the first one past the end.
  f.SetInt(5, 7);
  f.SetInt(-1, 7);
  f.SetInt(kFieldSre, 7);         // not an integer field
  f.SetReal(kFieldCName, 1.0);    // not a real field
  f.SetText(kFieldCNum, "text");  // not a text field
  EXPECT_EQ(f.Buffer(), before);
  EXPECT_EQ(f.GetInt(kFieldCNum, 5), 0);
  // HELP is the last field, and its element 1 would start at byte 44, just beyond the buffer.
  EXPECT_EQ(f.GetInt(kFieldHelp, 1), 0);
  EXPECT_EQ(f.GetInt(9), 0);
  EXPECT_EQ(f.GetReal(kFieldSound), 0.0);
  EXPECT_EQ(f.GetText(kFieldSre), "");
}

TEST(RecordFileTest, ClosedFileReportsNotOpen) {
  TempDir dir;
  const auto path = dir / "TALVO.DAT";
  ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), FiveSchemes()), kRecordDone);
  const std::string bytes = ReadBytes(path);
  RecordFile never;
  // An object that was never opened answers just like one that has been closed, so callers need
  // not tell the two apart.
  EXPECT_EQ(never.Close(), kRecordNotOpen);
  RecordFile f;
  ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
  EXPECT_EQ(f.Close(), kRecordDone);
  EXPECT_EQ(f.Close(), kRecordNotOpen);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.Reload(), kRecordNotOpen);
  EXPECT_EQ(f.Write(), kRecordNotOpen);
  EXPECT_EQ(f.Append(), kRecordNotOpen);
  // Position 0 is never valid in an open file, where counting starts at 1, so a move result of 0
  // shows that no file is open.
  EXPECT_EQ(f.MoveNext(), 0);
  EXPECT_EQ(f.MoveEnd(), 0);
  EXPECT_EQ(f.Count(), 0);
  EXPECT_EQ(f.GetInt(kFieldSound), 0);
  // Setting a field without an open file must be harmless, and the byte comparison that follows
  // shows that nothing reached the disk.
  f.SetInt(kFieldSound, 1);
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(RecordFileTest, MissingFileIsNotFoundAndNothingIsCreated) {
  TempDir dir;
  RecordFile f;
  EXPECT_EQ(f.Open(dir / "TALVO.DAT", SettingsLayout()), kRecordNotFound);
  EXPECT_FALSE(f.IsOpen());
  // A missing folder gives the same status as a missing file, so callers handle one case for both.
  EXPECT_EQ(f.Open(dir / "NOFOLDER" / "TALVO.SNG", SongLayout()), kRecordNotFound);
  EXPECT_EQ(f.Write(), kRecordNotOpen);
  EXPECT_EQ(f.Append(), kRecordNotOpen);
  // An empty folder also rules out a leftover lock or temporary file from the refused writes.
  EXPECT_TRUE(fs::is_empty(dir.path));
}

// Open gives up the current file even when the new one cannot be opened. A caller that ignores the
// status does not carry on with the old records; its next calls report that no file is open.
TEST(RecordFileTest, AFailedOpenClosesTheFileThatWasOpen) {
  TempDir dir;
  const auto path = dir / "TALVO.DAT";
  ASSERT_EQ(RecordFile::Create(path, SettingsLayout(), FiveSchemes()), kRecordDone);
  RecordFile f;
  ASSERT_EQ(f.Open(path, SettingsLayout()), kRecordDone);
  EXPECT_EQ(f.Open(dir / "MISSING.DAT", SettingsLayout()), kRecordNotFound);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.Count(), 0);
  EXPECT_EQ(f.Reload(), kRecordNotOpen);
}

// Create checks what it is given: a bad layout or a record that does not fit is refused, and
// nothing is written.
TEST(RecordFileTest, CreateRefusesInvalidLayoutsAndRecords) {
  TempDir dir;
  const auto path = dir / "X.DAT";
  RecordLayout overlapping = SongLayout();
  // The frequency now covers bytes 1 and 2 while the duration covers 0 and 1, so both claim byte
  // 1.
  overlapping.fields[kFieldFreq].offset = 1;
  RecordLayout no_title = SongLayout();
  no_title.title = "";
  RecordLayout long_title = SongLayout();
  long_title.title = "SEVENTEEN CHARSXX";
  std::vector<uint8_t> unterminated = SettingsRecord("", {1, 2, 3, 4, 5}, 0, 0, 0);
  // All 22 bytes of the name are filled, which leaves no room for the terminating zero.
  std::memset(unterminated.data(), 'A', 22);
  std::vector<uint8_t> dirty_tail = SettingsRecord("Ab", {1, 2, 3, 4, 5}, 0, 0, 0);
  // "Ab" ends with its zero at byte 2, so a letter at byte 5 lies behind the terminator. A reader
  // would still see "Ab", which is why the check has to look at the raw bytes.
  dirty_tail[5] = 'Z';
  struct Case {
    const char* what;
    // The layout is held by reference, so the altered layouts above must outlive the table of
    // cases.
    const RecordLayout& layout;
    std::vector<std::vector<uint8_t>> records;
  };
  // A song record is 4 bytes long, so 3 and 5 miss it by one on either side.
  const Case cases[] = {
      {"overlapping fields", overlapping, {}},
      {"empty title", no_title, {}},
      {"17-character title", long_title, {}},
      {"record too short", SongLayout(), {std::vector<uint8_t>(3, 0)}},
      {"record too long", SongLayout(), {std::vector<uint8_t>(5, 0)}},
      {"text without terminator", SettingsLayout(), {unterminated}},
      {"text with bytes after the terminator", SettingsLayout(), {dirty_tail}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordFile::Create(path, c.layout, c.records), kRecordDamaged) << c.what;
    // All cases share one path and none may create it, so a file left by one case would make the
    // later ones fail too.
    EXPECT_FALSE(fs::exists(path)) << c.what;
  }
}

}  // namespace
}  // namespace talvo
