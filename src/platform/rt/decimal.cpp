// Exact decimals: 256-bit magnitudes for exact intermediates, the arithmetic with its
// rounding half away from zero, parsing, the plain text form, and the conversions to and
// from doubles and whole numbers.
#include "platform/rt/decimal.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace klv::rt {

namespace {

// ---- 256-bit unsigned magnitudes for exact intermediates

struct U256 {
  std::array<std::uint64_t, 4> w{};  // little-endian limbs

  static U256 of(UInt128 v) {
    U256 r;
    r.w[0] = static_cast<std::uint64_t>(v);
    r.w[1] = static_cast<std::uint64_t>(v >> 64);
    return r;
  }
  bool fits128() const { return w[2] == 0 && w[3] == 0; }
  UInt128 low128() const { return (static_cast<UInt128>(w[1]) << 64) | w[0]; }
  bool is_zero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
  int bits() const {
    // The test for a nonzero limb is needed because __builtin_clzll is undefined for 0. The result
    // is the position of the highest set bit plus one.
    for (int i = 3; i >= 0; --i)
      if (w[i]) return i * 64 + 64 - __builtin_clzll(w[i]);
    return 0;
  }
  bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }
  void shl1() {
    // Limbs go from the top down, since each takes the old top bit of the one below. The highest
    // bit of the whole number is lost.
    for (int i = 3; i > 0; --i) w[i] = (w[i] << 1) | (w[i - 1] >> 63);
    w[0] <<= 1;
  }
};

int cmp(const U256& a, const U256& b) {
  for (int i = 3; i >= 0; --i)
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  return 0;
}

U256 add(const U256& a, const U256& b) {
  U256 r;
  UInt128 carry = 0;
  for (int i = 0; i < 4; ++i) {
    UInt128 s = static_cast<UInt128>(a.w[i]) + b.w[i] + carry;
    r.w[i] = static_cast<std::uint64_t>(s);
    carry = s >> 64;
  }
  return r;
}

U256 sub(const U256& a, const U256& b) {  // a >= b
  U256 r;
  std::uint64_t borrow = 0;
  for (int i = 0; i < 4; ++i) {
    std::uint64_t bi = b.w[i] + borrow;
    // When b.w[i] is all ones and a borrow comes in, bi wraps to 0; bi < borrow catches that case,
    // which a.w[i] < bi alone would miss.
    std::uint64_t nb = (bi < borrow) || (a.w[i] < bi) ? 1 : 0;
    r.w[i] = a.w[i] - bi;
    borrow = nb;
  }
  return r;
}

U256 mul_small(const U256& a, std::uint64_t m) {
  U256 r;
  UInt128 carry = 0;
  for (int i = 0; i < 4; ++i) {
    UInt128 p = static_cast<UInt128>(a.w[i]) * m + carry;
    r.w[i] = static_cast<std::uint64_t>(p);
    carry = p >> 64;
  }
  if (carry) throw Overflow("decimal intermediate overflow");
  return r;
}

U256 mul(UInt128 a, UInt128 b) {
  std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
  std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
  // Long multiplication with 64-bit halves as digits: the two cross products move up one limb and
  // the high product two. A product of two 128-bit numbers fits 256 bits, so the additions cannot
  // overflow.
  U256 r = U256::of(static_cast<UInt128>(a0) * b0);
  U256 m1 = U256::of(static_cast<UInt128>(a0) * b1);
  U256 m2 = U256::of(static_cast<UInt128>(a1) * b0);
  U256 hi = U256::of(static_cast<UInt128>(a1) * b1);
  // shift m1, m2 by one limb and hi by two
  U256 s1, s2, s3;
  s1.w = {0, m1.w[0], m1.w[1], m1.w[2]};
  s2.w = {0, m2.w[0], m2.w[1], m2.w[2]};
  s3.w = {0, 0, hi.w[0], hi.w[1]};
  return add(add(r, s1), add(s2, s3));
}

std::uint64_t divmod_small(U256& a, std::uint64_t d) {
  UInt128 rem = 0;
  // Divides in place from the top limb down. The remainder is below d, so the quotient digit fits
  // 64 bits.
  for (int i = 3; i >= 0; --i) {
    UInt128 cur = (rem << 64) | a.w[i];
    a.w[i] = static_cast<std::uint64_t>(cur / d);
    rem = cur % d;
  }
  return static_cast<std::uint64_t>(rem);
}

// q = a / b, r = a % b; b > 0 and below 2^255.
void divmod(const U256& a, const U256& b, U256& q, U256& r) {
  // Both results are cleared before a and b are read, so q and r must be other objects than a and
  // b.
  q = U256{};
  r = U256{};
  if (a.fits128() && b.fits128()) {
    q = U256::of(a.low128() / b.low128());
    r = U256::of(a.low128() % b.low128());
    return;
  }
  // Binary long division, one bit of a per pass: r takes the next bit and gives up b when it can.
  // As r stays below b, and b below 2^255, the shift loses no bit.
  for (int i = a.bits() - 1; i >= 0; --i) {
    r.shl1();
    if (a.bit(i)) r.w[0] |= 1;
    if (cmp(r, b) >= 0) {
      r = sub(r, b);
      q.w[i / 64] |= std::uint64_t(1) << (i % 64);
    }
  }
}

// The largest power of ten that fits 64 bits, so longer shifts go in steps of 19 digits.
constexpr std::uint64_t kPow19 = 10000000000000000000ull;

const std::array<U256, 78>& pow10_table() {
  // Holds 10^0 to 10^77, the last power below 2^256; one entry more would make mul_small throw.
  static const std::array<U256, 78> t = [] {
    std::array<U256, 78> r{};
    r[0] = U256::of(1);
    for (int i = 1; i < 78; ++i) r[i] = mul_small(r[i - 1], 10);
    return r;
  }();
  return t;
}

int digit_count(const U256& v) {
  const auto& t = pow10_table();
  // Counts the powers of ten not above v: 999 has 1, 10 and 100, so 3 digits, and 1000 has 4.
  int n = 0;
  while (n < 78 && cmp(t[n], v) <= 0) ++n;
  return n;  // 0 for zero
}

// v / 10^d, halves rounded up (the magnitude: away from zero for the signed value).
U256 drop_digits_round(U256 v, int d) {
  if (d <= 0) return v;
  // All but the last dropped digit are cut and that one decides. 12349 less two digits becomes
  // 1234, then 123; rounding at both steps would give 1235 and then 124.
  int k = d - 1;
  while (k >= 19) {
    divmod_small(v, kPow19);
    k -= 19;
  }
  if (k > 0) {
    std::uint64_t p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    divmod_small(v, p);
  }
  std::uint64_t last = divmod_small(v, 10);
  if (last >= 5) v = add(v, U256::of(1));
  return v;
}

U256 drop_digits_trunc(U256 v, int d) {
  while (d >= 19) {
    divmod_small(v, kPow19);
    d -= 19;
  }
  if (d > 0) {
    std::uint64_t p = 1;
    for (int i = 0; i < d; ++i) p *= 10;
    divmod_small(v, p);
  }
  return v;
}

U256 times_pow10(U256 v, int d) {
  while (d >= 19) {
    v = mul_small(v, kPow19);
    d -= 19;
  }
  if (d > 0) {
    std::uint64_t p = 1;
    for (int i = 0; i < d; ++i) p *= 10;
    v = mul_small(v, p);
  }
  return v;
}

constexpr UInt128 pow10_u(int n) {
  UInt128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}
constexpr UInt128 kLimit = pow10_u(Dec::max_digits);  // constant: safe during static initialisation

// The negation is done in unsigned arithmetic because the lowest Int128 has no positive
// counterpart.
UInt128 uabs(Int128 v) { return v < 0 ? -static_cast<UInt128>(v) : static_cast<UInt128>(v); }

}  // namespace

namespace detail {

Int128 pow10(int n) {
  static constexpr std::array<Int128, 39> t = [] {
    std::array<Int128, 39> r{};
    r[0] = 1;
    for (int i = 1; i < 39; ++i) r[i] = r[i - 1] * 10;
    return r;
  }();
  if (n < 0 || n > 38) throw std::out_of_range("power of ten out of range");
  return t[n];
}

void check_digits(Int128 units, int digits, int places) {
  // units counts steps of the last place, so DECIMAL(5,2) takes up to 99999, which is 999.99, and
  // 100000 throws.
  if (units >= pow10(digits) || units <= -pow10(digits))
    throw_decimal_overflow(Dec::from_parts(units, places), digits, places);
}

void throw_decimal_overflow(const Dec& value, int digits, int places) {
  throw Overflow("the value " + value.to_string() + " does not fit DECIMAL(" + std::to_string(digits) +
                 "," + std::to_string(places) + ")");
}

double units_to_double(Int128 units, int places) { return Dec::from_parts(units, places).to_double(); }

}  // namespace detail

namespace {

// The signed result sign * mag * 10^-scale, rounded to fit 38 digits and 31 places,
// trailing zeros of the fraction removed.
Dec finish(bool negative, U256 mag, int scale) {
  // Results of the arithmetic come through here to be fitted. Places beyond the scale limit go
  // first, and more go if the number still has over 38 digits.
  int drop = scale > Dec::max_scale ? scale - Dec::max_scale : 0;
  if (!mag.fits128() || mag.low128() >= kLimit || drop > 0) {
    int nd = digit_count(mag);
    if (nd - drop > Dec::max_digits) drop = nd - Dec::max_digits;
    U256 q = drop_digits_round(mag, drop);
    // Rounding up can carry into a new digit, as 38 nines become 10^38. The second try starts
    // again from mag and not from q, so the value is rounded once.
    if (!q.fits128() || q.low128() >= kLimit) {
      ++drop;
      q = drop_digits_round(mag, drop);
    }
    // Digits may be dropped from the fraction but not from the whole part, so a result with too
    // many whole digits throws.
    if (drop > scale) throw Overflow("decimal value out of range");
    mag = q;
    scale -= drop;
  }
  UInt128 m = mag.low128();
  while (scale > 0 && m % 10 == 0) {
    m /= 10;
    --scale;
  }
  Int128 sm = static_cast<Int128>(m);
  return Dec::from_parts(negative ? -sm : sm, scale);
}

}  // namespace

void Dec::check() const {
  if (uabs(m_) >= kLimit) throw Overflow("decimal value out of range");
}

Dec Dec::from_parts(Int128 mantissa, int scale) {
  UInt128 mag = uabs(mantissa);
  if (scale < 0) {
    // A negative scale stands for trailing zeros: mantissa 12 with scale -3 becomes 12000 with
    // scale 0.
    U256 v = times_pow10(U256::of(mag), -scale);
    if (!v.fits128() || v.low128() >= kLimit) throw Overflow("decimal value out of range");
    mag = v.low128();
    scale = 0;
  }
  // finish() calls back with a mantissa and scale within the limits, so this branch is not taken a
  // second time.
  if (mag >= kLimit || scale > max_scale) return finish(mantissa < 0, U256::of(mag), scale);
  // Taking off trailing zeros leaves one form for a value: 1500 with scale 2 becomes 15 with scale
  // 0, and zero ends with scale 0.
  while (scale > 0 && mag % 10 == 0) {
    mag /= 10;
    --scale;
  }
  Dec d;
  d.m_ = mantissa < 0 ? -static_cast<Int128>(mag) : static_cast<Int128>(mag);
  d.s_ = static_cast<std::int8_t>(scale);
  return d;
}

std::optional<Dec> Dec::parse(std::string_view t) {
  // NUL is trimmed like a blank. Malformed text, such as "", "." or "1,000", answers nullopt,
  // while a whole part that is too long throws; "5." and ".5" are both accepted.
  auto is_space = [](char c) { return c == ' ' || c == '\0'; };
  while (!t.empty() && is_space(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_space(t.back())) t.remove_suffix(1);
  bool neg = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  std::size_t dot = t.find('.');
  std::string_view ip = t.substr(0, dot);
  std::string_view fp = dot == std::string_view::npos ? std::string_view() : t.substr(dot + 1);
  if (ip.empty() && fp.empty()) return std::nullopt;
  for (char c : ip)
    if (c < '0' || c > '9') return std::nullopt;
  for (char c : fp)
    if (c < '0' || c > '9') return std::nullopt;
  while (!ip.empty() && ip.front() == '0') ip.remove_prefix(1);
  if (ip.size() > static_cast<std::size_t>(max_digits)) throw Overflow("number too large: " + std::string(t));
  // The fraction gets the room the whole part leaves, up to max_scale; leading zeros are already
  // gone and take none of it.
  std::size_t keep = std::min<std::size_t>({fp.size(), static_cast<std::size_t>(max_scale),
                                            static_cast<std::size_t>(max_digits) - ip.size()});
  UInt128 m = 0;
  for (char c : ip) m = m * 10 + static_cast<unsigned>(c - '0');
  for (std::size_t i = 0; i < keep; ++i) m = m * 10 + static_cast<unsigned>(fp[i] - '0');
  if (keep < fp.size() && fp[keep] >= '5') ++m;  // may reach 10^38: finish() takes a place off
  return finish(neg, U256::of(m), static_cast<int>(keep));
}

Dec Dec::from_double(double v) {
  if (!std::isfinite(v)) throw Overflow("a real that is not a finite number");
  if (v == 0) return Dec();
  char buf[64];
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 3.00000000000000e-01, so m
  // is 300000000000000 with scale 15, and finish() makes it 0.3.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));  // -d.dddddddddddddde+XX
  bool neg = s.front() == '-';
  if (neg) s.remove_prefix(1);
  std::size_t e = s.find('e');
  int exp = 0;
  // from_chars does not accept a plus sign, so it is stepped over.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  UInt128 m = 0;
  for (char c : s.substr(0, e))
    if (c != '.') m = m * 10 + static_cast<unsigned>(c - '0');
  int scale = 14 - exp;  // value = m * 10^-scale
  // Such a value is below 10^-33 and would round to zero at 31 places anyway.
  if (scale > max_scale + 16) return Dec();
  if (scale < 0) {
    if (-scale > max_digits) throw Overflow("real too large for a decimal");
    U256 big = times_pow10(U256::of(m), -scale);
    if (!big.fits128() || big.low128() >= kLimit) throw Overflow("real too large for a decimal");
    return finish(neg, big, 0);
  }
  return finish(neg, U256::of(m), scale);
}

std::string Dec::to_string() const {
  UInt128 mag = uabs(m_);
  char digits[48];
  int n = 0;
  // Digits are collected last one first, and the padding guarantees a whole digit: mantissa 5 with
  // scale 2 gives 5, 0, 0 and comes out as "0.05".
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(mag % 10));
    mag /= 10;
  } while (mag != 0);
  while (n <= s_) digits[n++] = '0';  // at least one whole digit
  std::string r;
  r.reserve(static_cast<std::size_t>(n) + 2);
  if (m_ < 0) r.push_back('-');
  for (int i = n - 1; i >= 0; --i) {
    r.push_back(digits[i]);
    if (i == s_ && i > 0) r.push_back('.');
  }
  // Trailing zeros are already gone for normalised values; strip any left.
  if (s_ > 0) {
    while (r.back() == '0') r.pop_back();
    if (r.back() == '.') r.pop_back();
  }
  return r;
}

double Dec::to_double() const {
  // Whole numbers below 2^53 are exact in a double. Others go through the text, as from_chars
  // rounds once to the nearest double, while converting the mantissa and dividing could round
  // twice.
  if (s_ == 0 && uabs(m_) < (UInt128(1) << 53)) return static_cast<double>(m_);
  std::string t = to_string();
  double d = 0;
  std::from_chars(t.data(), t.data() + t.size(), d);
  return d;
}

std::int64_t Dec::to_int64() const {
  // Integer division cuts towards zero: -2.7 becomes -2.
  Int128 w = m_ / detail::pow10(s_);
  if (w > INT64_MAX || w < INT64_MIN) throw Overflow("number too large for a whole number: " + to_string());
  return static_cast<std::int64_t>(w);
}

Dec Dec::round(int places) const {
  if (places < 0) places = 0;
  if (places >= s_) return *this;
  U256 q = drop_digits_round(U256::of(uabs(m_)), s_ - places);
  return finish(m_ < 0, q, places);
}

Dec Dec::trunc(int places) const {
  if (places < 0) places = 0;
  if (places >= s_) return *this;
  U256 q = drop_digits_trunc(U256::of(uabs(m_)), s_ - places);
  return finish(m_ < 0, q, places);
}

Int128 Dec::units(int places) const {
  Dec r = round(places);
  // round() may have removed trailing zeros, so the scale is filled up again: 12.5 at two places
  // gives 1250, and 12.345 gives 1235.
  U256 v = times_pow10(U256::of(uabs(r.m_)), places - r.s_);
  if (!v.fits128() || v.low128() >= kLimit) throw Overflow("decimal value out of range");
  Int128 u = static_cast<Int128>(v.low128());
  return r.m_ < 0 ? -u : u;
}

Dec Dec::operator-() const {
  Dec r = *this;
  r.m_ = -r.m_;
  return r;
}

namespace {

// |a| and |b| brought to the same scale.
void align(const Dec& a, const Dec& b, U256& ma, U256& mb, int& scale) {
  scale = std::max(a.scale(), b.scale());
  ma = times_pow10(U256::of(uabs(a.mantissa())), scale - a.scale());
  mb = times_pow10(U256::of(uabs(b.mantissa())), scale - b.scale());
}

Dec signed_sum(const Dec& a, const Dec& b, bool negate_b) {
  if (a.scale() == b.scale()) {
    Int128 s;
    // Two mantissas of 38 digits can add up to more than an Int128 holds; the sum is then done
    // again in 256 bits below.
    bool over = negate_b ? __builtin_sub_overflow(a.mantissa(), b.mantissa(), &s)
                         : __builtin_add_overflow(a.mantissa(), b.mantissa(), &s);
    if (!over) return finish(s < 0, U256::of(uabs(s)), a.scale());
  }
  U256 ma, mb;
  int scale;
  align(a, b, ma, mb, scale);
  bool na = a.sign() < 0;
  // Subtraction is addition with the sign of b turned. Unlike signs take the smaller magnitude
  // from the larger, as sub() requires: 1.5 - 0.25 is 150 - 25 at scale 2, or 1.25.
  bool nb = (b.sign() < 0) != negate_b;
  if (na == nb) return finish(na, add(ma, mb), scale);
  int c = cmp(ma, mb);
  if (c == 0) return Dec();
  return c > 0 ? finish(na, sub(ma, mb), scale) : finish(nb, sub(mb, ma), scale);
}

}  // namespace

Dec Dec::add(const Dec& a, const Dec& b) { return signed_sum(a, b, false); }
Dec Dec::sub(const Dec& a, const Dec& b) { return signed_sum(a, b, true); }

Dec Dec::mul(const Dec& a, const Dec& b) {
  if (a.is_zero() || b.is_zero()) return Dec();
  return finish((a.sign() < 0) != (b.sign() < 0), klv::rt::mul(uabs(a.m_), uabs(b.m_)), a.s_ + b.s_);
}

Dec Dec::div(const Dec& a, const Dec& b) {
  // Division by zero answers zero instead of throwing, so callers that must tell the cases apart
  // have to test b first.
  if (b.is_zero() || a.is_zero()) return Dec();
  // q = |a| * 10^k / |b| has scale a.s + k - b.s; aim for the full 31 places, with a
  // numerator that stays within 256 bits.
  int k = std::min(max_scale + b.s_ - a.s_, max_digits);
  if (k < 0) k = 0;
  // Both factors stay within 10^38, so the numerator is at most 10^76 and fits 256 bits.
  U256 num = times_pow10(U256::of(uabs(a.m_)), k);
  U256 den = U256::of(uabs(b.m_));
  U256 q, r;
  divmod(num, den, q, r);
  // When q fits it is the final mantissa: round it half away from zero by the
  // remainder (2r >= den). Otherwise finish() drops digits of the truncated quotient,
  // whose first dropped digit decides the rounding exactly.
  if (q.fits128() && q.low128() < kLimit && klv::rt::cmp(klv::rt::add(r, r), den) >= 0)
    q = klv::rt::add(q, U256::of(1));
  return finish((a.sign() < 0) != (b.sign() < 0), q, a.s_ + k - b.s_);
}

Dec Dec::mod(const Dec& a, const Dec& b) {
  if (b.is_zero()) return Dec();
  U256 ma, mb;
  int scale;
  align(a, b, ma, mb, scale);
  U256 q, r;
  divmod(ma, mb, q, r);
  // The remainder takes the sign of the dividend: -7 mod 3 is -1, and 5.5 mod 2 is 55 mod 20 = 15
  // at scale 1, or 1.5.
  return finish(a.sign() < 0, r, scale);
}

std::strong_ordering Dec::cmp(const Dec& a, const Dec& b) {
  int sa = a.sign(), sb = b.sign();
  if (sa != sb) return sa <=> sb;
  if (sa == 0) return std::strong_ordering::equal;
  int c;
  if (a.s_ == b.s_) {
    c = uabs(a.m_) < uabs(b.m_) ? -1 : (uabs(a.m_) > uabs(b.m_) ? 1 : 0);
  } else {
    U256 ma, mb;
    int scale;
    align(a, b, ma, mb, scale);
    c = klv::rt::cmp(ma, mb);
  }
  // Magnitudes were compared, and of two negative numbers the one with the larger magnitude is the
  // smaller.
  if (sa < 0) c = -c;
  return c <=> 0;
}

// ---- framework functions

Dec dec_pow10(int n) { return Dec(detail::pow10(n)); }

Dec round(const Dec& value, const Dec& step) {
  if (step.is_zero()) return value;
  Dec s = abs(step);
  // A power of ten at or below 1 is a number of places: round exactly.
  if (s.mantissa() == 1) return value.round(s.scale());
  // Other steps round the number of steps: 1.07 by 0.05 is 21.4 steps, so 21 and 1.05. The sign of
  // the step does not matter.
  Dec q = Dec::div(value, s).round(0);
  return Dec::mul(q, s);
}

Dec round(const Dec& value, double step) { return round(value, Dec::from_double(step)); }

double round(double value, double step) {
  if (!std::isfinite(value)) return value;
  // Going through decimals rounds the number as it is written: 1.005 by 0.01 gives 1.01, though
  // the double itself lies slightly below 1.005.
  return round(Dec::from_double(value), Dec::from_double(step)).to_double();
}

Dec int_part(const Dec& value) { return value.trunc(0); }
double int_part(double value) { return std::trunc(value); }
Dec abs(const Dec& value) { return value.sign() < 0 ? -value : value; }

}  // namespace klv::rt
