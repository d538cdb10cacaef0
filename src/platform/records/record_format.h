// The record-file format: the bytes of a whole file of equally laid-out records, how a layout and
// a record are checked, and the CRC that guards them. Pure computation on bytes in memory; the
// files on disk are record_file.h's and atomic_write.h's.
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
  kRecordBusy = 8,      // write: another copy held the file's lock for longer than the write
                        // waits (kLockWaitMs, or as its LockWait says); nothing was written
};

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

// CRC-32 (IEEE 802.3, as zlib's crc32): pass the previous result to continue over more bytes.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

// A 16-bit number as the format stores it: little-endian whatever the machine.
inline uint16_t LittleEndian16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace talvo
