// The "Sorry" window: the game's way of telling the player that something is wrong with a data
// file. A framed window with a heading band, "Sorry" in white on it, the skull, a message of
// several lines with room for the file's name in large letters, and the warning sound. It saves the
// screen under it and gives it back when it closes.
#pragma once

#include <string>
#include <string_view>

#include "platform/assets/assets.h"
#include "platform/records/record_file.h"
#include "state/game.h"
#include "values/value_rules.h"

namespace talvo {

// How long the window stays.
struct SorryWait {
  int ms = 5000;                    // at most this long; below 0, for as long as it takes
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

// That window for the score while the game goes on: a save after a deal, "Reset", "Recall" or a
// switch of sound or help was refused. It says that the game plays on and tries again.
void SaveRefusedInPlayWindow(Game& g, uint8_t status = kRecordIoError);

// The window that tells the player at the start that nothing will be saved: the folder that keeps
// TALVO.DAT cannot take its saves (read-only, another player's, a full disk). It names the folder,
// cut to fit (FitFolderName), and the system's reason (one line: "Read-only file system"), over the
// screen as it is, and stays until a key or a click.
void CannotSaveWindow(Game& g, std::string_view folder, std::string_view reason);

// The window that tells the player at the start that the folder that should keep TALVO.DAT is not
// theirs alone (another user's, or one that others may write in: CheckFolderIsPlayers), so that
// the game will not use it: it names the folder, cut to fit, and the reason ("It belongs to another
// user (nobody)"), over the screen as it is, and stays until a key or a click; the game then ends.
void NotPlayersFolderWindow(Game& g, std::string_view folder, std::string_view reason);

// A folder's path as the window writes it in its name's place, at most `width` pixels wide: in the
// largest of the window's fonts it fits in (Helv Bold 16, Helv Normal 12, Helv Narrow 8pt); when
// not even the narrowest takes it whole, the folders in the middle give way to "...", keeping the
// first and as many of the last as fit ("/home/.../share/talvo"), and a single name too long for
// the line keeps its end ("...nd_of_the_name"). What is not printable ASCII is shown as "?", one
// for each character of UTF-8.
struct FittedName {
  std::string text;
  const Font* font = nullptr;
};
FittedName FitFolderName(Screen& screen, std::string_view folder, int width);
// How wide the name may be: the window's inside less its margins.
inline constexpr int kSorryNameWidth = 278;

}  // namespace talvo
