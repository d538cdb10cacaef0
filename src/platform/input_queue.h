// The player's inputs between the moment the machine hands them over and the moment the game reads
// them: one queue, with one rule for when it is full, for every backend.
//
// The PC's keyboard holds 15 keys typed ahead (the BIOS buffer) and drops any key typed while
// they are all still waiting: a player who types on while the game is busy loses the keys past
// the fifteenth, as they did on the PC. The mouse's presses are kept as many, but there the newest
// is the one the player means now: the oldest press makes room for it. Pointer motion is not
// counted: only its latest place matters, so a new one replaces any still waiting.
//
// A game that asks for keys only leaves the presses waiting, in their order among the keys, for
// when it asks for both (type-ahead for the mouse); motion comes to either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/backend.h"

namespace talvo {

class InputQueue {
 public:
  // Keys the BIOS buffer holds, and presses the queue keeps.
  static constexpr size_t kTypeAhead = 15;

  // Adds an input, with a number of the backend's own for it (the headless backend's place of the
  // input in its script). When the rule drops an input (the new key, the oldest press, the motion
  // the new one replaces), gives that input's number.
  std::optional<uint64_t> Push(const InputEvent& event, uint64_t tag = 0);

  // Whether Take(filter) would give an input now.
  bool Holds(InputFilter filter) const;

  // The first input in the queue that the filter takes, out of the queue, with its number in
  // `tag` when asked; nullopt when the queue holds none. Never waits: the backend waits for the
  // machine, and asks again.
  std::optional<InputEvent> Take(InputFilter filter, uint64_t* tag = nullptr);

  // Forgets the motion still waiting: the game has put the pointer somewhere, and an older place
  // would move it back.
  void DropMotion();

  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    InputEvent event;
    uint64_t tag = 0;
  };
  static bool Takes(InputFilter filter, const InputEvent& event) {
    return filter == InputFilter::KeysAndPresses || event.kind != InputEvent::Kind::Press;
  }
  std::deque<Entry> entries_;
  size_t keys_ = 0;
  size_t presses_ = 0;
};

}  // namespace talvo
