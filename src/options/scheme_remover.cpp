// The colour editor: the schemes of TALVO.DAT from record 2 on, four to a page, each with its name
// and a swatch of the three values the game shows (1 the screen background, 2 the panels, 4 the
// headings). The player picks one with the mouse or the keys, chooses "Remove" and answers "Yes",
// or leaves with "Done" or Esc. Record 1 holds the settings and is never listed.
//
// The palette has sixteen entries and the swatches need twelve of them, so this screen loads a
// palette of its own: black, white, the panel colour (title band and buttons) and the title's face
// keep the values the scheme in use gives them; the other twelve show the swatches of the page's
// four rows. The screen around the window is black, like the welcome screen's. The scheme's own
// palette comes back when the screen is left.
//
// Keys: Up and Down pick a scheme (round from the last to the first), PgUp and PgDn, Left and Right
// turn the page, Home and End go to the first and the last scheme; Tab and Shift+Tab move the
// pointer over the buttons, and Enter chooses what lies under the pointer, as a click does. Delete
// or "R" is "Remove", "D" and Esc are "Done"; in the question "Y" is "Yes", "N" and Esc are "No".
// "Remove" always asks first, with the pointer put on "No".
//
// What the options screen finds on return: the record it showed is still current, now under its new
// number (one less for every scheme removed in front of it; the end position stays the end
// position), the buffer holds what it held (the shown record, or the name "Random" after the Random
// button) and the scheme in use is the one it was. If the player removed the very record the
// options screen showed, the record that took its place becomes current (the new last record when
// it was the last one); it is read into the buffer and its scheme is put in use, so that the name
// box and the colours agree.
//
// Another copy of the game may play from the same folder and remove schemes too. The list is read
// from the file as it is on disk when the editor opens, and again with every removal; a scheme
// the player chooses that the other copy has removed meanwhile is not there to remove: the player
// is told so, and the list shows what the file holds. The record the options screen showed is
// followed by its bytes then, and counts as removed when it is gone.
#include "options/scheme_remover.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "flow/shared_elements.h"
#include "flow/sorry_window.h"
#include "flow/sounds.h"
#include "flow/welcome.h"
#include "options/color_schemes.h"
#include "platform/assets/assets.h"
#include "platform/assets/glyph_pixels.h"
#include "platform/keys.h"
#include "platform/records/layouts.h"
#include "procs/bevel_boxes.h"
#include "procs/palette_mouse.h"
#include "procs/text_helpers.h"
#include "values/value_rules.h"

namespace talvo {

namespace {

constexpr int32_t kFirstSchemeRecord = 2;  // record 1 holds the settings
constexpr int kRowsPerPage = 4;

// The palette entries of this screen.
constexpr int kBlack = 0;
constexpr int kPanel = 2;      // title band and buttons: the scheme's value 2
constexpr int kTitleFace = 8;  // the shadowed title's face: the scheme's value 4
constexpr int kWhite = 15;
// The entries of each row's three swatches, and which of a scheme's five values each one shows.
constexpr std::array<std::array<int, 3>, kRowsPerPage> kSwatchEntries{
    {{1, 3, 4}, {5, 6, 7}, {9, 10, 11}, {12, 13, 14}}};
constexpr std::array<int, 3> kShownValues{0, 1, 3};  // C_NUM[1], C_NUM[2], C_NUM[4]

// The window: the welcome screen's frame, title band and white inside.
constexpr Rect kWindow{100, 23, 539, 327};
constexpr Rect kTitleBand{108, 31, 531, 62};
constexpr Rect kInside{112, 68, 528, 319};
constexpr int kTitleTop = 37, kTitleBottom = 60;
constexpr int kInstructionsLeft = 127, kInstructionsTop = 74;

// The list: a sunken well with four rows.
constexpr Rect kWell{124, 100, 515, 229};
constexpr int kRowLeft = 128, kRowRight = 511, kRowTop = 104, kRowStep = 31, kRowHeight = 29;
constexpr int kMarkerX = 134, kNameX = 146;
// The swatches stay left of x 480, where the "Sorry" window ends: while it is up, the screen
// around it shows only colours that both palettes give alike.
constexpr int kSwatchLeft = 340, kSwatchStep = 48, kSwatchWidth = 40;

// Below the list: the page line with its two arrows, a message line, the buttons and a key hint.
constexpr Rect kPreviousPage{124, 234, 151, 252};
constexpr Rect kNextPage{488, 234, 515, 252};
constexpr Rect kPageLine{152, 234, 487, 252};
constexpr Rect kMessageLine{116, 256, 524, 270};
constexpr Rect kLeftButton{213, 276, 294, 294};   // "Remove", "Yes"
constexpr Rect kRightButton{345, 276, 426, 294};  // "Done", "No"
constexpr Rect kOnlyButton{279, 276, 360, 294};   // "Done" when there is nothing to remove
constexpr int kHintTop = 303;
constexpr Rect kLowerPart{116, 232, 524, 316};

constexpr const char* kTitleFontName = "Gilligan 18 N";
constexpr const char* kSmallFontName = "Helv Narrow 8pt";
constexpr const char* kMarker = "\x10";  // the system font's right-pointing triangle

// Two lines of text above the list.
constexpr std::array<const char*, 2> kInstructions{
    "Choose a saved color scheme, then \"Remove\" to take it",
    "off the list.  The first scheme keeps your settings."};
constexpr const char* kNothingToRemove = "No saved schemes to remove.";
// The keys, as the moment offers them, in small letters at the foot of the window.
constexpr const char* kListKeys = "Arrow keys choose a scheme,  Del removes it,  Esc leaves.";
constexpr const char* kQuestionKeys = "Y removes the scheme,  N or Esc keeps it.";
constexpr const char* kLeaveKey = "Esc leaves.";

constexpr const char* kRemoveFailedMessage =
    "Talvo could not remove the color scheme from the\r"
    "file that keeps the schemes.\r"
    "The file is:\r"
    "\r"
    "\r"
    "\r"
    "Its folder cannot be written: it may be read-only,\r"
    "or the disk may be full.  The file still holds all\r"
    "its schemes, whole and unchanged.\r"
    "\r"
    "Press a key or click to go on.";

// The scheme chosen was removed by another copy of the game while this one showed it.
constexpr const char* kRemovedElsewhereMessage =
    "Another copy of Talvo, playing from this folder,\r"
    "has already removed that color scheme from the\r"
    "file that keeps the schemes.  The file is:\r"
    "\r"
    "\r"
    "\r"
    "The list now shows the schemes as the file holds\r"
    "them.  Nothing else was removed.\r"
    "\r"
    "\r"
    "Press a key or click to go on.";

struct Scheme {
  int32_t record = 0;
  std::string name;
  std::array<int16_t, kSchemeColors> colors{};
};

// What lies under a point: a row of the page, a page arrow, or one of the two buttons.
enum class Spot { None, Row, PreviousPage, NextPage, LeftButton, RightButton };
struct Hit {
  Spot spot = Spot::None;
  int row = 0;  // for Spot::Row: 0 .. kRowsPerPage - 1 on the page
};

class SchemeRemover {
 public:
  explicit SchemeRemover(Game& g) : g_(g), s_(g.s) {}

  void Run() {
    Enter();
    while (!leaving_) {
      MouseEnable(g_.screen, 2);
      const InputResult in = g_.rt.WaitForInput(false, false);
      input_.KeyScan = static_cast<int16_t>(in.key_scan);
      input_.KeyChar = static_cast<int16_t>(in.key_char);
      input_.MouseButtons = static_cast<int16_t>(in.mouse_buttons);
      input_.MouseX = static_cast<int16_t>(in.mouse_x);
      input_.MouseY = static_cast<int16_t>(in.mouse_y);
      if (input_.MouseButtons == 1 || input_.MouseButtons == 2) {
        Choose(HitAt(input_.MouseX, input_.MouseY));
      } else {
        TakeKey();
      }
    }
    Leave();
  }

 private:
  // --- Entering and leaving ------------------------------------------------------------------

  void Enter() {
    shown_record_ = s_.core.DatRecordNo;
    shown_buffer_ = s_.core.DatFile.Buffer();
    text_color_ = static_cast<int16_t>(g_.screen.TextColor());
    int32_t end = g_.rt.MoveToRecord(s_.core.DatFile, RecordMove::End);
    // Past the last record (the player browsed beyond it) the buffer still holds the last one.
    shown_at_end_ = shown_record_ >= end;
    shown_bytes_ = s_.core.DatFile.RecordBytes(shown_at_end_ ? end - 1 : shown_record_);

    // What other copies of the game saved or removed since this one last read the file.
    const std::vector<std::vector<uint8_t>> before = AllRecords();
    if (g_.rt.RefreshRecordFile(s_.core.DatFile) == kRecordDone && AllRecords() != before)
      FollowShownRecord();
    ReadSchemes();
    end = g_.rt.MoveToRecord(s_.core.DatFile, RecordMove::End);
    // The scheme the options screen shows is picked first, when it is one of the list.
    if (shown_record_ >= kFirstSchemeRecord && shown_record_ < end) {
      selected_ = shown_record_ - kFirstSchemeRecord;
    }
    page_ = selected_ / kRowsPerPage;

    LoadPagePalette();
    DrawWindow();
    DrawList();
    DrawLowerPart();
    MouseLimit(g_.screen, static_cast<int16_t>(kWindow.bottom), static_cast<int16_t>(kWindow.right),
               static_cast<int16_t>(kWindow.top), static_cast<int16_t>(kWindow.left));
    if (schemes_.empty()) {
      PointAt(kOnlyButton);
    } else {
      PointAt(RowBox(selected_ % kRowsPerPage));
    }
    g_.rt.NewScreen();
  }

  // The records of the file as this copy holds them.
  std::vector<std::vector<uint8_t>> AllRecords() const {
    std::vector<std::vector<uint8_t>> records;
    for (int32_t r = 1; r <= s_.core.DatFile.Count(); ++r)
      records.push_back(s_.core.DatFile.RecordBytes(r));
    return records;
  }

  // The schemes, record 2 to the last.
  void ReadSchemes() {
    schemes_.clear();
    const int32_t end = g_.rt.MoveToRecord(s_.core.DatFile, RecordMove::End);
    for (int32_t r = kFirstSchemeRecord; r < end; ++r) {
      g_.rt.MoveToRecord(s_.core.DatFile, RecordMove::To, r);
      s_.core.DatStatus = g_.rt.ReloadRecord(s_.core.DatFile);
      Scheme scheme;
      scheme.record = r;
      scheme.name = s_.core.DatFile.GetText(kFieldCName);
      for (int i = 0; i < kSchemeColors; ++i)
        scheme.colors[i] = s_.core.DatFile.GetInt(kFieldCNum, i);
      schemes_.push_back(std::move(scheme));
    }
    if (selected_ >= static_cast<int>(schemes_.size())) {
      selected_ = schemes_.empty() ? 0 : static_cast<int>(schemes_.size()) - 1;
    }
    page_ = selected_ / kRowsPerPage;
  }

  // After the records were read again with changes another copy made: the record the options
  // screen showed, found by its bytes (at its number or before it, as records only move up). The
  // settings record keeps its number; past the last record stays past the last one.
  void FollowShownRecord() {
    const int32_t count = s_.core.DatFile.Count();
    if (shown_removed_ || shown_record_ < kFirstSchemeRecord) return;
    int32_t found = 0;
    for (int32_t m = std::min(shown_at_end_ ? count : shown_record_, count); m >= 1; --m) {
      if (s_.core.DatFile.RecordBytes(m) == shown_bytes_) {
        found = m;
        break;
      }
    }
    if (shown_at_end_) {
      shown_record_ = count + 1;
      shown_removed_ = found == 0;
    } else if (found != 0) {
      shown_record_ = found;
    } else {
      shown_removed_ = true;
    }
  }

  void Leave() {
    g_.screen.HideFocus();
    MouseUnlimit(g_.screen);
    const int32_t count = g_.rt.MoveToRecord(s_.core.DatFile, RecordMove::End) - 1;
    if (shown_removed_) {
      if (shown_record_ > count) shown_record_ = count;
      s_.core.DatRecordNo = g_.rt.MoveToRecord(s_.core.DatFile, RecordMove::To, shown_record_);
      s_.core.DatStatus = g_.rt.ReloadRecord(s_.core.DatFile);
      LoadSchemeColors(g_);
    } else {
      s_.core.DatRecordNo = g_.rt.MoveToRecord(s_.core.DatFile, RecordMove::To, shown_record_);
      s_.core.DatFile.SetBuffer(shown_buffer_);
      ApplySchemePalette(g_);
    }
    SetTextColor(g_.screen, text_color_);
  }

  // --- Input ---------------------------------------------------------------------------------

  // Esc and the right-hand button ("No" while asking, "Done" otherwise): the question is answered
  // no, or the editor is left.
  void Back() {
    PlayClick(g_);
    if (asking_) {
      Cancel();
    } else {
      leaving_ = true;
    }
  }

  void TakeKey() {
    const int scan = input_.KeyScan, ch = input_.KeyChar;
    const bool tab = ch == kCharTab;
    const bool back_tab = ch == 0 && scan == kScanTab;
    if (ch == kCharEsc) {
      Back();
      return;
    }
    if (ch == kCharEnter || ch == ' ') {
      Choose(HitAt(input_.MouseX, input_.MouseY));
      return;
    }
    if (tab || back_tab) {
      TabTo(tab ? 1 : -1);
      return;
    }
    const int letter = (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch;
    if (asking_) {
      if (ch == 0 && (scan == kScanLeft || scan == kScanRight)) {
        PointAt(scan == kScanLeft ? kLeftButton : kRightButton);
        g_.screen.ShowFocus(scan == kScanLeft ? kLeftButton : kRightButton);
      } else if (letter == 'Y') {
        PlayClick(g_);
        Confirm();
      } else if (letter == 'N') {
        PlayClick(g_);
        Cancel();
      }
      return;
    }
    if (letter == 'D') {
      PlayClick(g_);
      leaving_ = true;
      return;
    }
    if (schemes_.empty()) return;
    const int last = static_cast<int>(schemes_.size()) - 1;
    if (letter == 'R' || (ch == 0 && scan == kScanDelete)) {
      PlayClick(g_);
      Ask();
      return;
    }
    if (ch != 0) return;
    switch (scan) {
      case kScanUp:
        Pick(selected_ == 0 ? last : selected_ - 1, true);
        break;
      case kScanDown:
        Pick(selected_ == last ? 0 : selected_ + 1, true);
        break;
      case kScanHome:
        Pick(0, true);
        break;
      case kScanEnd:
        Pick(last, true);
        break;
      case kScanPgUp:
      case kScanLeft:
        TurnPage(-1);
        break;
      case kScanPgDn:
      case kScanRight:
        TurnPage(1);
        break;
      default:
        break;
    }
  }

  Hit HitAt(int x, int y) const {
    Hit hit;
    if (asking_) {
      if (kLeftButton.Contains(x, y)) hit.spot = Spot::LeftButton;
      if (kRightButton.Contains(x, y)) hit.spot = Spot::RightButton;
      return hit;
    }
    if (schemes_.empty()) {
      if (kOnlyButton.Contains(x, y)) hit.spot = Spot::RightButton;
      return hit;
    }
    for (int row = 0; row < RowsOnPage(); ++row) {
      if (RowBox(row).Contains(x, y)) {
        hit.spot = Spot::Row;
        hit.row = row;
      }
    }
    if (Pages() > 1 && kPreviousPage.Contains(x, y)) hit.spot = Spot::PreviousPage;
    if (Pages() > 1 && kNextPage.Contains(x, y)) hit.spot = Spot::NextPage;
    if (kLeftButton.Contains(x, y)) hit.spot = Spot::LeftButton;
    if (kRightButton.Contains(x, y)) hit.spot = Spot::RightButton;
    return hit;
  }

  // A click, or Enter on what the pointer stands on.
  void Choose(const Hit& hit) {
    if (hit.spot != Spot::None) g_.screen.HideFocus();  // the keys start again from the first
    switch (hit.spot) {
      case Spot::None:
        return;
      case Spot::Row: {
        PlayClick(g_);
        Pick(page_ * kRowsPerPage + hit.row, false);
        return;
      }
      case Spot::PreviousPage:
        TurnPage(-1);
        return;
      case Spot::NextPage:
        TurnPage(1);
        return;
      case Spot::LeftButton:
        PlayClick(g_);
        if (asking_) {
          Confirm();
        } else {
          Ask();
        }
        return;
      case Spot::RightButton:
        Back();
        return;
    }
  }

  // The pointer over the buttons, one after the other: the two buttons, then the page arrows.
  void TabTo(int step) {
    std::vector<Rect> stops;
    if (asking_) {
      stops = {kLeftButton, kRightButton};
    } else if (schemes_.empty()) {
      stops = {kOnlyButton};
    } else {
      stops = {kLeftButton, kRightButton};
      if (Pages() > 1) {
        stops.push_back(kPreviousPage);
        stops.push_back(kNextPage);
      }
    }
    const int n = static_cast<int>(stops.size());
    if (tab_stop_ < 0 || tab_stop_ >= n) {
      tab_stop_ = step > 0 ? 0 : n - 1;
    } else {
      tab_stop_ = ((tab_stop_ + step) % n + n) % n;
    }
    PointAt(stops[tab_stop_]);
    g_.screen.ShowFocus(stops[tab_stop_]);
  }

  void PointAt(const Rect& box) {
    input_.MouseX = MidStored(box.left, box.right);
    input_.MouseY = MidStored(box.top, box.bottom);
    MouseMoveTo(g_.screen, input_.MouseX, input_.MouseY);
  }

  // --- What the player does ------------------------------------------------------------------

  // Another scheme picked; the page follows it. From the keys the pointer goes to its row.
  void Pick(int index, bool point) {
    const int old = selected_;
    selected_ = index;
    const bool had_message = !message_.empty();
    message_.clear();
    if (index / kRowsPerPage != page_) {
      page_ = index / kRowsPerPage;
      LoadPagePalette();
      DrawList();
      DrawLowerPart();
    } else {
      DrawRow(old % kRowsPerPage);
      DrawRow(index % kRowsPerPage);
      if (had_message) DrawLowerPart();
    }
    if (point) PointAt(RowBox(index % kRowsPerPage));
  }

  // The page before or after, the same row picked on it (or its last row).
  void TurnPage(int step) {
    const int page = page_ + step;
    if (page < 0 || page >= Pages()) return;
    PlayClick(g_);
    message_.clear();
    page_ = page;
    selected_ = page * kRowsPerPage + selected_ % kRowsPerPage;
    if (selected_ >= static_cast<int>(schemes_.size())) {
      selected_ = static_cast<int>(schemes_.size()) - 1;
    }
    LoadPagePalette();
    DrawList();
    DrawLowerPart();
  }

  void Ask() {
    if (schemes_.empty()) return;
    asking_ = true;
    tab_stop_ = -1;
    g_.screen.HideFocus();
    message_ = "Remove \"" + schemes_[selected_].name + "\"?";
    DrawLowerPart();
    // "Yes" stands where "Remove" stood: the second press of a double click, or a "y" typed
    // ahead, answers nothing.
    g_.rt.NewScreen(Screen::TypeAhead::Drop);
    PlayAlertBeep(g_);
    PointAt(kRightButton);  // "No": Enter alone removes nothing
  }

  void Cancel() {
    asking_ = false;
    tab_stop_ = -1;
    g_.screen.HideFocus();
    message_.clear();
    DrawLowerPart();
    PointAt(kLeftButton);
    g_.rt.NewScreen();
  }

  void Confirm() {
    asking_ = false;
    tab_stop_ = -1;
    g_.screen.HideFocus();
    const Scheme scheme = schemes_[selected_];
    if (scheme.record < kFirstSchemeRecord) return;  // the settings record stays, whatever happens
    std::vector<std::vector<uint8_t>> expected = AllRecords();
    expected.erase(expected.begin() + (scheme.record - 1));
    s_.core.DatStatus = g_.rt.RemoveRecord(s_.core.DatFile, scheme.record);
    if (s_.core.DatStatus == kRecordStale) {
      // Another copy removed it first: the list becomes what the file holds.
      ApplySchemePalette(g_);
      WriteRefusedWindow(g_, kRemovedElsewhereMessage);
      FollowShownRecord();
      ReadSchemes();
      message_ = "\"" + scheme.name + "\" was already removed.";
      LoadPagePalette();
      DrawList();
      DrawLowerPart();
      PointAt(schemes_.empty() ? kOnlyButton : kLeftButton);
      g_.rt.NewScreen();
      return;
    }
    if (s_.core.DatStatus != kRecordDone) {
      // The file is as it was; so is the list. The "Sorry" window needs the scheme's colours.
      ApplySchemePalette(g_);
      WriteRefusedWindow(g_, kRemoveFailedMessage, s_.core.DatStatus);
      LoadPagePalette();
      message_ = "Nothing was removed.";
      DrawLowerPart();
      PointAt(kLeftButton);
      g_.rt.NewScreen();
      return;
    }

    if (AllRecords() == expected) {
      // The record numbers after it move up one, the shown record's too. Past the last record the
      // options screen shows the last one, so removing that one removes what it shows.
      if (scheme.record == shown_record_ || (shown_at_end_ && scheme.record == shown_record_ - 1)) {
        shown_removed_ = true;
      }
      if (scheme.record < shown_record_) --shown_record_;
      schemes_.erase(schemes_.begin() + selected_);
      for (size_t i = selected_; i < schemes_.size(); ++i) --schemes_[i].record;
      if (selected_ >= static_cast<int>(schemes_.size()) && selected_ > 0) --selected_;
      page_ = selected_ / kRowsPerPage;
    } else {
      // Another copy changed the file too: the list is read again, and the shown record found.
      if (scheme.record == shown_record_ || (shown_at_end_ && scheme.record == shown_record_ - 1)) {
        shown_removed_ = true;
      } else {
        FollowShownRecord();
      }
      ReadSchemes();
    }

    message_ = "\"" + scheme.name + "\" has been removed.";
    LoadPagePalette();
    DrawList();
    DrawLowerPart();
    PointAt(schemes_.empty() ? kOnlyButton : kLeftButton);
    g_.rt.NewScreen();
  }

  // --- Drawing -------------------------------------------------------------------------------

  int Pages() const {
    return (static_cast<int>(schemes_.size()) + kRowsPerPage - 1) / kRowsPerPage;
  }

  int RowsOnPage() const {
    const int left = static_cast<int>(schemes_.size()) - page_ * kRowsPerPage;
    return left < kRowsPerPage ? left : kRowsPerPage;
  }

  static Rect RowBox(int row) {
    const int top = kRowTop + row * kRowStep;
    return Rect{kRowLeft, top, kRowRight, top + kRowHeight - 1};
  }

  // The screen's palette: the fixed entries from the scheme in use, the page's swatches.
  void LoadPagePalette() {
    std::array<int16_t, 16> values{};
    values.fill(63);
    values[kBlack] = 0;
    values[kPanel] = s_.core.SchemeColor2;
    values[kTitleFace] = s_.core.SchemeColor4;
    values[kWhite] = 63;
    for (int row = 0; row < RowsOnPage(); ++row) {
      const Scheme& scheme = schemes_[page_ * kRowsPerPage + row];
      for (int k = 0; k < 3; ++k) {
        values[kSwatchEntries[row][k]] = scheme.colors[kShownValues[k]];
      }
    }
    SetEgaPalette(g_.screen, values, s_.core.PaletteStatus);
  }

  void DrawWindow() {
    DrawWelcomeFrame(g_);  // the window: the welcome screen's frame, title band and board

    static const Font* const title_font = FindFontOrSystem(kTitleFontName);
    const Text Title("C O L O R   E D I T O R");
    const int width = TextWidth(*title_font, Title.view());
    const int16_t left = StoreInteger(MidStored(kTitleBand.left, kTitleBand.right) - width / 2.0);
    s_.draw.SetOuter(Rect{left, kTitleTop, StoreInteger(left + width + 2.0), kTitleBottom});
    DrawShadowedTitle(g_, Title);

    SetTextColor(g_.screen, kBlack);
    static const Font* const caption_font = FindFontOrSystem(kCaptionFontName);
    for (size_t line = 0; line < kInstructions.size(); ++line) {
      const int top = kInstructionsTop + 12 * static_cast<int>(line);
      DrawTextInBox(g_.screen, caption_font, static_cast<int16_t>(top + 11),
                    static_cast<int16_t>(kInside.right), static_cast<int16_t>(top),
                    static_cast<int16_t>(kInstructionsLeft), Text(kInstructions[line]));
    }
  }

  void DrawList() {
    DrawBevelBox(g_.screen, kWell.left, kWell.top, kWell.right, kWell.bottom,
                 {.outline = 1,
                  .style = 1,
                  .depth = 2,
                  .outline_color = kBlack,
                  .fill_color = kWhite,
                  .shadow_color = kPanel,
                  .light_color = kWhite,
                  .corners = 0});
    if (schemes_.empty()) {
      SetTextColor(g_.screen, kBlack);
      DrawCenteredCaption(g_.screen, kWell.left, kWell.top, kWell.right, kWell.bottom,
                          Text(kNothingToRemove), 0, 0);
      return;
    }
    for (int row = 0; row < RowsOnPage(); ++row) DrawRow(row);
  }

  void DrawRow(int row) {
    const int index = page_ * kRowsPerPage + row;
    const Rect box = RowBox(row);
    g_.screen.FillBox(kWhite, box);
    if (index >= static_cast<int>(schemes_.size())) return;
    const Scheme& scheme = schemes_[index];
    const bool picked = index == selected_;

    // The scheme picked: a black frame two pixels wide and the marker.
    if (picked) {
      Rect frame = box;
      DrawBoxEdges(g_.screen, frame, kBlack, kBlack);
      ShrinkBox(frame);
      DrawBoxEdges(g_.screen, frame, kBlack, kBlack);
      SetTextColor(g_.screen, kBlack);
      DrawTextInBox(g_.screen, nullptr, static_cast<int16_t>(box.bottom),
                    static_cast<int16_t>(kNameX), static_cast<int16_t>(box.top + 10),
                    static_cast<int16_t>(kMarkerX), Text(kMarker));
    }

    SetTextColor(g_.screen, kBlack);
    static const Font* const caption_font = FindFontOrSystem(kCaptionFontName);
    DrawTextInBox(g_.screen, caption_font, static_cast<int16_t>(box.bottom - 2),
                  static_cast<int16_t>(kSwatchLeft - 6), static_cast<int16_t>(box.top + 8),
                  static_cast<int16_t>(kNameX), Text(scheme.name));

    for (int k = 0; k < 3; ++k) {
      const int left = kSwatchLeft + k * kSwatchStep;
      const Rect swatch{left, box.top + 5, left + kSwatchWidth - 1, box.bottom - 5};
      DrawBoxEdges(g_.screen, swatch, kBlack, kBlack);
      Rect inside = swatch;
      ShrinkBox(inside);
      g_.screen.FillBox(kSwatchEntries[row][k], inside);
    }
  }

  void DrawButton(const Rect& box, const char* caption) {
    DrawBevelBox(g_.screen, box.left, box.top, box.right, box.bottom,
                 {.outline = 1,
                  .style = 1,
                  .depth = 1,
                  .outline_color = kBlack,
                  .fill_color = kPanel,
                  .shadow_color = kWhite,
                  .light_color = kBlack,
                  .corners = 0});
    SetTextColor(g_.screen, kBlack);
    DrawCenteredCaption(g_.screen, box.left, box.top, box.right, box.bottom, Text(caption), 0, 0);
  }

  // The page line, the message and the buttons, as the moment wants them.
  void DrawLowerPart() {
    g_.screen.FillBox(kWhite, kLowerPart);
    SetTextColor(g_.screen, kBlack);
    if (!asking_ && Pages() > 1) {
      DrawButton(kPreviousPage, "<");
      DrawButton(kNextPage, ">");
      const std::string page =
          "Page " + std::to_string(page_ + 1) + " of " + std::to_string(Pages());
      SetTextColor(g_.screen, kBlack);
      DrawCenteredCaption(g_.screen, kPageLine.left, kPageLine.top, kPageLine.right,
                          kPageLine.bottom, Text(page), 0, 0);
    }
    if (!message_.empty()) {
      SetTextColor(g_.screen, kBlack);
      DrawCenteredCaption(g_.screen, kMessageLine.left, kMessageLine.top, kMessageLine.right,
                          kMessageLine.bottom, Text(message_), 0, 0);
    }
    const char* keys = kListKeys;
    if (asking_) {
      DrawButton(kLeftButton, "Yes");
      DrawButton(kRightButton, "No");
      keys = kQuestionKeys;
    } else if (schemes_.empty()) {
      DrawButton(kOnlyButton, "Done");
      keys = kLeaveKey;
    } else {
      DrawButton(kLeftButton, "Remove");
      DrawButton(kRightButton, "Done");
    }
    static const Font* const small_font = FindFontOrSystem(kSmallFontName);
    SetTextColor(g_.screen, kBlack);
    DrawTextInBox(
        g_.screen, small_font, static_cast<int16_t>(kLowerPart.bottom),
        static_cast<int16_t>(kLowerPart.right), kHintTop,
        StoreInteger(MidStored(kInside.left, kInside.right) - TextWidth(*small_font, keys) / 2.0),
        Text(keys));
  }

  Game& g_;
  GameState& s_;
  // The last input; the pointer's place also where the Tab key moved it.
  struct {
    int16_t KeyScan = 0, KeyChar = 0, MouseButtons = 0, MouseX = 0, MouseY = 0;
  } input_;
  std::vector<Scheme> schemes_;
  int selected_ = 0;  // index into schemes_
  int page_ = 0;
  bool asking_ = false;
  bool leaving_ = false;
  int tab_stop_ = -1;
  std::string message_;

  int32_t shown_record_ = 0;  // the record the options screen shows, under its number of the moment
  bool shown_removed_ = false;
  bool shown_at_end_ = false;          // the options screen stood past the last record
  std::vector<uint8_t> shown_buffer_;  // the record buffer as the options screen left it
  std::vector<uint8_t> shown_bytes_;   // the record it showed, as it was then
  int16_t text_color_ = 0;
};

}  // namespace

void RunSchemeRemover(Game& g) {
  SchemeRemover remover(g);
  remover.Run();
}

}  // namespace talvo
