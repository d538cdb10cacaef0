#include "platform/sdl/screenshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

namespace talvo {

namespace {

// libpng reports a failure by jumping back to the setjmp of the encoder; it prints nothing.
[[noreturn]] void PngFailed(png_structp png, png_const_charp /*message*/) {
  png_longjmp(png, 1);
}
void PngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  try {
    out->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");  // no exception may cross libpng's C frames
  }
}
void FlushNothing(png_structp /*png*/) {}

std::string SystemError(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// How a shot's temporaries are named: the prefix, then the process id, a dot and a count.
constexpr std::string_view kTempPrefix = ".talvo-shot.tmp.";

bool IsShotTemporaryName(std::string_view name) {
  if (!name.starts_with(kTempPrefix)) return false;
  name.remove_prefix(kTempPrefix.size());
  const size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i != dot && (name[i] < '0' || name[i] > '9')) return false;
  }
  return true;
}

// Whether `name` in the folder open as `dir` is still the regular file open as `fd` (no link
// looked through).
bool StillNamed(int dir, const char* name, int fd) {
  struct stat by_name {};
  struct stat open_file {};
  return fstatat(dir, name, &by_name, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &open_file) == 0 &&
         S_ISREG(open_file.st_mode) && by_name.st_dev == open_file.st_dev &&
         by_name.st_ino == open_file.st_ino;
}

// A temporary of a shot under way: the file, open and locked (flock) until it has its name or is
// removed, so that a start clearing what shots killed half-way left passes it by.
struct ShotTemporary {
  ShotTemporary() = default;
  ShotTemporary(const ShotTemporary&) = delete;
  ShotTemporary& operator=(const ShotTemporary&) = delete;
  ~ShotTemporary() {
    if (fd >= 0) close(fd);  // lets the lock go, once the file has its name or is gone
  }
  std::filesystem::path path;
  int fd = -1;
};

// Writes `bytes` to a new file of our own in `folder` (created with O_EXCL, 0666 less the umask),
// locked before anything is written to it, and makes sure they are on the disk. 0, or the errno of
// what failed, with nothing left behind.
int WriteTemporary(const std::filesystem::path& folder, std::string_view bytes,
                   ShotTemporary* temp) {
  static unsigned counter = 0;
  for (int tries = 0; temp->fd < 0 && tries < 100; ++tries) {
    const std::string name =
        std::string(kTempPrefix) + std::to_string(getpid()) + "." + std::to_string(counter++);
    temp->path = folder / name;
    const int fd =
        open(temp->path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
    if (fd < 0) continue;
    // A start clearing left temporaries may have come between the file's making and its lock, and
    // removed it: then it is begun again under another name. (A file system without locks has no
    // such starts to fear: they leave alone what they cannot lock.)
    int locking = flock(fd, LOCK_EX);
    while (locking != 0 && errno == EINTR) locking = flock(fd, LOCK_EX);
    const bool locked = locking == 0;
    if (locked && !StillNamed(AT_FDCWD, temp->path.c_str(), fd)) {
      close(fd);
      continue;
    }
    temp->fd = fd;
  }
  if (temp->fd < 0) return EEXIST;
  int error = 0;
  for (size_t done = 0; done < bytes.size() && error == 0;) {
    const ssize_t n = write(temp->fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      error = errno;
    } else if (n == 0) {
      error = EIO;
    }
  }
  if (error == 0 && fsync(temp->fd) != 0) error = errno;
  if (error != 0) unlink(temp->path.c_str());
  return error;
}

// Gives the temporary its name if nobody has that name yet: 0 (the temporary is gone then),
// EEXIST when the name is taken, or the errno of what failed (the temporary is still there).
int PlaceUnderFreeName(const std::filesystem::path& temp, const std::filesystem::path& name) {
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot refuse to replace in a rename: a new link to the file is refused
  // when the name is taken.
  if (link(temp.c_str(), name.c_str()) != 0) return errno;
  unlink(temp.c_str());
  return 0;
}

}  // namespace

std::vector<uint8_t> StretchShot(const Framebuffer& fb) {
  std::vector<uint8_t> out(static_cast<size_t>(kStretchedShotWidth) * kStretchedShotHeight);
  for (int r = 0; r < kStretchedShotHeight; ++r) {
    const uint8_t* row =
        fb.data() + static_cast<ptrdiff_t>(r * kScreenHeight / kStretchedShotHeight) * kScreenWidth;
    uint8_t* to = out.data() + static_cast<ptrdiff_t>(r) * kStretchedShotWidth;
    for (int x = 0; x < kScreenWidth; ++x) to[2 * x] = to[2 * x + 1] = row[x];
  }
  return out;
}

bool EncodePalettePng(int width, int height, std::span<const uint8_t> pixels,
                      const EgaPalette& palette, std::string* png_out) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return false;
  png_out->clear();
  png_color colours[16];
  for (int i = 0; i < 16; ++i) {
    const Rgb c = EgaToRgb(palette[i] & 63);
    colours[i] = png_color{c.r, c.g, c.b};
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngFailed, &PngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, png_out, &AppendPng, &FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 16);
  // Rows of a few colour numbers in long runs: unfiltered they compress best.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, pixels.data() + static_cast<ptrdiff_t>(y) * width);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string ScreenshotName(const std::tm& when, int n, bool stretched) {
  char stamp[80];  // room for any int the fields may hold
  std::snprintf(stamp, sizeof stamp, "talvo-%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  std::string name = stamp;
  if (n > 1) name += "-" + std::to_string(n);
  if (stretched) name += "-1280x960";
  return name + ".png";
}

bool SaveScreenshot(const std::filesystem::path& folder, const Framebuffer& fb,
                    const EgaPalette& palette, const std::tm& when, SavedScreenshot* saved,
                    std::string* why) {
  bool made_folder = false;
  auto fail = [&](std::string reason) {
    if (made_folder) rmdir(folder.c_str());  // a failed shot leaves no empty folder either
    if (why != nullptr) *why = std::move(reason);
    return false;
  };
  std::string screen_png, stretched_png;
  std::vector<uint8_t> stretched;
  try {
    stretched = StretchShot(fb);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
  if (!EncodePalettePng(kScreenWidth, kScreenHeight, fb, palette, &screen_png) ||
      !EncodePalettePng(kStretchedShotWidth, kStretchedShotHeight, stretched, palette,
                        &stretched_png))
    return fail("cannot make the picture");

  if (mkdir(folder.c_str(), 0755) == 0) {
    made_folder = true;
  } else if (errno != EEXIST) {
    return fail(SystemError("cannot make " + folder.string(), errno));
  }
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return fail(SystemError(folder.string(), errno));
  if (!S_ISDIR(st.st_mode)) return fail(folder.string() + " is not a folder");

  // Both pictures are whole on the disk before either takes its name.
  ShotTemporary screen_file, stretched_file;
  const std::filesystem::path& screen_temp = screen_file.path;
  const std::filesystem::path& stretched_temp = stretched_file.path;
  if (int error = WriteTemporary(folder, screen_png, &screen_file); error != 0)
    return fail(SystemError("cannot write in " + folder.string(), error));
  if (int error = WriteTemporary(folder, stretched_png, &stretched_file); error != 0) {
    unlink(screen_temp.c_str());
    return fail(SystemError("cannot write in " + folder.string(), error));
  }
  if (ShotHookForTests) ShotHookForTests();
  auto fail_dropping_both = [&](std::string reason) {
    unlink(screen_temp.c_str());
    unlink(stretched_temp.c_str());
    return fail(std::move(reason));
  };
  // They take the first number whose two names are both free.
  for (int n = 1; n < 1000; ++n) {
    const std::filesystem::path screen_name = folder / ScreenshotName(when, n, false);
    const std::filesystem::path stretched_name = folder / ScreenshotName(when, n, true);
    int error = PlaceUnderFreeName(screen_temp, screen_name);
    if (error == EEXIST) continue;
    if (error != 0)
      return fail_dropping_both(SystemError("cannot write " + screen_name.string(), error));
    error = PlaceUnderFreeName(stretched_temp, stretched_name);
    if (error == 0) {
      if (saved != nullptr) *saved = SavedScreenshot{screen_name, stretched_name};
      return true;
    }
    // The screen picture goes back under its temporary name (the file is ours), for the next
    // number or to be removed.
    if (rename(screen_name.c_str(), screen_temp.c_str()) != 0) {
      const int back = errno;
      unlink(screen_name.c_str());
      if (error == EEXIST) error = back;  // nothing left to place under the next number
    }
    if (error == EEXIST) continue;
    return fail_dropping_both(SystemError("cannot write " + stretched_name.string(), error));
  }
  return fail_dropping_both("a thousand shots within one second");
}

void (*ShotHookForTests)() = nullptr;

void RemoveLeftShotTemporaries(const std::filesystem::path& folder) {
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  const int listing = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = listing >= 0 ? fdopendir(listing) : nullptr;
  if (d == nullptr) {
    if (listing >= 0) close(listing);
    close(dir);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(d)) {
    if (IsShotTemporaryName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  closedir(d);
  for (const std::string& name : names) {
    // Only a regular file, not through a link, and only one nobody holds locked: the shot that
    // made it has died. A file that cannot be locked (a file system without locks) is left alone.
    struct stat st {};
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (StillNamed(dir, name.c_str(), fd) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        StillNamed(dir, name.c_str(), fd))
      unlinkat(dir, name.c_str(), 0);
    close(fd);
  }
  close(dir);
}

}  // namespace talvo
