// Record files: reading, checking, writing. See record_file.h for the format.
#include "platform/records/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

namespace talvo {
namespace {

constexpr char kMagic[8] = {'T', 'A', 'L', 'V', 'O', 'R', 'E', 'C'};
constexpr size_t kFixedHeader = 40;  // up to the field table
constexpr size_t kFieldEntry = 24;
constexpr size_t kTitleBytes = 16;
constexpr size_t kNameBytes = 16;

size_t HeaderSize(size_t fields) {
  return kFixedHeader + kFieldEntry * fields + 4;
}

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

uint16_t Get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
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
  out.append(size - text.size(), '\0');
}

bool Fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

// Printable ASCII; spaces allowed only where `spaces` says so.
bool Printable(std::string_view s, bool spaces) {
  for (unsigned char c : s) {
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
  for (size_t i = n; i < size; ++i) {
    if (p[i] != 0) return false;
  }
  text.assign(reinterpret_cast<const char*>(p), n);
  return true;
}

std::string ErrnoText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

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
      return static_cast<uint16_t>(2 * count);
    case FieldType::Real:
      return 8;
  }
  return 0;
}

int RecordLayout::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

bool CheckLayout(const RecordLayout& layout, std::string* why) {
  if (layout.title.empty() || layout.title.size() > kTitleBytes || !Printable(layout.title, true))
    return Fail(why, "layout title must be 1 to 16 printable characters");
  if (layout.fields.empty() || layout.fields.size() > kMaxFields)
    return Fail(why, "field count " + std::to_string(layout.fields.size()) + " out of range 1.." +
                         std::to_string(kMaxFields));
  if (layout.record_size < 1 || layout.record_size > kMaxRecordSize)
    return Fail(why, "record size " + std::to_string(layout.record_size) + " out of range 1.." +
                         std::to_string(kMaxRecordSize));
  std::vector<bool> used(layout.record_size, false);
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldDef& f = layout.fields[i];
    const std::string which = "field " + std::to_string(i + 1);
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
    if (static_cast<size_t>(f.offset) + f.Bytes() > record.size()) return Fail(why, "bad layout");
    for (size_t b = f.offset; b < static_cast<size_t>(f.offset) + f.Bytes(); ++b) used[b] = true;
    if (f.type == FieldType::Text) {
      std::string text;
      if (!ReadPadded(record.data() + f.offset, f.count, true, text))
        return Fail(why, "field " + f.name + " is not a zero-terminated, zero-padded text");
    }
  }
  for (size_t b = 0; b < record.size(); ++b) {
    if (!used[b] && record[b] != 0) return Fail(why, "byte outside the fields is not zero");
  }
  return true;
}

std::string SerializeRecordFile(const RecordLayout& layout,
                                const std::vector<std::vector<uint8_t>>& records) {
  std::string out;
  out.reserve(HeaderSize(layout.fields.size()) + records.size() * layout.record_size);
  uint32_t records_crc = 0;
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
  Put32(out, Crc32(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
  for (const auto& r : records) out.append(reinterpret_cast<const char*>(r.data()), r.size());
  return out;
}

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
  const uint16_t version = Get16(p + 8);
  if (version != kRecordFormatVersion)
    return damaged("format version " + std::to_string(version) + " is not supported (version " +
                   std::to_string(kRecordFormatVersion) + " is)");
  const size_t field_count = Get16(p + 10);
  if (field_count < 1 || field_count > kMaxFields)
    return damaged("field count " + std::to_string(field_count) + " out of range");
  const size_t header_size = HeaderSize(field_count);
  if (size < header_size) return damaged("truncated inside the header");
  if (Crc32(p, header_size - 4) != Get32(p + header_size - 4))
    return damaged("header checksum does not match");

  // The header is the one that was written; now check that what it says makes sense.
  RecordLayout layout;
  layout.record_size = Get16(p + 12);
  if (Get16(p + 14) != 0) return damaged("reserved header bytes are not zero");
  if (!ReadPadded(p + 16, kTitleBytes, false, layout.title))
    return damaged("layout title is not zero-padded");
  const size_t record_count = Get32(p + 32);
  const uint32_t records_crc = Get32(p + 36);
  for (size_t i = 0; i < field_count; ++i) {
    const uint8_t* e = p + kFixedHeader + kFieldEntry * i;
    FieldDef f{};
    if (!ReadPadded(e, kNameBytes, true, f.name))
      return damaged("field " + std::to_string(i + 1) + ": name is not zero-padded");
    f.type = static_cast<FieldType>(e[16]);
    f.offset = Get16(e + 18);
    f.count = Get16(e + 20);
    if (e[17] != 0 || Get16(e + 22) != 0)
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
  if (expected && !(layout == *expected)) {
    return damaged("layout \"" + layout.title + "\" is not the expected layout \"" +
                   expected->title + "\"" +
                   (layout.title == expected->title ? " (its field table differs)" : ""));
  }
  std::vector<std::vector<uint8_t>> records(record_count);
  for (size_t r = 0; r < record_count; ++r) {
    records[r].assign(data + r * layout.record_size, data + (r + 1) * layout.record_size);
    if (!CheckRecord(layout, records[r], &reason))
      return damaged("record " + std::to_string(r + 1) + ": " + reason);
  }
  layout_out = std::move(layout);
  records_out = std::move(records);
  return kRecordDone;
}

namespace {

// Reads a whole open file: it must be a regular file no larger than any record file could be.
// Gives its permission bits in `mode` (when not null).
uint8_t ReadOpenFile(int fd, std::string& bytes, std::string* why, unsigned* mode = nullptr) {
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
  if (mode) *mode = st.st_mode & 07777;
  // Read to the end, but never more than the largest file could be (the file may change under us).
  bytes.clear();
  char chunk[65536];
  for (;;) {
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
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
}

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

// A name for a temporary of `prefix` that no file has yet, created with O_EXCL (so never a link
// followed and never another copy's temporary): gives its descriptor, or -1 with errno set.
int CreateTemporary(const std::filesystem::path& prefix, std::filesystem::path& temp) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<uint64_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    uint64_t x = static_cast<uint64_t>(now) ^ (static_cast<uint64_t>(::getpid()) << 40) ^
                 (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    std::string suffix(6, 'a');
    for (char& c : suffix) {
      c = kLetters[x % 36];
      x /= 36;
    }
    temp = prefix;
    temp += suffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Replaces whatever is at `path` (a regular file, a link, a FIFO, nothing) by a new regular file
// of `bytes`, by renaming a temporary of its own over it; a link there is replaced, not followed.
// A regular file there keeps its permission bits and is refused when we may not write it; any
// other takes `mode` (when >= 0; else the new file gets 0666 less the umask).
uint8_t ReplaceFile(const std::filesystem::path& path, std::string_view bytes, int mode,
                    std::string* why) {
  auto io_error = [why](std::string reason) {
    Fail(why, std::move(reason));
    return kRecordIoError;
  };
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return io_error("a folder is in the file's place");
    if (S_ISREG(st.st_mode)) {
      mode = static_cast<int>(st.st_mode & 07777);
      // Renaming would replace a file that its owner made read-only; refuse as writing in place
      // would.
      if (::access(path.c_str(), W_OK) != 0) return io_error(ErrnoText("file not writable"));
    }
  } else if (errno != ENOENT) {
    return io_error(ErrnoText("cannot stat"));
  }

  std::filesystem::path temp;
  const int fd = CreateTemporary(TempPrefixFor(path), temp);
  if (fd < 0) return io_error(ErrnoText("cannot create the temporary file"));
  auto give_up = [&](std::string reason) {
    ::close(fd);
    ::unlink(temp.c_str());
    return io_error(std::move(reason));
  };
  if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0)
    return give_up(ErrnoText("cannot set the permissions"));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return give_up(ErrnoText("cannot write"));  // EFBIG past a file size limit, ENOSPC, ...
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return give_up(ErrnoText("cannot flush"));
  if (WriteHookForTests) WriteHookForTests();
  if (::close(fd) != 0) {
    const std::string reason = ErrnoText("cannot close");
    ::unlink(temp.c_str());
    return io_error(reason);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = ErrnoText("cannot rename the temporary file");
    ::unlink(temp.c_str());
    return io_error(reason);
  }
  // The new file is in place; flushing the folder makes the rename itself durable. Some file
  // systems cannot flush a folder; the file is replaced all the same, so that is not a failure.
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return kRecordDone;
}

// The exclusive lock of a data file's writes, held while the object lives. flock on a lock file
// beside the data file: the data file itself is replaced by every write (a new inode), so a lock
// on it would not be the lock the next copy takes; and the folder cannot be opened for writing,
// which a network file system wants for an exclusive lock.
class WriteLock {
 public:
  WriteLock() = default;
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  ~WriteLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
  }

  // Takes the lock of the data file at `path`, waiting at most kLockWaitMs for another copy.
  // Done (held, or the file system has no locks: then the write goes ahead as before locks were
  // taken), busy, or an I/O error.
  uint8_t Take(const std::filesystem::path& path, unsigned mode, std::string* why) {
    const std::filesystem::path lock = LockPathFor(path);
    // Never a link followed, never a wait on a FIFO; made with the data file's bits, so that
    // whoever may write the data file may open its lock for writing too.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | flags, mode & 0666);
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(lock.c_str(), O_RDONLY | flags);
    if (fd_ < 0) return IoError(why, ErrnoText("cannot open the lock file"));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
      return IoError(why, "the lock file is not a regular file");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return kRecordDone;
      }
      if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return kRecordDone;
      if (errno != EWOULDBLOCK && errno != EINTR) return IoError(why, ErrnoText("cannot lock"));
      if (std::chrono::steady_clock::now() >= deadline) {
        Fail(why, "another copy of the game holds the lock");
        return kRecordBusy;
      }
      std::this_thread::sleep_for(pause);
      if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
  }

  bool Held() const { return held_; }

 private:
  static uint8_t IoError(std::string* why, std::string reason) {
    Fail(why, std::move(reason));
    return kRecordIoError;
  }

  int fd_ = -1;
  bool held_ = false;
};

// Under the lock no other copy is between making its temporary and renaming it, so a temporary of
// `path` that is still there was left by a copy that died in a write. Removed when we may; one we
// may not remove harms nothing, as every write makes a name of its own.
void RemoveLeftTemporaries(const std::filesystem::path& path) {
  const std::string prefix = TempPrefixFor(path).filename().string();
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(it->path().c_str());
  }
}

}  // namespace

void (*WriteHookForTests)() = nullptr;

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

std::filesystem::path TempPrefixFor(const std::filesystem::path& path) {
  std::filesystem::path temp = path;
  temp += ".tmp.";
  return temp;
}

std::filesystem::path LockPathFor(const std::filesystem::path& path) {
  std::filesystem::path lock = path;
  lock += ".lock";
  return lock;
}

uint8_t WriteFileAtomically(const std::filesystem::path& path_in, std::string_view bytes,
                            std::string* why) {
  // A link is followed, so the file it names is replaced and the link stays.
  std::filesystem::path path = path_in;
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    auto target = std::filesystem::canonical(path, ec);
    if (ec) {
      Fail(why, "cannot follow the link: " + ec.message());
      return kRecordIoError;
    }
    path = target;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    Fail(why, "not a regular file");
    return kRecordIoError;
  }
  return ReplaceFile(path, bytes, -1, why);
}

// ---------------------------------------------------------------------------------------------
// RecordFile

uint8_t RecordFile::Open(const std::filesystem::path& path, const RecordLayout& layout) {
  Close();
  if (!CheckLayout(layout)) return kRecordDamaged;
  // The file is found here, once: a link is followed now, and every later write renames over the
  // file found, whatever is put in its place meanwhile.
  std::error_code ec;
  std::filesystem::path found_path = std::filesystem::canonical(path, ec);
  if (ec) {
    if (ec == std::errc::no_such_file_or_directory) return kRecordNotFound;
    return ec == std::errc::too_many_symbolic_link_levels ? kRecordDamaged : kRecordIoError;
  }
  const int fd = OpenForReading(found_path, false);
  if (fd < 0) return OpenFailure(nullptr);
  std::string bytes;
  unsigned mode = 0;
  uint8_t status = ReadOpenFile(fd, bytes, nullptr, &mode);
  ::close(fd);
  if (status != kRecordDone) return status;
  RecordLayout found;
  Records records;
  status = ParseRecordFile(bytes, found, records, nullptr, &layout);
  if (status != kRecordDone) return status;
  open_ = true;
  path_ = std::move(found_path);
  mode_ = mode;
  layout_ = std::move(found);
  records_ = std::move(records);
  buffer_.assign(layout_.record_size, 0);
  position_ = 1;  // also the end position of a file without records
  return kRecordDone;
}

uint8_t RecordFile::Create(const std::filesystem::path& path, const RecordLayout& layout,
                           const std::vector<std::vector<uint8_t>>& records) {
  if (!CheckLayout(layout) || records.size() > kMaxRecords) return kRecordDamaged;
  for (const auto& r : records) {
    if (!CheckRecord(layout, r)) return kRecordDamaged;
  }
  return WriteFileAtomically(path, SerializeRecordFile(layout, records));
}

uint8_t RecordFile::Close() {
  if (!open_) return kRecordNotOpen;
  open_ = false;
  path_.clear();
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
  position_ = n < 1 ? 1 : (n > end ? end : n);
  return position_;
}

uint8_t RecordFile::Reload() {
  if (!open_) return kRecordNotOpen;
  if (position_ < 1 || position_ > Count()) return kRecordNoRecord;
  buffer_ = records_[position_ - 1];
  return kRecordDone;
}

uint8_t RecordFile::ReadNow(Records& records) const {
  const int fd = OpenForReading(path_, false);
  if (fd < 0) return OpenFailure(nullptr);
  std::string bytes;
  const uint8_t status = ReadOpenFile(fd, bytes, nullptr);
  ::close(fd);
  if (status != kRecordDone) return status;
  RecordLayout found;
  return ParseRecordFile(bytes, found, records, nullptr, &layout_);
}

void RecordFile::KeepPosition() {
  MoveTo(position_);
}

template <class Edit>
uint8_t RecordFile::ChangeOnDisk(Edit edit) {
  WriteLock lock;
  uint8_t status = lock.Take(path_, mode_, nullptr);
  if (status != kRecordDone) return status;
  if (lock.Held()) RemoveLeftTemporaries(path_);
  // What is on disk now. When that cannot be read (the file was taken away, or something that is
  // not a data file was put in its place), what this copy holds is the best there is.
  Records disk;
  if (ReadNow(disk) != kRecordDone) disk = records_;
  Records changed = disk;
  status = edit(changed);
  if (status == kRecordStale) {
    records_ = std::move(disk);
    KeepPosition();
  }
  if (status != kRecordDone) return status;
  if (changed.size() > kMaxRecords) return kRecordIoError;
  status =
      ReplaceFile(path_, SerializeRecordFile(layout_, changed), static_cast<int>(mode_), nullptr);
  if (status != kRecordDone) return status;
  records_ = std::move(changed);
  return kRecordDone;
}

uint8_t RecordFile::Write() {
  if (!open_) return kRecordNotOpen;
  if (position_ > Count()) return Append();
  const int32_t n = position_;
  return ChangeOnDisk([&](Records& disk) {
    if (static_cast<int32_t>(disk.size()) < n) return kRecordStale;
    disk[n - 1] = buffer_;
    return kRecordDone;
  });
}

uint8_t RecordFile::Append() {
  if (!open_) return kRecordNotOpen;
  const uint8_t status = ChangeOnDisk([&](Records& disk) {
    if (disk.size() >= kMaxRecords) return kRecordIoError;
    disk.push_back(buffer_);
    return kRecordDone;
  });
  if (status == kRecordDone) position_ = Count();
  return status;
}

uint8_t RecordFile::Remove(int32_t n) {
  if (!open_) return kRecordNotOpen;
  if (n < 1 || n > Count()) return kRecordNoRecord;
  const std::vector<uint8_t> taken = records_[n - 1];
  int32_t removed = 0;  // its number on disk
  const uint8_t status = ChangeOnDisk([&](Records& disk) {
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
  while (n < text.size() && n + 1 < f.count && text[n] != '\0') {
    p[n] = static_cast<uint8_t>(text[n]);
    ++n;
  }
  std::memset(p + n, 0, f.count - n);
}

int16_t RecordFile::GetInt(int field, int element) const {
  if (field < 0 || static_cast<size_t>(field) >= layout_.fields.size()) return 0;
  const FieldDef& f = layout_.fields[field];
  const bool list = f.type == FieldType::Int16List;
  if (!(list || f.type == FieldType::Int16) || element < 0 || element >= (list ? f.count : 1))
    return 0;
  return static_cast<int16_t>(Get16(buffer_.data() + f.offset + 2 * element));
}

void RecordFile::SetInt(int field, int16_t value, int element) {
  if (field < 0 || static_cast<size_t>(field) >= layout_.fields.size()) return;
  const FieldDef& f = layout_.fields[field];
  const bool list = f.type == FieldType::Int16List;
  if (!(list || f.type == FieldType::Int16) || element < 0 || element >= (list ? f.count : 1))
    return;
  const auto v = static_cast<uint16_t>(value);
  buffer_[f.offset + 2 * element] = static_cast<uint8_t>(v & 0xFF);
  buffer_[f.offset + 2 * element + 1] = static_cast<uint8_t>(v >> 8);
}

double RecordFile::GetReal(int field) const {
  if (field < 0 || static_cast<size_t>(field) >= layout_.fields.size()) return 0;
  const FieldDef& f = layout_.fields[field];
  if (f.type != FieldType::Real) return 0;
  uint64_t bits = 0;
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
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) buffer_[f.offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace talvo
