// The headless backend: a real framebuffer, a virtual clock that only waits and tones advance,
// scripted input, PNG screenshots and an event log. A whole game plays in milliseconds and every
// run is reproducible (the tick counter seeds the random numbers).
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/file_storage.h"
#include "platform/input_queue.h"
#include "platform/screen_observer.h"

namespace talvo {

// One line of a script, parsed.
struct ScriptItem {
  enum class Kind { Key, Press, Move, Wait, Shot, Snap, Clock, Quit, Hide, Stop };
  Kind kind = Kind::Key;
  Key key;
  int buttons = 0;
  int x = 0, y = 0;
  uint64_t ms = 0;     // Wait, Snap, Quit, Hide
  uint32_t ticks = 0;  // Clock
  std::string name;    // Shot, Snap
  int line = 0;
};

// Parses a script; throws ScriptError naming the line for a bad one.
struct ScriptError {
  int line;
  std::string message;
};
std::vector<ScriptItem> ParseScript(std::string_view text);

// A script read from its file a command at a time, for runs too long to hold whole (a soak of a
// hundred thousand deals): the backend reads it twice, once at the start for what counts wherever
// it stands (the clock, the quits, the snaps, the hides), then again as the game takes the inputs.
// A file that cannot be read twice (a pipe) is held in memory.
class ScriptReader {
 public:
  // The reader of the file; nullopt when it cannot be opened.
  static std::optional<ScriptReader> Open(const std::filesystem::path& path);
  // The next item, or nullopt at the end; throws ScriptError naming the line for a bad one.
  std::optional<ScriptItem> Next();
  // Back to the first line.
  void Rewind();

 private:
  explicit ScriptReader(std::unique_ptr<std::istream> in) : in_(std::move(in)) {}
  std::unique_ptr<std::istream> in_;
  int line_no_ = 0;
  std::vector<ScriptItem> line_items_;  // what the line read last holds ("type" gives several)
  size_t next_of_line_ = 0;
};
// A key name of the script language (Enter, Esc, Tab, ..., Ctrl+T, Space, one printable character).
std::optional<Key> KeyFromName(std::string_view name);
Key KeyForChar(char c);

// Reached when the script has run out and the game waits for input: the test's way to stop.
struct ScriptEnded {};

// The script's player types an input at its time, and the keyboard (InputQueue, with the PC's
// rule for a full buffer) takes it in once it has come and the game reads: a script may type
// faster than the game reads (a `type` line is all its keys at once) and loses no key.
class HeadlessBackend : public Backend, public FileStorage {
 public:
  struct Options {
    bool mouse = true;
    std::optional<std::filesystem::path> shots_dir;
    uint32_t start_ticks = 0;
  };
  HeadlessBackend();  // no script: every wait for input ends the run (ScriptEnded)
  // The whole script, taken in at once.
  HeadlessBackend(std::vector<ScriptItem> script, Options options);
  // A script read as the game goes (see ScriptReader): of its inputs and shots, only those the game
  // is about to reach are held. Throws ScriptError for a bad line, before anything runs. Input
  // pushed by Push* or Answer* comes after what has been read of the script by then.
  HeadlessBackend(ScriptReader script, Options options);
  // The log's observer holds on to the backend it logs for.
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  uint64_t NowMs() override { return now_; }
  uint32_t Ticks() override { return start_ticks_ + MsToTicks(now_); }
  void Present(const Framebuffer& fb, const EgaPalette& palette, PointerView pointer,
               std::span<const Rect> changed) override;
  void ScreenClosed(const Framebuffer& fb, const EgaPalette& palette) override;
  std::optional<InputEvent> NextInput(InputFilter filter, uint64_t deadline_ms) override;
  void Tone(int freq_hz, int ms) override;
  void Wait(int ms) override;
  bool HasMouse() override { return options_.mouse; }
  void Console(std::string_view text) override;
  // What the screen did, in the log: "palette V0 ... V15" for a palette load, and "stale click X
  // Y", "stale rclick X Y" or "stale key SCAN CHAR" for an input read and not acted on.
  ScreenObserver* Observer() override { return &observer_; }
  // The files are the folder's own; the script's `hide MS` calls `keep` (logged as "hide"), as a
  // web page does when it is hidden.
  FileStorage* Storage() override { return this; }
  void SetKeepOnSuddenEnd(std::function<void()> keep) override { keep_ = std::move(keep); }

  // Queues more input for tests that drive the game directly. Push*: it arrives now, typed ahead of
  // whatever the game shows next.
  void PushKey(Key key);
  void PushPress(int x, int y, int buttons = 1);
  void PushMove(int x, int y);
  // Answer*: the player's answer to the screen the game waits on when it next asks for such an
  // input: it arrives kAnswerMs after the game began waiting for it, as a player looks before they
  // click. (The screen takes no press made before it was shown, or just after.)
  static constexpr uint64_t kAnswerMs = 1000;
  void AnswerKey(Key key);
  void AnswerPress(int x, int y, int buttons = 1);
  void AnswerMove(int x, int y);

  // The event log, one line per event, each starting with the virtual time in milliseconds.
  const std::vector<std::string>& Log() const { return log_; }
  void LogLine(std::string_view event);
  // Called for every log line as it is made (the harness streams them to its file).
  std::function<void(const std::string&)> on_log;
  // Whether Log() keeps every line, as the tests that read it need. The harness keeps none: its
  // lines go to on_log only, so that a long run's memory stays flat.
  bool keep_log = true;

  // Writes the screen as shown (palette applied) to a PNG file; false on failure.
  bool WriteShot(const std::filesystem::path& path) const;
  // Writes every shot still pending (the program has ended).
  void FlushShots();
  // Virtual time, for tests.
  void Advance(uint64_t ms);

 private:
  struct Pending {
    InputEvent event;
    uint64_t at = 0;      // arrival time
    size_t seq = 0;       // place among the script's inputs (a click's move and press share one)
    bool counts = true;   // false for a click's move: the click is taken when its press is
    bool answer = false;  // arrives kAnswerMs after the game first asks for it (at is set then)
  };
  // The script's items that count wherever they stand (snaps, the clock, quits, hides), and those
  // that count in their order (waits, inputs, shots).
  void TakeAtAnyTime(const ScriptItem& item);
  void TakeInOrder(const ScriptItem& item);
  // One more item of a script that is read as the game goes; false at its end (or for a script
  // taken in whole).
  bool ReadMore();
  // Reads on until the input the game takes next is in its queue, so that a shot that waits for
  // the inputs before it is there when they have been taken.
  void ReadPastTakenInputs();
  void AdvanceTo(uint64_t t);  // takes snaps and applies due moves on the way
  // The script's quit: thrown as PlayerQuit by the blocking call that is waiting, or next called,
  // when the clock reaches it (a tone or a wait it falls in is cut short there).
  void QuitIfDue();
  void AdvanceWithin(uint64_t t);  // to t, or to the quit when it comes first (then throws)
  void TakeDueShots();
  // Hands the keyboard the next input the script's player has made by now, in the script's order
  // (a pointer move that has come goes ahead of an input still to come, and an answer the game
  // has not asked for yet lets those after it go ahead); false when nothing more has come.
  bool AdmitOne();
  // The queue's input number for a click's own move, which is no input of the script's by itself.
  static constexpr uint64_t kClickMove = UINT64_MAX;
  void Stop();  // end of script: end.png, then ScriptEnded
  void MarkTaken(size_t seq);
  void QueueKey(Key key, uint64_t at);
  void QueueMove(int x, int y, uint64_t at);
  void QueuePress(int x, int y, int buttons, uint64_t at);
  static std::string Describe(const InputEvent& ev);

  class LogObserver final : public ScreenObserver {
   public:
    explicit LogObserver(HeadlessBackend& backend) : backend_(backend) {}
    void PaletteLoaded(const EgaPalette& palette) override;
    void InputIgnored(const InputEvent& event) override;

   private:
    HeadlessBackend& backend_;
  };
  LogObserver observer_{*this};

  Options options_;
  uint64_t now_ = 0;
  uint32_t start_ticks_ = 0;
  std::optional<uint64_t> quit_at_;  // the script's `quit MS`, the earliest when it has several
  std::deque<Pending> inputs_;       // keys and presses in script order, with their arrival times
  InputQueue queue_;                 // those that have come, waiting for the game to read them
  // Since when the game has waited with deadlines and nothing left to come (see NextInput).
  std::optional<uint64_t> out_of_input_since_;
  static constexpr uint64_t kOutOfInputMs = 60000;
  std::deque<Pending> moves_;
  struct Shot {
    std::string name;
    size_t after_inputs;  // shot once this many inputs have been taken
    bool stop = false;    // not a shot: the script's `stop`, the process stopping itself there
  };
  std::deque<Shot> shots_;
  struct Snap {
    std::string name;
    uint64_t at;
  };
  std::deque<Snap> snaps_;
  std::deque<uint64_t> hides_;  // the script's `hide MS` times, in order
  std::function<void()> keep_;
  std::string line_;                    // the log line being made
  std::optional<ScriptReader> reader_;  // a script read as the game goes; none at its end
  uint64_t script_at_ = 0;              // the arrival time of the script's next input
  size_t seq_count_ = 0;
  std::deque<bool> taken_;    // from first_untaken_ on, whether each input has been taken
  size_t first_untaken_ = 0;  // every input before this one has been taken

  const Framebuffer* fb_ = nullptr;
  const EgaPalette* palette_ = nullptr;
  // The last frame, kept once the screen has gone (shots still pending at the end use it).
  std::unique_ptr<Framebuffer> final_fb_;
  EgaPalette final_palette_{};
  std::vector<std::string> log_;
};

}  // namespace talvo
