// Ctrl+F5's screen shots: the two palette PNGs hold the screen's colour numbers and the palette in
// force, the stretched one row by row as its rule says; names by the time, a second shot within a
// second numbered, never a file replaced; a shot that cannot be written leaves nothing at all.
#include "platform/sdl/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "temp_dir.h"

#include <gtest/gtest.h>

namespace talvo {
namespace {

namespace fs = std::filesystem;

// A PNG as libpng reads it, without any transformation: colour numbers stay colour numbers.
struct DecodedPng {
  bool ok = false;
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  std::vector<Rgb> palette;
  std::vector<uint8_t> pixels;  // one byte a pixel (8-bit palette pictures)
};

DecodedPng Decode(const fs::path& path) {
  DecodedPng d;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return d;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    d.width = png_get_image_width(png, info);
    d.height = png_get_image_height(png, info);
    d.bit_depth = png_get_bit_depth(png, info);
    d.colour_type = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0) {
      for (int i = 0; i < count; ++i)
        d.palette.push_back(Rgb{colours[i].red, colours[i].green, colours[i].blue});
    }
    if (d.bit_depth == 8) {
      png_bytepp rows = png_get_rows(png, info);
      for (png_uint_32 y = 0; y < d.height; ++y)
        d.pixels.insert(d.pixels.end(), rows[y], rows[y] + d.width);
    }
    d.ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return d;
}

// Neighbouring pixels always differ, across and down, so a row or column taken from beside the
// right one shows.
Framebuffer Fixture() {
  Framebuffer fb{};
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) fb[y * kScreenWidth + x] = (x + 3 * y) % 16;
  return fb;
}
// A scheme's palette, not the default one; register 5 with bits above the six a register has,
// which the screen never shows.
constexpr EgaPalette kPalette{0, 57, 2, 20, 60, 0x40 | 7, 63, 8, 1, 35, 16, 62, 44, 5, 24, 56};

// 21 December 2026, 08:15:00.
std::tm Moment(int second = 0) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 21;
  t.tm_hour = 8;
  t.tm_min = 15;
  t.tm_sec = second;
  return t;
}

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void ExpectPaletteOf(const DecodedPng& png, const char* what) {
  ASSERT_EQ(png.palette.size(), 16u) << what;
  for (int i = 0; i < 16; ++i) {
    const Rgb want = EgaToRgb(kPalette[i] & 63);
    EXPECT_TRUE(png.palette[i].r == want.r && png.palette[i].g == want.g &&
                png.palette[i].b == want.b)
        << what << ": colour " << i;
  }
}

TEST(Screenshot, BothPicturesHoldTheScreenInThePaletteInForce) {
  const TempDir dir("shot");
  const Framebuffer fb = Fixture();
  SavedScreenshot saved;
  std::string why;
  ASSERT_TRUE(SaveScreenshot(dir.path / "screenshots", fb, kPalette, Moment(), &saved, &why))
      << why;
  EXPECT_EQ(saved.screen, dir.path / "screenshots" / "talvo-20261221-081500.png");
  EXPECT_EQ(saved.stretched, dir.path / "screenshots" / "talvo-20261221-081500-1280x960.png");
  EXPECT_EQ(
      Listing(dir.path / "screenshots"),
      (std::vector<std::string>{"talvo-20261221-081500-1280x960.png", "talvo-20261221-081500.png"}))
      << "the two pictures and nothing else";

  const DecodedPng screen = Decode(saved.screen);
  ASSERT_TRUE(screen.ok);
  EXPECT_EQ(screen.width, 640u);
  EXPECT_EQ(screen.height, 350u);
  EXPECT_EQ(screen.bit_depth, 8);
  EXPECT_EQ(screen.colour_type, PNG_COLOR_TYPE_PALETTE);
  ExpectPaletteOf(screen, "640x350");
  EXPECT_TRUE(std::equal(fb.begin(), fb.end(), screen.pixels.begin(), screen.pixels.end()))
      << "the colour numbers of the screen";

  const DecodedPng big = Decode(saved.stretched);
  ASSERT_TRUE(big.ok);
  EXPECT_EQ(big.width, 1280u);
  EXPECT_EQ(big.height, 960u);
  EXPECT_EQ(big.bit_depth, 8);
  EXPECT_EQ(big.colour_type, PNG_COLOR_TYPE_PALETTE);
  ExpectPaletteOf(big, "1280x960");
  ASSERT_EQ(big.pixels.size(), 1280u * 960u);
  int wrong = 0;
  std::vector<int> rows_of(kScreenHeight, 0);  // how many rows show each screen row
  for (int r = 0; r < 960; ++r) {
    const int shows = r * 350 / 960;
    ++rows_of[shows];
    for (int c = 0; c < 1280; ++c) wrong += big.pixels[r * 1280 + c] != fb[shows * 640 + c / 2];
  }
  EXPECT_EQ(wrong, 0) << "each screen pixel two wide, row r showing screen row r * 350 / 960";
  EXPECT_EQ(rows_of.front(), 3);
  EXPECT_EQ(rows_of.back(), 2);
  EXPECT_TRUE(std::all_of(rows_of.begin(), rows_of.end(), [](int n) { return n == 2 || n == 3; }))
      << "every screen row two or three rows tall";
}

TEST(Screenshot, NamesFollowTheTimeAndTheNumberWithinItsSecond) {
  struct Case {
    std::tm when;
    int n;
    bool stretched;
    const char* name;
  };
  std::tm new_year{};
  new_year.tm_year = 2031 - 1900;
  new_year.tm_mday = 1;
  const Case cases[] = {
      {Moment(), 1, false, "talvo-20261221-081500.png"},
      {Moment(), 1, true, "talvo-20261221-081500-1280x960.png"},
      {Moment(9), 2, false, "talvo-20261221-081509-2.png"},
      {Moment(59), 12, true, "talvo-20261221-081559-12-1280x960.png"},
      {new_year, 1, false, "talvo-20310101-000000.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenshotName(c.when, c.n, c.stretched), c.name);
}

// A shot in a second that already has one is numbered, both pictures alike; a name that is taken
// is never written over, even when only one of the pair is there.
TEST(Screenshot, ASecondShotWithinTheSecondIsNumberedAndReplacesNothing) {
  const TempDir dir("shot-again");
  const fs::path folder = dir.path / "screenshots";
  SavedScreenshot first, second, third;
  std::string why;
  ASSERT_TRUE(SaveScreenshot(folder, Fixture(), kPalette, Moment(), &first, &why)) << why;
  const std::string first_bytes = Contents(first.screen);
  Framebuffer other{};
  other.fill(3);
  ASSERT_TRUE(SaveScreenshot(folder, other, kPalette, Moment(), &second, &why)) << why;
  EXPECT_EQ(second.screen.filename(), "talvo-20261221-081500-2.png");
  EXPECT_EQ(second.stretched.filename(), "talvo-20261221-081500-2-1280x960.png");
  EXPECT_EQ(Contents(first.screen), first_bytes) << "the first shot is as it was";
  EXPECT_EQ(Decode(second.screen).pixels, std::vector<uint8_t>(640 * 350, 3));

  // Only the stretched name of number 3 is taken (by something else): number 4 for both.
  { std::ofstream(folder / "talvo-20261221-081500-3-1280x960.png") << "not ours"; }
  ASSERT_TRUE(SaveScreenshot(folder, other, kPalette, Moment(), &third, &why)) << why;
  EXPECT_EQ(third.screen.filename(), "talvo-20261221-081500-4.png");
  EXPECT_EQ(third.stretched.filename(), "talvo-20261221-081500-4-1280x960.png");
  EXPECT_EQ(Contents(folder / "talvo-20261221-081500-3-1280x960.png"), "not ours");
  EXPECT_FALSE(fs::exists(folder / "talvo-20261221-081500-3.png"))
      << "number 3's screen picture, named before its pair's name turned out taken, is gone";
  EXPECT_EQ(Listing(folder).size(), 7u) << "three pairs and the stranger, no temporaries";
}

TEST(Screenshot, TheFolderIsMadeWithTheUsualPermissions) {
  const TempDir dir("shot-folder");
  const fs::path folder = dir.path / "screenshots";
  const mode_t mask = umask(022);
  umask(mask);
  std::string why;
  ASSERT_TRUE(SaveScreenshot(folder, Fixture(), kPalette, Moment(), nullptr, &why)) << why;
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0755 & ~mask);
}

// Folders a shot cannot go into, as root too (no permission bits involved): the shot says why,
// and everything is as it was.
TEST(Screenshot, AFolderThatCannotBeWrittenLeavesEverythingAsItWas) {
  struct Case {
    const char* what;
    const char* folder;  // under the test's folder, which holds a regular file "file"
    const char* reason;  // found in the reason given
  };
  const Case cases[] = {
      {"a folder under a regular file", "file/screenshots", "Not a directory"},
      {"a regular file where the folder should be", "file", "is not a folder"},
      {"a folder whose parent is missing", "missing/screenshots", "No such file or directory"},
  };
  for (const Case& c : cases) {
    const TempDir dir("shot-fails");
    { std::ofstream(dir.path / "file") << "the player's own"; }
    const fs::path folder = dir.path / c.folder;
    SavedScreenshot saved;
    std::string why;
    EXPECT_FALSE(SaveScreenshot(folder, Fixture(), kPalette, Moment(), &saved, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(Listing(dir.path), std::vector<std::string>{"file"}) << c.what;
    EXPECT_EQ(Contents(dir.path / "file"), "the player's own") << c.what;
  }
}

// A write that fails half-way, after the first picture is on the disk (the disk full, here a limit
// on file sizes between the two pictures' sizes): neither picture stays, nor the folder it made.
TEST(Screenshot, AWriteThatFailsHalfWayLeavesNothing) {
  const Framebuffer fb = Fixture();
  std::string small, big;
  ASSERT_TRUE(EncodePalettePng(640, 350, fb, kPalette, &small));
  ASSERT_TRUE(EncodePalettePng(1280, 960, StretchShot(fb), kPalette, &big));
  ASSERT_LT(small.size() + 1, big.size());

  const TempDir dir("shot-full");
  const fs::path folder = dir.path / "screenshots";
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  auto* old_handler = signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
  rlimit limit = before;
  limit.rlim_cur = small.size() + 1;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string why;
  const bool done = SaveScreenshot(folder, fb, kPalette, Moment(), nullptr, &why);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(done);
  EXPECT_NE(why.find("File too large"), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(folder)) << "the folder the shot made is gone again";
  EXPECT_TRUE(Listing(dir.path).empty());

  // Into a folder that was there: it stays, empty.
  fs::create_directory(folder);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  old_handler = signal(SIGXFSZ, SIG_IGN);
  EXPECT_FALSE(SaveScreenshot(folder, fb, kPalette, Moment(), nullptr, &why));
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(Listing(folder).empty()) << "no picture, no temporary";
}

// Runs `body` in a child process, as another copy of the game would: its exit code, or -1.
int InAnotherProcess(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int CountTemporaries(const fs::path& folder) {
  int count = 0;
  for (const auto& e : fs::directory_iterator(folder))
    count += e.path().filename().string().starts_with(".talvo-shot.tmp.");
  return count;
}

void DieHalfWay() {
  _exit(9);
}

// A shot killed once both pictures are written, before either has its name, leaves its two
// temporaries; a start removes them, and nothing else: not a name that is not quite a shot's
// temporary's, not a link (nor what it points to), not a folder, not the pictures.
TEST(Screenshot, AStartRemovesWhatAKilledShotLeftAndNothingElse) {
  const TempDir dir("shot-left");
  const fs::path folder = dir.path / "screenshots";
  std::string why;
  ASSERT_TRUE(SaveScreenshot(folder, Fixture(), kPalette, Moment(), nullptr, &why)) << why;
  ShotHookForTests = &DieHalfWay;
  const int code = InAnotherProcess([&] {
    return SaveScreenshot(folder, Fixture(), kPalette, Moment(1), nullptr, nullptr) ? 0 : 1;
  });
  ShotHookForTests = nullptr;
  ASSERT_EQ(code, 9) << "the shot was to die half-way";
  ASSERT_EQ(CountTemporaries(folder), 2);

  { std::ofstream(dir.path / "elsewhere") << "not the game's"; }
  const std::vector<std::string> kept = {
      ".talvo-shot.tmp.12", ".talvo-shot.tmp.12.", ".talvo-shot.tmp..3", ".talvo-shot.tmp.1x.2",
      "talvo-shot.tmp.1.2", ".talvo-shot.tmp.7.7", ".talvo-shot.tmp.8.8"};
  for (size_t i = 0; i < 5; ++i) std::ofstream(folder / kept[i]) << "the player's";
  fs::create_symlink(dir.path / "elsewhere", folder / ".talvo-shot.tmp.7.7");
  fs::create_directory(folder / ".talvo-shot.tmp.8.8");
  std::vector<std::string> expected = kept;
  expected.push_back("talvo-20261221-081500-1280x960.png");
  expected.push_back("talvo-20261221-081500.png");
  std::sort(expected.begin(), expected.end());

  RemoveLeftShotTemporaries(folder);
  EXPECT_EQ(Listing(folder), expected);
  EXPECT_EQ(Contents(dir.path / "elsewhere"), "not the game's");
  RemoveLeftShotTemporaries(dir.path / "nowhere");  // no folder: nothing to do
}

// Another copy of the game starting while a shot is under way leaves its temporaries alone: the
// shot holds them locked until they have their names, and is saved whole.
int g_left = -1;  // how many temporaries the other copy's start left
fs::path g_folder;
void AnotherCopyStarts() {
  g_left = InAnotherProcess([] {
    RemoveLeftShotTemporaries(g_folder);
    return CountTemporaries(g_folder);
  });
}

TEST(Screenshot, AShotUnderWayKeepsItsTemporaries) {
  const TempDir dir("shot-live");
  g_folder = dir.path / "screenshots";
  ShotHookForTests = &AnotherCopyStarts;
  SavedScreenshot saved;
  std::string why;
  const bool done = SaveScreenshot(g_folder, Fixture(), kPalette, Moment(), &saved, &why);
  ShotHookForTests = nullptr;
  EXPECT_TRUE(done) << why;
  EXPECT_EQ(g_left, 2);
  EXPECT_EQ(Decode(saved.screen).pixels.size(), 640u * 350u);
  EXPECT_EQ(Decode(saved.stretched).pixels.size(), 1280u * 960u);
  EXPECT_EQ(CountTemporaries(g_folder), 0);
}

}  // namespace
}  // namespace talvo
