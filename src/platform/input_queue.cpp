/*
 * Push makes room or refuses before it appends, so the deque stays in arrival order. Take and
 * Holds search it from the front with the same test. Push and Take keep keys_ and presses_ equal
 * to the entries of those kinds.
 */
#include "platform/input_queue.h"

#include <algorithm>

namespace talvo {

std::optional<uint64_t> InputQueue::Push(const InputEvent& event, uint64_t tag) {
  std::optional<uint64_t> dropped;
  switch (event.kind) {
    case InputEvent::Kind::Motion: {
      // Each new motion removes the last, so at most one waits and the first match is enough.
      auto old = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) {
        return e.event.kind == InputEvent::Kind::Motion;
      });
      if (old != entries_.end()) {
        dropped = old->tag;
        entries_.erase(old);
      }
      break;
    }
    case InputEvent::Kind::Key:
      if (keys_ >= kTypeAhead) return tag;  // a full buffer drops the key, as the BIOS did
      ++keys_;
      break;
    case InputEvent::Kind::Press:
      if (presses_ >= kTypeAhead) {
        // At 15 presses the search must find one; one leaves, one enters, and presses_ stays 15.
        auto oldest = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) {
          return e.event.kind == InputEvent::Kind::Press;
        });
        dropped = oldest->tag;
        entries_.erase(oldest);
      } else {
        ++presses_;
      }
      break;
  }
  // A replacing motion goes to the back, behind keys that followed the old one.
  entries_.push_back({event, tag});
  return dropped;
}

bool InputQueue::Holds(InputFilter filter) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [filter](const Entry& e) { return Takes(filter, e.event); });
}

std::optional<InputEvent> InputQueue::Take(InputFilter filter, uint64_t* tag) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [filter](const Entry& e) { return Takes(filter, e.event); });
  if (it == entries_.end()) return std::nullopt;
  // Copied first, because erase invalidates the iterator.
  const Entry entry = *it;
  entries_.erase(it);
  if (entry.event.kind == InputEvent::Kind::Key) --keys_;
  if (entry.event.kind == InputEvent::Kind::Press) --presses_;
  if (tag != nullptr) *tag = entry.tag;
  return entry.event;
}

void InputQueue::DropMotion() {
  std::erase_if(entries_, [](const Entry& e) { return e.event.kind == InputEvent::Kind::Motion; });
}

}  // namespace talvo
