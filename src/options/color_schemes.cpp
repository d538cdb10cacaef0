#include "options/color_schemes.h"

#include <array>
#include <string>
#include <string_view>

#include "flow/sorry_window.h"
#include "flow/sounds.h"
#include "platform/assets/assets.h"
#include "platform/records/layouts.h"
#include "procs/line_editor.h"
#include "procs/palette_mouse.h"
#include "procs/random_numbers.h"
#include "procs/text_helpers.h"
#include "values/value_rules.h"

namespace talvo {

void ApplySchemePalette(Game& g) {
  const GameState& s = g.s;
  SetEgaPalette(g.screen,
                {0, s.core.SchemeColor1, s.core.SchemeColor2, s.core.SchemeColor2, 4, 0, 63, 63,
                 s.core.SchemeColor4, 63, 0, 63, s.core.SchemeColor1, s.core.SchemeColor2, 62, 63},
                g.s.core.PaletteStatus);
}

namespace {

constexpr const char* kNameFontName = "Helv Narrow 8pt";
constexpr const char* kSelectorPictureName = "scheme_selector";

// The longest name a scheme may have; its field keeps one character more.
constexpr int16_t kMaxNameChars = 20;

// The generator seeds itself from the clock every 50 draws. When the clock has not moved on, the
// same 50 draws come again, and for a few seeds none of them makes five different non-zero
// values. After this many tries (two reseeds) we let one clock tick pass so that the next seed is
// another one.
constexpr int kTriesBeforeTick = 20;
constexpr int kOneTickMs = 55;

bool AnyZeroOrTwoEqual(const EditorValues& e) {
  const int16_t c1 = e.NewColor1, c2 = e.NewColor2, c3 = e.NewColor3, c4 = e.NewColor4,
                c5 = e.NewColor5;
  return Cond(c1 == c2)
      .Or(c1 == c3)
      .Or(c1 == c4)
      .Or(c1 == c5)
      .Or(c2 == c3)
      .Or(c2 == c4)
      .Or(c2 == c5)
      .Or(c3 == c4)
      .Or(c3 == c5)
      .Or(c4 == c5)
      .Or(c1 == 0)
      .Or(c2 == 0)
      .Or(c3 == 0)
      .Or(c4 == 0)
      .Or(c5 == 0)
      .value();
}

// The editor on the name box's lower line, in the name box's colour: it clears its line in the
// window background colour, which is put back afterwards. The line is cleared in colour 3, which
// every scheme shows exactly like the box's 2: the editor's bar inverts the line, and 2 inverted is
// 13, which the schemes show like 2 again, so on a line of 2 the bar could not be seen; 3 inverted
// is 12, the scheme's first colour.
void EditName(Game& g, Text& name) {
  const WindowColors before = g.screen.GetWindowColors();
  WindowColors colors = before;
  colors[kWinBackground] = 3;
  g.screen.SetWindowColors(colors);
  name.clear();
  uint8_t result = 0;  // Enter keeps what was typed, Esc an empty name: either is saved
  EditLine(g.screen, FindFontOrSystem(kNameFontName), 282, 562, 270, 442, name, result);
  WindowColors after = g.screen.GetWindowColors();
  after[kWinBackground] = before[kWinBackground];
  g.screen.SetWindowColors(after);
}

// "Text too big!" for two seconds in a small window over the name box (character rows 29 to 33,
// columns 51 to 74); the screen under it comes back.
void ShowNameTooLong(Game& g) {
  constexpr int kTop = 29, kLeft = 51, kBottom = 33, kRight = 74;
  constexpr int kCols = kRight - kLeft + 1, kRows = kBottom - kTop + 1;
  g.rt.PushSaveBuffer(kCols, kRows);
  g.rt.PushFrame(kTop, kLeft, kBottom, kRight);
  g.screen.OpenWindowArea(kTop, kLeft, kCols, kRows);
  PlayAlertBeep(g);
  g.screen.SetTextAttribute(0);
  g.screen.SetFont(FindFontOrSystem(kNameFontName));
  g.screen.DrawText("Text too big!  Please limit\r     to 20 characters!", 32, 12);
  g.screen.SelectSystemFont();
  g.screen.WaitMs(2000);
  g.rt.PopFrame();
  g.screen.CloseWindowArea(kTop, kLeft, kCols, kRows);
  g.rt.PopSaveBuffer();
}

constexpr const char* kSchemeNotSavedMessage =
    "Talvo could not save your color scheme in the file\r"
    "that keeps the schemes.\r"
    "The file is:\r"
    "\r"
    "\r"
    "\r"
    "Its folder cannot be written: it may be read-only,\r"
    "or the disk may be full.  The file still holds the\r"
    "schemes saved before, whole and unchanged.\r"
    "\r"
    "Press a key or click to go on.";

}  // namespace

// The scheme selector: the name box between the two arrows.
void DrawSchemeSelector(Game& g) {
  if (const Picture* selector = FindPicture(kSelectorPictureName)) {
    g.rt.DrawPicture(*selector, 413, 253, 588, 284);
  }
}

void LoadSchemeColors(Game& g) {
  GameState& s = g.s;
  s.core.SchemeColor1 = s.core.DatFile.GetInt(kFieldCNum, 0);
  s.core.SchemeColor2 = s.core.DatFile.GetInt(kFieldCNum, 1);
  s.core.SchemeColor3 = s.core.DatFile.GetInt(kFieldCNum, 2);
  s.core.SchemeColor4 = s.core.DatFile.GetInt(kFieldCNum, 3);
  s.core.SchemeColor5 = s.core.DatFile.GetInt(kFieldCNum, 4);
  ApplySchemePalette(g);
}

void RandomScheme(Game& g) {
  GameState& s = g.s;
  ClearWorkValues(g.s);
  int tries = 0;
  while (AnyZeroOrTwoEqual(s.editor)) {
    if (tries == kTriesBeforeTick) {
      g.screen.WaitMs(kOneTickMs);
      tries = 0;
    }
    ++tries;
    RandomUpTo(g.ForProcs(), 63, s.editor.NewColor1);
    RandomUpTo(g.ForProcs(), 63, s.editor.NewColor2);
    RandomUpTo(g.ForProcs(), 63, s.editor.NewColor3);
    RandomUpTo(g.ForProcs(), 63, s.editor.NewColor4);
    RandomUpTo(g.ForProcs(), 63, s.editor.NewColor5);
  }
  s.core.SchemeColor1 = s.editor.NewColor1;
  s.core.SchemeColor2 = s.editor.NewColor2;
  s.core.SchemeColor3 = s.editor.NewColor3;
  s.core.SchemeColor4 = s.editor.NewColor4;
  s.core.SchemeColor5 = s.editor.NewColor5;
  ApplySchemePalette(g);
}

void AskSchemeName(Game& g) {
  GameState& s = g.s;
  g.screen.FillBox(2, Rect{437, 259, 567, 279});
  DrawTextInBox(g.screen, FindFontOrSystem(kNameFontName), 268, 561, 261, 444,
                Text("Please enter a name:"));

  // The name is typed into a text of its own and measured there: the record's field would cut a
  // name that is too long to the 21 characters it holds.
  Text name;
  s.core.DatFile.SetText(kFieldCName, "");
  EditName(g, name);
  int16_t NameLength = 0;
  TextLength(name, NameLength);
  while (NameLength >= kMaxNameChars + 1) {
    ShowNameTooLong(g);
    EditName(g, name);
    TextLength(name, NameLength);
  }
  s.core.DatFile.SetText(kFieldCName, name.view());
}

void SaveScheme(Game& g) {
  GameState& s = g.s;
  // What the buffer shows now, to be put back if the disk refuses the new record.
  const int32_t shown_record = s.core.DatRecordNo;
  const std::vector<uint8_t> shown_buffer = s.core.DatFile.Buffer();

  s.core.DatRecordNo = g.rt.MoveToRecord(s.core.DatFile, RecordMove::End);
  s.core.DatFile.SetInt(kFieldCNum, s.core.SchemeColor1, 0);
  s.core.DatFile.SetInt(kFieldCNum, s.core.SchemeColor2, 1);
  s.core.DatFile.SetInt(kFieldCNum, s.core.SchemeColor3, 2);
  s.core.DatFile.SetInt(kFieldCNum, s.core.SchemeColor4, 3);
  s.core.DatFile.SetInt(kFieldCNum, s.core.SchemeColor5, 4);
  AskSchemeName(g);
  // The editor read only keys: the clicks made while the name was typed meant nothing, and the
  // options screen takes none of them.
  g.rt.NewScreen();
  s.core.DatStatus = g.rt.AppendRecord(s.core.DatFile);
  if (s.core.DatStatus == kRecordDone) {
    s.core.DatRecordNo = s.core.DatFile.Position();  // the new last record
  } else {
    // The player is told, and everything is as it was before "Save Color": the same record
    // current, its name in the name box; the scheme on the screen stays in use.
    const int16_t text_color = static_cast<int16_t>(g.screen.TextColor());
    WriteRefusedWindow(g, kSchemeNotSavedMessage, s.core.DatStatus);
    SetTextColor(g.screen, text_color);
    s.core.DatRecordNo = g.rt.MoveToRecord(s.core.DatFile, RecordMove::To, shown_record);
    s.core.DatFile.SetBuffer(shown_buffer);
  }
  DrawSchemeSelector(g);
}

void BrowseSchemes(Game& g, bool forward) {
  GameState& s = g.s;
  s.core.DatRecordNo =
      g.rt.MoveToRecord(s.core.DatFile, forward ? RecordMove::Next : RecordMove::Previous);
  s.core.DatStatus = g.rt.ReloadRecord(s.core.DatFile);
  LoadSchemeColors(g);
}

}  // namespace talvo
