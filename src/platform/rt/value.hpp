#pragma once
// The dynamic value and typed references to variables.
//
// Value holds one of: a text (Windows-1252 bytes), an integer (64-bit), an exact
// decimal (Dec) or a real (double). Expressions, pictures, generic field access,
// queues and reports pass values in this form.
//
// Arithmetic (+ - * / %):
// - a text operand is read as a number first (see to_number);
// - integer with integer stays integer, and becomes a Dec when the result does not
//   fit in 64 bits; integer / integer is the exact Dec quotient;
// - integers and decimals together give a Dec;
// - anything with a real gives a real;
// - a division or remainder by zero gives 0.
// Texts are joined with join(), never with +.
//
// Comparison (compare, ==, <, ...):
// - two texts compare as texts, trailing blanks ignored;
// - a number against a text compares as numbers, the text read as a number;
// - two numbers compare exactly, or in double precision when one is a real.
//
// Ref is a typed reference to a variable of any of the framework's types, so that a
// variable can be read and written through its type's rules without knowing its C++
// type: texts are cut and padded, decimals rounded to their places (and checked
// against their digits), integers truncated toward zero and wrapped to their width
// (3,333,333,333 stored in a Long is -961,633,963).
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klv::rt {

class Value {
public:
  enum class Kind : std::uint8_t { Text, Int, Dec, Real };

  Value() : v_(std::string()) {}  // an empty text
  Value(std::string s) : v_(std::move(s)) {}     // NOLINT: implicit on purpose
  Value(std::string_view s) : v_(std::string(s)) {}  // NOLINT
  Value(const char* s) : v_(std::string(s ? s : "")) {}  // NOLINT
  template <std::size_t N>
  Value(const Text<N>& t) : v_(t.str()) {}  // NOLINT: the full width
  template <std::size_t N>
  Value(const CText<N>& t) : v_(t.str()) {}  // NOLINT
  Value(char c) : v_(std::string(1, c)) {}  // NOLINT: a one-character text
  Value(bool b) : v_(std::int64_t(b ? 1 : 0)) {}  // NOLINT
  template <Integer T>
  Value(T i) : v_(from_integer(i)) {}  // NOLINT
  Value(const Dec& d) : v_(d) {}  // NOLINT
  template <int N, int P>
  Value(const Decimal<N, P>& d) : v_(d.dec()) {}  // NOLINT
  Value(double r) : v_(r) {}  // NOLINT
  Value(float r);  // NOLINT: through the float's own digits, so 0.1f is 0.1

  static Value text(std::string_view s) { return Value(std::string(s)); }
  // Makes this the text `s`, in the storage of the text it holds (none allocated anew
  // while that is large enough).
  void set_text(std::string_view s) {
    if (auto* t = std::get_if<std::string>(&v_)) t->assign(s);
    else v_ = std::string(s);
  }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_text() const { return kind() == Kind::Text; }
  bool is_number() const { return !is_text(); }
  bool is_int() const { return kind() == Kind::Int; }
  bool is_dec() const { return kind() == Kind::Dec; }
  bool is_real() const { return kind() == Kind::Real; }

  // The text, or a number written as plain number text.
  std::string as_text() const;
  // The number; a text is read as a number. A real goes through its 15-digit text.
  Dec as_dec() const;
  // The whole part, toward zero. Throws Overflow when it does not fit in 64 bits.
  std::int64_t as_int() const;
  double as_real() const;
  // A non-zero number, or a text that is not blank.
  bool truthy() const;

  // The held alternatives, for callers that switch on kind().
  const std::string& text_ref() const { return std::get<std::string>(v_); }
  std::int64_t int_ref() const { return std::get<std::int64_t>(v_); }
  const Dec& dec_ref() const { return std::get<Dec>(v_); }
  double real_ref() const { return std::get<double>(v_); }

  friend Value operator+(const Value& a, const Value& b);
  friend Value operator-(const Value& a, const Value& b);
  friend Value operator*(const Value& a, const Value& b);
  friend Value operator/(const Value& a, const Value& b);
  friend Value operator%(const Value& a, const Value& b);
  Value operator-() const;

  // Exactly the same kind and content (texts byte for byte). For tests and caches;
  // the framework's comparison is compare().
  bool identical(const Value& o) const { return v_ == o.v_; }

private:
  using Var = std::variant<std::string, std::int64_t, Dec, double>;
  template <Integer T>
  static Var from_integer(T i) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
      if (i > static_cast<std::uint64_t>(INT64_MAX)) return Var(Dec(i));
    }
    return Var(static_cast<std::int64_t>(i));
  }
  Var v_;
};

// The framework's comparison; see the rules above.
std::strong_ordering compare(const Value& a, const Value& b);
// Numbers compare as numbers against a text read as a number, so "abc" == 0.
inline bool operator==(const Value& a, const Value& b) { return compare(a, b) == 0; }
inline std::strong_ordering operator<=>(const Value& a, const Value& b) { return compare(a, b); }

// Texts joined; numbers written as plain number text first.
Value join(const Value& a, const Value& b);

struct Ref {
  enum class Type : std::uint8_t { Text, CText, Byte, Short, UShort, Long, ULong, SReal, Real, Decimal, Date, Time };

  Type type = Type::Long;
  void* ptr = nullptr;
  std::uint32_t size = 0;     // bytes of a text (a CText holds size - 1 characters)
  std::uint8_t digits = 0;    // a decimal's digits and places
  std::uint8_t places = 0;
  bool wide = false;          // a decimal held in 128 bits (more than 18 digits)

  // The variable's value: texts as texts (a Text at its full width), integers, dates
  // and times as integers, decimals as Dec, reals as reals.
  Value get() const;
  // get() into `out`: a text into the storage of the text `out` holds.
  void get_into(Value& out) const;
  // Stores with the variable's own rules: texts cut and padded, numbers written as
  // plain number text into texts, decimals rounded half away from zero to their
  // places (Overflow past their digits), integers truncated toward zero and wrapped
  // to their width, reals through double.
  void set(const Value& v) const;
  // The value as text: a text at its full width, a number as plain number text.
  std::string text() const;
  // The lowest and highest number the variable holds: an integer type's range (BYTE 0 to
  // 255 ... ULONG 0 to 4,294,967,295), a decimal's digits at its places (DECIMAL(5,2):
  // -999.99 to 999.99). False for texts and reals, which take any number.
  bool bounds(Dec& low, Dec& high) const;
  // Whether set(v) keeps the number v: within bounds() once cut to a whole number (an
  // integer) or rounded to the places (a decimal), so nothing wraps and nothing throws.
  // Texts and reals hold anything; a text that is not a number holds as 0.
  bool holds(const Value& v) const;
  bool is_text() const { return type == Type::Text || type == Type::CText; }
  bool is_number() const { return !is_text(); }

  // The same field in another copy of the structure that holds it: ptr moved from
  // old_base to new_base by the same offset.
  Ref rebased(const void* old_base, void* new_base) const;
  explicit operator bool() const { return ptr != nullptr; }
};

template <std::size_t N>
Ref ref(Text<N>& v) {
  static_assert(N <= UINT32_MAX);
  return Ref{Ref::Type::Text, v.data(), static_cast<std::uint32_t>(N), 0, 0, false};
}
template <std::size_t N>
Ref ref(CText<N>& v) {
  return Ref{Ref::Type::CText, v.data(), static_cast<std::uint32_t>(N), 0, 0, false};
}
template <int N, int P>
Ref ref(Decimal<N, P>& v) {
  return Ref{Ref::Type::Decimal, &v, sizeof(v), static_cast<std::uint8_t>(N), static_cast<std::uint8_t>(P), N > 18};
}
inline Ref ref(Byte& v) { return Ref{Ref::Type::Byte, &v, sizeof(v), 0, 0, false}; }
inline Ref ref(Short& v) { return Ref{Ref::Type::Short, &v, sizeof(v), 0, 0, false}; }
inline Ref ref(UShort& v) { return Ref{Ref::Type::UShort, &v, sizeof(v), 0, 0, false}; }
inline Ref ref(Long& v) { return Ref{Ref::Type::Long, &v, sizeof(v), 0, 0, false}; }
inline Ref ref(ULong& v) { return Ref{Ref::Type::ULong, &v, sizeof(v), 0, 0, false}; }
inline Ref ref(SReal& v) { return Ref{Ref::Type::SReal, &v, sizeof(v), 0, 0, false}; }
inline Ref ref(Real& v) { return Ref{Ref::Type::Real, &v, sizeof(v), 0, 0, false}; }
inline Ref ref_date(Long& v) { return Ref{Ref::Type::Date, &v, sizeof(v), 0, 0, false}; }
inline Ref ref_time(Long& v) { return Ref{Ref::Type::Time, &v, sizeof(v), 0, 0, false}; }

// The name of a type, for messages ("Text", "Decimal", ...).
const char* type_name(Ref::Type t);

}  // namespace klv::rt
