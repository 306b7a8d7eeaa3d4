// Text values and the string functions: numbers written as text and text read as numbers,
// and the framework's string functions (clip, sub, instring, upper, lower, format and the
// rest) over Windows-1252 bytes.
#include "platform/rt/text.hpp"

#include <charconv>
#include <cmath>

namespace klv::rt {

// ---- numbers written as text

std::string format_number(std::int64_t v) { return std::to_string(v); }
std::string format_number(std::uint64_t v) { return std::to_string(v); }
std::string format_number(const Dec& v) { return v.to_string(); }

// Gives at most 15 significant digits and never an exponent, so 0.1 + 0.2 reads "0.3". The value
// goes through scientific form, which separates digits from magnitude: 1234.5 becomes
// "1.23450000000000e+03", its digits "12345" once trailing zeros go, and exponent 3 puts the point
// after the fourth digit. NaN, the infinities and negative zero all give "0".
std::string format_number(double v) {
  if (!std::isfinite(v) || v == 0) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));  // -d.dddddddddddddde+XX
  bool neg = s.front() == '-';
  if (neg) s.remove_prefix(1);
  std::size_t e = s.find('e');
  int exp = 0;
  // from_chars takes a minus sign but not a plus, so a plus is stepped over first.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  std::string digits;
  for (char c : s.substr(0, e))
    if (c != '.') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string r = neg ? "-" : "";
  if (exp >= 0) {
    std::size_t whole = static_cast<std::size_t>(exp) + 1;
    // No fraction is left: 1e20 has the single digit "1" and whole = 21, so 20 zeros follow it.
    if (digits.size() <= whole) {
      r += digits;
      r.append(whole - digits.size(), '0');
    } else {
      r += digits.substr(0, whole);
      r += '.';
      r += digits.substr(whole);
    }
  } else {
    r += "0.";
    // 0.00125 has exponent -3, so two zeros stand between the point and "125".
    r.append(static_cast<std::size_t>(-exp - 1), '0');
    r += digits;
  }
  return r;
}

// Without a precision, to_chars writes the shortest digits that read back as the same float, so
// 0.1f gives "0.1". Widening it to double first would bring out the float's rounding error in the
// later digits.
std::string format_number(float v) {
  if (!std::isfinite(v) || v == 0) return "0";
  char buf[128];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

// ---- text read as a number

bool is_numeric(std::string_view t) {
  // NUL bytes count as padding here, as blanks do.
  auto is_space = [](char c) { return c == ' ' || c == '\0'; };
  while (!t.empty() && is_space(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_space(t.back())) t.remove_suffix(1);
  // One sign at most, directly before the number: "--5" and "- 5" both fail in the loop below.
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
  bool digit = false, point = false;
  for (char c : t) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c == '.' && !point) point = true;
    else return false;
  }
  // At least one digit is required, so "", "-" and "." are not numbers, while "5." and ".5" are.
  return digit;
}

// Text that does not parse gives a default Dec, with no error reported; call is_numeric first
// where the difference matters.
Dec to_number(std::string_view s) {
  std::optional<Dec> d = Dec::parse(s);
  return d ? *d : Dec();
}

// ---- comparison

std::strong_ordering text_compare(std::string_view a, std::string_view b) {
  // Runs to the longer length and reads the shorter text as if filled up with blanks. "AB"
  // therefore equals "AB  ", but sorts above "AB" followed by a tab, because a blank is greater
  // than a tab.
  std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca <=> cb;
  }
  return std::strong_ordering::equal;
}

// ---- the string functions

namespace {
std::string_view clip_view(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
std::string_view trim_front(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}
// Cuts or fills with blanks to exactly len bytes.
std::string fit(std::string_view s, std::size_t len) {
  std::string r(s.substr(0, len));
  r.resize(len, ' ');
  return r;
}
}  // namespace

std::string clip(std::string_view s) { return std::string(clip_view(s)); }

// Leading blanks move to the end and the length stays: "  ab" becomes "ab  ".
std::string left(std::string_view s) { return fit(trim_front(s), s.size()); }
std::string left(std::string_view s, std::size_t len) { return fit(trim_front(s), len); }

std::string right(std::string_view s) { return right(s, s.size()); }
std::string right(std::string_view s, std::size_t len) {
  std::string_view c = clip_view(s);
  // Text too long for len keeps its beginning, not its end: right("abcdef", 4) is "abcd".
  if (c.size() >= len) return std::string(c.substr(0, len));
  return std::string(len - c.size(), ' ') + std::string(c);
}

std::string center(std::string_view s) { return center(s, s.size()); }
std::string center(std::string_view s, std::size_t len) {
  std::string_view c = clip_view(trim_front(s));
  if (c.size() >= len) return std::string(c.substr(0, len));
  // The division rounds down, so an odd blank goes to the right: "abc" in 6 becomes " abc  ".
  std::size_t before = (len - c.size()) / 2;
  return fit(std::string(before, ' ') + std::string(c), len);
}

char to_upper(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  // In this range a small letter lies 32 above its capital. 0xF7 is the division sign, not a
  // letter. 0xFF has to wait for the switch, since 32 less would make it 0xDF, the sharp s.
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
  switch (u) {
    case 0x9A: return '\x8A';  // s caron
    case 0x9C: return '\x8C';  // oe
    case 0x9E: return '\x8E';  // z caron
    case 0xFF: return '\x9F';  // y diaeresis
    default: return c;
  }
}

char to_lower(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  // Stops at 0xDE so that the sharp s, 0xDF, stays as it is; 0xD7 is the multiplication sign.
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
  switch (u) {
    case 0x8A: return '\x9A';
    case 0x8C: return '\x9C';
    case 0x8E: return '\x9E';
    case 0x9F: return '\xFF';
    default: return c;
  }
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = to_upper(c);
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = to_lower(c);
  return r;
}

std::string cap(std::string_view s) {
  auto in_word = [](char c) {
    // A letter is recognised by its two cases being different. The sharp s has no capital in this
    // code page, so it is named separately. Digits and apostrophes continue a word: "o'neil 3rd"
    // becomes "O'neil 3rd", while "mary-ann" becomes "Mary-Ann".
    return (c >= '0' && c <= '9') || c == '\'' || to_upper(c) != to_lower(c) || c == '\xDF';
  };
  std::string r(s);
  bool start = true;
  for (char& c : r) {
    if (!in_word(c)) {
      start = true;
      continue;
    }
    c = start ? to_upper(c) : to_lower(c);
    start = false;
  }
  return r;
}

// Positions count from 1. A start before the text uses up part of len: sub("abcdef", -1, 4) covers
// positions -1 to 2 and returns "ab".
std::string sub(std::string_view s, long start, long len) {
  if (len <= 0) return {};
  const long size = static_cast<long>(s.size());
  if (start > size) return {};
  long first = std::max(start, 1L);
  // start + len - 1 in a wider type, so far-off positions cannot overflow.
  const __int128 end = static_cast<__int128>(start) + len - 1;
  long last = end > size ? size : static_cast<long>(end);
  if (first > last) return {};
  return std::string(s.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
}

std::string sub(std::string_view s, long start) {
  return sub(s, start, static_cast<long>(s.size()) - std::max(start, 1L) + 1);
}

// Returns the position of the first match met on the path start, start + step, and so on, or 0 for
// none. A negative step searches backwards.
std::size_t instring(std::string_view needle, std::string_view hay, long step, long start) {
  if (needle.empty() || needle.size() > hay.size()) return 0;
  if (step == 0) step = 1;
  long last = static_cast<long>(hay.size() - needle.size()) + 1;  // last position the needle fits at
  // A step longer than the text leaves it at once whatever its size, and a start that
  // lies outside 1..last moves to the first position on its path that is inside: so a
  // far-off start or step neither walks every position nor overflows.
  long p = start;
  if (step > 0 && p < 1) {
    // C++ remainders can be negative, hence the added step and second remainder. With step 3 and
    // start -4 the path is -4, -1, 2, and this gives 2.
    p = ((p % step - 1) % step + step) % step + 1;  // the first position >= 1 on the path
  } else if (step < 0 && p > last) {
    const long back = -step;
    // With step -3, start 12 and last 5 the path is 12, 9, 6, 3, and this gives 3.
    p = last - ((last - p % back) % back + back) % back;  // the last position <= last
  }
  const long span = last + 1;
  // Must follow the two adjustments above, which need the real step to stay on the path. From any
  // position in 1..last, a move of span already leaves the range, so clamping skips no match.
  step = std::clamp(step, -span, span);
  for (; step > 0 ? p <= last : p >= 1; p += step) {
    if (p < 1 || p > last) continue;
    if (hay.compare(static_cast<std::size_t>(p - 1), needle.size(), needle) == 0) return static_cast<std::size_t>(p);
  }
  return 0;
}

std::string all(std::string_view s, std::size_t n) {
  // An empty s would add nothing in the loop below, which would then never end.
  if (s.empty()) return std::string(n, ' ');
  std::string r;
  r.reserve(n);
  while (r.size() < n) r.append(s.substr(0, n - r.size()));
  return r;
}

std::string chr(int code) { return std::string(1, static_cast<char>(code & 0xFF)); }
// Goes through unsigned char so that bytes above 127 give 128 to 255 even where char is signed.
int val(char c) { return static_cast<unsigned char>(c); }
int val(std::string_view s) { return s.empty() ? 0 : val(s.front()); }

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
  // An empty from would be found at pos every time without moving it on, an endless loop.
  if (from.empty()) return std::string(s);
  std::string r;
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    r.append(s.substr(pos, hit - pos));
    r.append(to);
    // Continues behind the match in the source, so inserted text is not searched again: replacing
    // "aa" by "a" in "aaa" gives "aa".
    pos = hit + from.size();
  }
  r.append(s.substr(pos));
  return r;
}

std::string remove_chars(std::string_view s, std::string_view chars) {
  std::string r;
  for (char c : s)
    if (chars.find(c) == std::string_view::npos) r.push_back(c);
  return r;
}

std::string keep_chars(std::string_view s, std::string_view chars) {
  std::string r;
  for (char c : s)
    if (chars.find(c) != std::string_view::npos) r.push_back(c);
  return r;
}

std::string keep_digits(std::string_view s) { return keep_chars(s, "0123456789"); }

std::string strip_leading(std::string_view s, char c) {
  while (!s.empty() && s.front() == c) s.remove_prefix(1);
  return std::string(s);
}

std::string strip_trailing(std::string_view s, char c) {
  while (!s.empty() && s.back() == c) s.remove_suffix(1);
  return std::string(s);
}

std::string trim(std::string_view s) { return std::string(clip_view(trim_front(s))); }

std::string pad_left(std::string_view s, std::size_t len, char fill) {
  if (s.size() >= len) return std::string(s);
  return std::string(len - s.size(), fill) + std::string(s);
}

std::string pad_right(std::string_view s, std::size_t len, char fill) {
  std::string r(s);
  if (r.size() < len) r.append(len - r.size(), fill);
  return r;
}

// Empty pieces are kept, so there is one piece more than separators: "a,,b" gives "a", "" and "b",
// and an empty text gives one empty piece.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> r;
  for (;;) {
    std::size_t p = s.find(sep);
    if (p == std::string_view::npos) break;
    r.emplace_back(s.substr(0, p));
    s.remove_prefix(p + 1);
  }
  r.emplace_back(s);
  return r;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool contains_nocase(std::string_view hay, std::string_view needle) {
  // Trailing blanks of the needle do not count, so a blank needle is found in every text; leading
  // blanks do count.
  std::string_view n = clip_view(needle);
  if (n.empty()) return true;
  return upper(hay).find(upper(n)) != std::string::npos;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  std::string_view p = clip_view(prefix);
  if (p.empty()) return true;
  return text_equal(upper(s.substr(0, p.size())), upper(p));
}

// Turns the first blank at or after each every-th position into '|', so words stay whole and a
// line may run longer than every. With every = 5, "aaa bbb ccc" becomes "aaa bbb|ccc". The length
// does not change.
std::string wrap_at_blanks(std::string_view s, std::size_t every) {
  std::string r(s);
  if (every == 0) return r;
  // Trailing blanks lie beyond end and are never turned into breaks.
  std::size_t end = clip_view(s).size();
  for (std::size_t pos = every; pos <= end;) {
    if (r[pos - 1] == ' ') {
      r[pos - 1] = '|';
      pos += every;
    } else {
      ++pos;
    }
  }
  return r;
}

// "last; first" becomes "first last". Only the first semicolon divides the text; with none, or
// with one at the very start, the text comes back untrimmed.
std::string swap_at_semicolon(std::string_view s) {
  std::size_t p = s.find(';');
  if (p == std::string_view::npos || p == 0) return std::string(s);
  return trim(s.substr(p + 1)) + " " + trim(s.substr(0, p));
}

}  // namespace klv::rt
