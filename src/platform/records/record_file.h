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
// A file is found once, when it is opened: a link is followed then, and the folder the file was
// found in is opened (Folder); later reads, locks, temporaries and renames all go through that
// folder's descriptor, so that a link put in the file's place while the game runs is replaced,
// never followed, and a folder renamed or swapped for a link keeps every save. Only a regular file
// is opened (a FIFO or a device is refused, without waiting on it).
//
// The bytes of a file, with their checks, are record_format.h's; the atomic writes and the lock,
// atomic_write.h's. Both come with this header, for the users of record files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/atomic_write.h"
#include "platform/records/record_format.h"

namespace talvo {

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&&) noexcept = default;
  RecordFile& operator=(RecordFile&&) noexcept = default;

  // Opens an existing file and checks it against the layout. Never creates or repairs a file.
  // The path is resolved here, once (links followed), and the folder of the file found opened;
  // Path() gives the file found, which every write renames over, in that folder. Done: position 1
  // (the end position when the file has no records), buffer all zeros. Not found (2) only when
  // there is no such file; damaged (3) for anything that is not a valid file of this layout, or not
  // a regular file at all; I/O error (4) when the file exists but cannot be read. On failure the
  // file is closed (a file that was open before is closed too).
  uint8_t Open(const std::filesystem::path& path, const RecordLayout& layout);
  // The same for the file `name` in a folder the game opened: found through its descriptor (a link
  // there is followed now, once, and the file's own folder opened), never by the folder's name.
  uint8_t Open(const Folder& folder, std::string_view name, const RecordLayout& layout);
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
  // The same, waiting for another copy's lock as `wait` says (Quit waits longer, and shows it).
  uint8_t Write(const LockWait& wait);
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
  // Tries what the next Write, Append or Remove needs, changing nothing in the file (TryWriting):
  // the lock file, and a temporary of the file's size beside the file found at Open. Done, or
  // kRecordIoError with the system's reason in `why`; kRecordNotOpen on a closed file.
  uint8_t TryWrite(std::string* why) const;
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
  // The folder the file was found in, opened then; closed with the file.
  const Folder& FileFolder() const { return folder_; }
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
  uint8_t ChangeOnDisk(Edit edit, const LockWait& wait = {});
  // The file as it is now in its folder, when it is a valid regular file of this layout (no link
  // followed): Done, or the status of the failed read (and `records` as they were).
  uint8_t ReadNow(Records& records) const;
  void KeepPosition();  // the position clamped to 1 .. Count() + 1

  bool open_ = false;
  Folder folder_;               // the folder the file was found in, opened then
  std::string name_;            // the file's name in it
  std::filesystem::path path_;  // the file found at Open, links resolved: for telling the player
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

}  // namespace talvo
