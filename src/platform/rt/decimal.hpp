#pragma once
// Exact decimal numbers.
//
// Dec is the working decimal: a signed mantissa of up to 38 digits and a scale of
// 0 to 31 places. Sums and differences are exact; products and quotients keep as many
// places (up to 31) as fit in 38 digits and round the last kept digit half away from
// zero. A whole part that does not fit throws Overflow; nothing wraps. A division by
// zero gives 0.
//
// Decimal<N, P> is a stored decimal of N digits with P places (DECIMAL(N,P)). It holds
// an integer count of 10^-P units. Storing a value rounds it half away from zero to P
// places; a value with more than N - P whole digits throws Overflow.
//
// Arithmetic between decimals and integers is exact and gives a Dec. Arithmetic that
// involves a real (double or float) is done in double precision and gives a double;
// it is rounded when it is stored into a Decimal.
//
// A real becomes a decimal through its text of 15 significant digits (the precision a
// double carries), so 0.1 becomes exactly 0.1 and 0.0825 * 18 becomes 1.485.
#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace klv::rt {

using Int128 = __int128;
using UInt128 = unsigned __int128;

// A value that does not fit where it is to be held.
class Overflow : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Integers that take part in arithmetic as numbers (bool and char are not numbers).
template <class T>
concept Integer = std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool> &&
                  !std::same_as<std::remove_cv_t<T>, char>;

class Dec {
public:
  static constexpr int max_scale = 31;
  static constexpr int max_digits = 38;

  constexpr Dec() = default;
  template <Integer T>
  constexpr Dec(T v) : m_(static_cast<Int128>(v)) {}  // NOLINT: implicit on purpose
  Dec(Int128 v) : m_(v) { check(); }
  // A real is not a decimal: it would reach the integer constructor and lose its
  // fraction. Dec::from_double says how it is to be read.
  template <std::floating_point T>
  Dec(T) = delete;
  // Nor is a truth value or a character a number.
  template <class T>
    requires std::same_as<std::remove_cv_t<T>, bool> || std::same_as<std::remove_cv_t<T>, char>
  Dec(T) = delete;

  // The exact value mantissa * 10^-scale. Throws Overflow when the mantissa has more
  // than 38 digits or the scale is outside 0..31 and cannot be reduced exactly.
  static Dec from_parts(Int128 mantissa, int scale);

  // Strict number text: optional surrounding blanks, an optional sign, digits with an
  // optional decimal point (at least one digit). No grouping, no exponent. Places past
  // the 31st are rounded. nullopt when the text is not such a number; Overflow when
  // its whole part has more than 38 digits.
  static std::optional<Dec> parse(std::string_view text);

  // Through the double's text of 15 significant digits. Throws Overflow for an
  // infinite or NaN value or one too large.
  static Dec from_double(double v);

  // Plain number text: no padding, leading minus, no trailing zeros after the point,
  // no point for whole values ("825", "82.5", "-41.25", "0").
  std::string to_string() const;
  double to_double() const;
  // The whole part, toward zero. Throws Overflow when it does not fit in 64 bits.
  std::int64_t to_int64() const;

  Dec round(int places) const;  // half away from zero
  Dec trunc(int places) const;  // toward zero

  int scale() const { return s_; }
  Int128 mantissa() const { return m_; }
  bool is_zero() const { return m_ == 0; }
  int sign() const { return m_ < 0 ? -1 : (m_ > 0 ? 1 : 0); }

  // The value as a count of 10^-places units, rounded half away from zero. Throws
  // Overflow when the count does not fit in 38 digits.
  Int128 units(int places) const;

  Dec operator-() const;
  Dec& operator+=(const Dec& o) { return *this = add(*this, o); }
  Dec& operator-=(const Dec& o) { return *this = sub(*this, o); }
  Dec& operator*=(const Dec& o) { return *this = mul(*this, o); }
  Dec& operator/=(const Dec& o) { return *this = div(*this, o); }

  static Dec add(const Dec& a, const Dec& b);
  static Dec sub(const Dec& a, const Dec& b);
  static Dec mul(const Dec& a, const Dec& b);
  static Dec div(const Dec& a, const Dec& b);  // by zero gives 0
  static Dec mod(const Dec& a, const Dec& b);  // a - b * trunc(a / b); by zero gives 0
  static std::strong_ordering cmp(const Dec& a, const Dec& b);

private:
  void check() const;
  Int128 m_ = 0;    // |m_| < 10^38
  std::int8_t s_ = 0;  // 0..31, trailing zeros kept as produced
};

template <int N, int P>
class Decimal;

template <class T>
struct is_decimal : std::false_type {};
template <int N, int P>
struct is_decimal<Decimal<N, P>> : std::true_type {};

// Dec or Decimal<N,P>.
template <class T>
concept DecimalValue = std::same_as<T, Dec> || is_decimal<T>::value;
// Operands of exact arithmetic: decimals and integers.
template <class T>
concept ExactNumber = DecimalValue<T> || Integer<T>;
template <class T>
concept RealNumber = std::floating_point<T>;

namespace detail {
Int128 pow10(int n);  // n in 0..38
// Checks that units (count of 10^-places) fit in `digits` digits; throws Overflow.
void check_digits(Int128 units, int digits, int places);
// 10^(N-P) - the limit of the whole part, as a message for Overflow.
[[noreturn]] void throw_decimal_overflow(const Dec& value, int digits, int places);
double units_to_double(Int128 units, int places);
}  // namespace detail

template <int N, int P>
class Decimal {
  static_assert(N >= 1 && N <= 31, "DECIMAL has 1 to 31 digits");
  static_assert(P >= 0 && P <= N, "DECIMAL places within its digits");

public:
  using rep = std::conditional_t<(N <= 18), std::int64_t, Int128>;
  static constexpr int digits = N;
  static constexpr int places = P;

  constexpr Decimal() = default;
  Decimal(const Dec& v) { store(v); }  // NOLINT: implicit on purpose
  template <Integer T>
  Decimal(T v) { store(Dec(v)); }  // NOLINT
  template <RealNumber T>
  Decimal(T v) { store(Dec::from_double(static_cast<double>(v))); }  // NOLINT
  template <int N2, int P2>
  Decimal(const Decimal<N2, P2>& v) { store(Dec(v)); }  // NOLINT
  // Text read as a number (see to_number in text.hpp): blank or not a number is 0.
  explicit Decimal(std::string_view text);

  Decimal& operator=(const Dec& v) { store(v); return *this; }
  template <Integer T>
  Decimal& operator=(T v) { store(Dec(v)); return *this; }
  template <RealNumber T>
  Decimal& operator=(T v) { store(Dec::from_double(static_cast<double>(v))); return *this; }
  template <int N2, int P2>
  Decimal& operator=(const Decimal<N2, P2>& v) { store(Dec(v)); return *this; }
  Decimal& operator=(std::string_view text) { return *this = Decimal(text); }
  Decimal& operator=(const char* text) { return *this = std::string_view(text); }

  operator Dec() const { return Dec::from_parts(static_cast<Int128>(u_), P); }
  Dec dec() const { return Dec(*this); }
  double to_double() const { return detail::units_to_double(u_, P); }
  std::string to_string() const { return dec().to_string(); }

  rep units() const { return u_; }
  // Sets the raw count of 10^-P units. Throws Overflow when it exceeds N digits.
  void set_units(rep u) {
    detail::check_digits(static_cast<Int128>(u), N, P);
    u_ = u;
  }

  bool is_zero() const { return u_ == 0; }

  template <ExactNumber T>
  Decimal& operator+=(const T& v) { store(Dec::add(*this, Dec(v))); return *this; }
  template <ExactNumber T>
  Decimal& operator-=(const T& v) { store(Dec::sub(*this, Dec(v))); return *this; }
  template <ExactNumber T>
  Decimal& operator*=(const T& v) { store(Dec::mul(*this, Dec(v))); return *this; }
  template <ExactNumber T>
  Decimal& operator/=(const T& v) { store(Dec::div(*this, Dec(v))); return *this; }
  template <RealNumber T>
  Decimal& operator+=(T v) { return *this = to_double() + static_cast<double>(v); }
  template <RealNumber T>
  Decimal& operator-=(T v) { return *this = to_double() - static_cast<double>(v); }
  template <RealNumber T>
  Decimal& operator*=(T v) { return *this = to_double() * static_cast<double>(v); }
  template <RealNumber T>
  Decimal& operator/=(T v) {
    return *this = (v == 0 ? 0.0 : to_double() / static_cast<double>(v));
  }
  Decimal& operator++() { return *this += 1; }
  Decimal& operator--() { return *this -= 1; }

private:
  void store(const Dec& v) {
    Int128 u = v.units(P);
    if (u >= detail::pow10(N) || u <= -detail::pow10(N)) detail::throw_decimal_overflow(v, N, P);
    u_ = static_cast<rep>(u);
  }
  rep u_ = 0;
};

// ---- conversions used by the operators

inline const Dec& as_dec(const Dec& v) { return v; }
template <int N, int P>
Dec as_dec(const Decimal<N, P>& v) { return v.dec(); }
template <Integer T>
Dec as_dec(T v) { return Dec(v); }

inline double as_double(const Dec& v) { return v.to_double(); }
template <int N, int P>
double as_double(const Decimal<N, P>& v) { return v.to_double(); }
template <Integer T>
double as_double(T v) { return static_cast<double>(v); }
template <RealNumber T>
double as_double(T v) { return static_cast<double>(v); }

// Exact operands where at least one side is a decimal.
template <class A, class B>
concept ExactPair = ExactNumber<A> && ExactNumber<B> && (DecimalValue<A> || DecimalValue<B>);
// A decimal against a real.
template <class A, class B>
concept MixedPair = (DecimalValue<A> && RealNumber<B>) || (RealNumber<A> && DecimalValue<B>);

template <class A, class B> requires ExactPair<A, B>
Dec operator+(const A& a, const B& b) { return Dec::add(as_dec(a), as_dec(b)); }
template <class A, class B> requires ExactPair<A, B>
Dec operator-(const A& a, const B& b) { return Dec::sub(as_dec(a), as_dec(b)); }
template <class A, class B> requires ExactPair<A, B>
Dec operator*(const A& a, const B& b) { return Dec::mul(as_dec(a), as_dec(b)); }
template <class A, class B> requires ExactPair<A, B>
Dec operator/(const A& a, const B& b) { return Dec::div(as_dec(a), as_dec(b)); }
template <class A, class B> requires ExactPair<A, B>
Dec operator%(const A& a, const B& b) { return Dec::mod(as_dec(a), as_dec(b)); }
template <class A, class B> requires ExactPair<A, B>
bool operator==(const A& a, const B& b) { return Dec::cmp(as_dec(a), as_dec(b)) == 0; }
template <class A, class B> requires ExactPair<A, B>
std::strong_ordering operator<=>(const A& a, const B& b) { return Dec::cmp(as_dec(a), as_dec(b)); }

// Comparisons that need no Dec: a decimal against a whole number (at most 18 places, so
// the number's units fit in 128 bits) or against a decimal of the same places compare
// stored units.
namespace detail {
constexpr Int128 units_scale(int places) {
  Int128 r = 1;
  while (places-- > 0) r *= 10;
  return r;
}
template <int N, int P, Integer T>
std::strong_ordering units_cmp(const Decimal<N, P>& a, T b) {
  if constexpr (P <= 18) {
    const Int128 x = static_cast<Int128>(a.units());
    const Int128 y = static_cast<Int128>(b) * units_scale(P);
    return x < y ? std::strong_ordering::less : (x > y ? std::strong_ordering::greater : std::strong_ordering::equal);
  } else {
    return Dec::cmp(a.dec(), Dec(b));
  }
}
}  // namespace detail

template <int N, int P, Integer T>
bool operator==(const Decimal<N, P>& a, const T& b) { return detail::units_cmp(a, b) == 0; }
template <int N, int P, Integer T>
std::strong_ordering operator<=>(const Decimal<N, P>& a, const T& b) { return detail::units_cmp(a, b); }
template <Integer T, int N, int P>
bool operator==(const T& a, const Decimal<N, P>& b) { return detail::units_cmp(b, a) == 0; }
template <Integer T, int N, int P>
std::strong_ordering operator<=>(const T& a, const Decimal<N, P>& b) { return 0 <=> detail::units_cmp(b, a); }
template <int N1, int N2, int P>
bool operator==(const Decimal<N1, P>& a, const Decimal<N2, P>& b) {
  return static_cast<Int128>(a.units()) == static_cast<Int128>(b.units());
}
template <int N1, int N2, int P>
std::strong_ordering operator<=>(const Decimal<N1, P>& a, const Decimal<N2, P>& b) {
  const Int128 x = static_cast<Int128>(a.units()), y = static_cast<Int128>(b.units());
  return x < y ? std::strong_ordering::less : (x > y ? std::strong_ordering::greater : std::strong_ordering::equal);
}

template <class A, class B> requires MixedPair<A, B>
double operator+(const A& a, const B& b) { return as_double(a) + as_double(b); }
template <class A, class B> requires MixedPair<A, B>
double operator-(const A& a, const B& b) { return as_double(a) - as_double(b); }
template <class A, class B> requires MixedPair<A, B>
double operator*(const A& a, const B& b) { return as_double(a) * as_double(b); }
template <class A, class B> requires MixedPair<A, B>
double operator/(const A& a, const B& b) {  // by zero gives 0
  double d = as_double(b);
  return d == 0 ? 0.0 : as_double(a) / d;
}
template <class A, class B> requires MixedPair<A, B>
bool operator==(const A& a, const B& b) { return as_double(a) == as_double(b); }
template <class A, class B> requires MixedPair<A, B>
std::partial_ordering operator<=>(const A& a, const B& b) { return as_double(a) <=> as_double(b); }

template <int N, int P>
Dec operator-(const Decimal<N, P>& a) { return -a.dec(); }
template <int N, int P>
const Decimal<N, P>& operator+(const Decimal<N, P>& a) { return a; }

template <int N, int P>
Decimal<N, P>::Decimal(std::string_view text) {
  std::optional<Dec> d = Dec::parse(text);
  store(d ? *d : Dec());
}

// ---- framework functions

// ROUND(value, step): to the nearest multiple of step, halves away from zero. A zero
// step leaves the value as it is.
Dec round(const Dec& value, const Dec& step);
Dec round(const Dec& value, double step);
double round(double value, double step);
// INT: the whole part, toward zero.
Dec int_part(const Dec& value);
double int_part(double value);
// ABS (reals use std::abs)
Dec abs(const Dec& value);

// 10^n as a Dec (n in 0..31).
Dec dec_pow10(int n);

}  // namespace klv::rt
