// The runtime services the game's procedures call: record files, lists, panels of buttons, keyboard
// and mouse input, nested frames and windows, save buffers, pictures and numbers as text. It sits
// on the screen driver (Screen) and knows nothing of the window system underneath.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/record_file.h"
#include "platform/screen/screen.h"
#include "values/panel_choice.h"
#include "values/value_rules.h"

namespace talvo {

// A button of a panel: its box relative to the panel's position, and an optional hot key (a
// character, matched without regard to case; 0 = none).
struct PanelButton {
  std::string_view name;
  int x = 0, y = 0, width = 0, height = 0;
  int hot_key = 0;
};

// A panel object: a named set of buttons that RunPanel waits on.
struct Panel {
  std::string_view name;
  std::vector<PanelButton> buttons;
};

enum class RecordMove { First, Next, Previous, End, To };

// What WaitForInput gives: for a key its scan and character codes, and (unless keys-only) the
// pointer's position with no buttons; for a click the buttons and where it was.
struct InputResult {
  bool got = false;  // false only for a no-wait call with nothing pending
  int key_scan = 0;
  int key_char = 0;
  int mouse_buttons = 0;
  int mouse_x = 0;
  int mouse_y = 0;
};

class Runtime {
 public:
  Runtime(Screen& screen, std::filesystem::path game_dir);

  Screen& screen() { return screen_; }
  // The game's folder as the program named it.
  const std::filesystem::path& GameDir() const { return game_dir_; }

  // --- Record files: names are plain file names in the game's own directory
  // ------------------------
  // The folder is opened once, by the first of these calls that finds it (or OpenGameFolder), and
  // every file is then found through that descriptor, never by the folder's name: a folder renamed
  // or swapped for a link while the game runs keeps every save (see platform/records/folder.h).
  // Every call that reads the disk or changes it runs between FilesBegin and FilesEnd of the
  // backend's storage (file_storage.h), when it has one; a change the storage could not keep is a
  // failed write (kRecordIoError).
  uint8_t OpenGameFolder(std::string* why = nullptr);
  // The folder opened (closed when it could not be opened).
  const Folder& GameFolder() const { return folder_; }
  // The file `name` in the game's folder; when the folder itself cannot be opened, the folder's
  // status (kRecordNotFound when it is not there).
  uint8_t OpenRecordFile(RecordFile& file, std::string_view name, const RecordLayout& layout);
  int32_t MoveToRecord(RecordFile& file, RecordMove move, int32_t n = 0);
  uint8_t ReloadRecord(RecordFile& file) { return file.Reload(); }
  uint8_t WriteRecord(RecordFile& file);
  // The same, waiting for another copy's lock as `wait` says (Quit's longer wait, with its
  // window); `wait.waiting` may throw PlayerQuit, which ends the wait and writes nothing.
  uint8_t WriteRecord(RecordFile& file, const LockWait& wait);
  uint8_t AppendRecord(RecordFile& file);
  // Record n taken out, the later ones moving up (see RecordFile::Remove).
  uint8_t RemoveRecord(RecordFile& file, int32_t n);
  // The file read again from the disk, with what other copies of the game saved since.
  uint8_t RefreshRecordFile(RecordFile& file);
  uint8_t CloseRecordFile(RecordFile& file) { return file.Close(); }
  // What the file's next write needs, tried without changing it (RecordFile::TryWrite), as a
  // change the backend must be able to keep: Done, or kRecordIoError with the reason in `why`.
  uint8_t TryWritingRecordFile(const RecordFile& file, std::string* why);

  // --- Lists
  // ----------------------------------------------------------------------------------------
  template <class T>
  void CreateList(List<T>& list, int n) {
    list.Create(n);
  }
  template <class T>
  void InsertListElement(List<T>& list, int index) {
    list.Insert(index);
  }
  template <class T>
  void DeleteListElement(List<T>& list, int index) {
    list.Delete(index);
  }

  // --- Panels and input -------------------------------------------------------------------------
  // Waits for a button chosen by a click, by the arrow keys or Tab and Enter, or by its hot key;
  // Esc and other keys are reported as such. The panel sits at a cell of the current frame.
  PanelChoice RunPanel(const Panel& panel, int cell_row, int cell_col);
  // Waits for a key press or (unless keys_only) a mouse click; no_wait returns at once. A wait for
  // keys and clicks is one for a choice: its keys that choose count as presses (Screen::NextInput).
  InputResult WaitForInput(bool keys_only, bool no_wait);
  // The screen just drawn is a new one for the player: the waits that follow take no press made
  // before it was shown, nor the second press of a double press on the screen before
  // (Screen::NewScreen); with TypeAhead::Drop no key pressed before it either.
  void NewScreen(Screen::TypeAhead keys = Screen::TypeAhead::Keep) { screen_.NewScreen(keys); }

  // --- Frames, windows and save buffers ---------------------------------------------------------
  // Nested frames in cells of the current frame (inclusive); windows and drawing are relative to
  // the current frame, at top level the screen.
  void PushFrame(int top_row, int left_col, int bottom_row, int right_col);
  void PopFrame();
  // Cell window and pixel window, clipped to the current frame; the clipped rectangle comes back.
  Rect SetCellWindow(int top_row, int left_col, int bottom_row, int right_col);
  Rect SetPixelWindow(int left, int top, int right, int bottom);
  void PushSaveBuffer(int cols, int rows) { screen_.PushSaveBuffer(cols, rows); }
  void PopSaveBuffer() { screen_.PopSaveBuffer(); }

  // --- Pictures and values as text
  // -------------------------------------------------------------------
  void DrawPicture(const Picture& picture, int left, int top, int right, int bottom) {
    screen_.DrawPicture(picture, left, top, right, bottom);
  }
  void DrawValueText(const Text& value, int x, int y) { screen_.DrawText(value.view(), x, y); }
  void DrawValueText(double value, int x, int y);
  void DrawValueText(int16_t value, int x, int y);

  // Ends the runtime: files are the game's to close; the screen goes back to the standard palette.
  void Terminate();

 private:
  // Runs one record file call that reads the disk (changes: false) or may change it.
  template <class Call>
  uint8_t OnDisk(bool changes, Call call);

  Screen& screen_;
  std::filesystem::path game_dir_;
  Folder folder_;              // the game's folder, opened once
  uint8_t folder_status_ = 0;  // kRecordDone once it is open
  std::vector<Rect> frames_;   // absolute pixel rectangles; empty = the whole screen
};

}  // namespace talvo
