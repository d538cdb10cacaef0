// The "Sorry" window: the game's way of telling the player that something is wrong with a data
// file. A framed window with a heading band, "Sorry" in white on it, the skull, a message of
// several lines with room for the file's name in large letters, and the warning sound. It saves the
// screen under it and gives it back when it closes.
#pragma once

#include <string_view>

#include "platform/records/record_file.h"
#include "state/game.h"
#include "values/value_rules.h"

namespace talvo {

// How long the window stays.
struct SorryWait {
  int ms = 5000;                    // at most this long
  bool until_key_or_click = false;  // a key or a click closes it earlier
};

// The window in character rows 7 to 35, columns 22 to 59 (where the help window stands): message
// (lines ended by a carriage return, three empty lines left for the name) and file_name drawn in
// it, the warning sound, the wait, then the screen under it comes back. The text colour is left at
// 0.
void ShowSorryWindow(Game& g, std::string_view message, const Text& file_name, SorryWait wait);

// The window that says TALVO.DAT could not be written (read-only folder, full disk), with the
// message saying what was not kept: over the screen as it is, closed by a key or a click, or after
// ten seconds. When the write was refused because another copy of the game kept the file busy
// (kRecordBusy), the message's reason (kFolderReason) gives way to kBusyReason.
void WriteRefusedWindow(Game& g, std::string_view message, uint8_t status = kRecordIoError);

// The reasons a refused write gives, two lines that end a sentence and start the next one.
inline constexpr std::string_view kFolderReason =
    "Its folder cannot be written: it may be read-only,\r"
    "or the disk may be full.";
inline constexpr std::string_view kBusyReason =
    "Another copy of Talvo kept the file busy for\r"
    "too long.";

// That window for the score, at Quit.
void SaveFailedWindow(Game& g, uint8_t status = kRecordIoError);

}  // namespace talvo
