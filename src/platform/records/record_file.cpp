// Record files on disk: read and checked whole, and the record cursor over them. See record_file.h.
#include "platform/records/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/records/failure_reason.h"

namespace talvo {
namespace {

using record_detail::ErrnoText;
using record_detail::Fail;

// Reads a whole open file: it must be a regular file no larger than any record file could be.
// Gives its permission bits in `mode` (when not null).
uint8_t ReadOpenFile(int fd, std::string& bytes, std::string* why, unsigned* mode = nullptr) {
  // The checks go through the descriptor, not the name, so the file judged here is the very one
  // read below, even if its name is given to something else meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Fail(why, ErrnoText("cannot stat"));
    return kRecordIoError;
  }
  if (!S_ISREG(st.st_mode)) {
    Fail(why, "not a regular file");
    return kRecordDamaged;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
    Fail(why, "file of " + std::to_string(st.st_size) + " bytes is larger than any record file");
    return kRecordDamaged;
  }
  // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes
  // 0644. RecordFile passes this value on when it takes the lock and when it replaces the file.
  if (mode) *mode = st.st_mode & 07777;
  // Read to the end, but never more than the largest file could be (the file may change under us).
  bytes.clear();
  char chunk[65536];
  for (;;) {
    // A read may give fewer bytes than asked for, so only 0 ends the loop; EINTR means nothing was
    // delivered and the read is tried again. The limit is tested after each chunk, so `bytes`
    // passes kMaxFileBytes by at most one chunk before the file is refused.
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(why, ErrnoText("cannot read"));
      return kRecordIoError;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
    if (bytes.size() > kMaxFileBytes) {
      Fail(why, "file is larger than any record file");
      return kRecordDamaged;
    }
  }
  return kRecordDone;
}

// Opens a file for reading without waiting: a FIFO in a data file's place gives no writer to wait
// for, it is simply not a regular file. With `follow` false a link is not followed (ELOOP).
int OpenForReading(const std::filesystem::path& path, bool follow) {
  // O_NOFOLLOW concerns only the last part of the path: links among the folders before it are
  // followed either way. O_CLOEXEC keeps the descriptor out of programs started by exec.
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
}
// The same for a file of a folder the game opened; a link is never followed.
int OpenForReading(const Folder& folder, const std::string& name) {
  return ::openat(folder.Fd(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
}

// Turns errno into a status, so it must be called right after the failed open, before another call
// can change errno. A link counts as damage and not as a missing file, because the name is taken.
uint8_t OpenFailure(std::string* why) {
  if (errno == ENOENT) {
    Fail(why, "no such file");
    return kRecordNotFound;
  }
  if (errno == ELOOP) {
    Fail(why, "a link put in the file's place");
    return kRecordDamaged;
  }
  Fail(why, ErrnoText("cannot open"));
  return kRecordIoError;
}

}  // namespace

// A link at `path` is followed here, unlike in the later reads of an open RecordFile. The file is
// taken into memory whole and closed before it is parsed, so no parse result can leave the
// descriptor open.
uint8_t ReadRecordFile(const std::filesystem::path& path, RecordLayout& layout,
                       std::vector<std::vector<uint8_t>>& records, std::string* why,
                       const RecordLayout* expected) {
  const int fd = OpenForReading(path, true);
  if (fd < 0) return OpenFailure(why);
  std::string bytes;
  const uint8_t status = ReadOpenFile(fd, bytes, why);
  ::close(fd);
  if (status != kRecordDone) return status;
  return ParseRecordFile(bytes, layout, records, why, expected);
}

// ---------------------------------------------------------------------------------------------
// RecordFile

uint8_t RecordFile::Open(const std::filesystem::path& path, const RecordLayout& layout) {
  Close();
  if (!CheckLayout(layout)) return kRecordDamaged;
  // The file is found here, once: a link is followed now, and every later write renames over the
  // file found, in its folder, whatever is put in its place meanwhile.
  std::error_code ec;
  // The file must exist for this to succeed, so a link that points nowhere ends as
  // kRecordNotFound. The result has no links left in it, and the other Open then normally finds
  // the file at its first try.
  const std::filesystem::path found = std::filesystem::canonical(path, ec);
  if (ec) {
    if (ec == std::errc::no_such_file_or_directory) return kRecordNotFound;
    return ec == std::errc::too_many_symbolic_link_levels ? kRecordDamaged : kRecordIoError;
  }
  Folder folder;
  if (const uint8_t status = Folder::Open(found.parent_path(), folder); status != kRecordDone)
    return status == kRecordNotFound ? kRecordNotFound : kRecordIoError;
  return Open(folder, found.filename().string(), layout);
}

uint8_t RecordFile::Open(const Folder& folder_in, std::string_view name_in,
                         const RecordLayout& layout) {
  Close();
  if (!CheckLayout(layout)) return kRecordDamaged;
  if (!folder_in.IsOpen()) return kRecordIoError;
  // The copy shares the caller's descriptor and keeps it open after the caller closes its own
  // Folder. Being a copy, it can also be pointed at another folder below without changing the
  // caller's.
  Folder folder = folder_in;
  std::string name(name_in);
  std::filesystem::path found = folder.Path() / name;
  int fd = OpenForReading(folder, name);
  if (fd < 0 && errno == ELOOP) {
    // A link the player put there: followed now, once, to the file it names, whose own folder the
    // writes then go to.
    std::error_code ec;
    // From here folder, name and path all describe the target: if TALVO.DAT links to /saves/A.DAT,
    // the folder becomes /saves and the name A.DAT, so the lock and the temporaries are made there
    // too.
    found = std::filesystem::canonical(found, ec);
    if (ec) {
      if (ec == std::errc::no_such_file_or_directory) return kRecordNotFound;
      return ec == std::errc::too_many_symbolic_link_levels ? kRecordDamaged : kRecordIoError;
    }
    if (Folder::Open(found.parent_path(), folder) != kRecordDone) return kRecordIoError;
    name = found.filename().string();
    // This open does not follow links either. If a link has taken the target's place since it was
    // resolved, the result is kRecordDamaged, not another round of following.
    fd = OpenForReading(folder, name);
  }
  if (fd < 0) return OpenFailure(nullptr);
  std::string bytes;
  unsigned mode = 0;
  uint8_t status = ReadOpenFile(fd, bytes, nullptr, &mode);
  ::close(fd);
  if (status != kRecordDone) return status;
  RecordLayout parsed;
  Records records;
  status = ParseRecordFile(bytes, parsed, records, nullptr, &layout);
  if (status != kRecordDone) return status;
  // The members are set only now, past the last check that can fail, so every failure above leaves
  // the object closed, as Close() left it.
  open_ = true;
  folder_ = std::move(folder);
  name_ = std::move(name);
  path_ = std::move(found);
  mode_ = mode;
  layout_ = std::move(parsed);
  records_ = std::move(records);
  buffer_.assign(layout_.record_size, 0);
  position_ = 1;  // also the end position of a file without records
  return kRecordDone;
}

uint8_t RecordFile::Create(const std::filesystem::path& path, const RecordLayout& layout,
                           const std::vector<std::vector<uint8_t>>& records) {
  if (!CheckLayout(layout) || records.size() > kMaxRecords) return kRecordDamaged;
  // Every record is checked before anything is written, since SerializeRecordFile needs valid
  // input; one bad record leaves an existing file as it was.
  for (const auto& r : records) {
    if (!CheckRecord(layout, r)) return kRecordDamaged;
  }
  return WriteFileAtomically(path, SerializeRecordFile(layout, records));
}

uint8_t RecordFile::Close() {
  if (!open_) return kRecordNotOpen;
  open_ = false;
  folder_.Close();
  name_.clear();
  path_.clear();
  // A layout without fields makes the index check of each getter and setter fail, so none of them
  // reaches into the emptied buffer.
  layout_ = RecordLayout{};
  records_.clear();
  buffer_.clear();
  position_ = 0;
  return kRecordDone;
}

int32_t RecordFile::Count() const {
  return static_cast<int32_t>(records_.size());
}

int32_t RecordFile::MoveFirst() {
  return MoveTo(1);
}
int32_t RecordFile::MoveNext() {
  return MoveTo(position_ + 1);
}
int32_t RecordFile::MovePrevious() {
  return MoveTo(position_ - 1);
}
int32_t RecordFile::MoveEnd() {
  return MoveTo(Count() + 1);
}

int32_t RecordFile::MoveTo(int32_t n) {
  if (!open_) return 0;
  const int32_t end = Count() + 1;
  // With 3 records the end is 4, so 9 gives 4 and 0 gives 1. Without records the end is 1, and
  // every move lands there.
  position_ = n < 1 ? 1 : (n > end ? end : n);
  return position_;
}

uint8_t RecordFile::Reload() {
  if (!open_) return kRecordNotOpen;
  if (position_ < 1 || position_ > Count()) return kRecordNoRecord;
  // A copy: changes to the buffer reach the records only through Write or Append, and another
  // Reload discards them.
  buffer_ = records_[position_ - 1];
  return kRecordDone;
}

uint8_t RecordFile::ReadNow(Records& records) const {
  const int fd = OpenForReading(folder_, name_);
  if (fd < 0) return OpenFailure(nullptr);
  std::string bytes;
  const uint8_t status = ReadOpenFile(fd, bytes, nullptr);
  ::close(fd);
  if (status != kRecordDone) return status;
  RecordLayout found;
  // Passing layout_ as the expected layout makes a valid record file of another layout fail here,
  // so its records never mix with this file's.
  return ParseRecordFile(bytes, found, records, nullptr, &layout_);
}

void RecordFile::KeepPosition() {
  MoveTo(position_);
}

// The path of every change: take the lock, read the disk, edit a copy, replace the file, then
// adopt the result. The lock is a local that lives until the return, so no other copy holding it
// can write between the read and the rename.
template <class Edit>
uint8_t RecordFile::ChangeOnDisk(Edit edit, const LockWait& wait) {
  WriteLock lock;
  uint8_t status = lock.Take(folder_, name_, mode_, nullptr, wait);
  if (status != kRecordDone) return status;
  // Only under the lock: without it, a temporary found here could belong to a write that another
  // copy has under way.
  if (lock.Held()) RemoveLeftTemporaries(folder_, name_);
  // What is on disk now. When that cannot be read (the file was taken away, or something that is
  // not a data file was put in its place), what this copy holds is the best there is.
  Records disk;
  if (ReadNow(disk) != kRecordDone) disk = records_;
  // The edit works on a second copy, so that a stale result can still hand over the records
  // exactly as they were read.
  Records changed = disk;
  status = edit(changed);
  if (status == kRecordStale) {
    records_ = std::move(disk);
    KeepPosition();
  }
  if (status != kRecordDone) return status;
  if (changed.size() > kMaxRecords) return kRecordIoError;
  status = ReplaceFile(folder_, name_, SerializeRecordFile(layout_, changed),
                       static_cast<int>(mode_), nullptr);
  if (status != kRecordDone) return status;
  // Only after the file is replaced; a failed write thus leaves the records in memory as they
  // were.
  records_ = std::move(changed);
  return kRecordDone;
}

uint8_t RecordFile::TryWrite(std::string* why) const {
  if (!open_) return kRecordNotOpen;
  return TryWriting(folder_, name_, SerializeRecordFile(layout_, records_), mode_, why);
}

uint8_t RecordFile::Write() {
  return Write(LockWait{});
}

uint8_t RecordFile::Write(const LockWait& wait) {
  if (!open_) return kRecordNotOpen;
  if (position_ > Count()) return Append();
  const int32_t n = position_;
  return ChangeOnDisk(
      [&](Records& disk) {
        // The position was set by the records in memory, and the disk may hold fewer. At position
        // 5 with 3 records on disk nothing is written, ChangeOnDisk adopts the 3, and the position
        // becomes 4.
        if (static_cast<int32_t>(disk.size()) < n) return kRecordStale;
        disk[n - 1] = buffer_;
        return kRecordDone;
      },
      wait);
}

uint8_t RecordFile::Append() {
  if (!open_) return kRecordNotOpen;
  const uint8_t status = ChangeOnDisk([&](Records& disk) {
    if (disk.size() >= kMaxRecords) return kRecordIoError;
    disk.push_back(buffer_);
    return kRecordDone;
  });
  // Counted after the change, because other copies may have appended too: with 3 records in memory
  // and 5 on disk, the new record is number 6.
  if (status == kRecordDone) position_ = Count();
  return status;
}

uint8_t RecordFile::Remove(int32_t n) {
  if (!open_) return kRecordNotOpen;
  if (n < 1 || n > Count()) return kRecordNoRecord;
  // The bytes identify the record, since its number may have dropped when another copy removed one
  // before it.
  const std::vector<uint8_t> taken = records_[n - 1];
  int32_t removed = 0;  // its number on disk
  const uint8_t status = ChangeOnDisk([&](Records& disk) {
    // The search goes down from n, or from the last record when the disk holds fewer: for n = 5
    // and 3 records it starts at 3. Among equal records the nearest one is taken.
    for (int32_t m = std::min(n, static_cast<int32_t>(disk.size())); m >= 1; --m) {
      if (disk[m - 1] == taken) {
        disk.erase(disk.begin() + (m - 1));
        removed = m;
        return kRecordDone;
      }
    }
    return kRecordStale;
  });
  if (status != kRecordDone) return status;
  // Compared with the number found on disk, not with n: at position 4, removing record 2 gives 3.
  // The clamp after it covers a file that other copies made shorter.
  if (position_ > removed) --position_;
  KeepPosition();
  return kRecordDone;
}

uint8_t RecordFile::Refresh() {
  if (!open_) return kRecordNotOpen;
  Records disk;
  if (const uint8_t status = ReadNow(disk); status != kRecordDone) return status;
  records_ = std::move(disk);
  KeepPosition();
  return kRecordDone;
}

const std::vector<uint8_t>& RecordFile::RecordBytes(int32_t n) const {
  // Static, because the result is a reference and must outlive the call. A reference to a real
  // record lasts only until the records in memory are next replaced.
  static const std::vector<uint8_t> kNone;
  if (n < 1 || n > Count()) return kNone;
  return records_[n - 1];
}

// Field access. Numbers are stored little-endian whatever the machine.

std::string RecordFile::GetText(int field) const {
  if (field < 0 || static_cast<size_t>(field) >= layout_.fields.size()) return {};
  const FieldDef& f = layout_.fields[field];
  if (f.type != FieldType::Text) return {};
  const uint8_t* p = buffer_.data() + f.offset;
  size_t n = 0;
  while (n < f.count && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

void RecordFile::SetText(int field, std::string_view text) {
  if (field < 0 || static_cast<size_t>(field) >= layout_.fields.size()) return;
  const FieldDef& f = layout_.fields[field];
  if (f.type != FieldType::Text) return;
  uint8_t* p = buffer_.data() + f.offset;
  size_t n = 0;
  // Stops one byte short of the field to leave room for the terminator: in a field of 22 bytes, 30
  // characters are cut to 21.
  while (n < text.size() && n + 1 < f.count && text[n] != '\0') {
    p[n] = static_cast<uint8_t>(text[n]);
    ++n;
  }
  // Clears the rest of the field, so no tail of a longer old text remains; CheckRecord requires
  // these zeros. "ABC" in 22 bytes is followed by 19 of them.
  std::memset(p + n, 0, f.count - n);
}

int16_t RecordFile::GetInt(int field, int element) const {
  if (field < 0 || static_cast<size_t>(field) >= layout_.fields.size()) return 0;
  const FieldDef& f = layout_.fields[field];
  const bool list = f.type == FieldType::Int16List;
  // A plain Int16 has element 0 only; a list has 0 to count - 1.
  if (!(list || f.type == FieldType::Int16) || element < 0 || element >= (list ? f.count : 1))
    return 0;
  return static_cast<int16_t>(LittleEndian16(buffer_.data() + f.offset + 2 * element));
}

void RecordFile::SetInt(int field, int16_t value, int element) {
  if (field < 0 || static_cast<size_t>(field) >= layout_.fields.size()) return;
  const FieldDef& f = layout_.fields[field];
  const bool list = f.type == FieldType::Int16List;
  if (!(list || f.type == FieldType::Int16) || element < 0 || element >= (list ? f.count : 1))
    return;
  // Unsigned, so that the shift and mask work on the plain bit pattern: -2 is 0xFFFE and is stored
  // as FE, FF. GetInt's cast turns it back into -2.
  const auto v = static_cast<uint16_t>(value);
  buffer_[f.offset + 2 * element] = static_cast<uint8_t>(v & 0xFF);
  buffer_[f.offset + 2 * element + 1] = static_cast<uint8_t>(v >> 8);
}

double RecordFile::GetReal(int field) const {
  if (field < 0 || static_cast<size_t>(field) >= layout_.fields.size()) return 0;
  const FieldDef& f = layout_.fields[field];
  if (f.type != FieldType::Real) return 0;
  uint64_t bits = 0;
  // Byte 7 is the most significant, so it goes in first and is shifted up by the rest. 1.0 is
  // stored as six zero bytes, then F0, 3F.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | buffer_[f.offset + i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void RecordFile::SetReal(int field, double value) {
  if (field < 0 || static_cast<size_t>(field) >= layout_.fields.size()) return;
  const FieldDef& f = layout_.fields[field];
  if (f.type != FieldType::Real) return;
  uint64_t bits;
  // The bits are copied, not converted, so every double, NaN included, is stored with its exact
  // pattern.
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) buffer_[f.offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace talvo
