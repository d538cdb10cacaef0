// The record-file format: checking, reading and writing its bytes. See record_format.h.
#include "platform/records/record_format.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "platform/records/failure_reason.h"

namespace talvo {
namespace {

using record_detail::Fail;

constexpr char kMagic[8] = {'T', 'A', 'L', 'V', 'O', 'R', 'E', 'C'};
// Magic 8, version 2, field count 2, record size 2, reserved 2, title 16, record count 4 and
// records checksum 4 make 40.
constexpr size_t kFixedHeader = 40;  // up to the field table
// Name 16, type 1, reserved 1, offset 2, count 2 and reserved 2 make 24.
constexpr size_t kFieldEntry = 24;
constexpr size_t kTitleBytes = 16;
constexpr size_t kNameBytes = 16;

// The last 4 bytes are the header's own checksum. Two fields give 40 + 48 + 4 = 92 bytes, five
// give 164.
size_t HeaderSize(size_t fields) {
  return kFixedHeader + kFieldEntry * fields + 4;
}

// The table of the common reflected CRC-32, worked out at compile time: each entry is what one
// byte value becomes after eight single-bit steps, so Crc32 can take a whole byte at a time.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t Get32(const uint8_t* p) {
  // Widened before the shifts: a top byte of 0x80 or more, shifted by 24 as an int, would not fit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// A name or title as stored: the text, then zeros to `size` bytes.
void PutPadded(std::string& out, const std::string& text, size_t size) {
  out.append(text);
  // The text must not be longer than `size`, or the unsigned subtraction wraps round. CheckLayout
  // sets that limit for titles and names.
  out.append(size - text.size(), '\0');
}

// Printable ASCII; spaces allowed only where `spaces` says so.
bool Printable(std::string_view s, bool spaces) {
  for (unsigned char c : s) {
    // The range leaves out the zero byte too, so a name that passes cannot be cut short when it is
    // read back up to its first zero.
    if (c < 0x20 || c > 0x7E || (c == ' ' && !spaces)) return false;
  }
  return true;
}

// A zero-padded text of `size` bytes: the text up to the first zero, and every byte after it zero.
// False when the padding holds something else (or, with `need_zero`, when there is no zero at all).
bool ReadPadded(const uint8_t* p, size_t size, bool need_zero, std::string& text) {
  size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  if (need_zero && n == size) return false;
  // Refusing leftovers in the padding gives each text a single stored form.
  for (size_t i = n; i < size; ++i) {
    if (p[i] != 0) return false;
  }
  text.assign(reinterpret_cast<const char*>(p), n);
  return true;
}
}  // namespace

// Inverting on the way in and out lets calls be chained: starting from 0, the result for one block
// passed in with the next gives the checksum of both joined. SerializeRecordFile goes record by
// record this way, while ParseRecordFile checks the records as one block.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint16_t FieldDef::Bytes() const {
  switch (type) {
    case FieldType::Text:
      return count;
    case FieldType::Int16:
      return 2;
    case FieldType::Int16List:
      // CheckLayout limits a list to 512 elements before it asks for the size, so the product is
      // at most 1024 and fits.
      return static_cast<uint16_t>(2 * count);
    case FieldType::Real:
      return 8;
  }
  // Reached by a type value outside the enum, which can come from a file's type byte.
  return 0;
}

int RecordLayout::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Later checks lean on earlier ones: the record size is in range before a flag is made for each
// byte, and the type and count are valid before Bytes() is used.
bool CheckLayout(const RecordLayout& layout, std::string* why) {
  if (layout.title.empty() || layout.title.size() > kTitleBytes || !Printable(layout.title, true))
    return Fail(why, "layout title must be 1 to 16 printable characters");
  if (layout.fields.empty() || layout.fields.size() > kMaxFields)
    return Fail(why, "field count " + std::to_string(layout.fields.size()) + " out of range 1.." +
                         std::to_string(kMaxFields));
  if (layout.record_size < 1 || layout.record_size > kMaxRecordSize)
    return Fail(why, "record size " + std::to_string(layout.record_size) + " out of range 1.." +
                         std::to_string(kMaxRecordSize));
  // One flag per byte of the record, set as fields claim it. A real at offset 32 claims bytes 32
  // to 39, so another field at 38 would be refused.
  std::vector<bool> used(layout.record_size, false);
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldDef& f = layout.fields[i];
    const std::string which = "field " + std::to_string(i + 1);
    // A name must leave a zero in its 16 stored bytes, hence 15 characters; a title may fill all
    // 16.
    if (f.name.empty() || f.name.size() >= kNameBytes || !Printable(f.name, false))
      return Fail(why, which + ": name must be 1 to 15 printable characters without spaces");
    for (size_t j = 0; j < i; ++j) {
      if (layout.fields[j].name == f.name) return Fail(why, which + ": name " + f.name + " twice");
    }
    switch (f.type) {
      case FieldType::Text:
        if (f.count < 1 || f.count > 1024) return Fail(why, which + ": text size out of range");
        break;
      case FieldType::Int16List:
        if (f.count < 1 || f.count > 512) return Fail(why, which + ": list size out of range");
        break;
      case FieldType::Int16:
      case FieldType::Real:
        if (f.count != 1) return Fail(why, which + ": count must be 1");
        break;
      default:
        return Fail(why, which + ": unknown type " + std::to_string(static_cast<int>(f.type)));
    }
    // Must come before the loop below, which would otherwise index past the flags.
    if (static_cast<size_t>(f.offset) + f.Bytes() > layout.record_size)
      return Fail(why, which + ": reaches past the end of the record");
    for (size_t b = f.offset; b < static_cast<size_t>(f.offset) + f.Bytes(); ++b) {
      if (used[b]) return Fail(why, which + ": overlaps another field");
      used[b] = true;
    }
  }
  return true;
}

bool CheckRecord(const RecordLayout& layout, const std::vector<uint8_t>& record, std::string* why) {
  if (record.size() != layout.record_size)
    return Fail(why, "record of " + std::to_string(record.size()) + " bytes, the layout has " +
                         std::to_string(layout.record_size));
  std::vector<bool> used(record.size(), false);
  for (const FieldDef& f : layout.fields) {
    // The layout may not have been through CheckLayout, so the bounds are tested again before the
    // field's bytes are touched.
    if (static_cast<size_t>(f.offset) + f.Bytes() > record.size()) return Fail(why, "bad layout");
    for (size_t b = f.offset; b < static_cast<size_t>(f.offset) + f.Bytes(); ++b) used[b] = true;
    if (f.type == FieldType::Text) {
      std::string text;
      if (!ReadPadded(record.data() + f.offset, f.count, true, text))
        return Fail(why, "field " + f.name + " is not a zero-terminated, zero-padded text");
    }
  }
  for (size_t b = 0; b < record.size(); ++b) {
    // Gaps between fields must be zero, so no byte of a record goes unchecked or carries something
    // that the layout does not describe.
    if (!used[b] && record[b] != 0) return Fail(why, "byte outside the fields is not zero");
  }
  return true;
}

// Expects a layout and records that have passed their checks: lengths are written as given, with
// no way to report a failure. ParseRecordFile reads the same order back, so the two must change
// together.
std::string SerializeRecordFile(const RecordLayout& layout,
                                const std::vector<std::vector<uint8_t>>& records) {
  std::string out;
  out.reserve(HeaderSize(layout.fields.size()) + records.size() * layout.record_size);
  uint32_t records_crc = 0;
  // Needed first, because this checksum is stored in the header, ahead of the records.
  for (const auto& r : records) records_crc = Crc32(r.data(), r.size(), records_crc);
  out.append(kMagic, sizeof kMagic);
  Put16(out, kRecordFormatVersion);
  Put16(out, static_cast<uint16_t>(layout.fields.size()));
  Put16(out, layout.record_size);
  Put16(out, 0);
  PutPadded(out, layout.title, kTitleBytes);
  Put32(out, static_cast<uint32_t>(records.size()));
  Put32(out, records_crc);
  for (const FieldDef& f : layout.fields) {
    PutPadded(out, f.name, kNameBytes);
    out.push_back(static_cast<char>(f.type));
    out.push_back('\0');
    Put16(out, f.offset);
    Put16(out, f.count);
    Put16(out, 0);
  }
  // Covers everything written so far, the records checksum included, but not itself. It must be
  // added after the field table and before the records.
  Put32(out, Crc32(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
  // Records follow one another without separators or padding. A song of 142 notes takes 92 + 142 *
  // 4 = 660 bytes.
  for (const auto& r : records) out.append(reinterpret_cast<const char*>(r.data()), r.size());
  return out;
}

// Each check makes the next reads possible: the fixed part is there before its numbers are read,
// the field count is bounded before it sizes the header, and the header's checksum holds before
// its contents are used. The outputs are set at the very end, so a refusal leaves them alone.
uint8_t ParseRecordFile(std::string_view bytes, RecordLayout& layout_out,
                        std::vector<std::vector<uint8_t>>& records_out, std::string* why,
                        const RecordLayout* expected) {
  auto damaged = [why](std::string reason) {
    Fail(why, std::move(reason));
    return kRecordDamaged;
  };
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  if (size < kFixedHeader)
    return damaged("too short for a header (" + std::to_string(size) + " bytes)");
  if (std::memcmp(p, kMagic, sizeof kMagic) != 0) return damaged("not a Talvo record file");
  const uint16_t version = LittleEndian16(p + 8);
  if (version != kRecordFormatVersion)
    return damaged("format version " + std::to_string(version) + " is not supported (version " +
                   std::to_string(kRecordFormatVersion) + " is)");
  const size_t field_count = LittleEndian16(p + 10);
  if (field_count < 1 || field_count > kMaxFields)
    return damaged("field count " + std::to_string(field_count) + " out of range");
  const size_t header_size = HeaderSize(field_count);
  if (size < header_size) return damaged("truncated inside the header");
  // The stored checksum fills the last 4 bytes of the header and is left out of the sum, as it was
  // when written.
  if (Crc32(p, header_size - 4) != Get32(p + header_size - 4))
    return damaged("header checksum does not match");

  // The header is the one that was written; now check that what it says makes sense.
  RecordLayout layout;
  layout.record_size = LittleEndian16(p + 12);
  if (LittleEndian16(p + 14) != 0) return damaged("reserved header bytes are not zero");
  // No zero is required here, as a title of 16 characters fills its space.
  if (!ReadPadded(p + 16, kTitleBytes, false, layout.title))
    return damaged("layout title is not zero-padded");
  const size_t record_count = Get32(p + 32);
  const uint32_t records_crc = Get32(p + 36);
  for (size_t i = 0; i < field_count; ++i) {
    const uint8_t* e = p + kFixedHeader + kFieldEntry * i;
    FieldDef f{};
    if (!ReadPadded(e, kNameBytes, true, f.name))
      return damaged("field " + std::to_string(i + 1) + ": name is not zero-padded");
    // Any byte value is taken here; CheckLayout below refuses a type it does not know.
    f.type = static_cast<FieldType>(e[16]);
    f.offset = LittleEndian16(e + 18);
    f.count = LittleEndian16(e + 20);
    if (e[17] != 0 || LittleEndian16(e + 22) != 0)
      return damaged("field " + std::to_string(i + 1) + ": reserved bytes are not zero");
    layout.fields.push_back(std::move(f));
  }
  std::string reason;
  if (!CheckLayout(layout, &reason)) return damaged("bad layout: " + reason);
  if (record_count > kMaxRecords)
    return damaged("record count " + std::to_string(record_count) + " out of range");
  // Both factors are bounded, so this cannot overflow; the exact size catches truncated records and
  // trailing bytes before anything is allocated for them.
  const uint64_t want = header_size + static_cast<uint64_t>(record_count) * layout.record_size;
  if (size < want)
    return damaged("truncated: " + std::to_string(size) + " bytes, the header says " +
                   std::to_string(want));
  if (size > want) return damaged(std::to_string(size - want) + " bytes after the last record");
  const uint8_t* data = p + header_size;
  if (Crc32(data, size - header_size) != records_crc)
    return damaged("record checksum does not match");
  // Asked only once the checksums hold, so a corrupted file is reported as such and not as one of
  // another layout.
  if (expected && !(layout == *expected)) {
    return damaged("layout \"" + layout.title + "\" is not the expected layout \"" +
                   expected->title + "\"" +
                   (layout.title == expected->title ? " (its field table differs)" : ""));
  }
  // The size matched exactly, so the space taken here is backed by bytes that are really in the
  // file.
  std::vector<std::vector<uint8_t>> records(record_count);
  for (size_t r = 0; r < record_count; ++r) {
    records[r].assign(data + r * layout.record_size, data + (r + 1) * layout.record_size);
    // A matching checksum shows only that the bytes are as written; the rules on text padding and
    // gaps still have to be tested for each record.
    if (!CheckRecord(layout, records[r], &reason))
      return damaged("record " + std::to_string(r + 1) + ": " + reason);
  }
  layout_out = std::move(layout);
  records_out = std::move(records);
  return kRecordDone;
}

}  // namespace talvo
