// Screen shots (Ctrl+F5 in the real window): the screen as shown, written as two 8-bit palette PNGs
// of the 16 colours in force, the 640 x 350 screen itself and the same stretched to 4:3 at
// 1280 x 960, into a folder of the player's shots, named by the local date and time:
// talvo-YYYYMMDD-HHMMSS.png and talvo-YYYYMMDD-HHMMSS-1280x960.png. A second shot within the same
// second is talvo-YYYYMMDD-HHMMSS-2.png (and -2-1280x960.png), then -3, and so on: a shot never
// replaces a file that is there.
//
// Both pictures are written whole to temporary files of their own in the folder before either is
// given its name, and a name only if nobody has it; a shot that fails leaves nothing behind, not
// one of the two pictures, nor the folder if it made it. A shot killed half-way leaves its
// temporaries, which the next start removes (RemoveLeftShotTemporaries).
//
// Our pointer is drawn over the frame, never into it, and is not in the shot.
//
// Nothing here knows SDL: the backend hands over the frame it last presented.
#pragma once

#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace talvo {

inline constexpr int kStretchedShotWidth = 1280;
inline constexpr int kStretchedShotHeight = 960;

// The screen stretched to 4:3 at 1280 x 960, colour numbers row by row: each screen pixel two
// pixels wide, and row r showing screen row r * 350 / 960 (rounded down), so that 350 rows fill
// 960 as evenly as whole rows can (every screen row two or three rows tall).
std::vector<uint8_t> StretchShot(const Framebuffer& fb);

// An 8-bit palette PNG (colour type 3) of `pixels` (width x height colour numbers 0..15, row by
// row) with the 16 colours of `palette` (6-bit EGA values, shown as EgaToRgb shows them). False
// only if libpng itself fails.
bool EncodePalettePng(int width, int height, std::span<const uint8_t> pixels,
                      const EgaPalette& palette, std::string* png);

// The name of shot number `n` (1 for the first within its second) taken at local time `when`, of
// the screen itself or of the stretched picture.
std::string ScreenshotName(const std::tm& when, int n, bool stretched);

// Where a shot went.
struct SavedScreenshot {
  std::filesystem::path screen;     // 640 x 350
  std::filesystem::path stretched;  // 1280 x 960
};

// Writes the shot of `fb` under `palette` into `folder`, made first (0755, less the umask) if it
// is not there; the folder above it must be. True with where the two pictures went; false with
// the reason in `why`, and nothing written.
bool SaveScreenshot(const std::filesystem::path& folder, const Framebuffer& fb,
                    const EgaPalette& palette, const std::tm& when, SavedScreenshot* saved,
                    std::string* why);

// Called, when set, by a shot once both its temporaries are written, before they take names.
extern void (*ShotHookForTests)();

// Removes from `folder` the temporaries of shots that were killed half-way
// (".talvo-shot.tmp.PID.N"): regular files only, never through a link, and only those nobody
// holds: a shot keeps its temporaries locked (flock) until they have their names, so another
// running copy's shot under way is passed by. Nothing when the folder is not there.
void RemoveLeftShotTemporaries(const std::filesystem::path& folder);

}  // namespace talvo
