// The keys the tests press, as the PC keyboard BIOS reports them: the scan and character codes of
// platform/keys.h, and a few of the US layout's that the game only reads as typed characters. A
// test names the ones it presses (using test_keys::kEnter, ...): kLeft and kRight are edges
// elsewhere.
#pragma once

#include "platform/backend.h"
#include "platform/keys.h"

namespace talvo::test_keys {

inline constexpr Key kEnter{kScanEnter, kCharEnter};
inline constexpr Key kEsc{kScanEsc, kCharEsc};
inline constexpr Key kTab{kScanTab, kCharTab};
inline constexpr Key kShiftTab{kScanTab, 0};
inline constexpr Key kBackspace{kScanBackspace, kCharBackspace};
inline constexpr Key kUp{kScanUp, 0};
inline constexpr Key kDown{kScanDown, 0};
inline constexpr Key kLeft{kScanLeft, 0};
inline constexpr Key kRight{kScanRight, 0};
inline constexpr Key kHome{kScanHome, 0};
inline constexpr Key kEnd{kScanEnd, 0};
inline constexpr Key kPgUp{kScanPgUp, 0};
inline constexpr Key kPgDn{kScanPgDn, 0};
inline constexpr Key kDelete{kScanDelete, 0};
inline constexpr Key kCtrlT{20, kCharCtrlT};  // the T key's scan code

// Keys of no meaning to the game but as what they type, or not even that.
inline constexpr Key kLetterA{30, 'a'};
inline constexpr Key kSpace{57, ' '};
inline constexpr Key kF1{59, 0};

}  // namespace talvo::test_keys
