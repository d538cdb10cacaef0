#include "flow/sorry_window.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "flow/sounds.h"
#include "platform/assets/assets.h"
#include "procs/text_helpers.h"

namespace talvo {

namespace {

// Must contain kFolderReason character for character, line break included, or the busy reason is
// never swapped in.
constexpr const char* kSaveFailedMessage =
    "Talvo could not save your score in the file that\r"
    "keeps it from one game to the next.\r"
    "The file is:\r"
    "\r"
    "\r"
    "\r"
    "Its folder cannot be written: it may be read-only,\r"
    "or the disk may be full.  The file still holds the\r"
    "score as it was saved before, whole and unchanged.\r"
    "\r"
    "Press a key or click to leave the game.";

// The same, while the game goes on: the score of the last save that worked is still there, and the
// next save may work (the disk freed, the other copy done with the file).
constexpr const char* kSaveRefusedInPlayMessage =
    "Talvo could not save your score in the file that\r"
    "keeps it from one game to the next.\r"
    "The file is:\r"
    "\r"
    "\r"
    "\r"
    "Its folder cannot be written: it may be read-only,\r"
    "or the disk may be full.  The file still holds the\r"
    "score as it was saved before.  Talvo tries again\r"
    "after every deal, and when you quit.\r"
    "Press a key or click to play on.";

// The start's window when the folder cannot take a save; the reason goes in its seventh line.
constexpr const char* kCannotSaveBefore =
    "Talvo cannot save in the folder that keeps your\r"
    "score and color schemes from one game to the next.\r"
    "The folder is:\r"
    "\r"
    "\r"
    "\r"
    "The system says: ";
constexpr const char* kCannotSaveAfter =
    ".\r"
    "You may play on, but your score will not be kept\r"
    "when you quit, nor any color scheme you save.\r"
    "\r"
    "Press a key or click to play on.";

// The start's window when the folder is not the player's own; the reason, begun with a capital,
// goes in its seventh line.
constexpr const char* kNotPlayersBefore =
    "Talvo will not use the folder that should keep your\r"
    "score and color schemes: others could change it.\r"
    "The folder is:\r"
    "\r"
    "\r"
    "\r";
constexpr const char* kNotPlayersAfter =
    ".\r"
    "Make it yours alone (chmod go-w, or chown it), or\r"
    "choose a folder of your own with --data-dir.\r"
    "\r"
    "Press a key or click to leave the game.";

// The fonts the name's place takes, largest first: the file names' own, then two that fit more.
constexpr const char* kNameFonts[] = {"Helv Bold 16", "Helv Normal 12", "Helv Narrow 8pt"};
// Where a file's name stands in the window (the top left corner of its text), and the window's
// width.
constexpr int kNameLeft = 87, kNameTop = 146;
constexpr int kWindowWidth = 38 * 8;

int TextWidth(Screen& screen, const Font* font, std::string_view text) {
  screen.SetFont(font);
  int width = 0;
  for (const char c : text) width += screen.CharWidth(static_cast<uint8_t>(c));
  screen.SelectSystemFont();
  return width;
}

// The window itself: the band, "Sorry", the skull, the message, the name drawn by `draw_name`,
// the warning and the wait; then the screen under it comes back.
void ShowSorry(Game& g, std::string_view message, const std::function<void()>& draw_name,
               SorryWait wait) {
  // Character rows 7 to 35 and columns 22 to 59: the same place as the help window.
  g.rt.PushSaveBuffer(38, 29);
  g.rt.PushFrame(7, 22, 35, 59);
  g.screen.OpenWindowArea(7, 22, 38, 29);

  g.screen.FillRect(3, 4, 2, 296, 33);  // the heading band
  g.screen.FillRect(0, 4, 35, 296, 2);  // and the dark rule under it

  const Font* sorry_font = FindFontOrSystem("Helv 18pt Bold");
  const Text sorry("Sorry");
  DrawTextInBox(g.screen, sorry_font, 27, 203, 13, 112,
                sorry);  // in the text colour in force: the edge
  SetTextColor(g.screen, 15);
  DrawTextInBox(g.screen, sorry_font, 28, 204, 14, 113, sorry);  // the white word over it
  SetTextColor(g.screen, 0);

  if (const Picture* skull = FindPicture("skull")) {
    g.rt.DrawPicture(*skull, 108, 44, 108 + skull->width - 1, 44 + skull->height - 1);
  }

  g.screen.SetTextAttribute(0);
  g.screen.SetFont(FindFontOrSystem("Helv Narrow 8pt"));
  g.screen.DrawText(message, 13, 112);
  draw_name();
  g.screen.SelectSystemFont();

  PlayWarning(g);
  if (wait.until_key_or_click) {
    const uint64_t deadline = wait.ms < 0
                                  ? Backend::kForever
                                  : g.screen.backend().NowMs() + static_cast<uint64_t>(wait.ms);
    g.screen.NextInput(InputFilter::KeysAndPresses, deadline);
  } else {
    g.screen.WaitMs(wait.ms);
  }

  g.rt.PopFrame();
  g.screen.CloseWindowArea(7, 22, 38, 29);
  g.rt.PopSaveBuffer();
  SetTextColor(g.screen, 0);
}

}  // namespace

void ShowSorryWindow(Game& g, std::string_view message, const Text& file_name, SorryWait wait) {
  ShowSorry(
      g, message,
      [&] {
        g.screen.SetFont(FindFontOrSystem(kNameFonts[0]));
        g.rt.DrawValueText(file_name, kNameLeft, kNameTop);
      },
      wait);
}

void WriteRefusedWindow(Game& g, std::string_view message, uint8_t status) {
  std::string text(message);
  if (status == kRecordBusy) {
    // A message without kFolderReason is shown unchanged.
    if (const size_t at = text.find(kFolderReason); at != std::string::npos)
      text.replace(at, kFolderReason.size(), kBusyReason);
  }
  SorryWait wait;
  wait.ms = 10000;
  wait.until_key_or_click = true;
  ShowSorryWindow(g, text, Text("TALVO.DAT"), wait);
}

void SaveFailedWindow(Game& g, uint8_t status) {
  WriteRefusedWindow(g, kSaveFailedMessage, status);
}

void SaveRefusedInPlayWindow(Game& g, uint8_t status) {
  WriteRefusedWindow(g, kSaveRefusedInPlayMessage, status);
}

FittedName FitFolderName(Screen& screen, std::string_view folder, int width) {
  std::string shown;
  for (const char c : folder) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character: one "?" for it all
    shown += byte >= 32 && byte <= 126 ? c : '?';
  }
  FittedName fitted;
  for (const char* name : kNameFonts) {
    fitted.font = FindFontOrSystem(name);
    fitted.text = shown;
    if (TextWidth(screen, fitted.font, shown) <= width) return fitted;
  }
  // The narrowest font, and still too long: the first folder, "...", and the last ones that fit.
  const auto fits = [&](const std::string& text) {
    return TextWidth(screen, fitted.font, text) <= width;
  };
  std::vector<std::string> parts;
  for (size_t at = 0; at <= shown.size();) {
    const size_t slash = std::min(shown.find('/', at), shown.size());
    if (slash > at) parts.push_back(shown.substr(at, slash - at));
    at = slash + 1;
  }
  const std::string root = shown.starts_with('/') ? "/" : "";
  const std::string head = parts.empty() ? root : root + parts.front();
  for (const std::string& start : {head + "/...", std::string("...")}) {
    for (size_t keep = parts.size() > 1 ? parts.size() - 1 : 0; keep >= 1; --keep) {
      std::string text = start;
      for (size_t i = parts.size() - keep; i < parts.size(); ++i) text += "/" + parts[i];
      if (fits(text)) {
        fitted.text = text;
        return fitted;
      }
    }
  }
  // One name longer than the line: its end.
  const std::string last = parts.empty() ? shown : parts.back();
  std::string text = "...";
  for (size_t from = 0; from < last.size(); ++from) {
    text = "..." + last.substr(from);
    if (fits(text)) break;
  }
  fitted.text = text;
  return fitted;
}

namespace {

// A "Sorry" window that names a folder in the file name's place, cut to fit, and stays until a key
// or a click.
void ShowFolderWindow(Game& g, std::string_view message, std::string_view folder) {
  const FittedName name = FitFolderName(g.screen, folder, kSorryNameWidth);
  SorryWait wait;
  wait.ms = -1;
  wait.until_key_or_click = true;
  ShowSorry(
      g, message,
      [&] {
        // Centred in the window, its line's middle where a file's name has it.
        const Font* file_font = FindFontOrSystem(kNameFonts[0]);
        const int x = (kWindowWidth - TextWidth(g.screen, name.font, name.text)) / 2;
        const int y = kNameTop + (file_font->line_height - name.font->line_height) / 2;
        g.screen.SetFont(name.font);
        g.screen.DrawText(name.text, x, y);
      },
      wait);
}

}  // namespace

void CannotSaveWindow(Game& g, std::string_view folder, std::string_view reason) {
  std::string message = kCannotSaveBefore;
  message += reason;
  message += kCannotSaveAfter;
  ShowFolderWindow(g, message, folder);
}

void NotPlayersFolderWindow(Game& g, std::string_view folder, std::string_view reason) {
  std::string message = kNotPlayersBefore;
  std::string sentence(reason);
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] -= 'a' - 'A';
  message += sentence;
  message += kNotPlayersAfter;
  ShowFolderWindow(g, message, folder);
}

}  // namespace talvo
