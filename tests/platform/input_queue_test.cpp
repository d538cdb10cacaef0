// The input queue every backend keeps: the order inputs come out in, what each filter takes, and
// the keyboard's rule for a full buffer.
#include "platform/input_queue.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace talvo {
namespace {

// Inputs written short: "k7" a key with character 7, "p7" a press at x 7, "m7" a motion to x 7.
InputEvent Parse(const std::string& word) {
  InputEvent e;
  const int n = std::stoi(word.substr(1));
  switch (word[0]) {
    case 'k':
      e.kind = InputEvent::Kind::Key;
      e.key = Key{30, n};
      break;
    case 'p':
      e.kind = InputEvent::Kind::Press;
      e.buttons = 1;
      e.x = n;
      break;
    default:
      e.kind = InputEvent::Kind::Motion;
      e.x = n;
      break;
  }
  return e;
}

std::string Name(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::Key:
      return "k" + std::to_string(e.key.ch);
    case InputEvent::Kind::Press:
      return "p" + std::to_string(e.x);
    case InputEvent::Kind::Motion:
      return "m" + std::to_string(e.x);
  }
  return "?";
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// `n` inputs of one kind, numbered from `first`: Series('k', 1, 3) is "k1 k2 k3".
std::string Series(char kind, int first, int n) {
  std::string text;
  for (int i = first; i < first + n; ++i) text += std::string(1, kind) + std::to_string(i) + " ";
  return text;
}

TEST(InputQueue, OrderFiltersAndTheFullBuffer) {
  struct Case {
    const char* what;
    std::string pushed;   // each input's number (tag) is its place here
    std::string dropped;  // the numbers Push gave back, in order
    std::string takes;    // "A" takes keys and presses, "K" keys only; each as "A:k1", "K:-" none
  };
  const Case cases[] = {
      {"keys and presses come out in the order they came", "k1 p2 k3 p4", "",
       "A:k1 A:p2 A:k3 A:p4 A:-"},
      {"keys only leaves the presses waiting, in their order", "p1 k2 p3 k4", "",
       "K:k2 K:k4 K:- A:p1 A:p3 A:-"},
      {"motion comes to either filter", "p1 m2 k3", "", "K:m2 K:k3 K:- A:p1"},
      {"a new motion replaces the one waiting and goes to the back", "m1 k2 m3 p4", "0",
       "A:k2 A:m3 A:p4 A:-"},
      {"the sixteenth key is the one dropped", Series('k', 1, 16), "15", ""},
      {"the sixteenth press makes the oldest go", Series('p', 1, 16), "0", ""},
      {"keys and presses are counted apart", Series('k', 1, 15) + Series('p', 101, 15), "", ""},
      {"motion is not counted among the keys", Series('k', 1, 15) + "m50 k99", "16", "K:k1 K:k2"},
      {"a press dropped for a newer one is not taken", Series('p', 1, 16) + "k99", "0",
       "K:k99 A:p2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputQueue queue;
    std::string dropped;
    const std::vector<std::string> pushed = Words(c.pushed);
    for (size_t i = 0; i < pushed.size(); ++i) {
      if (const std::optional<uint64_t> tag = queue.Push(Parse(pushed[i]), i))
        dropped += (dropped.empty() ? "" : " ") + std::to_string(*tag);
    }
    EXPECT_EQ(dropped, c.dropped);
    for (const std::string& step : Words(c.takes)) {
      const InputFilter filter =
          step[0] == 'K' ? InputFilter::KeysOnly : InputFilter::KeysAndPresses;
      const std::string want = step.substr(2);
      EXPECT_EQ(queue.Holds(filter), want != "-") << step;
      const std::optional<InputEvent> got = queue.Take(filter);
      EXPECT_EQ(got ? Name(*got) : "-", want) << step;
    }
  }
}

// What a full buffer keeps, read out whole: the fifteen oldest keys, the fifteen newest presses.
TEST(InputQueue, AFullBufferKeepsTheOldestKeysAndTheNewestPresses) {
  struct Case {
    const char* what;
    std::string pushed;
    std::string between;  // taken (keys and presses) after the first 15 inputs, before the rest
    std::string left;     // everything taken out at the end
  };
  const Case cases[] = {
      {"keys", Series('k', 1, 20), "", Series('k', 1, 15)},
      {"presses", Series('p', 1, 20), "", Series('p', 6, 15)},
      {"a key read on the way lets one more in", Series('k', 1, 17), "k1",
       Series('k', 2, 15)},  // k16 comes in after k1 is read, k17 finds the buffer full again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputQueue queue;
    const std::vector<std::string> pushed = Words(c.pushed);
    std::string between;
    for (size_t i = 0; i < pushed.size(); ++i) {
      if (i == 15 && !Words(c.between).empty()) {
        for (size_t n = Words(c.between).size(); n > 0; --n)
          between += Name(*queue.Take(InputFilter::KeysAndPresses)) + " ";
      }
      queue.Push(Parse(pushed[i]), i);
    }
    EXPECT_EQ(between, Words(c.between).empty() ? "" : c.between + " ");
    std::string left;
    while (std::optional<InputEvent> e = queue.Take(InputFilter::KeysAndPresses))
      left += Name(*e) + " ";
    EXPECT_EQ(left, c.left);
    EXPECT_TRUE(queue.Empty());
  }
}

TEST(InputQueue, TakeGivesTheInputsOwnNumber) {
  InputQueue queue;
  queue.Push(Parse("p1"), 7);
  queue.Push(Parse("k2"), 8);
  uint64_t tag = 0;
  ASSERT_TRUE(queue.Take(InputFilter::KeysOnly, &tag));
  EXPECT_EQ(tag, 8u);
  ASSERT_TRUE(queue.Take(InputFilter::KeysAndPresses, &tag));
  EXPECT_EQ(tag, 7u);
}

TEST(InputQueue, DropMotionForgetsOnlyTheMotion) {
  InputQueue queue;
  for (const std::string& w : Words("p1 m2 k3")) queue.Push(Parse(w));
  queue.DropMotion();
  EXPECT_EQ(queue.Size(), 2u);
  EXPECT_EQ(Name(*queue.Take(InputFilter::KeysOnly)), "k3");
  EXPECT_EQ(Name(*queue.Take(InputFilter::KeysAndPresses)), "p1");
  EXPECT_FALSE(queue.Take(InputFilter::KeysAndPresses));
}

}  // namespace
}  // namespace talvo
