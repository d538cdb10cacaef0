// Record files: a file of equally laid-out records read and written one record at a time through a
// record buffer. The whole file lives in memory while it is open; every write persists the whole
// file atomically (a temporary file of its own in the same folder, flushed, renamed over the old
// one, folder flushed), so a crash at any moment leaves either the old file or the new one on disk,
// whole.
//
// Several copies of the game may play from one folder. A write is therefore a change to the file
// as it is on disk at that moment, not a copy of what this copy read at the start: under an
// exclusive lock (flock on "NAME.lock" beside the file, which the renames leave alone) the file is
// read again, the one change is made to what was read (a record rewritten, one appended, or one
// removed, found by its bytes), and the result renamed into place. What another copy saved in
// between is kept, and the records in memory become what is now on disk.
//
// A file is found once, when it is opened: a link is followed then, and later writes rename over
// the file that was found, so that a link put in its place while the game runs is replaced, never
// followed. Only a regular file is opened (a FIFO or a device is refused, without waiting on it).
//
// The on-disk format, version 1 (all numbers little-endian):
//
//   offset      size    contents
//   0           8       magic "TALVOREC"
//   8           2       format version (1)
//   10          2       field count F (1 .. kMaxFields)
//   12          2       record size S in bytes (1 .. kMaxRecordSize)
//   14          2       reserved, 0
//   16          16      layout title, zero-padded
//   32          4       record count N (0 .. kMaxRecords)
//   36          4       CRC-32 of the N * S record bytes
//   40          24 * F  field table, one entry per field in field order:
//                         name (16 bytes, zero-padded, 1..15 characters), type (1 byte),
//                         reserved (1 byte, 0), offset (2), count (2), reserved (2 bytes, 0)
//   40 + 24F    4       CRC-32 of all header bytes before it
//   44 + 24F    N * S   the records, record 1 first
//
// The file is exactly 44 + 24F + N*S bytes long. Inside a record, a text field holds its
// characters, then a zero, then zeros to its end; bytes that belong to no field are zero. A file is
// validated completely when it is opened (sizes bounded before anything is allocated, every header
// value checked, both CRCs, the layout compared with the one the caller expects); one that fails is
// reported and never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talvo {

enum class FieldType : uint8_t {
  Text = 1,       // count bytes, zero-terminated (so at most count - 1 characters)
  Int16 = 2,      // 16-bit signed
  Int16List = 3,  // count elements of 16-bit signed
  Real = 4,       // 8-byte IEEE double
};

struct FieldDef {
  std::string name;  // 1 to 15 printable characters, no spaces
  FieldType type;
  uint16_t offset;  // byte offset of the field inside a record
  uint16_t count;   // Text: bytes; Int16List: elements; Int16 and Real: 1
  uint16_t Bytes() const;
  bool operator==(const FieldDef&) const = default;
};

struct RecordLayout {
  std::string title;  // at most 16 printable characters; 16 bytes on disk, padded with zeros
  std::vector<FieldDef> fields;
  uint16_t record_size = 0;
  bool operator==(const RecordLayout&) const = default;
  int FieldIndex(std::string_view name) const;  // -1 when absent
};

// Limits of the format. A header that claims more is damaged.
inline constexpr int kRecordFormatVersion = 1;
inline constexpr size_t kMaxFields = 64;
inline constexpr size_t kMaxRecordSize = 4096;
inline constexpr size_t kMaxRecords = 1'000'000;
inline constexpr size_t kMaxFileBytes = 16u << 20;  // 16 MiB

// Checks a layout: title, unique field names, types and counts, fields inside the record and not
// overlapping. On failure gives the reason in `why`.
bool CheckLayout(const RecordLayout& layout, std::string* why = nullptr);

// Status values of the record operations, as the game tests them.
enum RecordStatus : uint8_t {
  kRecordDone = 1,
  kRecordNotFound = 2,  // open: no such file
  kRecordDamaged = 3,   // open: not a valid record file of this layout (bad header, truncated, bad
                        // CRC, trailing bytes, other layout); Create: invalid layout or records
  kRecordIoError =
      4,  // the disk refused a read or a write (read-only folder or file, disk full, ...)
  kRecordNotOpen = 5,   // operation on a closed file
  kRecordNoRecord = 6,  // reload at the end position, or remove of a record number that is not
                        // there: there is no such record
  kRecordStale = 7,     // write or remove: the record is no longer in the file on disk (another
                        // copy of the game removed it); nothing was written, and the records in
                        // memory have been read again from the disk
  kRecordBusy = 8,      // write: another copy held the file's lock for longer than kLockWaitMs;
                        // nothing was written
};

// How long a write waits for another copy's write to finish.
inline constexpr int kLockWaitMs = 10'000;

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&&) noexcept = default;
  RecordFile& operator=(RecordFile&&) noexcept = default;

  // Opens an existing file and checks it against the layout. Never creates or repairs a file.
  // The path is resolved here, once (links followed); Path() gives the file found, which every
  // write renames over. Done: position 1 (the end position when the file has no records), buffer
  // all zeros. Not found (2) only when there is no such file; damaged (3) for anything that is not
  // a valid file of this layout, or not a regular file at all; I/O error (4) when the file exists
  // but cannot be read. On failure the file is closed (a file that was open before is closed too).
  uint8_t Open(const std::filesystem::path& path, const RecordLayout& layout);
  // Writes a new file with these records (the build's and talvo-data's way to make one),
  // atomically; an existing file of that name is replaced and keeps its permission bits.
  static uint8_t Create(const std::filesystem::path& path, const RecordLayout& layout,
                        const std::vector<std::vector<uint8_t>>& records);
  uint8_t Close();  // kRecordNotOpen when it was not open
  bool IsOpen() const { return open_; }

  // Positions, 1-based; the end position is Count() + 1. On a closed file they do nothing and give
  // 0.
  int32_t MoveFirst();
  int32_t MoveNext();      // stops at the end position
  int32_t MovePrevious();  // stops at 1
  int32_t MoveEnd();
  int32_t MoveTo(int32_t n);  // clamped to 1 .. Count() + 1
  int32_t Position() const { return position_; }
  int32_t Count() const;

  // Current record into the buffer. At the end position the buffer stays and the result is
  // kRecordNoRecord.
  uint8_t Reload();
  // Buffer over the current record (record n of the file on disk now, n being the position); at
  // the end position appended (the position then names the new record). Persisted at once, under
  // the lock, into the file as it is on disk; the records in memory then are those on disk. On
  // failure kRecordIoError (or kRecordBusy), and both the disk and the records in memory stay as
  // they were (the buffer keeps what the caller put into it); kRecordStale when the disk holds
  // fewer than n records.
  uint8_t Write();
  // Buffer as a new last record of the file on disk now, persisted; the position moves to it.
  // Failure as for Write; the position then stays.
  uint8_t Append();
  // Takes record n (1 .. Count()) out of the file: the record on disk with the bytes that record n
  // has in memory (at number n, or the nearest number before it: a record never moves to a later
  // number, as nothing is ever put before one); the records after it move up one place, and the
  // whole file is persisted. A position after it moves one back with its record; a position on it
  // stays, and now names the record that took its place (the end position when it was the last).
  // The buffer is not touched. n out of range: kRecordNoRecord, nothing changes. Not on disk any
  // more: kRecordStale, nothing is written and the records in memory are read again (the position
  // kept, or the end position when there are fewer records now). On failure kRecordIoError (or
  // kRecordBusy), and the disk, the records in memory and the position stay as they were.
  uint8_t Remove(int32_t n);
  // Reads the file again from the disk (what other copies of the game saved since), without
  // writing. The position stays (the end position when there are fewer records now). Done, or the
  // status of the failed read with the records in memory as they were.
  uint8_t Refresh();

  // The record buffer's fields, by index into the layout's field table. A field index or element
  // out of range (or a closed file) reads as 0 or "" and is not written.
  std::string GetText(int field) const;
  void SetText(int field, std::string_view text);  // cut to fit, zero-terminated, zero-padded
  int16_t GetInt(int field, int element = 0) const;
  void SetInt(int field, int16_t value, int element = 0);
  double GetReal(int field) const;
  void SetReal(int field, double value);

  const RecordLayout& Layout() const { return layout_; }
  const std::filesystem::path& Path() const { return path_; }
  const std::vector<uint8_t>& Buffer() const { return buffer_; }
  // Gives the buffer back as Buffer() showed it; bytes of another size (or a closed file) change
  // nothing.
  void SetBuffer(const std::vector<uint8_t>& bytes) {
    if (open_ && bytes.size() == buffer_.size()) buffer_ = bytes;
  }
  const std::vector<uint8_t>& RecordBytes(int32_t n) const;  // 1-based, for dumping; empty if none

 private:
  using Records = std::vector<std::vector<uint8_t>>;
  // One change made to the records on disk now (`disk`), under the lock; its result is written and
  // becomes the records in memory. The edit gives kRecordDone, or a failure that writes nothing
  // (kRecordStale: the records in memory become `disk` as read).
  template <class Edit>
  uint8_t ChangeOnDisk(Edit edit);
  // The file at path_ as it is now, when it is a valid regular file of this layout (no link
  // followed): Done, or the status of the failed read (and `records` as they were).
  uint8_t ReadNow(Records& records) const;
  void KeepPosition();  // the position clamped to 1 .. Count() + 1

  bool open_ = false;
  std::filesystem::path path_;  // the file found at Open, links resolved
  unsigned mode_ = 0644;        // its permission bits then
  RecordLayout layout_;
  std::vector<std::vector<uint8_t>> records_;
  std::vector<uint8_t> buffer_;
  int32_t position_ = 0;
};

// Reads and checks a whole file without opening it for play (talvo-data, tests, fuzzing).
// Returns the same statuses as RecordFile::Open; on failure a reason in `why`, and `layout` and
// `records` are left as they were. `expected` (when given) must match the file's layout.
uint8_t ReadRecordFile(const std::filesystem::path& path, RecordLayout& layout,
                       std::vector<std::vector<uint8_t>>& records, std::string* why = nullptr,
                       const RecordLayout* expected = nullptr);
// The same on the bytes of a whole file in memory (kRecordDone or kRecordDamaged).
uint8_t ParseRecordFile(std::string_view bytes, RecordLayout& layout,
                        std::vector<std::vector<uint8_t>>& records, std::string* why = nullptr,
                        const RecordLayout* expected = nullptr);
// The bytes of a whole file; the layout and records must be valid (see CheckLayout, CheckRecord).
std::string SerializeRecordFile(const RecordLayout& layout,
                                const std::vector<std::vector<uint8_t>>& records);
// Checks one record against a layout: its size, text fields zero-terminated and zero-padded, bytes
// outside the fields zero.
bool CheckRecord(const RecordLayout& layout, const std::vector<uint8_t>& record,
                 std::string* why = nullptr);

// Replaces the file at `path` with `bytes` atomically: writes a temporary file of its own (named
// TempPrefixFor(path) and six more characters, made with O_EXCL), flushes it, renames it over the
// file and flushes the folder. A link at `path` is followed, now, and the file it names replaced.
// An existing file keeps its permission bits; one that we may not write is refused. On failure the
// old file is untouched and the temporary removed. Gives kRecordDone or kRecordIoError (reason in
// `why`). It takes no lock: it makes a file whole, as talvo-data and the build do.
uint8_t WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                            std::string* why = nullptr);
// How the names of the temporaries of a file begin: the same folder, the name with ".tmp." added.
std::filesystem::path TempPrefixFor(const std::filesystem::path& path);
// The lock file the game's writes take beside a data file: the name with ".lock" added. Made at
// the first write, with the data file's permission bits, and left in place.
std::filesystem::path LockPathFor(const std::filesystem::path& path);

// For tests only: when set, every write calls it after its temporary is written and flushed and
// before it is renamed into place (a test stops the process there).
extern void (*WriteHookForTests)();

// CRC-32 (IEEE 802.3, as zlib's crc32): pass the previous result to continue over more bytes.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

}  // namespace talvo
