// The value rules every computation of the game follows: how a computed real is stored into an
// integer or a long, how texts are limited, copied, joined and compared, how lists behave at their
// edges, how numbers become text (money with "$", two decimals and commas), and how conditions of
// several comparisons are evaluated.
//
// Arithmetic: every computation is carried out on doubles (integer operands convert exactly,
// division is real division, nothing is rounded on the way). Only the store into a variable rounds:
// into an integer through StoreInteger, into a long through StoreLong.
//
// Conditions: a condition made of several comparisons joined by AND and OR is evaluated strictly
// from left to right, each join applied to the result so far and the next comparison; AND does not
// bind more strongly than OR. In C++ the game writes such conditions with explicit parentheses in
// that order, e.g. `((a == 1 || b == 2) && c == 3)` for "a = 1 OR b = 2 AND c = 3", or with Cond
// below: `Cond(a == 1).Or(b == 2).And(c == 3).value()`. With a = 1, b = 0, c = 0 both are false.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace talvo {

// --- Storing numbers ----------------------------------------------------------------------------

// The value an integer variable receives: v rounded toward minus infinity to 32 bits (beyond the
// 32-bit range 2147483647 or -2147483648), of which the low 16 bits are kept as a two's-complement
// number. 7.5 -> 7, -0.5 -> -1, 40000 -> -25536, 65535.9 -> -1. NaN stores 0.
int16_t StoreFarInteger(double v);  // the same, for any v (out of line: NaN, beyond 32 bits)
inline int16_t StoreInteger(double v) {
  // Inside the 32-bit range (where the game's numbers all are) rounded down here, in line: the
  // game stores a coordinate or a counter at nearly every step.
  if (v > -2147483648.0 && v < 2147483647.0) {
    int32_t whole = static_cast<int32_t>(v);  // toward zero
    if (static_cast<double>(whole) > v) --whole;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole)));
  }
  return StoreFarInteger(v);
}

// a + b and (a + b) / 2 stored into an integer variable: the game's coordinate arithmetic.
inline int16_t AddStored(int16_t a, double b) {
  return StoreInteger(a + b);
}
inline int16_t MidStored(int a, int b) {
  return StoreInteger((a + b) / 2.0);
}

// The value a long variable receives: v rounded toward minus infinity, saturated to the 32-bit
// range. NaN stores 0.
int32_t StoreLong(double v);

// --- Conditions ---------------------------------------------------------------------------------

// A condition evaluated strictly from left to right: every comparison is evaluated (they are the
// arguments), and each join applies to the result so far.
class Cond {
 public:
  constexpr explicit Cond(bool first) : value_(first) {}
  constexpr Cond& And(bool next) {
    value_ = value_ && next;
    return *this;
  }
  constexpr Cond& Or(bool next) {
    value_ = value_ || next;
    return *this;
  }
  constexpr bool value() const { return value_; }
  constexpr explicit operator bool() const { return value_; }

 private:
  bool value_;
};

// --- Texts --------------------------------------------------------------------------------------

// A text variable: 80 bytes holding at most 79 characters and a terminating zero.
//
// - Copying (construction or assignment from a text or characters) stops at the terminator, at a
//   carriage return or at a line feed, and keeps at most 79 characters.
// - Joining (+=, +) appends characters until the text holds 79; the rest is dropped. The appended
//   operand counts up to its terminator (carriage returns and line feeds are joined like any other
//   character).
// - Equality compares the letters without regard to case (ASCII letters).
// - raw() gives the 80 bytes for the procedures that rewrite characters in place. A text whose 80
//   bytes hold no terminator measures 80 (view(), size()); a guard byte behind the 80 bytes keeps
//   c_str() terminated even then.
class Text {
 public:
  static constexpr int kMaxChars = 79;
  static constexpr int kBytes = 80;

  Text() = default;
  Text(std::string_view s) { Assign(s); }
  Text(const char* s) : Text(std::string_view(s)) {}
  Text(const Text& other);
  Text& operator=(const Text& other);
  Text& operator=(std::string_view s);
  Text& operator=(const char* s) { return *this = std::string_view(s); }

  // Joining.
  Text& operator+=(std::string_view s);
  Text& operator+=(const char* s) { return *this += std::string_view(s); }
  Text& operator+=(const Text& t);
  Text& operator+=(char c);
  friend Text operator+(Text lhs, std::string_view rhs) { return lhs += rhs; }
  friend Text operator+(Text lhs, const char* rhs) { return lhs += rhs; }
  friend Text operator+(Text lhs, const Text& rhs) { return lhs += rhs; }
  friend Text operator+(Text lhs, char rhs) { return lhs += rhs; }

  // The characters up to the terminator (at most 80).
  std::string_view view() const { return std::string_view(bytes_, size()); }
  const char* c_str() const { return bytes_; }
  int size() const {
    // Eight bytes at a time as far as the first zero: the lowest byte flagged is the first zero.
    for (int n = 0; n < kBytes; n += 8) {
      uint64_t eight;
      std::memcpy(&eight, bytes_ + n, 8);
      const uint64_t zeros = (eight - 0x0101010101010101ull) & ~eight & 0x8080808080808080ull;
      if (zeros != 0) return n + std::countr_zero(zeros) / 8;
    }
    return kBytes;
  }
  bool empty() const { return bytes_[0] == '\0'; }
  void clear();

  // The 80 bytes of the variable.
  char* raw() { return bytes_; }
  const char* raw() const { return bytes_; }

  // Comparison of letters without regard to case.
  friend bool operator==(const Text& a, const Text& b) { return EqualNoCase(a.view(), b.view()); }
  friend bool operator==(const Text& a, std::string_view b) { return EqualNoCase(a.view(), b); }
  friend bool operator==(const Text& a, const char* b) {
    return EqualNoCase(a.view(), std::string_view(b));
  }

  static bool EqualNoCase(std::string_view a, std::string_view b);

 private:
  void Assign(std::string_view s);
  void CopyOf(const Text& other);  // never this text itself

  char bytes_[kBytes + 1] = {};  // bytes_[kBytes] stays 0: the guard byte
};

// --- Lists --------------------------------------------------------------------------------------

// The byte size the engine reckons for one list element.
template <class T>
constexpr int ListElementSize();
template <>
constexpr int ListElementSize<int16_t>() {
  return 2;
}
template <>
constexpr int ListElementSize<int32_t>() {
  return 4;
}
template <>
constexpr int ListElementSize<double>() {
  return 8;
}
template <>
constexpr int ListElementSize<Text>() {
  return Text::kBytes;
}

// The room of a list created for n elements of s bytes each:
// floor((floor((n x s + 31) / 16) - 1) x 16 / s), never below 0 (and at most 32767).
int ListRoomFor(int n, int element_size);

// A 1-based list of elements of one kind with a fixed room and a current count. A list that was
// never created has room 0 and no elements.
//
// Edge rules: index 0 means index 1; a negative index counts as an index above the room. Reading an
// index above the count gives 0 or the empty text. Writing an index up to the count replaces that
// element; writing an index between count + 1 and the room first appends zero elements up to it and
// raises the count to it; writing above the room changes nothing.
template <class T>
class List {
 public:
  static constexpr int kElementSize = ListElementSize<T>();

  // A new empty list with the room for n requested elements; any old elements are gone.
  void Create(int n) {
    items_.assign(static_cast<size_t>(ListRoomFor(n, kElementSize)), T{});
    count_ = 0;
  }

  int Room() const { return static_cast<int>(items_.size()); }
  int Count() const { return count_; }

  // The element itself, read where it is (a caller that keeps it takes a copy).
  const T& Get(int index) const {
    const int i = Normalise(index);
    if (i < 1 || i > count_) return kEmpty;
    return items_[i - 1];
  }

  void Put(int index, const T& v) {
    const int i = Normalise(index);
    if (i < 1 || i > Room()) return;
    if (i > count_) count_ = i;  // the elements in between are already zero
    items_[i - 1] = v;
  }

  // An empty element is inserted at index and the later ones move up. An index above the count
  // extends the list to index elements instead. When the list is full (count = room) and index lies
  // inside it, nothing changes: no element is pushed out. Above the room: nothing.
  void Insert(int index) {
    const int i = Normalise(index);
    if (i < 1 || i > Room()) return;
    if (i > count_) {
      count_ = i;
      return;
    }
    if (count_ == Room()) return;
    for (int k = count_; k >= i; --k) items_[k] = items_[k - 1];
    items_[i - 1] = T{};
    ++count_;
  }

  // The element at index is removed and the later ones move down. An index outside 1 .. count
  // (after index 0 has become 1) changes nothing.
  void Delete(int index) {
    const int i = Normalise(index);
    if (i < 1 || i > count_) return;
    for (int k = i; k < count_; ++k) items_[k - 1] = items_[k];
    items_[count_ - 1] = T{};
    --count_;
  }

  // The list-copy routine: the destination takes the source's count and elements when its room
  // holds the source's count; otherwise it stays unchanged. Gives true when copied.
  friend bool CopyList(const List& src, List& dst) {
    if (dst.Room() < src.count_) return false;
    if (&src == &dst) return true;
    for (int k = 0; k < dst.Room(); ++k) dst.items_[k] = k < src.count_ ? src.items_[k] : T{};
    dst.count_ = src.count_;
    return true;
  }

 private:
  // Index 0 means 1; a negative index lies above the room (-1 here, which every check rejects).
  static int Normalise(int index) { return index == 0 ? 1 : (index < 0 ? -1 : index); }

  static inline const T kEmpty{};  // what an element that is not there reads as
  std::vector<T> items_;           // room elements; those above the count are always zero
  int count_ = 0;
};

template <class T>
T ListGet(const List<T>& list, int index) {
  return list.Get(index);
}

template <class T>
void ListPut(List<T>& list, int index, const std::type_identity_t<T>& value) {
  list.Put(index, value);
}

// --- Numbers as text ----------------------------------------------------------------------------

enum class NumberKind { Real, Integer, Long };

// Format flags of the number-to-text service (the text formatting procedure passes twice its own
// flags: its 4 is money, its 6 money and commas). Other bits are ignored here.
inline constexpr int kTextComma = 4;
inline constexpr int kTextMoney = 8;

// A number as text.
//
// - Real: up to 14 significant digits (the value is taken to 15 significant digits, and the 15th is
//   then rounded half up into the 14th), trailing zeros after the point removed, a point only where
//   a fraction remains, at least one digit before the point, a leading minus for negative values
//   (never "-0"). Written without exponent: 1e20 gives 1 and twenty zeros.
// - Integer and Long: the value as the variable holds it (StoreInteger / StoreLong), in plain
//   decimal.
// - Money flag: exactly two digits after the point (a missing point is added, missing digits filled
//   with 0, further digits cut off, not rounded) and "$" before the first digit, after the minus.
// - Comma flag, together with the money flag: a "," before every group of three digits left of the
//   point, counted from the point, as long as a digit precedes the group. Alone it does nothing.
//
// `digits` is accepted for the service's shape (the game passes 1 or 2) and changes nothing: the
// digits above decide. A result longer than 79 characters (only reals far beyond any amount of the
// game, above 1e78 or below 1e-64) is cut to 79 like any text. NaN gives "NAN", infinities "INF"
// and "-INF", without flags.
Text ValueToText(double value, NumberKind kind, int digits, int flags);

}  // namespace talvo
