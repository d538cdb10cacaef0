// Record files: a file of equally laid-out records read and written one record at a time through a
// record buffer. The whole file lives in memory while it is open; every write persists the whole
// file atomically (temporary file in the same folder, flushed, renamed over the old one, folder
// flushed), so a crash at any moment leaves either the old file or the new one on disk, whole.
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
};

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&&) noexcept = default;
  RecordFile& operator=(RecordFile&&) noexcept = default;

  // Opens an existing file and checks it against the layout. Never creates or repairs a file.
  // Done: position 1 (the end position when the file has no records), buffer all zeros.
  // Not found (2) only when there is no such file; damaged (3) for anything that is not a valid
  // file of this layout; I/O error (4) when the file exists but cannot be read. On failure the file
  // is closed (a file that was open before is closed too).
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
  // Buffer over the current record; at the end position appended (the position then names the new
  // record). Persisted at once; on failure kRecordIoError, and both the disk and the records in
  // memory stay as they were (the buffer keeps what the caller put into it).
  uint8_t Write();
  // Buffer as a new last record, persisted; the position moves to it. Failure as for Write; the
  // position then stays.
  uint8_t Append();
  // Takes record n (1 .. Count()) out of the file; the records after it move up one place, and the
  // whole file is persisted. A position after n moves one back with its record; a position on n
  // stays n, which now names the record that took its place (the end position when n was the
  // last). The buffer is not touched. n out of range: kRecordNoRecord, nothing changes. On failure
  // kRecordIoError, and the disk, the records in memory and the position stay as they were.
  uint8_t Remove(int32_t n);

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
  uint8_t Persist();  // the whole file, atomically

  bool open_ = false;
  std::filesystem::path path_;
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

// Replaces the file at `path` with `bytes` atomically: writes `TempPathFor(path)`, flushes it,
// renames it over `path` and flushes the folder. An existing file keeps its permission bits; one
// that we may not write is refused. On failure the old file is untouched and the temporary removed.
// Gives kRecordDone or kRecordIoError (reason in `why`).
uint8_t WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                            std::string* why = nullptr);
// The temporary that WriteFileAtomically writes: the same folder, the name with ".tmp" added.
std::filesystem::path TempPathFor(const std::filesystem::path& path);

// CRC-32 (IEEE 802.3, as zlib's crc32): pass the previous result to continue over more bytes.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

}  // namespace talvo
