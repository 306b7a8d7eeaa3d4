#pragma once
// Text values and the string functions.
//
// Text<N> is a fixed text of N characters, left-aligned and padded with blanks.
// CText<N> is a zero-terminated text of at most N-1 characters that keeps trailing
// blanks. Both hold Windows-1252 bytes, one byte per character.
//
// Assigning cuts silently at the width and pads with blanks. Comparison ignores
// trailing blanks; letter case, leading and inner blanks count; characters order by
// their byte value. A text compared with a number is compared as a number (the text
// read as a number). Joining with + keeps trailing blanks: clip first where they are
// not wanted.
//
// The string functions take std::string_view, which a Text gives at its full width
// and a CText up to its terminating zero, and return std::string. Positions count
// from 1.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/rt/decimal.hpp"

namespace klv::rt {

// ---- numbers written as text

// Plain number text: no padding, no grouping, a leading minus, no trailing zeros
// after the point and no point for whole values. Reals are written with up to 15
// significant digits and never with an exponent.
std::string format_number(std::int64_t v);
std::string format_number(std::uint64_t v);
std::string format_number(const Dec& v);
std::string format_number(double v);
std::string format_number(float v);  // up to the digits a float carries ("0.1")
template <Integer T>
std::string format_number(T v) {
  if constexpr (std::is_signed_v<T>) return format_number(static_cast<std::int64_t>(v));
  else return format_number(static_cast<std::uint64_t>(v));
}
template <int N, int P>
std::string format_number(const Decimal<N, P>& v) { return format_number(v.dec()); }

template <class T>
concept Number = Integer<T> || RealNumber<T> || DecimalValue<T>;

// ---- text read as a number

// The run time's numeric test: digits with an optional sign and an optional decimal
// point, at least one digit, surrounded by any number of blanks (or zero bytes).
bool is_numeric(std::string_view s);
// The text read as a number: the number when is_numeric, otherwise 0 (a blank text,
// "-", "EFT3", "1e5", "1,000" all read as 0). Throws Overflow for a number of more
// than 38 whole digits.
Dec to_number(std::string_view s);

// ---- comparison

// Text comparison: trailing blanks ignored, bytes compared unsigned.
std::strong_ordering text_compare(std::string_view a, std::string_view b);
inline bool text_equal(std::string_view a, std::string_view b) {
  return text_compare(a, b) == std::strong_ordering::equal;
}

// ---- the text types

template <std::size_t N>
class CText;

template <std::size_t N>
class Text {
  static_assert(N >= 1, "a text has at least one character");

public:
  Text() { std::memset(d_, ' ', N); }
  Text(std::string_view s) { assign(s); }           // NOLINT: implicit on purpose
  Text(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }  // NOLINT
  Text(const std::string& s) { assign(s); }         // NOLINT
  Text(char c) { assign(std::string_view(&c, 1)); } // NOLINT
  template <std::size_t M>
  Text(const Text<M>& o) { assign(o.view()); }     // NOLINT
  template <std::size_t M>
  Text(const CText<M>& o) { assign(o.view()); }    // NOLINT
  template <Number T>
  Text(const T& v) { assign(format_number(v)); }   // NOLINT

  Text(const Text&) = default;
  Text& operator=(const Text&) = default;
  Text& operator=(std::string_view s) { assign(s); return *this; }
  Text& operator=(const char* s) { assign(s ? std::string_view(s) : std::string_view()); return *this; }
  Text& operator=(const std::string& s) { assign(s); return *this; }
  Text& operator=(char c) { assign(std::string_view(&c, 1)); return *this; }
  template <std::size_t M>
  Text& operator=(const Text<M>& o) { assign(o.view()); return *this; }
  template <std::size_t M>
  Text& operator=(const CText<M>& o) { assign(o.view()); return *this; }
  template <Number T>
  Text& operator=(const T& v) { assign(format_number(v)); return *this; }

  static constexpr std::size_t size() { return N; }
  char* data() { return d_; }
  const char* data() const { return d_; }
  std::string_view view() const { return std::string_view(d_, N); }
  std::string str() const { return std::string(d_, N); }
  std::string clipped() const {
    std::size_t n = N;
    while (n > 0 && d_[n - 1] == ' ') --n;
    return std::string(d_, n);
  }
  bool blank() const {
    return std::all_of(d_, d_ + N, [](char c) { return c == ' '; });
  }
  void clear() { std::memset(d_, ' ', N); }
  operator std::string_view() const { return view(); }  // NOLINT

  // Character i, counting from 1.
  char at(std::size_t i) const { return d_[index(i)]; }
  char& at(std::size_t i) { return d_[index(i)]; }

private:
  void assign(std::string_view s) {
    std::size_t n = std::min(s.size(), N);
    std::memmove(d_, s.data(), n);  // s may lie inside this text
    std::memset(d_ + n, ' ', N - n);
  }
  static std::size_t index(std::size_t i) {
    if (i < 1 || i > N) throw std::out_of_range("text position out of range");
    return i - 1;
  }
  char d_[N];
};

template <std::size_t N>
class CText {
  static_assert(N >= 2, "a zero-terminated text has room for at least one character");

public:
  CText() { std::memset(d_, 0, N); }
  CText(std::string_view s) { assign(s); }          // NOLINT
  CText(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }  // NOLINT
  CText(const std::string& s) { assign(s); }        // NOLINT
  CText(char c) { assign(std::string_view(&c, 1)); }  // NOLINT
  template <std::size_t M>
  CText(const Text<M>& o) { assign(o.view()); }    // NOLINT
  template <std::size_t M>
  CText(const CText<M>& o) { assign(o.view()); }   // NOLINT
  template <Number T>
  CText(const T& v) { assign(format_number(v)); }  // NOLINT

  CText(const CText&) = default;
  CText& operator=(const CText&) = default;
  CText& operator=(std::string_view s) { assign(s); return *this; }
  CText& operator=(const char* s) { assign(s ? std::string_view(s) : std::string_view()); return *this; }
  CText& operator=(const std::string& s) { assign(s); return *this; }
  CText& operator=(char c) { assign(std::string_view(&c, 1)); return *this; }
  template <std::size_t M>
  CText& operator=(const Text<M>& o) { assign(o.view()); return *this; }
  template <std::size_t M>
  CText& operator=(const CText<M>& o) { assign(o.view()); return *this; }
  template <Number T>
  CText& operator=(const T& v) { assign(format_number(v)); return *this; }

  // Bytes of storage; the text holds at most size() - 1 characters.
  static constexpr std::size_t size() { return N; }
  static constexpr std::size_t capacity() { return N - 1; }
  char* data() { return d_; }
  const char* data() const { return d_; }
  const char* c_str() const { return d_; }
  std::size_t length() const { return ::strnlen(d_, N - 1); }
  std::string_view view() const { return std::string_view(d_, length()); }
  std::string str() const { return std::string(view()); }
  std::string clipped() const {
    std::string_view v = view();
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return std::string(v);
  }
  bool blank() const {
    std::string_view v = view();
    return std::all_of(v.begin(), v.end(), [](char c) { return c == ' '; });
  }
  void clear() { std::memset(d_, 0, N); }
  operator std::string_view() const { return view(); }  // NOLINT

  // Character i of the held text, counting from 1.
  char at(std::size_t i) const { return d_[index(i)]; }
  char& at(std::size_t i) { return d_[index(i)]; }

private:
  void assign(std::string_view s) {
    std::size_t n = std::min(s.size(), N - 1);
    std::memmove(d_, s.data(), n);
    std::memset(d_ + n, 0, N - n);
  }
  std::size_t index(std::size_t i) const {
    if (i < 1 || i > length()) throw std::out_of_range("text position out of range");
    return i - 1;
  }
  char d_[N];
};

template <class T>
struct is_text : std::false_type {};
template <std::size_t N>
struct is_text<Text<N>> : std::true_type {};
template <std::size_t N>
struct is_text<CText<N>> : std::true_type {};
template <class T>
concept TextValue = is_text<T>::value;

// ---- comparisons of texts

template <TextValue A, TextValue B>
bool operator==(const A& a, const B& b) { return text_equal(a.view(), b.view()); }
template <TextValue A, TextValue B>
std::strong_ordering operator<=>(const A& a, const B& b) { return text_compare(a.view(), b.view()); }
template <TextValue A>
bool operator==(const A& a, std::string_view b) { return text_equal(a.view(), b); }
template <TextValue A>
std::strong_ordering operator<=>(const A& a, std::string_view b) { return text_compare(a.view(), b); }

// A text against a number: compared as numbers.
template <TextValue A, class T> requires(Integer<T> || DecimalValue<T>)
bool operator==(const A& a, const T& b) { return Dec::cmp(to_number(a.view()), as_dec(b)) == 0; }
template <TextValue A, class T> requires(Integer<T> || DecimalValue<T>)
std::strong_ordering operator<=>(const A& a, const T& b) { return Dec::cmp(to_number(a.view()), as_dec(b)); }
template <TextValue A, RealNumber T>
bool operator==(const A& a, T b) { return to_number(a.view()).to_double() == static_cast<double>(b); }
template <TextValue A, RealNumber T>
std::partial_ordering operator<=>(const A& a, T b) { return to_number(a.view()).to_double() <=> static_cast<double>(b); }

// ---- joining: the full texts, trailing blanks kept

inline std::string join(std::string_view a, std::string_view b) {
  std::string r;
  r.reserve(a.size() + b.size());
  r.append(a);
  r.append(b);
  return r;
}
template <TextValue A, TextValue B>
std::string operator+(const A& a, const B& b) { return join(a.view(), b.view()); }
template <TextValue A>
std::string operator+(const A& a, std::string_view b) { return join(a.view(), b); }
template <TextValue B>
std::string operator+(std::string_view a, const B& b) { return join(a, b.view()); }
template <TextValue A>
std::string operator+(const A& a, const char* b) { return join(a.view(), b); }
template <TextValue B>
std::string operator+(const char* a, const B& b) { return join(a, b.view()); }
template <TextValue A>
std::string operator+(const A& a, const std::string& b) { return join(a.view(), b); }
template <TextValue B>
std::string operator+(const std::string& a, const B& b) { return join(a, b.view()); }

// ---- the string functions

std::string clip(std::string_view s);                // trailing blanks removed
std::string left(std::string_view s);                // leading blanks moved to the end
std::string left(std::string_view s, std::size_t len);   // left-justified in len characters
std::string right(std::string_view s);               // trailing blanks moved to the front
std::string right(std::string_view s, std::size_t len);  // right-justified in len characters (cut to len when longer)
std::string center(std::string_view s);
std::string center(std::string_view s, std::size_t len);
char to_upper(char c);  // Windows-1252 letters included
char to_lower(char c);
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// Each word (a run of letters, digits and apostrophes) with its first letter in upper
// case and the rest in lower case.
std::string cap(std::string_view s);

// Characters start .. start+len-1 (from 1). Positions outside the text contribute
// nothing, so the result may be shorter than len; a negative or zero len gives "".
std::string sub(std::string_view s, long start, long len);
// Characters start to the end.
std::string sub(std::string_view s, long start);

// Position (from 1) of the first occurrence of needle in hay, trying the positions
// start, start+step, start+2*step ... (a negative step searches toward the front);
// 0 when there is none or the needle is empty. A step of 0 counts as 1.
std::size_t instring(std::string_view needle, std::string_view hay, long step = 1, long start = 1);

inline std::size_t len(std::string_view s) { return s.size(); }
// s repeated to n characters (ALL).
std::string all(std::string_view s, std::size_t n = 255);
std::string chr(int code);           // the character with code 0..255
int val(char c);                     // the code of a character, 0..255
int val(std::string_view s);         // the code of the first character, 0 for ""

// Generic text edits.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);  // one left-to-right pass
std::string remove_chars(std::string_view s, std::string_view chars);  // every character in chars removed
std::string keep_chars(std::string_view s, std::string_view chars);    // only characters in chars kept
std::string keep_digits(std::string_view s);
std::string strip_leading(std::string_view s, char c);   // leading c characters removed
std::string strip_trailing(std::string_view s, char c);  // trailing c characters removed
std::string trim(std::string_view s);                    // blanks removed at both ends
// Filled on the left (right) to len characters; a longer text is returned unchanged.
std::string pad_left(std::string_view s, std::size_t len, char fill = ' ');
std::string pad_right(std::string_view s, std::size_t len, char fill = ' ');
std::vector<std::string> split(std::string_view s, char sep);  // the last piece runs to the end
bool starts_with(std::string_view s, std::string_view prefix);  // exact, case counts
// Case-insensitive search as the lists do it: the clipped, upper-cased needle occurs in
// the upper-cased text. Leading blanks of the needle count; a blank needle matches.
bool contains_nocase(std::string_view hay, std::string_view needle);
// Prefix match: the first len(clip(prefix)) characters of s equal clip(prefix), both
// upper-cased. A blank prefix matches.
bool starts_with_nocase(std::string_view s, std::string_view prefix);

// Line breaks for a message box: from position `every` on, while the position lies
// within the clipped text, a blank at the position becomes "|" and the position moves
// `every` on; any other character moves it 1 on. The length does not change.
std::string wrap_at_blanks(std::string_view s, std::size_t every = 50);
// A name stored as "Surname; Given" or "Surname;Given" turned into "Given Surname": the
// text after the first ";" without surrounding blanks, one blank, then the clipped text
// before the ";" without leading blanks. Unchanged when there is no ";" or it is the
// first character.
std::string swap_at_semicolon(std::string_view s);

}  // namespace klv::rt
