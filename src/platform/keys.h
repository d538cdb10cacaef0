// Keys as the PC keyboard BIOS reports them: scan codes and character codes the game looks at.
#pragma once

namespace talvo {

inline constexpr int kScanEsc = 1;
inline constexpr int kScanBackspace = 14;
inline constexpr int kScanTab = 15;  // Shift+Tab too, with character 0
inline constexpr int kScanEnter = 28;
inline constexpr int kScanHome = 71;
inline constexpr int kScanUp = 72;
inline constexpr int kScanPgUp = 73;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;
inline constexpr int kScanPgDn = 81;
inline constexpr int kScanDelete = 83;

inline constexpr int kCharBackspace = 8;
inline constexpr int kCharTab = 9;
inline constexpr int kCharEnter = 13;
inline constexpr int kCharCtrlT = 20;
inline constexpr int kCharEsc = 27;

}  // namespace talvo
