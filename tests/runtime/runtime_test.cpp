// The runtime: panels, input, frames and windows.
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/records/layouts.h"
#include "temp_dir.h"
#include "test_files.h"
#include "test_keys.h"

namespace talvo {
namespace {

using test_keys::kEnter, test_keys::kEsc, test_keys::kTab, test_keys::kShiftTab, test_keys::kDown,
    test_keys::kUp;

// Three buttons like the welcome screen's, placed at cell row 24, column 35 (pixel 280, 192).
const Panel kPanel{
    "INIT_SET",
    {{"SOUND", 0, 5, 85, 17, 'S'}, {"HELP", 0, 29, 85, 17, 'H'}, {"PLAY", 0, 53, 85, 17, 'P'}}};

// One headless backend, screen and runtime for each test. Tests queue input on the backend first,
// then call the runtime, which finds it waiting.
class RuntimeTest : public ::testing::Test {
 protected:
  // The order of these members matters: the screen is built on the backend and the runtime on the
  // screen, and C++ constructs members in the order they are declared.
  HeadlessBackend backend;
  Screen screen{backend};
  Runtime rt{screen, "."};
};

// A backend whose data files are copies of files kept elsewhere: it notes each FilesBegin and
// FilesEnd, brings in another copy's record at FilesBegin when told to, and can refuse to keep
// changes.
class StoringBackend : public HeadlessBackend {
 public:
  // Notes the call before bring_in runs. An empty bring_in is skipped, as happens during the first
  // open of the test.
  void FilesBegin() override {
    calls.push_back("begin");
    if (bring_in) bring_in();
  }
  // Refuses only when something was changed; an end without changes succeeds even with refuse set.
  bool FilesEnd(bool changed) override {
    calls.push_back(changed ? "end changed" : "end");
    return !(changed && refuse);
  }
  std::vector<std::string> calls;
  std::function<void()> bring_in;
  bool refuse = false;
};

// Runs each call twice, with a backend that keeps changes and with one that refuses. A refused
// change must come back as kRecordIoError, while calls that changed nothing keep their own status.
TEST(RuntimeFilesTest, EveryCallThatReadsOrChangesTheDiskRunsBetweenFilesBeginAndFilesEnd) {
  struct Case {
    const char* what;
    std::function<uint8_t(Runtime&, RecordFile&)> call;
    const char* end;        // what FilesEnd was told
    uint8_t kept, refused;  // the call's status, and when the backend refuses to keep changes
    int32_t count;          // the records in memory after it, when it was done
  };
  // The file starts with two records and FilesBegin brings a third, so a write leaves 3, an append
  // 4, a removal 2 and a refresh 3. Record 9 does not exist even then, so that removal ends
  // without a change; its count of 0 is not checked.
  const Case cases[] = {
      {"write", [](Runtime& rt, RecordFile& f) { return rt.WriteRecord(f); }, "end changed",
       kRecordDone, kRecordIoError, 3},
      {"append", [](Runtime& rt, RecordFile& f) { return rt.AppendRecord(f); }, "end changed",
       kRecordDone, kRecordIoError, 4},
      {"remove", [](Runtime& rt, RecordFile& f) { return rt.RemoveRecord(f, 2); }, "end changed",
       kRecordDone, kRecordIoError, 2},
      {"refresh", [](Runtime& rt, RecordFile& f) { return rt.RefreshRecordFile(f); }, "end",
       kRecordDone, kRecordDone, 3},
      {"a write that fails by itself",
       [](Runtime& rt, RecordFile& f) { return rt.RemoveRecord(f, 9); }, "end", kRecordNoRecord,
       kRecordNoRecord, 0},
  };
  for (const Case& c : cases) {
    for (bool refuse : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (refuse ? ", refused" : ""));
      TempDir dir("runtime-files");
      // Two records of zero bytes are enough, since the test looks at counts and statuses and not
      // at field values.
      const std::vector<uint8_t> empty(SettingsLayout().record_size, 0);
      ASSERT_EQ(RecordFile::Create(dir.path / "TALVO.DAT", SettingsLayout(), {empty, empty}),
                kRecordDone);
      StoringBackend backend;
      Screen screen(backend);
      Runtime rt(screen, dir.path);
      RecordFile file;
      ASSERT_EQ(rt.OpenRecordFile(file, "TALVO.DAT", SettingsLayout()), kRecordDone);
      EXPECT_EQ(backend.calls, (std::vector<std::string>{"begin", "end"})) << "the open";
      // Drops the calls made by the open, so that the comparison below sees those of the tested
      // call alone.
      backend.calls.clear();
      // Another copy's record arrives at FilesBegin: the call must see it on the disk.
      backend.bring_in = [&] {
        // A second RecordFile on the same path, so file still has two records in memory until the
        // tested call reads the disk again.
        RecordFile other;
        ASSERT_EQ(other.Open(dir.path / "TALVO.DAT", SettingsLayout()), kRecordDone);
        ASSERT_EQ(other.Append(), kRecordDone);
      };
      backend.refuse = refuse;
      // Stands on record 1, which exists before and after the third record arrives, so the write
      // has a record to go to.
      file.MoveFirst();
      EXPECT_EQ(c.call(rt, file), refuse ? c.refused : c.kept);
      EXPECT_EQ(backend.calls, (std::vector<std::string>{"begin", c.end}));
      // The count is compared only when the change was done and kept.
      if (c.kept == kRecordDone && !refuse) {
        EXPECT_EQ(file.Count(), c.count) << "the record brought in at FilesBegin is counted";
      }
    }
  }
}

// A backend that is the machine alone, as a new one starts out: no storage and no observer. Nothing
// waits and no input comes.
class MachineOnlyBackend : public Backend {
 public:
  uint64_t NowMs() override { return 0; }
  uint32_t Ticks() override { return 0; }
  void Present(const Framebuffer&, const EgaPalette&, PointerView, std::span<const Rect>) override {
  }
  std::optional<InputEvent> NextInput(InputFilter, uint64_t) override { return std::nullopt; }
  void Tone(int, int) override {}
  void Wait(int) override {}
  bool HasMouse() override { return true; }
  void Console(std::string_view) override {}
};

// Without a storage the files in the game's folder are the files themselves: every call reads and
// changes them there, and the screen loads its palette with no one to tell.
TEST(RuntimeFilesTest, ABackendOfTheMachineAloneKeepsTheFilesInTheFolder) {
  TempDir dir("runtime-machine");
  const std::vector<uint8_t> empty(SettingsLayout().record_size, 0);
  ASSERT_EQ(RecordFile::Create(dir.path / "TALVO.DAT", SettingsLayout(), {empty, empty}),
            kRecordDone);
  MachineOnlyBackend backend;
  Screen screen(backend);
  Runtime rt(screen, dir.path);
  RecordFile file;
  ASSERT_EQ(rt.OpenRecordFile(file, "TALVO.DAT", SettingsLayout()), kRecordDone);
  file.MoveFirst();
  EXPECT_EQ(rt.AppendRecord(file), kRecordDone);
  EXPECT_EQ(rt.RemoveRecord(file, 1), kRecordDone);
  EXPECT_EQ(rt.AppendRecord(file), kRecordDone);
  EXPECT_EQ(rt.RefreshRecordFile(file), kRecordDone);
  EXPECT_EQ(file.Count(), 3);
  RecordFile on_disk;
  ASSERT_EQ(on_disk.Open(dir.path / "TALVO.DAT", SettingsLayout()), kRecordDone);
  EXPECT_EQ(on_disk.Count(), 3);
  EgaPalette grey;
  grey.fill(56);
  screen.LoadPalette(grey);
  EXPECT_EQ(screen.Palette(), grey);
}

// The start's try of a save (TryWritingRecordFile) runs between FilesBegin and FilesEnd as a
// change, so that a backend that keeps the files elsewhere (the browser's storage) says whether it
// could keep one: when it cannot, the try fails too, with a reason of its own. What the disk says
// comes through as it is; and the file is not changed either way.
TEST(RuntimeFilesTest, TryingAWriteIsAChangeTheBackendMustBeAbleToKeep) {
  struct Case {
    const char* what;
    bool blocked, refuse;
    uint8_t status;
    const char* why;
  };
  const Case cases[] = {
      {"the disk and the backend take it", false, false, kRecordDone, "(untouched)"},
      {"the backend cannot keep it", false, true, kRecordIoError,
       "The saved game could not be stored"},
      {"the disk refuses it", true, false, kRecordIoError, "TALVO.DAT.lock is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("runtime-try");
    const std::vector<uint8_t> empty(SettingsLayout().record_size, 0);
    ASSERT_EQ(RecordFile::Create(dir.path / "TALVO.DAT", SettingsLayout(), {empty, empty}),
              kRecordDone);
    const std::string before = ReadAll(dir.path / "TALVO.DAT");
    if (c.blocked) BlockWrites(dir.path / "TALVO.DAT");
    StoringBackend backend;
    Screen screen(backend);
    Runtime rt(screen, dir.path);
    RecordFile file;
    ASSERT_EQ(rt.OpenRecordFile(file, "TALVO.DAT", SettingsLayout()), kRecordDone);
    backend.calls.clear();
    backend.refuse = c.refuse;
    std::string why = "(untouched)";
    EXPECT_EQ(rt.TryWritingRecordFile(file, &why), c.status);
    EXPECT_EQ(why, c.why);
    // A refused try tells the backend there was no change to keep.
    EXPECT_EQ(backend.calls,
              (std::vector<std::string>{"begin", c.blocked ? "end" : "end changed"}));
    EXPECT_EQ(ReadAll(dir.path / "TALVO.DAT"), before);
  }
}

// Runs the same panel once for each row of the table and compares the whole choice: its kind, the
// panel and button names and the character.
TEST_F(RuntimeTest, PanelChoices) {
  struct Case {
    const char* what;
    std::vector<std::function<void(HeadlessBackend&)>> inputs;
    PanelChoice::Kind kind;
    const char* button;
    // The character of the key for the kinds Esc and Key. It is 0 when a button was chosen, also
    // when that was done with Enter or a hot key.
    int key_char;
  };
  // Both helpers return functions that run later, so they capture their arguments by value.
  auto key = [](Key k) { return [k](HeadlessBackend& b) { b.PushKey(k); }; };
  auto click = [](int x, int y, int buttons = 1) {
    return [=](HeadlessBackend& b) { b.PushPress(x, y, buttons); };
  };
  // The panel's corner is at (280, 192). PLAY is 85 by 17 pixels at offset (0, 53), so its last
  // pixel is (280 + 84, 192 + 53 + 16) = (364, 261), and x = 365 misses. No button is highlighted
  // at first: one Tab reaches SOUND, two HELP, and the fourth is back at SOUND.
  const Case cases[] = {
      {"click on the second button", {click(300, 225)}, PanelChoice::Kind::Button, "HELP", 0},
      {"click on a button's last pixel", {click(364, 261)}, PanelChoice::Kind::Button, "PLAY", 0},
      {"clicks beside the buttons are ignored",
       {click(365, 261), click(300, 214), click(280, 197)},
       PanelChoice::Kind::Button,
       "SOUND",
       0},
      {"a right click chooses nothing",
       {click(300, 225, 2), key(kEsc)},
       PanelChoice::Kind::Esc,
       "",
       27},
      {"Tab twice and Enter",
       {key(kTab), key(kTab), key(kEnter)},
       PanelChoice::Kind::Button,
       "HELP",
       0},
      {"Tab wraps round",
       {key(kTab), key(kTab), key(kTab), key(kTab), key(kEnter)},
       PanelChoice::Kind::Button,
       "SOUND",
       0},
      {"Shift+Tab starts from the end",
       {key(kShiftTab), key(kEnter)},
       PanelChoice::Kind::Button,
       "PLAY",
       0},
      {"arrow keys move too",
       {key(kDown), key(kDown), key(kUp), key(kEnter)},
       PanelChoice::Kind::Button,
       "SOUND",
       0},
      {"hot key, either case", {key(Key{35, 'h'})}, PanelChoice::Kind::Button, "HELP", 0},
      {"Esc", {key(kEsc)}, PanelChoice::Kind::Esc, "", 27},
      {"another key", {key(Key{16, 'q'})}, PanelChoice::Kind::Key, "", 'q'},
      {"Enter with no button highlighted is a key", {key(kEnter)}, PanelChoice::Kind::Key, "", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Gives every case the same plain background, so that the comparison after the panel shows any
    // pixel left changed.
    screen.FillRect(3, 0, 0, 640, 350);
    const Framebuffer before = screen.Pixels();
    // All input is queued before the panel runs. Each list ends with the input that closes the
    // panel, so nothing is left over for the next case.
    for (const auto& push : c.inputs) push(backend);
    const PanelChoice choice = rt.RunPanel(kPanel, 24, 35);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.panel, "INIT_SET");
    EXPECT_EQ(choice.button, c.button);
    EXPECT_EQ(choice.key_char, c.key_char);
    if (c.kind == PanelChoice::Kind::Button) {
      // Is compares the panel name without regard to case: the panel calls itself INIT_SET.
      EXPECT_TRUE(choice.Is("init_set", c.button));
    }
    EXPECT_EQ(screen.Pixels(), before) << "the keyboard highlight is gone when the panel returns";
  }
}

TEST_F(RuntimeTest, KeyboardHighlightShowsOnTheButton) {
  screen.FillRect(3, 0, 0, 640, 350);
  backend.PushKey(kTab);
  // Look at the screen when the panel waits again after the Tab.
  bool seen = false;
  backend.on_log = [&](const std::string& line) {
    if (line.find("input key 15 9") != std::string::npos) seen = true;
  };
  backend.PushKey(kEsc);
  Framebuffer during{};
  // The backend logs the Esc, scan code 1 and character 27, while the panel is still up. Copying
  // the screen at that moment catches the highlight, which is gone once RunPanel returns.
  backend.on_log = [&](const std::string& line) {
    if (line.find("input key 1 27") != std::string::npos) during = screen.Pixels();
  };
  rt.RunPanel(kPanel, 24, 35);
  EXPECT_FALSE(seen);
  // A pixel is at y * 640 + x. SOUND starts at y = 192 + 5 = 197, so row 198 is one below its top
  // edge. The highlight turns a colour c into 15 - c, here 3 into 12.
  EXPECT_EQ(during[198 * 640 + 300], 15 - 3) << "top row of the highlight ring of SOUND";
  EXPECT_EQ(during[205 * 640 + 300], 3) << "the inside of the button is left alone";
}

// The press is queued before the key. A keys-only wait must step over it to the key and leave it
// for the next wait that takes both.
TEST_F(RuntimeTest, WaitForInputKeysOnlyLeavesClicksQueued) {
  backend.PushPress(10, 20);
  backend.PushKey(Key{30, 'a'});
  InputResult r = rt.WaitForInput(/*keys_only=*/true, /*no_wait=*/false);
  EXPECT_TRUE(r.got);
  EXPECT_EQ(r.key_char, 'a');
  EXPECT_EQ(r.key_scan, 30);
  r = rt.WaitForInput(false, false);
  EXPECT_EQ(r.mouse_buttons, 1);
  EXPECT_EQ(r.mouse_x, 10);
  EXPECT_EQ(r.mouse_y, 20);
  // The queue is empty by now, so a waiting call would have nothing to return; with no_wait the
  // result says so through got.
  r = rt.WaitForInput(false, /*no_wait=*/true);
  EXPECT_FALSE(r.got);
  EXPECT_EQ(r.key_char, 0);
  // Measured over the whole test, so the two waits that found input ready took no time either.
  EXPECT_EQ(backend.NowMs(), 0u) << "a no-wait poll takes no time";
}

TEST_F(RuntimeTest, WaitForInputGivesThePointerWithAKey) {
  // Enter chooses what the pointer stands on, so a key comes with the pointer's position (relative
  // to the current frame) and no button; a keys-only wait does not look at the mouse.
  backend.PushMove(100, 120);
  backend.PushKey(kEnter);
  InputResult r = rt.WaitForInput(false, false);
  EXPECT_EQ(r.key_char, 13);
  EXPECT_EQ(r.mouse_buttons, 0);
  EXPECT_EQ(r.mouse_x, 100);
  EXPECT_EQ(r.mouse_y, 120);

  // Arguments are cells of 8 pixels, row before column: column 2 gives x = 16, row 1 gives y = 8.
  // The pointer has not moved, so it now reads (100 - 16, 120 - 8) = (84, 112).
  rt.PushFrame(1, 2, 20, 30);  // origin (16, 8)
  backend.PushKey(kTab);
  r = rt.WaitForInput(false, false);
  EXPECT_EQ(r.key_char, 9);
  EXPECT_EQ(r.mouse_x, 84);
  EXPECT_EQ(r.mouse_y, 112);
  rt.PopFrame();

  // The pointer still stands at (100, 120), yet a keys-only wait must report zeros and not that
  // position.
  backend.PushKey(kEnter);
  r = rt.WaitForInput(/*keys_only=*/true, false);
  EXPECT_EQ(r.key_char, 13);
  EXPECT_EQ(r.mouse_x, 0);
  EXPECT_EQ(r.mouse_y, 0);
}

// Needs a backend, screen and runtime of its own, because the fixture's backend is made with the
// default options.
TEST_F(RuntimeTest, WaitForInputWithoutAMouseGivesTheEmulatedPointer) {
  HeadlessBackend::Options no_mouse;
  no_mouse.mouse = false;
  HeadlessBackend b({}, no_mouse);
  Screen s(b);
  Runtime r(s, ".");
  s.MoveMouse(50, 60);  // no mouse and no emulation: the pointer does not count
  b.PushKey(kEnter);
  InputResult in = r.WaitForInput(false, false);
  EXPECT_EQ(in.mouse_x, 0);
  EXPECT_EQ(in.mouse_y, 0);
  // With emulation on, the position set through MoveMouse counts as the pointer, so the same move
  // now shows up with the key.
  s.EnableMouse(true);
  s.MoveMouse(50, 60);
  b.PushKey(kEnter);
  in = r.WaitForInput(false, false);
  EXPECT_EQ(in.mouse_x, 50);
  EXPECT_EQ(in.mouse_y, 60);
}

TEST_F(RuntimeTest, FramesNestAndWindowsAreClippedToThem) {
  // The arguments are first row, first column, last row and last column, and the last cell is
  // included: x runs from 22 * 8 = 176 to 60 * 8 - 1 = 479, y from 7 * 8 = 56 to 36 * 8 - 1 = 287.
  rt.PushFrame(7, 22, 35, 59);  // (176,56)-(479,287)
  EXPECT_EQ(screen.Frame(), (Rect{176, 56, 479, 287}));
  // Cells count from the current frame, not from the screen: 176 + 8 = 184 and 56 + 8 = 64.
  rt.PushFrame(1, 1, 2, 2);
  EXPECT_EQ(screen.Frame(), (Rect{184, 64, 199, 79}));
  // Windows are given and returned relative to the frame. This one is 16 by 16 pixels, so -5
  // becomes 0 and 100 becomes 15, while 3 and 10 fit and stay.
  EXPECT_EQ(rt.SetPixelWindow(-5, 3, 100, 10), (Rect{0, 3, 15, 10}));
  EXPECT_EQ(rt.SetCellWindow(0, 0, 9, 9), (Rect{0, 0, 1, 1}));
  rt.PopFrame();
  // Back in the outer frame of 38 columns and 29 rows, the last cell is column 37, row 28.
  EXPECT_EQ(rt.SetCellWindow(0, 0, 99, 99), (Rect{0, 0, 37, 28}));
  rt.PopFrame();
  rt.PopFrame();  // one too many does no harm
  EXPECT_EQ(screen.Frame(), (Rect{0, 0, 639, 349}));
}

// Draws the number 7 and the text "7" at the same place and expects the same picture.
TEST_F(RuntimeTest, ValuesAreDrawnAsText) {
  screen.SetWindowColors({0, 15, 9, 7, 0, 0, 0, 0});
  rt.DrawValueText(int16_t{7}, 10, 10);
  const Framebuffer seven = screen.Pixels();
  // Clears the first drawing, so that the second one has to produce every pixel by itself.
  screen.FillRect(0, 0, 0, 640, 350);
  rt.DrawValueText(Text("7"), 10, 10);
  EXPECT_EQ(screen.Pixels(), seven);
  // Guards against two blank screens passing as equal: some pixels must have colour 9, one of the
  // window colours set above.
  EXPECT_GT(std::count(seven.begin(), seven.end(), 9), 0);
}

}  // namespace
}  // namespace talvo
