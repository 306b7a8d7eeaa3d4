// The dynamic value: conversions between text, integer, exact decimal and real (a float
// through its shortest text), comparison and arithmetic by the framework's rules, and
// references to typed variables.
#include "platform/rt/value.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace klv::rt {

namespace {

double float_to_double(float f) {
  // Infinities and NaN have no digits to go through, so they are widened directly.
  if (!std::isfinite(f)) return static_cast<double>(f);
  // Through the float's shortest text, so that 0.1f reads as 0.1 and not 0.100000001.
  char buf[128];
  // The scientific form keeps the text short whatever the magnitude, so 128 bytes hold any float.
  auto res = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
  double d = 0;
  std::from_chars(buf, res.ptr, d);
  return d;
}

// Only the blank character counts: an empty text is blank, a text holding a tab or a zero byte is
// not.
bool blank_text(std::string_view s) {
  for (char c : s)
    if (c != ' ') return false;
  return true;
}

// A numeric value for arithmetic: a text read as a number, an integer where it is one.
Value numeric(const Value& v) {
  // Numbers pass through with their kind unchanged; only texts are converted, so the result is
  // never a Text.
  if (!v.is_text()) return v;
  Dec d;
  try {
    d = to_number(v.text_ref());
  } catch (const Overflow&) {
    // A number of more than 38 whole digits: read as a real rather than fail.
    std::string t = trim(v.text_ref());
    double r = 0;
    // from_chars accepts a leading minus but not a plus, hence the skip. Reading t[0] is fine
    // because only a text with digits can overflow.
    std::from_chars(t.data() + (t[0] == '+' ? 1 : 0), t.data() + t.size(), r);
    return Value(r);
  }
  if (d.scale() == 0) {
    Int128 m = d.mantissa();
    // "12" becomes the Int 12 and takes the integer path in arith, while "12.5" and
    // "9223372036854775808" (one above the largest 64-bit integer) stay Dec.
    if (m >= INT64_MIN && m <= INT64_MAX) return Value(static_cast<std::int64_t>(m));
  }
  return Value(d);
}

// Dividing by zero gives 0, not infinity.
double real_div(double a, double b) { return b == 0 ? 0.0 : a / b; }

enum class Op { Add, Sub, Mul, Div, Mod };

// Works in the widest kind needed: real when either side is real, 64-bit integer when both are
// integers, otherwise exact decimal. Texts are turned into numbers first, so "2" + 3 adds two
// integers.
Value arith(const Value& x, const Value& y, Op op) {
  Value a = numeric(x), b = numeric(y);
  if (a.is_real() || b.is_real()) {
    double p = a.as_real(), q = b.as_real();
    switch (op) {
      case Op::Add: return p + q;
      case Op::Sub: return p - q;
      case Op::Mul: return p * q;
      case Op::Div: return real_div(p, q);
      // fmod keeps the sign of the dividend, as % does on integers: -7 mod 3 is -1.
      case Op::Mod: return q == 0 ? 0.0 : std::fmod(p, q);
    }
  }
  if (a.is_int() && b.is_int()) {
    std::int64_t p = a.int_ref(), q = b.int_ref(), r = 0;
    switch (op) {
      case Op::Add:
        // The builtin returns true on overflow. The break then leaves the switch and the sum is
        // redone in decimal below, so 9223372036854775807 + 1 does not wrap. Subtraction and
        // multiplication work the same way.
        if (!__builtin_add_overflow(p, q, &r)) return r;
        break;
      case Op::Sub:
        if (!__builtin_sub_overflow(p, q, &r)) return r;
        break;
      case Op::Mul:
        if (!__builtin_mul_overflow(p, q, &r)) return r;
        break;
      // Integers are divided as decimals because C++ integer division would cut 7 / 2 to 3.
      case Op::Div: return Dec::div(Dec(p), Dec(q));
      case Op::Mod:
        // A remainder by -1 is 0 in any case, and computing INT64_MIN % -1 is undefined because
        // the quotient does not fit.
        if (q == 0 || q == -1) return std::int64_t(0);
        return p % q;
    }
  }
  // Reached with at least one decimal operand, or with two integers whose result overflowed 64
  // bits.
  Dec p = a.as_dec(), q = b.as_dec();
  switch (op) {
    case Op::Add: return Dec::add(p, q);
    case Op::Sub: return Dec::sub(p, q);
    case Op::Mul: return Dec::mul(p, q);
    case Op::Div: return Dec::div(p, q);
    case Op::Mod: return Dec::mod(p, q);
  }
  return Value();
}

}  // namespace

// Ref::get on an SReal also comes through here, so a stored 0.1f becomes the double nearest to
// 0.1.
Value::Value(float r) : v_(float_to_double(r)) {}

std::string Value::as_text() const {
  switch (kind()) {
    // A text is returned with its trailing blanks, which join and Ref::set then see.
    case Kind::Text: return text_ref();
    case Kind::Int: return std::to_string(int_ref());
    case Kind::Dec: return dec_ref().to_string();
    case Kind::Real: return format_number(real_ref());
  }
  return {};
}

Dec Value::as_dec() const {
  switch (kind()) {
    // Unlike numeric, this lets Overflow escape for a text of more than 38 whole digits.
    case Kind::Text: return to_number(text_ref());
    case Kind::Int: return Dec(int_ref());
    case Kind::Dec: return dec_ref();
    case Kind::Real: return Dec::from_double(real_ref());
  }
  return {};
}

std::int64_t Value::as_int() const {
  switch (kind()) {
    case Kind::Text: return to_number(text_ref()).to_int64();
    case Kind::Int: return int_ref();
    case Kind::Dec: return dec_ref().to_int64();
    case Kind::Real: {
      double t = std::trunc(real_ref());
      // Casting a double outside the 64-bit range is undefined, so it is checked first. The upper
      // bound is exclusive because 2^63 itself does not fit, and the negated form also rejects
      // NaN.
      if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
        throw Overflow("real too large for a whole number: " + format_number(real_ref()));
      return static_cast<std::int64_t>(t);
    }
  }
  return 0;
}

double Value::as_real() const {
  switch (kind()) {
    case Kind::Text: return to_number(text_ref()).to_double();
    case Kind::Int: return static_cast<double>(int_ref());
    case Kind::Dec: return dec_ref().to_double();
    case Kind::Real: return real_ref();
  }
  return 0;
}

bool Value::truthy() const {
  switch (kind()) {
    // A text is true when it is not blank, whatever number it spells: "0" is true, although the
    // integer 0 is false.
    case Kind::Text: return !blank_text(text_ref());
    case Kind::Int: return int_ref() != 0;
    case Kind::Dec: return !dec_ref().is_zero();
    case Kind::Real: return real_ref() != 0;
  }
  return false;
}

Value operator+(const Value& a, const Value& b) { return arith(a, b, Op::Add); }
Value operator-(const Value& a, const Value& b) { return arith(a, b, Op::Sub); }
Value operator*(const Value& a, const Value& b) { return arith(a, b, Op::Mul); }
Value operator/(const Value& a, const Value& b) { return arith(a, b, Op::Div); }
Value operator%(const Value& a, const Value& b) { return arith(a, b, Op::Mod); }

Value Value::operator-() const {
  Value a = numeric(*this);
  switch (a.kind()) {
    case Kind::Int:
      // The positive counterpart of INT64_MIN does not fit in 64 bits, so the result becomes the
      // decimal 9223372036854775808.
      if (a.int_ref() == INT64_MIN) return -Dec(a.int_ref());
      return -a.int_ref();
    case Kind::Dec: return -a.dec_ref();
    case Kind::Real: return -a.real_ref();
    case Kind::Text: break;
  }
  return a;
}

// Two texts compare as texts, even when both hold digits: "10" sorts before "9". With a number on
// either side both are read as numbers, so "10" is greater than 9 and "abc" equals 0.
std::strong_ordering compare(const Value& x, const Value& y) {
  if (x.is_text() && y.is_text()) return text_compare(x.text_ref(), y.text_ref());
  Value a = numeric(x), b = numeric(y);
  if (a.is_real() || b.is_real()) {
    double p = a.as_real(), q = b.as_real();
    if (p < q) return std::strong_ordering::less;
    if (p > q) return std::strong_ordering::greater;
    // A strong ordering has no unordered result, so a NaN on either side ends up here as equal.
    return std::strong_ordering::equal;
  }
  if (a.is_int() && b.is_int()) return a.int_ref() <=> b.int_ref();
  return Dec::cmp(a.as_dec(), b.as_dec());
}

// Numbers are joined as their text: 5 and 3 give "53".
Value join(const Value& a, const Value& b) { return Value(a.as_text() + b.as_text()); }

// ---- Ref

namespace {
// Copying the bytes lets the variable sit at any address, without alignment or aliasing demands on
// the pointer.
template <class T>
T load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// The type of v decides how many bytes are written, so callers must cast to the exact type of the
// target; a wider one would overwrite what follows it.
template <class T>
void store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}
}  // namespace

Value Ref::get() const {
  switch (type) {
    case Type::Text: return Value(std::string(static_cast<const char*>(ptr), size));
    case Type::CText: {
      const char* p = static_cast<const char*>(ptr);
      // The last byte is never counted as text, so the read stays within size even without a
      // terminator. The test for 0 keeps size - 1 from wrapping around.
      return Value(std::string(p, size == 0 ? 0 : ::strnlen(p, size - 1)));
    }
    case Type::Byte: return load<Byte>(ptr);
    case Type::Short: return load<Short>(ptr);
    case Type::UShort: return load<UShort>(ptr);
    case Type::Long:
    case Type::Date:
    case Type::Time: return load<Long>(ptr);
    case Type::ULong: return load<ULong>(ptr);
    case Type::SReal: return Value(load<SReal>(ptr));
    case Type::Real: return Value(load<Real>(ptr));
    case Type::Decimal:
      // A decimal is stored as a whole count of its smallest unit: 12345 with places 2 is 123.45.
      // The wide flag tells whether that count takes 16 or 8 bytes and must match the variable.
      if (wide) return Dec::from_parts(load<Int128>(ptr), places);
      return Dec::from_parts(load<std::int64_t>(ptr), places);
  }
  return Value();
}

// Gives the same value as get, but hands a text over as a view of the variable's bytes instead of
// building a string first.
void Ref::get_into(Value& out) const {
  if (type == Type::Text) {
    out.set_text(std::string_view(static_cast<const char*>(ptr), size));
  } else if (type == Type::CText) {
    const char* p = static_cast<const char*>(ptr);
    out.set_text(std::string_view(p, size == 0 ? 0 : ::strnlen(p, size - 1)));
  } else {
    out = get();
  }
}

void Ref::set(const Value& v) const {
  switch (type) {
    case Type::Text: {
      std::string s = v.as_text();
      char* p = static_cast<char*>(ptr);
      std::size_t n = std::min<std::size_t>(s.size(), size);
      std::memcpy(p, s.data(), n);
      std::memset(p + n, ' ', size - n);
      return;
    }
    case Type::CText: {
      // Without any storage there is no room even for the terminating zero.
      if (size == 0) return;
      std::string s = v.as_text();
      char* p = static_cast<char*>(ptr);
      std::size_t n = std::min<std::size_t>(s.size(), size - 1);
      std::memcpy(p, s.data(), n);
      // At least one byte is left to fill, so the text is terminated even when it was cut.
      std::memset(p + n, 0, size - n);
      return;
    }
    // Integers: truncated toward zero, then the low bits of the target's width.
    case Type::Byte: store(ptr, static_cast<Byte>(v.as_int())); return;
    // For example, 40000 is stored as -25536. Call holds beforehand where such a change of value
    // matters.
    case Type::Short: store(ptr, static_cast<Short>(v.as_int())); return;
    case Type::UShort: store(ptr, static_cast<UShort>(v.as_int())); return;
    case Type::Long:
    case Type::Date:
    case Type::Time: store(ptr, static_cast<Long>(v.as_int())); return;
    case Type::ULong: store(ptr, static_cast<ULong>(v.as_int())); return;
    case Type::SReal: store(ptr, static_cast<SReal>(v.as_real())); return;
    case Type::Real: store(ptr, v.as_real()); return;
    case Type::Decimal: {
      Dec d = v.as_dec();
      Int128 u = d.units(places);
      // With 5 digits and 2 places the largest count is 99999, that is 999.99; a count of 100000
      // is refused. The check precedes the store, while the target still has its old value.
      if (u >= detail::pow10(digits) || u <= -detail::pow10(digits))
        detail::throw_decimal_overflow(d, digits, places);
      if (wide) store(ptr, u);
      else store(ptr, static_cast<std::int64_t>(u));
      return;
    }
  }
}

std::string Ref::text() const { return get().as_text(); }

bool Ref::bounds(Dec& low, Dec& high) const {
  auto range = [&](std::int64_t lo, std::int64_t hi) {
    low = Dec(lo);
    high = Dec(hi);
    return true;
  };
  switch (type) {
    case Type::Byte: return range(0, 255);
    case Type::Short: return range(INT16_MIN, INT16_MAX);
    case Type::UShort: return range(0, UINT16_MAX);
    case Type::Long:
    case Type::Date:
    case Type::Time: return range(INT32_MIN, INT32_MAX);
    case Type::ULong: return range(0, UINT32_MAX);
    case Type::Decimal: {
      // With 5 digits and 2 places the range is -999.99 to 999.99.
      const Int128 most = detail::pow10(digits) - 1;
      low = Dec::from_parts(-most, places);
      high = Dec::from_parts(most, places);
      return true;
    }
    // Texts and reals have no bounds here; low and high are left as they were.
    default: return false;
  }
}

bool Ref::holds(const Value& v) const {
  Dec low, high;
  if (!bounds(low, high)) return true;
  try {
    // The value is first brought to the precision of the target. For a Byte, 255.9 is cut to 255
    // and fits, while 256 does not; for 5 digits and 2 places, 999.996 rounds to 1000.00 and does
    // not fit.
    const Dec n = type == Type::Decimal ? v.as_dec().round(places) : v.as_dec().trunc(0);
    return Dec::cmp(n, low) >= 0 && Dec::cmp(n, high) <= 0;
  } catch (const Overflow&) {
    // A value too large to be handled as a decimal cannot fit either.
    return false;
  }
}

// Points the reference at the same field in another copy of a record: a field 24 bytes after
// old_base is found 24 bytes after new_base. The variable must lie in the object that old_base
// points to, and both copies need the same layout.
Ref Ref::rebased(const void* old_base, void* new_base) const {
  Ref r = *this;
  std::ptrdiff_t off = static_cast<const char*>(ptr) - static_cast<const char*>(old_base);
  r.ptr = static_cast<char*>(new_base) + off;
  return r;
}

const char* type_name(Ref::Type t) {
  switch (t) {
    case Ref::Type::Text: return "Text";
    case Ref::Type::CText: return "CText";
    case Ref::Type::Byte: return "Byte";
    case Ref::Type::Short: return "Short";
    case Ref::Type::UShort: return "UShort";
    case Ref::Type::Long: return "Long";
    case Ref::Type::ULong: return "ULong";
    case Ref::Type::SReal: return "SReal";
    case Ref::Type::Real: return "Real";
    case Ref::Type::Decimal: return "Decimal";
    case Ref::Type::Date: return "Date";
    case Ref::Type::Time: return "Time";
  }
  return "?";
}

}  // namespace klv::rt
