#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cctype>

#include "platform/file_storage.h"
#include "platform/keys.h"
namespace talvo {

namespace {

constexpr int kCell = 8;

// The keyboard highlight of a panel button: a ring one pixel inside its box, inverted, so that
// drawing it twice takes it away again.
void ToggleFocusRing(Screen& screen, const Rect& r) {
  // Rectangles include their right and bottom edges, so this catches boxes up to 4 pixels wide or
  // high. They have no room for a ring, and inverting them whole is undone by a second call just
  // the same.
  if (r.right - r.left < 4 || r.bottom - r.top < 4) {
    screen.InvertRect(r.left, r.top, r.right, r.bottom);
    return;
  }
  screen.InvertRect(r.left + 1, r.top + 1, r.right - 1, r.top + 1);
  screen.InvertRect(r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1);
  // The sides start and stop one pixel short of the horizontal lines. A corner inverted by both
  // would return to its old colour and leave a gap in the ring.
  screen.InvertRect(r.left + 1, r.top + 2, r.left + 1, r.bottom - 2);
  screen.InvertRect(r.right - 1, r.top + 2, r.right - 1, r.bottom - 2);
}

}  // namespace

Runtime::Runtime(Screen& screen, std::filesystem::path game_dir)
    : screen_(screen), game_dir_(std::move(game_dir)) {}

// --- Record files --------------------------------------------------------------------------------

template <class Call>
uint8_t Runtime::OnDisk(bool changes, Call call) {
  // The files in the game's folder are the files themselves, unless the backend has a storage.
  FileStorage* storage = screen_.backend().Storage();
  if (storage == nullptr) return call();
  storage->FilesBegin();
  // A call that ends by an exception (the player quitting while a write waits for the lock) has
  // changed nothing; the backend lets the other tabs in again all the same.
  struct Ending {
    FileStorage& storage;
    bool ended = false;
    ~Ending() {
      if (!ended) storage.FilesEnd(false);
    }
  } ending{*storage};
  const uint8_t status = call();
  ending.ended = true;
  const bool kept = storage->FilesEnd(changes && status == kRecordDone);
  return kept ? status : static_cast<uint8_t>(kRecordIoError);
}

uint8_t Runtime::OpenGameFolder(std::string* why) {
  // Once opened, the folder is the game's until the end: it is never looked up by name again.
  if (folder_status_ != kRecordDone) folder_status_ = Folder::Open(game_dir_, folder_, why);
  return folder_status_;
}

uint8_t Runtime::OpenRecordFile(RecordFile& file, std::string_view name,
                                const RecordLayout& layout) {
  return OnDisk(false, [&] {
    if (const uint8_t folder = OpenGameFolder(); folder != kRecordDone) {
      file.Close();
      return folder;
    }
    return file.Open(folder_, name, layout);
  });
}

uint8_t Runtime::WriteRecord(RecordFile& file) {
  return OnDisk(true, [&] { return file.Write(); });
}

uint8_t Runtime::WriteRecord(RecordFile& file, const LockWait& wait) {
  return OnDisk(true, [&] { return file.Write(wait); });
}

uint8_t Runtime::AppendRecord(RecordFile& file) {
  return OnDisk(true, [&] { return file.Append(); });
}

uint8_t Runtime::RemoveRecord(RecordFile& file, int32_t n) {
  return OnDisk(true, [&] { return file.Remove(n); });
}

uint8_t Runtime::RefreshRecordFile(RecordFile& file) {
  return OnDisk(false, [&] { return file.Refresh(); });
}

uint8_t Runtime::TryWritingRecordFile(const RecordFile& file, std::string* why) {
  uint8_t tried = kRecordDone;
  const uint8_t status = OnDisk(true, [&] { return tried = file.TryWrite(why); });
  // The disk would take it, but what it holds is a copy the backend keeps elsewhere, and that
  // could not be kept.
  if (tried == kRecordDone && status != kRecordDone && why)
    *why = "The saved game could not be stored";
  return status;
}

// No OnDisk here, as a move is not treated as disk work. The argument n matters only for To.
int32_t Runtime::MoveToRecord(RecordFile& file, RecordMove move, int32_t n) {
  switch (move) {
    case RecordMove::First:
      return file.MoveFirst();
    case RecordMove::Next:
      return file.MoveNext();
    case RecordMove::Previous:
      return file.MovePrevious();
    case RecordMove::End:
      return file.MoveEnd();
    case RecordMove::To:
      return file.MoveTo(n);
  }
  return file.Position();
}

// --- Panels and input ----------------------------------------------------------------------------

PanelChoice Runtime::RunPanel(const Panel& panel, int cell_row, int cell_col) {
  const int ox = cell_col * kCell;
  const int oy = cell_row * kCell;
  auto box = [&](size_t i) {
    const PanelButton& b = panel.buttons[i];
    // The 1 is taken off because edges are inclusive: at column 5, a button with x 4 and width 16
    // spans pixels 44 to 59.
    return Rect{ox + b.x, oy + b.y, ox + b.x + b.width - 1, oy + b.y + b.height - 1};
  };
  auto chosen = [&](size_t i) {
    PanelChoice c;
    c.kind = PanelChoice::Kind::Button;
    c.panel = std::string(panel.name);
    c.button = std::string(panel.buttons[i].name);
    return c;
  };

  const int count = static_cast<int>(panel.buttons.size());
  int focus = -1;  // no keyboard highlight until the player moves it
  // Inverts the old ring away before drawing the new one; -1 only removes it. Each return from
  // RunPanel calls this with -1 first, so no ring stays on the screen.
  auto set_focus = [&](int f) {
    if (focus >= 0) ToggleFocusRing(screen_, box(focus));
    focus = f;
    if (focus >= 0) ToggleFocusRing(screen_, box(focus));
  };

  for (;;) {
    const std::optional<Input> in =
        screen_.NextInput(InputFilter::KeysAndPresses, Backend::kForever);
    if (!in) continue;
    if (in->kind == Input::Kind::Press) {
      // Only a press with bit 0 set can choose. One that hits no button is dropped too, and the
      // highlight stays where it was.
      if (!(in->buttons & 1)) continue;
      for (int i = 0; i < count; ++i) {
        if (box(i).Contains(in->x, in->y)) {
          set_focus(-1);
          return chosen(i);
        }
      }
      continue;
    }
    const Key key = in->key;
    // With no buttons the remainder below would divide by zero, so every key goes straight to the
    // report at the end.
    if (count > 0) {
      const bool forward =
          key.ch == kCharTab || (key.ch == 0 && (key.scan == kScanRight || key.scan == kScanDown));
      const bool backward =
          (key.ch == 0 && (key.scan == kScanTab || key.scan == kScanLeft || key.scan == kScanUp));
      if (forward || backward) {
        // With three buttons and no highlight, forward gives -1 + 1 = 0, the first. Backward gives
        // 0 - 1 = -1, which the added count turns into 2, the last.
        const int start = focus < 0 ? (forward ? -1 : 0) : focus;
        set_focus(((start + (forward ? 1 : -1)) % count + count) % count);
        continue;
      }
      if (key.ch == kCharEnter && focus >= 0) {
        // Kept in a copy because set_focus(-1) overwrites focus. Enter with no highlight doesn't
        // get here and is reported as an ordinary key.
        const int f = focus;
        set_focus(-1);
        return chosen(f);
      }
      if (key.ch > 32) {
        for (int i = 0; i < count; ++i) {
          const int hot = panel.buttons[i].hot_key;
          if (hot != 0 && std::tolower(hot) == std::tolower(key.ch)) {
            set_focus(-1);
            return chosen(i);
          }
        }
      }
    }
    set_focus(-1);
    PanelChoice c;
    c.kind = key.ch == kCharEsc ? PanelChoice::Kind::Esc : PanelChoice::Kind::Key;
    c.panel = std::string(panel.name);
    c.key_char = key.ch;
    c.key_scan = key.scan;
    return c;
  }
}

InputResult Runtime::WaitForInput(bool keys_only, bool no_wait) {
  // A deadline of the present moment makes NextInput give up at once when nothing is pending; r
  // then goes back with got still false.
  const uint64_t deadline = no_wait ? screen_.backend().NowMs() : Backend::kForever;
  const InputFilter filter = keys_only ? InputFilter::KeysOnly : InputFilter::KeysAndPresses;
  InputResult r;
  for (;;) {
    const std::optional<Input> in = screen_.NextInput(filter, deadline);
    if (!in) {
      if (no_wait) return r;
      continue;
    }
    r.got = true;
    if (in->kind == Input::Kind::Key) {
      r.key_scan = in->key.scan;
      r.key_char = in->key.ch;
      // A key leaves the pointer where it is, and that position is part of the answer (Enter
      // chooses what the pointer stands on); no mouse button was pressed. A keys-only wait does
      // not report the mouse at all.
      if (!keys_only) {
        r.mouse_x = screen_.MouseX();
        r.mouse_y = screen_.MouseY();
      }
    } else {
      r.mouse_buttons = in->buttons;
      r.mouse_x = in->x;
      r.mouse_y = in->y;
    }
    return r;
  }
}

// --- Frames and windows --------------------------------------------------------------------------

void Runtime::PushFrame(int top_row, int left_col, int bottom_row, int right_col) {
  const Rect current = screen_.Frame();
  frames_.push_back(current);
  // Cells are inclusive and counted from the current frame: from a frame at 0,0, rows 2 to 4 and
  // columns 1 to 10 give pixels 8,16 to 87,39. The intersection keeps a nested frame from reaching
  // outside its parent.
  const Rect next =
      Rect{current.left + left_col * kCell, current.top + top_row * kCell,
           current.left + (right_col + 1) * kCell - 1, current.top + (bottom_row + 1) * kCell - 1}
          .Intersect(current);
  screen_.SetFrame(next);
}

void Runtime::PopFrame() {
  // A pop without a matching push leaves the frame unchanged.
  if (frames_.empty()) return;
  screen_.SetFrame(frames_.back());
  frames_.pop_back();
}

Rect Runtime::SetCellWindow(int top_row, int left_col, int bottom_row, int right_col) {
  const Rect f = screen_.Frame();
  // Whole cells only: a frame 100 pixels wide has 12 columns, so the last usable one is 11. The
  // result is in cells relative to the frame, and nothing on the screen is set.
  const int cols = (f.right - f.left + 1) / kCell;
  const int rows = (f.bottom - f.top + 1) / kCell;
  return Rect{left_col, top_row, right_col, bottom_row}.Intersect(Rect{0, 0, cols - 1, rows - 1});
}

Rect Runtime::SetPixelWindow(int left, int top, int right, int bottom) {
  const Rect f = screen_.Frame();
  return Rect{left, top, right, bottom}.Intersect(Rect{0, 0, f.right - f.left, f.bottom - f.top});
}

// --- Values as text ------------------------------------------------------------------------------

void Runtime::DrawValueText(double value, int x, int y) {
  screen_.DrawText(ValueToText(value, NumberKind::Real, 0, 0).view(), x, y);
}

// Needs a true int16_t argument: a plain int converts equally well to double, and the call would
// be ambiguous.
void Runtime::DrawValueText(int16_t value, int x, int y) {
  screen_.DrawText(ValueToText(value, NumberKind::Integer, 0, 0).view(), x, y);
}

void Runtime::Terminate() {
  while (!frames_.empty()) PopFrame();
  screen_.ClearClipRect();
  screen_.SelectSystemFont();
  screen_.Present();
}

}  // namespace talvo
