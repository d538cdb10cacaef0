/*
 * Pins down how values behave when stored, joined, listed and printed: reals cut to 16- or 32-bit
 * integers, conditions joined from left to right, texts of at most 79 characters, lists numbered
 * from 1, and numbers written as text. Most tests run a table of inputs with the wanted result,
 * while the text and list tests take one object through a series of changes, so their later checks
 * rest on the state the earlier steps left. The list edge rules run once for each of four element
 * types. Wanted values are written out or built by a small helper, not taken from the functions
 * under test.
 */
#include "values/value_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace talvo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// --- Storing numbers ----------------------------------------------------------------------------

TEST(StoreInteger, FloorsThenKeepsLow16Bits) {
  struct Case {
    double v;
    int16_t want;
  };
  // The value is floored, held within the 32-bit range, and then its low 16 bits are read as a
  // signed number. So 40000 is 0x9C40, which reads as 40000 - 65536 = -25536, and 65536 leaves 0.
  // Infinity ends up as the low half of 0x7FFFFFFF, which is -1, and minus infinity as the low
  // half of 0x80000000, which is 0.
  const Case cases[] = {
      {7.5, 7},
      {-0.5, -1},
      {(3 + 4) / 2.0, 3},
      {(101 + 200) / 2.0, 150},  // a centred panel: the half pixel goes left
      {(-3 + 0) / 2.0, -2},
      {-7.0, -7},
      {-7.25, -8},
      {0.0, 0},
      {-0.0, 0},
      {32767.99, 32767},
      {32768, -32768},
      {40000, -25536},
      {65535.9, -1},
      {65536, 0},
      {-32769, 32767},
      {-65536.5, -1},      // floor -65537 = 0xFFFEFFFF
      {2147483647.5, -1},  // 0x7FFFFFFF
      {3e9, -1},           // saturates to 0x7FFFFFFF (a wrap of 3e9 would give 24064)
      {-3e9, 0},           // saturates to 0x80000000
      {-2147483647.5, 0},  // floor reaches -2147483648 exactly
      {-2147483648.0, 0},
      {2147483646.5, -2},  // 0x7FFFFFFE
      {-1e-300, -1},
      {1e300, -1},
      {kInf, -1},
      {-kInf, 0},
      {kNaN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StoreInteger(c.v), c.want) << "v = " << c.v;
}

TEST(StoreLong, FloorsAndSaturates) {
  struct Case {
    double v;
    int32_t want;
  };
  // Here the limits of 32 bits hold the value instead of wrapping it, and 2147483646.9 still goes
  // down to 2147483646. The lowest value is written -2147483647 - 1 because 2147483648 does not
  // fit an int. NaN gives 0, not one of the limits.
  const Case cases[] = {
      {7.5, 7},
      {-0.5, -1},
      {40000, 40000},
      {143.999, 143},
      {2147483646.9, 2147483646},
      {2147483647.0, 2147483647},
      {3e9, 2147483647},
      {-2147483648.0, -2147483647 - 1},
      {-2147483648.5, -2147483647 - 1},
      {-3e9, -2147483647 - 1},
      {kInf, 2147483647},
      {-kInf, -2147483647 - 1},
      {kNaN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StoreLong(c.v), c.want) << "v = " << c.v;
}

// --- Conditions ---------------------------------------------------------------------------------

TEST(Cond, JoinsStrictlyLeftToRight) {
  // "a = 1 OR b = 2 AND c = 3" is (a = 1 OR b = 2) AND c = 3, unlike C++'s own precedence.
  struct Case {
    int a, b, c;
    bool want;
  };
  const Case cases[] = {
      {1, 0, 0, false},  // C++'s a == 1 || (b == 2 && c == 3) would be true
      {1, 0, 3, true},  {0, 2, 3, true}, {0, 2, 0, false}, {0, 0, 3, false},
  };
  for (const Case& k : cases) {
    // For 1, 0, 0 the chain goes true, then true OR false = true, then true AND false = false.
    // Grouping the AND first would give true, so this row tells the two orders apart.
    EXPECT_EQ(Cond(k.a == 1).Or(k.b == 2).And(k.c == 3).value(), k.want)
        << k.a << " " << k.b << " " << k.c;
  }
  // "a = 1 AND b = 2 OR c = 3": the OR rescues a failed AND.
  EXPECT_TRUE(Cond(false).And(false).Or(true).value());
  EXPECT_FALSE(Cond(true).And(false).Or(false).value());
  EXPECT_TRUE(static_cast<bool>(Cond(true)));
}

// --- Texts --------------------------------------------------------------------------------------

std::string Letters(int n) {
  // The letters run A to Z and start again, so a lost or shifted character shows up in a
  // comparison. A shorter result is the beginning of a longer one, which lets the tests write a
  // cut text as Letters of the smaller length. None of the characters is one that ends a copy.
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

TEST(Text, JoiningStopsAt79Characters) {
  const Text amount(Letters(79));
  ASSERT_EQ(amount.size(), 79);

  // The 9 characters of "You Have " leave room for 70 of the 79 letters; the rest are dropped from
  // the end without an error.
  const Text joined = "You Have " + amount;
  EXPECT_EQ(joined.size(), 79);
  EXPECT_EQ(joined.view(), "You Have " + Letters(70));

  // 78 letters leave room for one more character, so x is taken and the three joins after it
  // change nothing. Byte 79, the last of the 80, must still be the terminator afterwards.
  Text t(Letters(78));
  t += 'x';
  EXPECT_EQ(t.size(), 79);
  EXPECT_EQ(t.view().back(), 'x');
  t += 'y';
  t += "more";
  t += amount;
  EXPECT_EQ(t.view(), Letters(78) + "x");
  EXPECT_EQ(t.raw()[79], '\0');
}

TEST(Text, JoiningForms) {
  Text t("You ");
  t += Text("Have");
  t += ' ';
  t += std::string("$1");
  t += ".00";
  EXPECT_EQ(t.view(), "You Have $1.00");
  // A chain of + works from left to right, so the first operand has to be a Text; after that a
  // character, a literal, another Text or a view can follow.
  EXPECT_EQ((Text("a") + 'b' + "c" + Text("d") + std::string_view("e")).view(), "abcde");

  // Joining keeps carriage returns (they start a new line when drawn) but stops at a zero byte.
  Text lines("one");
  lines += '\r';
  // The length 9 is given so that the view holds the zero byte and "three"; made from the bare
  // literal it would end at the zero before the join saw it.
  lines += std::string_view("two\0three", 9);
  EXPECT_EQ(lines.view(), "one\rtwo");
  lines += '\0';
  EXPECT_EQ(lines.size(), 7);
}

// Source and destination are the same bytes here. The length to add has to be settled before
// writing, since the first character joined overwrites the terminator that marks the source's end.
TEST(Text, JoiningWithItself) {
  Text t("abc");
  t += t;
  EXPECT_EQ(t.view(), "abcabc");
  Text long_text(Letters(50));
  long_text += long_text;
  // 50 letters are there already, so 29 of the same 50 fit before the limit of 79.
  EXPECT_EQ(long_text.view(), Letters(50) + Letters(29));
  // The text is already full at 79, so the join must leave its size as it is.
  long_text += long_text.view().substr(3);  // a view into its own bytes
  EXPECT_EQ(long_text.size(), 79);
}

TEST(Text, CopyingStopsAtTerminatorCarriageReturnOrLineFeed) {
  struct Case {
    std::string_view from;
    std::string_view want;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"first\rsecond", "first"},
      {"first\nsecond", "first"},
      {"\r\nafter", ""},
      {std::string_view("ab\0cd", 5), "ab"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.from).view(), c.want);
    // Assigning over a longer text shows that the old characters do not come through behind the
    // new ones; building a fresh Text cannot show this.
    Text assigned("old contents");
    assigned = c.from;
    EXPECT_EQ(assigned.view(), c.want);
    EXPECT_EQ(assigned.raw()[c.want.size()], '\0');
  }

  const std::string hundred = Letters(100);
  EXPECT_EQ(Text(hundred).view(), Letters(79));
  // The same limit is checked through a plain C string, where the length is not handed over and
  // has to be found from the terminator.
  EXPECT_EQ(Text(hundred.c_str()).size(), 79);

  // Copying one text into another follows the same rule, even for bytes rewritten in place.
  Text source("line one and more");
  // Byte 8 is the space after "line one". Putting a carriage return there leaves the size at 17,
  // because size counts up to the zero byte; the copies below are what end at the return.
  source.raw()[8] = '\r';
  EXPECT_EQ(source.size(), 17);
  Text copy(source);
  EXPECT_EQ(copy.view(), "line one");
  Text assigned("something longer than the source");
  assigned = source;
  EXPECT_EQ(assigned.view(), "line one");
  EXPECT_EQ(assigned.raw()[9], '\0');  // nothing of the old contents shows after the terminator

  Text self("a");
  self += "\rb";  // joined: a, carriage return, b
  EXPECT_EQ(self.size(), 3);
  const Text& alias = self;
  // An assignment that returned early on finding itself as the source would leave all 3
  // characters, but the copy rule has to cut the text at the carriage return.
  self = alias;  // a text copied onto itself is a copy too
  EXPECT_EQ(self.view(), "a");
}

TEST(Text, CopyingStopsWhereverTheStoppingCharacterFalls) {
  // Copies go eight characters at a time: a zero, a carriage return or a line feed at any place
  // ends them there, and a text of any length keeps its first 79 characters.
  for (const char stop : {'\0', '\r', '\n'}) {
    // The places 0 to 90 cover each of the 80 bytes, so a stop falls at every position within a
    // group of eight, and also go beyond the text's end, where the length limit decides instead.
    for (int at = 0; at <= 90; ++at) {
      SCOPED_TRACE(testing::Message() << "stop " << int{stop} << " at " << at);
      std::string from = Letters(at);
      from += stop;
      from += "tail";
      const std::string want = Letters(std::min(at, 79));
      EXPECT_EQ(Text(from).view(), want);
      EXPECT_EQ(Text(Letters(at)).view(), want);
      // From a text whose bytes hold the stop there, rewritten in place (one of 80 letters when
      // it falls past them).
      Text source;
      // Fills all 80 bytes with letters and leaves no terminator, so when no stop is set below,
      // the source measures 80 and its copy must still come out at 79.
      std::memcpy(source.raw(), Letters(Text::kBytes).data(), Text::kBytes);
      if (at < Text::kBytes) source.raw()[at] = stop;
      Text copied("old contents");
      copied = source;
      EXPECT_EQ(copied.view(), want);
      EXPECT_EQ(Text(source).view(), want);
      // The bytes from the end of the copied text to the end of the storage must all be zero. With
      // a stop at 10 that is 70 zeros, which also shows that the last two of the 12 characters of
      // "old contents" are gone; with 79 characters kept it is just one.
      EXPECT_EQ(std::count(copied.raw() + want.size(), copied.raw() + Text::kBytes, '\0'),
                Text::kBytes - static_cast<long>(want.size()));
    }
  }
}

TEST(Text, AssigningFromPartOfItself) {
  Text t("0123456789");
  // The view points into the text being assigned, so clearing or overwriting the destination
  // before the source is read would lose characters. Here "456789" moves down four places over its
  // own beginning.
  t = t.view().substr(4);
  EXPECT_EQ(t.view(), "456789");
  // This time source and destination start at the same byte, and only the length changes.
  t = t.view().substr(0, 2);
  EXPECT_EQ(t.view(), "45");
}

TEST(Text, RawBytesWithoutTerminatorMeasure80) {
  Text t;
  std::memset(t.raw(), 'x', Text::kBytes);
  // With no zero byte in the storage the size stops at 80, one more than joining or copying can
  // produce.
  EXPECT_EQ(t.size(), 80);
  EXPECT_EQ(t.view(), std::string(80, 'x'));
  EXPECT_EQ(std::strlen(t.c_str()), 80u);  // still terminated behind the 80 bytes
  EXPECT_EQ(Text(t).size(), 79);           // a copy keeps 79
  t += "more";
  EXPECT_EQ(t.size(), 80);  // already full: nothing joins
  t.clear();
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.size(), 0);
  EXPECT_EQ(std::count(t.raw(), t.raw() + Text::kBytes, '\0'), Text::kBytes);
}

TEST(Text, EqualityIgnoresCaseOfLetters) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  // The pairs [ and {, and @ and `, differ by 0x20 just as a capital differs from its small
  // letter. A comparison that merely ignored that bit would call them equal, so they must count as
  // different. A trailing space counts too.
  const Case cases[] = {
      {"Quit", "QUIT", true},
      {"random", "RaNdOm", true},
      {"", "", true},
      {"abc", "abd", false},
      {"abc", "abcd", false},
      {"abcd", "abc", false},
      {"[", "{", false},
      {"@", "`", false},
      {"a1", "A1", true},
      {"You Have ", "you have ", true},
      {"you have", "you have ", false},
  };
  for (const Case& c : cases) {
    const Text a(c.a), b(c.b);
    EXPECT_EQ(a == b, c.equal) << c.a << " / " << c.b;
    // Text is compared with Text and with a plain view on either side, and != has to be the exact
    // opposite of ==.
    EXPECT_EQ(a == c.b, c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(c.b == a, c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(a != b, !c.equal) << c.a << " / " << c.b;
  }
  EXPECT_TRUE(Text("Esc") == "ESC");
  EXPECT_TRUE(Text("Esc") != "ESCAPE");
  EXPECT_TRUE(Text() == Text(""));
}

// --- Lists --------------------------------------------------------------------------------------

TEST(List, RoomFollowsTheBlockRule) {
  struct Case {
    int n, element_size, room;
  };
  // The room is the bytes asked for, rounded up to a multiple of 16 and divided by the element
  // size. 52 integers take 104 bytes, which become 112 and hold 56; 5 reals take 40, which become
  // 48 and hold 6. A text is 80 bytes, already a multiple of 16, so it gets no spare room. Zero
  // and negative requests give none.
  const Case cases[] = {
      // integers (2 bytes)
      {0, 2, 0},
      {1, 2, 8},
      {4, 2, 8},
      {5, 2, 8},
      {8, 2, 8},
      {9, 2, 16},
      {52, 2, 56},
      {-5, 2, 0},
      {-20, 2, 0},
      // longs (4 bytes)
      {1, 4, 4},
      {5, 4, 8},
      {52, 4, 52},
      // reals (8 bytes)
      {1, 8, 2},
      {5, 8, 6},
      {52, 8, 52},
      // texts (80 bytes)
      {0, 80, 0},
      {1, 80, 1},
      {4, 80, 4},
      {5, 80, 5},
      {52, 80, 52},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListRoomFor(c.n, c.element_size), c.room) << c.n << " x " << c.element_size;
  }
  // 2^30 texts would need far more bytes than 32 bits can count; the room is held at 32767, the
  // largest 16-bit integer.
  EXPECT_EQ(ListRoomFor(1 << 30, 80), 32767);  // no overflow on absurd requests

  List<int16_t> ints;
  ints.Create(52);
  List<int32_t> longs;
  longs.Create(5);
  List<double> reals;
  reals.Create(5);
  List<Text> texts;
  texts.Create(52);
  EXPECT_EQ(ints.Room(), 56);
  EXPECT_EQ(longs.Room(), 8);
  EXPECT_EQ(reals.Room(), 6);
  EXPECT_EQ(texts.Room(), 52);
  // Creating a list sets aside room but adds no elements.
  EXPECT_EQ(ints.Count(), 0);
  EXPECT_EQ(texts.Count(), 0);
}

// The edge rules, the same for every element kind.
template <class T>
struct Sample;
// The samples the tests use differ from the type's empty value and from one another, so a wrong,
// moved or emptied element is noticed.
template <>
struct Sample<int16_t> {
  static int16_t Of(int i) { return static_cast<int16_t>(100 + i); }
};
// Values above 70000 do not fit 16 bits, so an element narrowed on its way through the list would
// not compare equal.
template <>
struct Sample<int32_t> {
  static int32_t Of(int i) { return 70000 + i; }
};
// Quarters and halves are exact in binary, so the reals can be compared with == here.
template <>
struct Sample<double> {
  static double Of(int i) { return 0.25 * i + 0.5; }
};
template <>
struct Sample<Text> {
  static Text Of(int i) { return Text("item ") + static_cast<char>('A' + i % 26); }
};

template <class T>
class ListEdges : public ::testing::Test {};
using ListKinds = ::testing::Types<int16_t, int32_t, double, Text>;
TYPED_TEST_SUITE(ListEdges, ListKinds);

TYPED_TEST(ListEdges, ReadAndWriteAtTheEdges) {
  using T = TypeParam;
  const auto v = [](int i) { return Sample<T>::Of(i); };
  List<T> list;
  list.Create(5);
  // Create(5) gives a room of 8 for both integer types, 6 for reals and exactly 5 for texts, so
  // the edges below are reckoned from the room and not written as numbers.
  const int room = list.Room();
  ASSERT_GE(room, 5);

  list.Put(1, v(1));
  list.Put(2, v(2));
  list.Put(3, v(3));
  list.Put(4, v(4));
  EXPECT_EQ(list.Count(), 4);
  EXPECT_TRUE(list.Get(0) == v(1));  // index 0 means 1
  EXPECT_TRUE(list.Get(4) == v(4));
  EXPECT_TRUE(list.Get(5) == T{});  // above the count
  EXPECT_TRUE(list.Get(room + 1) == T{});
  EXPECT_TRUE(list.Get(-1) == T{});  // negative: above the room

  list.Put(0, v(9));  // writes element 1
  EXPECT_TRUE(list.Get(1) == v(9));
  EXPECT_EQ(list.Count(), 4);

  list.Put(-2, v(7));  // above the room: nothing
  list.Put(room + 1, v(7));
  EXPECT_EQ(list.Count(), 4);

  list.Put(room, v(8));  // appends empty elements up to the room
  EXPECT_EQ(list.Count(), room);
  // For texts the room is 5, so Put(room) adds the very next element and this loop does not run;
  // the other types have gaps to check.
  for (int i = 5; i < room; ++i) EXPECT_TRUE(list.Get(i) == T{}) << i;
  EXPECT_TRUE(list.Get(room) == v(8));

  EXPECT_TRUE(ListGet(list, room) == v(8));
  // The free functions work on the same elements under the same numbering as the methods.
  ListPut(list, 2, v(5));
  EXPECT_TRUE(ListGet(list, 2) == v(5));

  list.Create(5);  // a new list: empty again
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.Get(1) == T{});
}

TYPED_TEST(ListEdges, InsertAndDeleteMoveTheLaterElements) {
  using T = TypeParam;
  const auto v = [](int i) { return Sample<T>::Of(i); };
  List<T> list;
  list.Create(5);
  for (int i = 1; i <= 3; ++i) list.Put(i, v(i));

  list.Insert(2);  // 1, empty, 2, 3
  ASSERT_EQ(list.Count(), 4);
  EXPECT_TRUE(list.Get(1) == v(1));
  EXPECT_TRUE(list.Get(2) == T{});
  EXPECT_TRUE(list.Get(3) == v(2));
  EXPECT_TRUE(list.Get(4) == v(3));

  list.Delete(0);  // index 0 is the first: empty, 2, 3
  ASSERT_EQ(list.Count(), 3);
  EXPECT_TRUE(list.Get(1) == T{});
  EXPECT_TRUE(list.Get(3) == v(3));
  EXPECT_TRUE(list.Get(4) == T{});

  list.Delete(1);  // 2, 3
  list.Delete(3);  // outside the count: nothing
  list.Delete(-1);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.Get(1) == v(2));
  EXPECT_TRUE(list.Get(2) == v(3));

  // A removed element leaves nothing behind: growing the list again shows empty elements.
  list.Put(4, v(4));
  EXPECT_EQ(list.Count(), 4);
  // This place held sample 3 before the deletions moved it down, so it would show again if Delete
  // merely lowered the count.
  EXPECT_TRUE(list.Get(3) == T{});

  list.Delete(4);
  // The last element goes first, so the numbers of the remaining ones do not shift between the two
  // calls.
  list.Delete(3);            // back to 2, 3
  list.Insert(list.Room());  // above the count: the list is extended to that many elements
  EXPECT_EQ(list.Count(), list.Room());
  EXPECT_TRUE(list.Get(2) == v(3));
  EXPECT_TRUE(list.Get(3) == T{});
  EXPECT_TRUE(list.Get(list.Room()) == T{});
  list.Insert(list.Room() + 1);  // above the room: nothing
  list.Insert(-3);
  EXPECT_EQ(list.Count(), list.Room());
}

TEST(List, InsertIntoAFullListChangesNothing) {
  List<int16_t> list;
  list.Create(4);
  // Asking for 4 integers gives room for 8, and the loop fills the whole room. Inserting into the
  // full list would push its last element out, so the call is refused at the front and at the last
  // place alike.
  for (int i = 1; i <= list.Room(); ++i) list.Put(i, static_cast<int16_t>(i));
  ASSERT_EQ(list.Count(), 8);
  list.Insert(1);
  list.Insert(8);
  EXPECT_EQ(list.Count(), 8);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(list.Get(i), i);
}

TEST(List, CardButtonListsHoldTheCompletionButtonAsEntry53) {
  List<int16_t> left;
  // Room for 52 integers is rounded up to 56, and that spare room is what lets entry 53 be stored.
  // Entry 57 is beyond it and is ignored. With an element size that leaves no spare room, entry 53
  // would be lost without a sign.
  left.Create(52);
  for (int16_t i = 1; i <= 52; ++i) left.Put(i, i);
  left.Put(53, 300);
  EXPECT_EQ(left.Count(), 53);
  EXPECT_EQ(left.Get(53), 300);
  left.Put(57, 1);
  EXPECT_EQ(left.Count(), 53);
  EXPECT_EQ(left.Get(57), 0);
  left.Delete(53);  // the completion button goes away again
  EXPECT_EQ(left.Count(), 52);
  EXPECT_EQ(left.Get(53), 0);
}

TEST(List, PicksReadAtTheirEdges) {
  List<int16_t> picks;
  picks.Create(4);
  const int16_t cards[] = {5, 20, 30, 45};
  for (int i = 0; i < 4; ++i) ListPut(picks, i + 1, cards[i]);
  EXPECT_EQ(ListGet(picks, 0), 5);
  // Element 6 lies within the room of 8 but above the count of 4, so it reads as 0.
  EXPECT_EQ(ListGet(picks, 6), 0);
  // The order must run downwards. Counting up, Delete(1) would move 20 to the front, Delete(2)
  // would take out 30, and the last two calls would be outside the count, leaving 20 and 45.
  for (int i = 4; i >= 1; --i) picks.Delete(i);  // how a finished ticket empties Picks
  EXPECT_EQ(picks.Count(), 0);
  EXPECT_EQ(ListGet(picks, 1), 0);
}

TEST(List, TextElementsFollowTheCopyRule) {
  List<Text> captions;
  captions.Create(52);
  captions.Put(1, Text("Two\rlines"));
  captions.Put(2, Text(Letters(100)));
  EXPECT_EQ(captions.Get(1).view(), "Two");
  EXPECT_EQ(captions.Get(2).size(), 79);
  EXPECT_TRUE(captions.Get(3).empty());
  EXPECT_TRUE(captions.Get(1) == "TWO");
}

TEST(List, AListNeverCreatedHasNoRoom) {
  List<double> never;
  EXPECT_EQ(never.Room(), 0);
  // Without Create there is no place to write to, so changes are ignored and reads give the empty
  // value.
  never.Put(1, 2.5);
  never.Insert(1);
  never.Delete(1);
  EXPECT_EQ(never.Count(), 0);
  EXPECT_EQ(never.Get(1), 0.0);
}

TEST(CopyList, DestinationTakesCountAndElementsWhenTheyFit) {
  List<int16_t> picks, ticket;
  picks.Create(4);
  ticket.Create(4);
  // Six old elements, two more than will be copied, show that the destination takes the source's
  // count too: element 5 must read 0 afterwards, not 99.
  for (int i = 1; i <= 6; ++i) ticket.Put(i, 99);  // an older, longer content
  const int16_t cards[] = {5, 20, 30, 45};
  for (int i = 0; i < 4; ++i) picks.Put(i + 1, cards[i]);

  // The source comes first and the destination second; the result tells whether the copy was made.
  EXPECT_TRUE(CopyList(picks, ticket));
  EXPECT_EQ(ticket.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ticket.Get(i + 1), cards[i]);
  EXPECT_EQ(ticket.Get(5), 0);
  EXPECT_EQ(picks.Count(), 4);  // the source stays as it was

  // Emptying the source and copying again empties the destination.
  List<int16_t> empty;
  empty.Create(4);
  EXPECT_TRUE(CopyList(empty, ticket));
  EXPECT_EQ(ticket.Count(), 0);
  EXPECT_EQ(ticket.Get(1), 0);
}

TEST(CopyList, TooSmallADestinationStaysUnchanged) {
  List<int16_t> big, small;
  big.Create(52);
  small.Create(4);
  // Nine elements are one more than the smaller list's room of 8. Whether a copy fits depends on
  // the source's count against the destination's room, and when it does not, nothing is copied,
  // not even the first eight.
  for (int16_t i = 1; i <= 9; ++i) big.Put(i, i);
  small.Put(1, 77);
  EXPECT_FALSE(CopyList(big, small));  // 9 elements, room 8
  EXPECT_EQ(small.Count(), 1);
  EXPECT_EQ(small.Get(1), 77);

  big.Delete(9);  // 8 elements fit into room 8, though the source's room is 56
  EXPECT_TRUE(CopyList(big, small));
  EXPECT_EQ(small.Count(), 8);
  EXPECT_EQ(small.Get(8), 8);
}

// --- Numbers as text ----------------------------------------------------------------------------

struct TextCase {
  // The number is given as a double for each kind; the kind decides how it is held before it is
  // written, so the same 40000 prints as -25536 or as 40000.
  double value;
  NumberKind kind;
  // 0 writes the plain number, kTextMoney adds the dollar sign and two decimals, and kTextComma
  // groups the thousands when money is asked for as well.
  int flags;
  std::string_view want;
};

constexpr int kMoney = kTextMoney;
constexpr int kMoneyComma = kTextMoney | kTextComma;

TEST(ValueToText, RealsWithUpTo14SignificantDigits) {
  // Digits are rounded at the 14th significant place and zeros fill the places after it, so
  // 123456789012345 ends in 350. Zeros at the end of a fraction are dropped, minus zero loses its
  // sign, and large or small values are written out in full, without an exponent.
  const TextCase cases[] = {
      {0.25, NumberKind::Real, 0, "0.25"},
      {12.5, NumberKind::Real, 0, "12.5"},
      {100, NumberKind::Real, 0, "100"},
      {7, NumberKind::Real, 0, "7"},
      {0, NumberKind::Real, 0, "0"},
      {-0.0, NumberKind::Real, 0, "0"},
      {-3.5, NumberKind::Real, 0, "-3.5"},
      {0.1, NumberKind::Real, 0, "0.1"},
      {0.07, NumberKind::Real, 0, "0.07"},
      {123.456, NumberKind::Real, 0, "123.456"},
      {1.0 / 3, NumberKind::Real, 0, "0.33333333333333"},
      {2.0 / 3, NumberKind::Real, 0, "0.66666666666667"},
      {-2.0 / 3, NumberKind::Real, 0, "-0.66666666666667"},
      {1.00000000000004, NumberKind::Real, 0, "1"},                // 15th digit 4: dropped
      {1.00000000000005, NumberKind::Real, 0, "1.0000000000001"},  // 15th digit 5: up
      {123456789012345, NumberKind::Real, 0, "123456789012350"},
      {12345678901234, NumberKind::Real, 0, "12345678901234"},
      {99999999999999.5, NumberKind::Real, 0, "100000000000000"},  // the carry runs through
      {0.999999999999995, NumberKind::Real, 0, "1"},
      {-99999999999999.5, NumberKind::Real, 0, "-100000000000000"},
      {1e20, NumberKind::Real, 0, "100000000000000000000"},
      {1e-5, NumberKind::Real, 0, "0.00001"},
      {1.5e-10, NumberKind::Real, 0, "0.00000000015"},
      {5000 * 1.25 * 4 / 4, NumberKind::Real, 0, "6250"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(ValueToText(c.value, c.kind, 2, c.flags).view(), c.want) << c.value;
  }
}

TEST(ValueToText, IntegersInPlainDecimal) {
  const TextCase cases[] = {
      {7, NumberKind::Integer, 0, "7"},
      {0, NumberKind::Integer, 0, "0"},
      {-12, NumberKind::Integer, 0, "-12"},
      {32767, NumberKind::Integer, 0, "32767"},
      {-32768, NumberKind::Integer, 0, "-32768"},
      {40000, NumberKind::Integer, 0, "-25536"},  // as an integer variable holds it
      {7.9, NumberKind::Integer, 0, "7"},
      {40000, NumberKind::Long, 0, "40000"},
      {-2147483648.0, NumberKind::Long, 0, "-2147483648"},
      {7, NumberKind::Integer, kMoney, "$7.00"},
      {-1234, NumberKind::Integer, kMoneyComma, "-$1,234.00"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(ValueToText(c.value, c.kind, 1, c.flags).view(), c.want) << c.value;
  }
}

TEST(ValueToText, MoneyAndCommas) {
  // The minus stands before the dollar sign, and it stays when the cut leaves no digit but zero:
  // -0.001 is "-$0.00".
  const TextCase cases[] = {
      {12.5, NumberKind::Real, kMoney, "$12.50"},
      {0.25, NumberKind::Real, kMoney, "$0.25"},
      {-3.5, NumberKind::Real, kMoney, "-$3.50"},
      {999.99, NumberKind::Real, kMoney, "$999.99"},
      {0, NumberKind::Real, kMoney, "$0.00"},
      {100, NumberKind::Real, kMoney, "$100.00"},
      {1234.5, NumberKind::Real, kMoney, "$1234.50"},  // commas only with the comma flag
      {0.125, NumberKind::Real, kMoney, "$0.12"},      // cut, not rounded
      {0.999, NumberKind::Real, kMoney, "$0.99"},
      {-0.001, NumberKind::Real, kMoney, "-$0.00"},
      {1234.5, NumberKind::Real, kMoneyComma, "$1,234.50"},
      {12345.75, NumberKind::Real, kMoneyComma, "$12,345.75"},
      {1000, NumberKind::Real, kMoneyComma, "$1,000.00"},
      {-1234, NumberKind::Real, kMoneyComma, "-$1,234.00"},
      {6349.75, NumberKind::Real, kMoneyComma, "$6,349.75"},
      {1e6, NumberKind::Real, kMoneyComma, "$1,000,000.00"},
      {123456, NumberKind::Real, kMoneyComma, "$123,456.00"},
      {100000, NumberKind::Real, kMoneyComma, "$100,000.00"},
      {999.99, NumberKind::Real, kMoneyComma, "$999.99"},
      {-999, NumberKind::Real, kMoneyComma, "-$999.00"},
      {0.5, NumberKind::Real, kMoneyComma, "$0.50"},
      {1234.5, NumberKind::Real, kTextComma, "1234.5"},  // the comma flag alone does nothing
      {1234.5, NumberKind::Real, kMoneyComma | 2, "$1,234.50"},  // other bits are ignored
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(ValueToText(c.value, c.kind, 2, c.flags).view(), c.want)
        << c.value << " flags " << c.flags;
  }
}

// Every amount in cents from -$100.00 to $1,100.00, against a formatting in whole cents.
TEST(ValueToText, EveryCentAmountAsMoney) {
  // Most cent amounts have no exact binary form. 0.29 is held slightly below its value, and 0.29 *
  // 100 cut to a whole number gives 28, so a conversion that cut the binary value directly would
  // lose a cent on some of these amounts.
  for (int cents = -10000; cents <= 110000; ++cents) {
    // The sign is taken off first and put back below: -5 cents gives 0 dollars and 5 cents, and so
    // "-$0.05". The whole part alone could not carry that minus.
    const int whole = std::abs(cents) / 100, part = std::abs(cents) % 100;
    std::string digits = std::to_string(whole);
    std::string grouped = digits;
    // The dollars go up to 1100, so a single comma is enough here: 1100 becomes "1" + "," + "100".
    if (whole >= 1000)
      grouped = digits.substr(0, digits.size() - 3) + "," + digits.substr(digits.size() - 3);
    const std::string tail = "." + std::string(part < 10 ? "0" : "") + std::to_string(part);
    const std::string sign = cents < 0 ? "-" : "";
    const double value = cents / 100.0;
    // ASSERT ends the test at the first wrong amount; EXPECT could report a failure for each of
    // some 120,000 amounts.
    ASSERT_EQ(ValueToText(value, NumberKind::Real, 2, kMoney).view(), sign + "$" + digits + tail)
        << value;
    ASSERT_EQ(ValueToText(value, NumberKind::Real, 2, kMoneyComma).view(),
              sign + "$" + grouped + tail)
        << value;
  }
}

TEST(ValueToText, DigitsChangeNothing) {
  for (int digits : {0, 1, 2, 5}) {
    // The digits argument is accepted but has no effect: money keeps its two decimals even when 0
    // or 5 is passed.
    EXPECT_EQ(ValueToText(1234.5, NumberKind::Real, digits, kMoneyComma).view(), "$1,234.50");
    EXPECT_EQ(ValueToText(7, NumberKind::Integer, digits, 0).view(), "7");
  }
}

TEST(ValueToText, ExtremeValuesStayWithin79Characters) {
  // Written out, 1e300 has 301 digits; the text keeps the first 79, so what is left no longer
  // shows the size of the number.
  const Text huge = ValueToText(1e300, NumberKind::Real, 2, 0);
  EXPECT_EQ(huge.size(), 79);
  EXPECT_EQ(huge.view(), "1" + std::string(78, '0'));

  const Text huge_money = ValueToText(-1e300, NumberKind::Real, 2, kMoneyComma);
  EXPECT_EQ(huge_money.size(), 79);
  // 301 digits leave a first group of one digit. Sign, dollar sign and commas use up the 79
  // characters as digits do, and the cents fall off the end.
  EXPECT_EQ(huge_money.view().substr(0, 8), "-$1,000,");

  // The first digit other than zero would come at the 300th decimal, far beyond the cut, so just
  // zeros remain.
  const Text tiny = ValueToText(1e-300, NumberKind::Real, 2, 0);
  EXPECT_EQ(tiny.size(), 79);
  EXPECT_EQ(tiny.view().substr(0, 4), "0.00");
  EXPECT_EQ(ValueToText(1e-300, NumberKind::Real, 2, kMoney).view(), "$0.00");

  EXPECT_EQ(ValueToText(std::numeric_limits<double>::max(), NumberKind::Real, 2, 0).size(), 79);
  EXPECT_EQ(ValueToText(std::numeric_limits<double>::denorm_min(), NumberKind::Real, 2, 0).size(),
            79);
  // Values that are not finite are written as words, and the money flag adds no dollar sign to
  // them.
  EXPECT_EQ(ValueToText(kNaN, NumberKind::Real, 2, kMoney).view(), "NAN");
  EXPECT_EQ(ValueToText(kInf, NumberKind::Real, 2, 0).view(), "INF");
  EXPECT_EQ(ValueToText(-kInf, NumberKind::Real, 2, 0).view(), "-INF");
}

}  // namespace
}  // namespace talvo
