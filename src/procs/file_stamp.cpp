#include "procs/file_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>

namespace talvo {

namespace {

// DOS handed out 0 to 4 for its standard devices; the game's files come after them.
constexpr int kFirstHandle = 5;

// The slot of dos_files that an open handle names, or nullptr.
int* OpenFile(ProcMemory& memory, int16_t handle) {
  auto& files = memory.dos_files;
  const int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= static_cast<int>(files.size()) || files[slot] < 0) return nullptr;
  return &files[slot];
}

// The DOS error an open failure stands for, as the status of FileOpenDos.
uint8_t OpenStatus(int error) {
  switch (error) {
    case ENOENT:
      return 2;  // file not found
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 3;  // access denied
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    default:
      return 2;
  }
}

}  // namespace

void FileOpenDos(ProcContext ctx, const Text& name, int16_t& handle, int16_t mode,
                 uint8_t& status) {
  handle = kNoDosHandle;

  int access = 0;
  switch (mode) {
    case 1:
      access = O_RDONLY;
      break;
    case 2:
      access = O_WRONLY;
      break;
    case 3:
      access = O_RDWR;
      break;
    default:
      status = 2;  // an access code DOS does not know
      return;
  }
  if (name.empty()) {
    status = 2;
    return;
  }

  auto& files = ctx.memory.dos_files;
  int slot = 0;
  while (slot < static_cast<int>(files.size()) && files[slot] >= 0) ++slot;
  if (slot == static_cast<int>(files.size())) {
    status = 4;
    return;
  }

  const std::filesystem::path path = ctx.rt.GameDir() / std::string(name.view());
  const int fd = ::open(path.c_str(), access | O_CLOEXEC);
  if (fd < 0) {
    status = OpenStatus(errno);
    return;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {  // DOS opens no directory
    ::close(fd);
    status = 3;
    return;
  }
  files[slot] = fd;
  handle = static_cast<int16_t>(slot + kFirstHandle);
  status = 1;
}

void FileSetStamp(ProcContext ctx, int16_t& handle, uint8_t& two_seconds, uint8_t& minute,
                  uint8_t& hour, uint8_t& day, uint8_t& month, int16_t& year, uint8_t& status) {
  status = 1;
  int* fd = OpenFile(ctx.memory, handle);
  const int years = year - 1980;
  if (fd == nullptr || years < 0 || years > 127) {
    status = 2;
    return;
  }

  // The directory's date and time words, as DOS builds them from the values.
  const uint16_t date = static_cast<uint16_t>(years * 512 + month * 32 + day);
  const uint16_t time = static_cast<uint16_t>(hour * 2048 + minute * 32 + two_seconds);

  std::tm local{};
  local.tm_year = 80 + (date >> 9);
  local.tm_mon = ((date >> 5) & 0x0F) - 1;
  local.tm_mday = date & 0x1F;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 0x3F;
  local.tm_sec = (time & 0x1F) * 2;
  local.tm_isdst = -1;  // whatever daylight saving time says for that day
  const std::time_t when = std::mktime(&local);
  if (when == static_cast<std::time_t>(-1)) {
    status = 2;
    return;
  }
  const struct timespec times[2] = {{when, 0}, {when, 0}};  // access, modification
  if (::futimens(*fd, times) != 0) status = 2;
}

void FileCloseDos(ProcContext ctx, int16_t& handle, uint8_t& status) {
  int* fd = OpenFile(ctx.memory, handle);
  if (fd == nullptr) {
    status = 3;  // invalid handle
    return;
  }
  const int result = ::close(*fd);
  *fd = -1;
  status = result == 0 ? 1 : 3;
}

}  // namespace talvo
