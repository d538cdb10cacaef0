/*
 * Draws a message window over the current screen, waits, and puts the screen back.
 * SaveFailedWindow hands its text to WriteRefusedWindow, which fits the stated reason to the
 * status and sets a ten-second limit; ShowSorryWindow then does the drawing, the sound and the
 * waiting. Nothing is returned, so a caller cannot tell a key press from a timeout.
 */
#include "flow/sorry_window.h"

#include <string>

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

}  // namespace

void ShowSorryWindow(Game& g, std::string_view message, const Text& file_name, SorryWait wait) {
  // Character rows 7 to 35 and columns 22 to 59: the same place as the help window.
  g.rt.PushSaveBuffer(38, 29);
  // The 38 columns are 59 - 22 + 1 and the 29 rows 35 - 7 + 1.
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
  g.screen.SetFont(FindFontOrSystem("Helv Bold 16"));
  g.rt.DrawValueText(file_name, 87, 146);
  g.screen.SelectSystemFont();

  PlayWarning(g);
  if (wait.until_key_or_click) {
    // NextInput gets a point in time, not a length, so the wait is added to the clock.
    const uint64_t deadline = g.screen.backend().NowMs() + static_cast<uint64_t>(wait.ms);
    g.screen.NextInput(InputFilter::KeysAndPresses, deadline);
  } else {
    g.screen.WaitMs(wait.ms);
  }

  // The save buffer, pushed before anything was drawn, is popped last.
  g.rt.PopFrame();
  g.screen.CloseWindowArea(7, 22, 38, 29);
  g.rt.PopSaveBuffer();
  SetTextColor(g.screen, 0);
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

}  // namespace talvo
