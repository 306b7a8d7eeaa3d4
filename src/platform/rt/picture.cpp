// Display pictures: each picture kind parsed, values formatted through it (numbers, dates,
// times, patterns, texts) and typed text read back (deformat), exact decimals throughout.
#include "platform/rt/picture.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/rt/date.hpp"

namespace klv::rt {
namespace {

constexpr int kMaxNumberWidth = 255;
constexpr int kMaxStringWidth = 65535;
constexpr int kMaxPlaces = 31;

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Reads a run of decimal digits at text[pos]; -1 when there is none or it is too long.
int read_count(std::string_view text, std::size_t& pos, int max) {
  std::size_t start = pos;
  long n = 0;
  while (pos < text.size() && is_digit(text[pos])) {
    n = n * 10 + (text[pos] - '0');
    if (n > max) return -1;
    ++pos;
  }
  return pos == start ? -1 : static_cast<int>(n);
}

std::string to_digits(UInt128 u) {
  char buf[48];
  int i = sizeof(buf);
  do {
    buf[--i] = static_cast<char>('0' + static_cast<int>(u % 10));
    u /= 10;
  } while (u != 0);
  return std::string(buf + i, sizeof(buf) - i);
}

// The value as an exact decimal; nullopt when it cannot be one (an infinite real).
std::optional<Dec> number_of(const Value& v) {
  try {
    switch (v.kind()) {
      case Value::Kind::Int: return Dec(v.int_ref());
      case Value::Kind::Dec: return v.dec_ref();
      case Value::Kind::Real: return Dec::from_double(v.real_ref());
      case Value::Kind::Text: return v.as_dec();
    }
  } catch (const Overflow&) {
  }
  return std::nullopt;
}

// The whole part of a value, for day numbers and clock times; 0 when it does not fit.
std::int64_t whole_of(const Value& v) {
  if (v.is_int()) return v.int_ref();
  std::optional<Dec> d = number_of(v);
  if (!d) return 0;
  try {
    return d->to_int64();
  } catch (const Overflow&) {
    return 0;
  }
}

void append_padded(std::string& out, long n, int width, char pad) {
  std::string d = std::to_string(n < 0 ? -n : n);
  for (int i = static_cast<int>(d.size()); i < width; ++i) out.push_back(pad);
  out += d;
}

constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",
                                                 "May",     "June",     "July",      "August",
                                                 "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

// The date pictures: the order of the parts, the year's digits, the default separator.
enum class Order : std::uint8_t { MDY, DMY, YMD, MY, YM, MonDY, DMonY, Long };
struct DateForm {
  Order order;
  int year_digits;
  char separator;  // 0: none
  int width;
};
constexpr std::array<DateForm, 19> kDateForms = {{
    {Order::MDY, 2, '/', 0},     // unused index 0
    {Order::MDY, 2, '/', 8},     // 1  mm/dd/yy
    {Order::MDY, 4, '/', 10},    // 2  mm/dd/yyyy
    {Order::MonDY, 4, ' ', 12},  // 3  Mmm dd, yyyy
    {Order::MonDY, 4, ' ', 18},  // 4  Month dd, yyyy
    {Order::DMY, 2, '/', 8},     // 5  dd/mm/yy
    {Order::DMY, 4, '/', 10},    // 6  dd/mm/yyyy
    {Order::DMonY, 2, ' ', 9},   // 7  dd Mmm yy
    {Order::DMonY, 4, ' ', 11},  // 8  dd Mmm yyyy
    {Order::YMD, 2, '/', 8},     // 9  yy/mm/dd
    {Order::YMD, 4, '/', 10},    // 10 yyyy/mm/dd
    {Order::YMD, 2, 0, 6},       // 11 yymmdd
    {Order::YMD, 4, 0, 8},       // 12 yyyymmdd
    {Order::MY, 2, '/', 5},      // 13 mm/yy
    {Order::MY, 4, '/', 7},      // 14 mm/yyyy
    {Order::YM, 2, '/', 5},      // 15 yy/mm
    {Order::YM, 4, '/', 7},      // 16 yyyy/mm
    {Order::MDY, 4, '/', 10},    // 17 short date: m/d/yyyy
    {Order::Long, 4, ' ', 29},   // 18 long date: Weekday, Month d, yyyy
}};

struct TimeForm {
  bool seconds;
  bool am_pm;
  char separator;  // 0: none
  int width;
};
constexpr std::array<TimeForm, 9> kTimeForms = {{
    {false, false, ':', 0},  // unused index 0
    {false, false, ':', 5},  // 1 hh:mm
    {false, false, 0, 4},    // 2 hhmm
    {false, true, ':', 7},   // 3 hh:mmXM
    {true, false, ':', 8},   // 4 hh:mm:ss
    {true, false, 0, 6},     // 5 hhmmss
    {true, true, ':', 10},   // 6 hh:mm:ssXM
    {false, true, ':', 8},   // 7 short time: h:mm XM
    {true, true, ':', 11},   // 8 long time: h:mm:ss XM
}};

// A separator mark after a date or time picture number.
char separator_mark(char c) {
  switch (c) {
    case '.': return '.';
    case '-': return '-';
    case '_': return ' ';
    case '`':
    case '\'': return ',';
    case '/': return '/';
    case ':': return ':';
    default: return 0;
  }
}

Picture::Parsed fail(std::string reason) { return Picture::Parsed{std::nullopt, std::move(reason)}; }

std::string unexpected(std::string_view p, std::size_t pos) {
  return "unexpected '" + std::string(1, p[pos]) + "' at position " + std::to_string(pos + 1) +
         " of the picture";
}

} // namespace

// ---------------------------------------------------------------- parsing

Picture::Parsed Picture::parse(std::string_view text) {
  std::string_view p = trim_blanks(text);
  if (!p.empty() && p.front() == '@') p.remove_prefix(1);
  if (p.empty()) return fail("the picture is empty");

  Picture pic;
  pic.text_ = std::string(text);
  const char kind = lower_ascii(p[0]);
  std::size_t pos = 1;

  auto trailing_b = [&]() -> bool {
    if (pos < p.size() && lower_ascii(p[pos]) == 'b') {
      pic.blank_when_zero_ = true;
      ++pos;
    }
    return pos == p.size();
  };

  switch (kind) {
    case 's': {
      int w = read_count(p, pos, kMaxStringWidth);
      if (w < 1) return fail("a string picture needs a width from 1 to 65535");
      if (pos != p.size()) return fail(unexpected(p, pos));
      pic.kind_ = Kind::String;
      pic.width_ = w;
      return Parsed{std::move(pic), {}};
    }

    case 'n': {
      pic.kind_ = Kind::Number;
      pic.group_ = ',';
      bool explicit_fill = false;
      // Before the width: justification, currency or literal text, sign, fill.
      for (;;) {
        if (pos >= p.size()) return fail("a number picture needs a width");
        char c = p[pos];
        if (c == '<') {
          pic.left_justify_ = true;
          ++pos;
        } else if (c == '$') {
          pic.prefix_ += '$';
          ++pos;
        } else if (c == '~') {
          std::size_t end = p.find('~', pos + 1);
          if (end == std::string_view::npos) return fail("a literal text in the picture has no closing '~'");
          pic.prefix_ += std::string(p.substr(pos + 1, end - pos - 1));
          pos = end + 1;
        } else if (c == '-' || c == '(') {
          if (pic.sign_ != Sign::None) return fail(unexpected(p, pos));
          pic.sign_ = c == '-' ? Sign::Leading : Sign::Parens;
          ++pos;
        } else if (c == '_' || c == '*' || (c == '0' && pos + 1 < p.size() && is_digit(p[pos + 1]))) {
          if (explicit_fill) return fail(unexpected(p, pos));
          explicit_fill = true;
          pic.fill_ = c == '_' ? ' ' : c;
          pic.group_ = 0;  // a fill mark drops the thousands separators
          ++pos;
        } else {
          break;
        }
      }
      int w = read_count(p, pos, kMaxNumberWidth);
      if (w < 1) return fail("a number picture needs a width from 1 to 255");
      pic.width_ = w;
      // After the width: grouping, then the places.
      if (pos < p.size()) {
        char c = p[pos];
        if (c == '_') {
          pic.group_ = ' ';
          ++pos;
        } else if (c == '.' && !(pos + 1 < p.size() && is_digit(p[pos + 1]))) {
          pic.group_ = '.';
          pic.point_ = ',';
          ++pos;
        }
      }
      if (pos < p.size() && (p[pos] == '.' || p[pos] == '`' || lower_ascii(p[pos]) == 'v')) {
        char c = lower_ascii(p[pos]);
        if (c == '.' && pic.group_ == '.') return fail(unexpected(p, pos));
        ++pos;
        int d = read_count(p, pos, kMaxPlaces);
        if (d < 0) return fail("decimal places from 0 to 31 must follow the decimal point");
        pic.places_ = d;
        pic.point_ = c == '.' ? '.' : c == '`' ? ',' : 0;
        if (pic.point_ == ',' && pic.group_ == ',') pic.group_ = '.';  // a comma point groups with periods
      }
      // After the number: trailing sign, currency or literal text, blank when zero.
      while (pos < p.size()) {
        char c = p[pos];
        if (c == '-' && pic.sign_ == Sign::None) {
          pic.sign_ = Sign::Trailing;
          ++pos;
        } else if (c == ')' && pic.sign_ == Sign::Parens) {
          ++pos;
        } else if (c == '$') {
          pic.suffix_ += '$';
          ++pos;
        } else if (c == '~') {
          std::size_t end = p.find('~', pos + 1);
          if (end == std::string_view::npos) return fail("a literal text in the picture has no closing '~'");
          pic.suffix_ += std::string(p.substr(pos + 1, end - pos - 1));
          pos = end + 1;
        } else {
          break;
        }
      }
      if (!trailing_b()) return fail(unexpected(p, pos));
      return Parsed{std::move(pic), {}};
    }

    case 'd':
    case 't': {
      const bool is_date = kind == 'd';
      pic.kind_ = is_date ? Kind::Date : Kind::Time;
      if (pos + 1 < p.size() && p[pos] == '0' && is_digit(p[pos + 1])) {
        pic.leading_zero_ = true;
        ++pos;
      }
      const int max = is_date ? 18 : 8;
      int n = read_count(p, pos, max);
      if (n < 1) {
        return fail(is_date ? "a date picture needs a format number from 1 to 18"
                            : "a time picture needs a format number from 1 to 8");
      }
      pic.format_no_ = n;
      pic.width_ = is_date ? kDateForms[n].width : kTimeForms[n].width;
      if (pos < p.size()) {
        char sep = separator_mark(p[pos]);
        if (sep != 0) {
          // Forms written without separators (yymmdd, hhmm) take none.
          const bool has_separator = is_date ? kDateForms[n].separator != 0 : kTimeForms[n].separator != 0;
          pic.separator_ = has_separator ? sep : 0;
          ++pos;
        }
      }
      if (!trailing_b()) return fail(unexpected(p, pos));
      return Parsed{std::move(pic), {}};
    }

    case 'p': {
      std::string_view body = p.substr(1);
      if (body.size() >= 2 && lower_ascii(body.back()) == 'b' && lower_ascii(body[body.size() - 2]) == 'p') {
        pic.blank_when_zero_ = true;
        body.remove_suffix(1);
      }
      if (body.empty() || lower_ascii(body.back()) != 'p') return fail("a pattern picture must end with 'p'");
      body.remove_suffix(1);
      if (body.empty()) return fail("the pattern picture is empty");
      if (body.size() > static_cast<std::size_t>(kMaxNumberWidth)) return fail("the pattern is longer than 255");
      if (body.find_first_of("#<") == std::string_view::npos) return fail("the pattern has no digit position");
      pic.kind_ = Kind::Pattern;
      pic.pattern_ = std::string(body);
      pic.width_ = static_cast<int>(body.size());
      return Parsed{std::move(pic), {}};
    }

    default:
      return fail("unknown picture kind '" + std::string(1, p[0]) + "'");
  }
}

// ---------------------------------------------------------------- formatting

std::string Picture::format(const Value& value) const {
  switch (kind_) {
    case Kind::String: {
      std::string s = value.as_text();
      s.resize(static_cast<std::size_t>(width_), ' ');
      return s;
    }
    case Kind::Number: return format_number(value);
    case Kind::Date: return format_date(value);
    case Kind::Time: return format_time(value);
    case Kind::Pattern: return format_pattern(value);
  }
  return std::string(static_cast<std::size_t>(width_), ' ');
}

std::string Picture::format_text(const Value& value) const {
  std::string shown = format(value);
  if (kind_ == Kind::Number && width_ > 0 && shown == std::string(static_cast<std::size_t>(width_), '#'))
    shown = format_widened(value);
  return std::string(trim_blanks(shown));
}

// A number too wide for the picture in the picture's form, as wide as it needs: with blank
// fill in up to 64 more characters, so that its separators fit too; with zero or asterisk
// fill one character at a time, so that the fill adds nothing. A number past the decimals'
// range stays "#".
std::string Picture::format_widened(const Value& value) const {
  Picture wide = *this;
  const bool blank_fill = fill_ == ' ';
  std::string s;
  for (int w = blank_fill ? width_ + 64 : width_ + 1; w <= width_ + 64; ++w) {
    wide.width_ = w;
    s = wide.format_number(value);
    if (s.find_first_not_of('#') != std::string::npos) return s;
  }
  return format(value);
}

std::string Picture::format_whole(const Value& value) const {
  std::string shown = format(value);
  if (kind_ != Kind::Number || width_ <= 0) return shown;
  if (shown == std::string(static_cast<std::size_t>(width_), '#')) return std::string(trim_blanks(format_widened(value)));
  // Grouped with blank fill, but left without its separators for want of room.
  if (fill_ == ' ' && group_ != 0) {
    const std::string wide = format_widened(value);
    if (trim_blanks(wide) != trim_blanks(shown)) return std::string(trim_blanks(wide));
  }
  return shown;
}

std::string Picture::format_number(const Value& value) const {
  const std::size_t width = static_cast<std::size_t>(width_);
  std::optional<Dec> number = number_of(value);
  Int128 units = 0;
  bool fits = number.has_value();
  if (fits) {
    try {
      units = number->units(places_);
    } catch (const Overflow&) {
      fits = false;
    }
  }
  if (!fits) return std::string(width, '#');
  if (units == 0 && blank_when_zero_) return std::string(width, ' ');

  const bool negative = units < 0;
  std::string digits = to_digits(negative ? static_cast<UInt128>(-units) : static_cast<UInt128>(units));
  if (digits.size() < static_cast<std::size_t>(places_) + 1)
    digits.insert(0, static_cast<std::size_t>(places_) + 1 - digits.size(), '0');
  const std::size_t whole_len = digits.size() - static_cast<std::size_t>(places_);

  std::string_view lead, trail;
  switch (sign_) {
    case Sign::None: break;
    case Sign::Leading: lead = negative ? "-" : ""; break;
    case Sign::Trailing: trail = negative ? "-" : " "; break;
    case Sign::Parens:
      lead = negative ? "(" : "";
      trail = negative ? ")" : " ";
      break;
  }
  const std::size_t frame = lead.size() + prefix_.size() + trail.size() + suffix_.size();
  const std::size_t places = static_cast<std::size_t>(places_);
  const std::size_t plain_len = frame + whole_len + (places > 0 && point_ != 0 ? 1 : 0) + places;
  // Thousands separators are left out when the number fits its width only without them
  // ("n4" shows the year 2024, not "####").
  const char group = group_ != 0 && plain_len + (whole_len - 1) / 3 <= width ? group_ : 0;

  std::string body;
  body.reserve(width + 8);
  if (group != 0) {
    for (std::size_t i = 0; i < whole_len; ++i) {
      if (i > 0 && (whole_len - i) % 3 == 0) body.push_back(group);
      body.push_back(digits[i]);
    }
  } else {
    body.append(digits, 0, whole_len);
  }
  if (places_ > 0) {
    if (point_ != 0) body.push_back(point_);
    body.append(digits, whole_len, std::string::npos);
  }

  std::string out;
  out.reserve(width + 8);
  out += lead;
  out += prefix_;
  const std::size_t used = out.size() + body.size() + trail.size() + suffix_.size();
  if (fill_ != ' ' && used < width) out.append(width - used, fill_);
  out += body;
  out += trail;
  out += suffix_;
  if (out.size() > width) return std::string(width, '#');
  if (out.size() < width) {
    if (left_justify_)
      out.append(width - out.size(), ' ');
    else
      out.insert(0, width - out.size(), ' ');
  }
  return out;
}

std::string Picture::format_date(const Value& value) const {
  const std::size_t width = static_cast<std::size_t>(width_);
  const std::int64_t n = whole_of(value);
  const bool valid = n >= kFirstDate && n <= kLastDate;
  if (blank_when_zero_ && !valid) return std::string(width, ' ');
  const Date d = valid ? static_cast<Date>(n) : 0;
  const long y = year(d), m = month(d), dd = day(d);
  const DateForm& f = kDateForms[format_no_];
  const char sep = separator_ != 0 ? separator_ : f.separator;
  const long yy = f.year_digits == 2 ? y % 100 : y;
  const char first_pad = leading_zero_ ? '0' : ' ';

  std::string out;
  out.reserve(width + 4);
  auto put_sep = [&] {
    if (sep != 0) out.push_back(sep);
  };
  const char* month_name = m >= 1 ? kMonths[static_cast<std::size_t>(m - 1)] : "";
  switch (f.order) {
    case Order::MDY:
      if (format_no_ == 17 && !leading_zero_) {  // the short date carries no padding
        append_padded(out, m, 1, '0');
        put_sep();
        append_padded(out, dd, 1, '0');
      } else {
        append_padded(out, m, 2, first_pad);
        put_sep();
        append_padded(out, dd, 2, '0');
      }
      put_sep();
      append_padded(out, yy, f.year_digits, '0');
      break;
    case Order::DMY:
      append_padded(out, dd, 2, first_pad);
      put_sep();
      append_padded(out, m, 2, '0');
      put_sep();
      append_padded(out, yy, f.year_digits, '0');
      break;
    case Order::YMD:
      append_padded(out, yy, f.year_digits, '0');
      put_sep();
      append_padded(out, m, 2, '0');
      put_sep();
      append_padded(out, dd, 2, '0');
      break;
    case Order::MY:
      append_padded(out, m, 2, first_pad);
      put_sep();
      append_padded(out, yy, f.year_digits, '0');
      break;
    case Order::YM:
      append_padded(out, yy, f.year_digits, '0');
      put_sep();
      append_padded(out, m, 2, '0');
      break;
    case Order::MonDY:
      if (format_no_ == 3) {
        out.append(month_name, m >= 1 ? 3 : 0);
        if (m < 1) out.append("   ");
        out.push_back(sep);
        append_padded(out, dd, 2, first_pad);
      } else {
        out += month_name;
        out.push_back(sep);
        append_padded(out, dd, leading_zero_ ? 2 : 1, '0');
      }
      out += ", ";
      append_padded(out, yy, 4, '0');
      break;
    case Order::DMonY:
      append_padded(out, dd, 2, first_pad);
      out.push_back(sep);
      out.append(month_name, m >= 1 ? 3 : 0);
      if (m < 1) out.append("   ");
      out.push_back(sep);
      append_padded(out, yy, f.year_digits, '0');
      break;
    case Order::Long:
      if (valid) {
        out += kWeekdays[static_cast<std::size_t>(day_of_week(d))];
        out += ", ";
        out += month_name;
        out.push_back(' ');
        append_padded(out, dd, leading_zero_ ? 2 : 1, '0');
        out += ", ";
        append_padded(out, y, 4, '0');
      }
      break;
  }
  out.resize(width, ' ');
  return out;
}

std::string Picture::format_time(const Value& value) const {
  const std::size_t width = static_cast<std::size_t>(width_);
  const std::int64_t t = whole_of(value);
  if (blank_when_zero_ && t <= 0) return std::string(width, ' ');
  const std::int64_t cs = t > 0 ? (t - 1) % (24LL * kTimeOneHour) : 0;
  long h = static_cast<long>(cs / kTimeOneHour);
  const long m = static_cast<long>(cs / 6000 % 60);
  const long s = static_cast<long>(cs / 100 % 60);
  const TimeForm& f = kTimeForms[format_no_];
  const char sep = separator_ != 0 ? separator_ : f.separator;
  bool pm = false;
  if (f.am_pm) {
    pm = h >= 12;
    h %= 12;
    if (h == 0) h = 12;
  }
  std::string out;
  out.reserve(width + 2);
  if (format_no_ >= 7) {
    append_padded(out, h, leading_zero_ ? 2 : 1, '0');
  } else {
    append_padded(out, h, 2, (leading_zero_ || sep == 0) ? '0' : ' ');
  }
  if (sep != 0) out.push_back(sep);
  append_padded(out, m, 2, '0');
  if (f.seconds) {
    if (sep != 0) out.push_back(sep);
    append_padded(out, s, 2, '0');
  }
  if (f.am_pm) {
    if (format_no_ >= 7) out.push_back(' ');
    out += pm ? "PM" : "AM";
  }
  out.resize(width, ' ');
  return out;
}

std::string Picture::format_pattern(const Value& value) const {
  const std::size_t width = static_cast<std::size_t>(width_);
  std::string digits;
  if (value.is_text()) {
    for (char c : value.text_ref())
      if (is_digit(c)) digits.push_back(c);
  } else {
    std::optional<Dec> number = number_of(value);
    if (!number) return std::string(width, '#');
    Int128 whole = number->trunc(0).mantissa();
    for (int i = number->trunc(0).scale(); i > 0; --i) whole /= 10;
    if (whole < 0) whole = -whole;
    if (whole != 0) digits = to_digits(static_cast<UInt128>(whole));
  }
  // Leading zeros of a text take no digit position of their own.
  std::size_t first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
  if (digits.empty() && blank_when_zero_) return std::string(width, ' ');

  std::size_t positions = 0;
  for (char c : pattern_)
    if (c == '#' || c == '<') ++positions;
  if (digits.size() > positions) return std::string(width, '#');

  std::string out = pattern_;
  std::size_t k = digits.size();  // digits still to place, from the right
  for (std::size_t i = out.size(); i-- > 0;) {
    char c = out[i];
    if (c != '#' && c != '<') continue;
    if (k > 0) {
      out[i] = digits[--k];
    } else {
      out[i] = c == '#' ? '0' : ' ';
    }
  }
  return out;
}

// ---------------------------------------------------------------- deformatting

Value Picture::deformat(std::string_view text) const {
  switch (kind_) {
    case Kind::String: return Value::text(text);
    case Kind::Number: return deformat_number(text);
    case Kind::Date: return deformat_date(text);
    case Kind::Time: return deformat_time(text);
    case Kind::Pattern: {
      std::string digits;
      for (char c : text)
        if (is_digit(c)) digits.push_back(c);
      return Value(std::move(digits));
    }
  }
  return Value::text(text);
}

Value Picture::deformat_number(std::string_view text) const {
  std::string_view s = trim_blanks(text);
  bool negative = false;
  auto strip_affix = [&s](std::string_view affix, bool front) {
    affix = trim_blanks(affix);  // the typed text's outer blanks are gone already
    if (affix.empty()) return;
    std::string_view t = trim_blanks(s);
    if (front && t.substr(0, affix.size()) == affix) {
      s = t.substr(affix.size());
    } else if (!front && t.size() >= affix.size() && t.substr(t.size() - affix.size()) == affix) {
      s = t.substr(0, t.size() - affix.size());
    }
  };
  strip_affix(suffix_, false);
  // The sign may stand before or after the currency or literal text.
  const std::string_view prefix = trim_blanks(prefix_);
  s = trim_blanks(s);
  if (!prefix.empty() && s.substr(0, prefix.size()) == prefix) {
    s.remove_prefix(prefix.size());
  } else if (!s.empty() && (s.front() == '-' || s.front() == '(')) {
    negative = true;
    s.remove_prefix(1);
    strip_affix(prefix_, true);
  }

  // What is left: digits and one decimal point count; blanks, grouping marks, currency
  // signs and anything else are passed over; a minus or an opening parenthesis anywhere
  // makes the number negative. Without a decimal point in the picture a typed "." is
  // the point, unless "." is the picture's thousands separator.
  const char point = point_ != 0 ? point_ : (group_ == '.' ? '\0' : '.');
  // The digits are gathered straight into a mantissa while they fit; longer texts go
  // through the decimal parser, which rounds places past the 31st.
  std::string clean;
  Int128 mantissa = 0;
  int scale = 0, significant = 0;
  bool seen_point = false, long_text = false;
  std::size_t whole_digits = 0;
  for (char c : s) {
    if (is_digit(c)) {
      if (!seen_point) {
        if (whole_digits == 0 && c == '0') continue;  // leading zeros carry nothing
        ++whole_digits;
      }
      clean.push_back(c);
      if (mantissa != 0 || c != '0') ++significant;
      if (significant > 36 || scale >= Dec::max_scale) long_text = true;
      if (!long_text) {
        mantissa = mantissa * 10 + (c - '0');
        if (seen_point) ++scale;
      }
    } else if (c == point && c != '\0' && !seen_point) {
      seen_point = true;
      clean.push_back('.');
    } else if (c == '-' || c == '(') {
      negative = true;
    }
  }
  if (whole_digits > static_cast<std::size_t>(Dec::max_digits)) return Value(Dec());
  Dec r;
  if (!long_text) {
    r = Dec::from_parts(mantissa, scale);
  } else {
    if (clean.front() == '.') clean.insert(clean.begin(), '0');
    if (clean.back() == '.') clean.pop_back();
    std::optional<Dec> d;
    try {
      d = Dec::parse(clean);
    } catch (const Overflow&) {
      d.reset();
    }
    if (!d) return Value(Dec());
    r = *d;
  }
  if (point_ == 0 && places_ > 0 && !seen_point) r = Dec::div(r, dec_pow10(places_));
  if (negative) r = -r;
  return Value(r);
}

namespace {

// The runs of digits and the first month word or AM/PM mark of a typed date or time.
// A few runs are enough: any more make no date.
struct Tokens {
  static constexpr std::size_t kMax = 6;
  std::array<std::string_view, kMax> nums;
  std::size_t count = 0;
  bool overflow = false;
  int month_word = 0;  // 1..12
  int half = 0;        // 1 AM, 2 PM
};

int month_of_word(std::string_view w);

Tokens tokens_of(std::string_view s) {
  Tokens t;
  std::size_t i = 0;
  while (i < s.size()) {
    if (is_digit(s[i])) {
      std::size_t j = i;
      while (j < s.size() && is_digit(s[j])) ++j;
      if (t.count < Tokens::kMax)
        t.nums[t.count++] = s.substr(i, j - i);
      else
        t.overflow = true;
      i = j;
    } else if (is_alpha(s[i])) {
      std::size_t j = i;
      while (j < s.size() && is_alpha(s[j])) ++j;
      std::string_view w = s.substr(i, j - i);
      if (t.month_word == 0) t.month_word = month_of_word(w);
      if (t.half == 0) {
        const char c = lower_ascii(w[0]);
        t.half = c == 'a' ? 1 : c == 'p' ? 2 : 0;
      }
      i = j;
    } else {
      ++i;
    }
  }
  return t;
}

long number_value(std::string_view digits) {
  long n = 0;
  for (char c : digits) {
    if (n > 100000000) return -1;  // far too large for any part
    n = n * 10 + (c - '0');
  }
  return n;
}

int month_of_word(std::string_view w) {
  if (w.size() < 3) return 0;
  for (std::size_t m = 0; m < kMonths.size(); ++m) {
    const char* name = kMonths[m];
    bool same = true;
    for (std::size_t i = 0; i < 3; ++i)
      if (lower_ascii(w[i]) != lower_ascii(name[i])) same = false;
    if (same) return static_cast<int>(m + 1);
  }
  return 0;
}

// A typed year: one or two digits are a two-digit year in the century window.
long typed_year(std::string_view digits) {
  long y = number_value(digits);
  if (y < 0) return -1;
  return digits.size() <= 2 ? full_year(static_cast<Long>(y)) : y;
}

Date valid_date(long m, long d, long y) {
  if (y < 1801 || y > 9999 || m < 1 || m > 12) return 0;
  if (d < 1 || d > days_in_month(static_cast<Long>(m), static_cast<Long>(y))) return 0;
  return date(static_cast<Long>(m), static_cast<Long>(d), static_cast<Long>(y));
}

// The month, day and year a typed date names in a picture's order; `read` is false when
// the text holds no date at all (no digits, too many runs, a run of the wrong length).
struct DateParts {
  bool read = false;
  long m = 0, d = 1, y = 0;
  bool long_year = false;  // the year was typed with three digits or more
};

DateParts date_parts(const Tokens& tokens, const DateForm& f) {
  DateParts r;
  if (tokens.count == 0 || tokens.overflow) return r;
  const std::array<std::string_view, Tokens::kMax>& nums = tokens.nums;
  auto this_year = [] { return static_cast<long>(year(today())); };
  auto year_of = [&r](std::string_view digits) {
    r.long_year = digits.size() > 2;
    return typed_year(digits);
  };

  if (tokens.month_word != 0) {
    r.m = tokens.month_word;
    if (tokens.count == 1) {
      r.d = number_value(nums[0]);
      r.y = this_year();
    } else if (nums[0].size() >= 3) {  // year first
      r.d = number_value(nums[1]);
      r.y = year_of(nums[0]);
    } else {
      r.d = number_value(nums[0]);
      r.y = year_of(nums[1]);
    }
    r.read = true;
    return r;
  }

  const bool month_year = f.order == Order::MY || f.order == Order::YM;
  const bool year_first = f.order == Order::YMD || f.order == Order::YM;
  const bool day_first = f.order == Order::DMY || f.order == Order::DMonY;

  // One run of digits typed without separators is cut by the picture's own layout.
  std::array<std::string_view, 3> parts{};
  std::size_t count = 0;
  if (tokens.count == 1) {
    const std::string_view run = nums[0];
    const std::size_t n = run.size();
    if (month_year) {
      if (n < 3 || n > 6) return r;
      const std::size_t ylen = n >= 5 ? 4 : 2;
      const std::size_t first = year_first ? ylen : n - ylen;
      if (!year_first && first > 2) return r;
      parts = {run.substr(0, first), run.substr(first), {}};
      count = 2;
    } else {
      if (n < 5 || n > 8) return r;
      const std::size_t ylen = n >= 7 ? 4 : 2;
      const std::size_t first = year_first ? ylen : n - ylen - 2;  // 1 or 2 digits unless the year leads
      parts = {run.substr(0, first), run.substr(first, 2), run.substr(first + 2)};
      count = 3;
    }
  } else {
    count = tokens.count < 3 ? tokens.count : 3;
    for (std::size_t i = 0; i < count; ++i) parts[i] = nums[i];
  }

  if (month_year) {
    if (year_first) {
      r.y = year_of(parts[0]);
      r.m = number_value(parts[1]);
    } else {
      r.m = number_value(parts[0]);
      r.y = year_of(parts[1]);
    }
  } else if (count == 2) {  // month and day of this year
    r.m = number_value(parts[day_first ? 1 : 0]);
    r.d = number_value(parts[day_first ? 0 : 1]);
    r.y = this_year();
  } else if (year_first) {
    r.y = year_of(parts[0]);
    r.m = number_value(parts[1]);
    r.d = number_value(parts[2]);
  } else {
    r.m = number_value(parts[day_first ? 1 : 0]);
    r.d = number_value(parts[day_first ? 0 : 1]);
    r.y = year_of(parts[2]);
  }
  r.read = true;
  return r;
}

} // namespace

Value Picture::deformat_date(std::string_view text) const {
  const DateParts p = date_parts(tokens_of(text), kDateForms[format_no_]);
  return Value(static_cast<std::int64_t>(p.read ? valid_date(p.m, p.d, p.y) : 0));
}

Value Picture::deformat_time(std::string_view text) const {
  const Tokens tokens = tokens_of(text);
  if (tokens.count == 0 || tokens.overflow) return Value(std::int64_t{0});
  const std::array<std::string_view, Tokens::kMax>& nums = tokens.nums;
  long h = 0, m = 0, s = 0, cs = 0;
  if (tokens.count == 1) {
    const std::string_view run = nums[0];
    const std::size_t n = run.size();
    if (n <= 2) {
      h = number_value(run);
    } else if (n <= 4) {
      h = number_value(run.substr(0, n - 2));
      m = number_value(run.substr(n - 2));
    } else if (n <= 6) {
      h = number_value(run.substr(0, n - 4));
      m = number_value(run.substr(n - 4, 2));
      s = number_value(run.substr(n - 2));
    } else {
      return Value(std::int64_t{0});
    }
  } else {
    h = number_value(nums[0]);
    m = number_value(nums[1]);
    if (tokens.count > 2) s = number_value(nums[2]);
    if (tokens.count > 3) {
      const std::string_view c = nums[3].substr(0, 2);
      cs = number_value(c) * (c.size() == 1 ? 10 : 1);
    }
  }
  if (tokens.half != 0) {
    if (h < 1 || h > 12) return Value(std::int64_t{0});
    if (tokens.half == 1 && h == 12) h = 0;
    if (tokens.half == 2 && h != 12) h += 12;
  }
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || cs < 0) return Value(std::int64_t{0});
  return Value(std::int64_t{make_time(static_cast<Long>(h), static_cast<Long>(m), static_cast<Long>(s),
                                      static_cast<Long>(cs))});
}

// ---------------------------------------------------------------- checked deformat

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(trim_blanks(text)) + "\""; }

Picture::Checked read_ok(Value v) { return Picture::Checked{std::move(v), DeformatStatus::Ok, {}}; }

Picture::Checked refused(Value lenient, DeformatStatus status, std::string reason) {
  return Picture::Checked{std::move(lenient), status, std::move(reason)};
}

bool is_weekday_word(std::string_view w) {
  if (w.size() < 3) return false;
  for (const char* name : kWeekdays) {
    bool same = true;
    for (std::size_t i = 0; i < 3; ++i)
      if (lower_ascii(w[i]) != lower_ascii(name[i])) same = false;
    if (same) return true;
  }
  return false;
}

// Every word of a typed date is a month or a weekday name; of a typed time, AM or PM.
bool words_allowed(std::string_view s, bool date) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (!is_alpha(s[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && is_alpha(s[j])) ++j;
    const std::string_view w = s.substr(i, j - i);
    if (date) {
      if (month_of_word(w) == 0 && !is_weekday_word(w)) return false;
    } else {
      std::string l;
      for (char c : w) l.push_back(lower_ascii(c));
      if (l != "a" && l != "p" && l != "am" && l != "pm") return false;
    }
    i = j;
  }
  return true;
}

} // namespace

Picture::Checked Picture::deformat_checked(std::string_view text) const {
  switch (kind_) {
    case Kind::String: return read_ok(Value::text(text));
    case Kind::Number: return checked_number(text);
    case Kind::Date: return checked_date(text);
    case Kind::Time: return checked_time(text);
    case Kind::Pattern: {
      Value v = deformat(text);
      for (char c : trim_blanks(text))
        if (!is_digit(c) && c != ' ' && pattern_.find(c) == std::string::npos)
          return refused(std::move(v), DeformatStatus::Unreadable, quoted(text) + " is not made of digits");
      std::size_t positions = 0;
      for (char c : pattern_)
        if (c == '#' || c == '<') ++positions;
      const std::string& digits = v.text_ref();
      const std::size_t first = digits.find_first_not_of('0');
      const std::size_t significant = first == std::string::npos ? 0 : digits.size() - first;
      if (significant > positions)
        return refused(std::move(v), DeformatStatus::TooLarge,
                       quoted(text) + " has more than " + std::to_string(positions) + " digits");
      return read_ok(std::move(v));
    }
  }
  return read_ok(Value::text(text));
}

Picture::Checked Picture::checked_number(std::string_view text) const {
  std::string_view s = trim_blanks(text);
  if (s.empty()) return read_ok(Value(Dec()));
  auto unreadable = [&] {
    return refused(deformat_number(text), DeformatStatus::Unreadable, quoted(text) + " is not a number");
  };

  // The sign, the currency or literal texts around the number, in either order.
  bool minus = false, open_paren = false, close_paren = false;
  auto take_front_sign = [&] {
    if (minus || open_paren || s.empty()) return;
    if (s.front() == '-' || s.front() == '(') {
      (s.front() == '-' ? minus : open_paren) = true;
      s = trim_blanks(s.substr(1));
    } else if (s.front() == '+') {
      s = trim_blanks(s.substr(1));
    }
  };
  auto take_back_sign = [&] {
    if (minus || close_paren || s.empty()) return;
    if (s.back() == '-' || s.back() == ')') {
      (s.back() == '-' ? minus : close_paren) = true;
      s = trim_blanks(s.substr(0, s.size() - 1));
    }
  };
  auto take_affix = [&](std::string_view affix, bool front) {
    affix = trim_blanks(affix);
    if (affix.empty() || s.size() < affix.size()) return;
    if (front && s.substr(0, affix.size()) == affix) s = trim_blanks(s.substr(affix.size()));
    if (!front && s.substr(s.size() - affix.size()) == affix) s = trim_blanks(s.substr(0, s.size() - affix.size()));
  };
  take_front_sign();
  take_affix(prefix_, true);
  take_front_sign();
  take_affix(suffix_, false);
  take_back_sign();
  take_affix(suffix_, false);
  if (open_paren != close_paren) return unreadable();
  const bool negative = minus || open_paren;
  if (!s.empty() && s.front() == '$' && prefix_.find('$') == std::string::npos) s = trim_blanks(s.substr(1));

  // The number: digits, the decimal point once, thousands separators before it.
  const char point = point_ != 0 ? point_ : (group_ == '.' ? '\0' : '.');
  const char other_group = point == '.' ? ',' : point == ',' ? '.' : '\0';
  std::string clean;
  bool seen_point = false;
  std::size_t whole = 0, digits = 0;
  for (char c : s) {
    if (is_digit(c)) {
      ++digits;
      if (!seen_point && (whole > 0 || c != '0')) ++whole;
      if (seen_point || whole > 0) clean.push_back(c);
    } else if (c == point && point != '\0' && !seen_point) {
      seen_point = true;
      clean.push_back('.');
    } else if (!seen_point && c != '\0' && (c == group_ || c == other_group)) {
      // a thousands separator
    } else {
      return unreadable();
    }
  }
  if (digits == 0) return unreadable();
  if (whole > static_cast<std::size_t>(Dec::max_digits))
    return refused(deformat_number(text), DeformatStatus::TooLarge, quoted(text) + " is too large");
  if (clean.empty() || clean.front() == '.') clean.insert(clean.begin(), '0');
  if (clean.back() == '.') clean.pop_back();
  Dec r;
  try {
    std::optional<Dec> d = Dec::parse(clean);
    if (!d) return unreadable();
    r = *d;
    if (point_ == 0 && places_ > 0 && !seen_point) r = Dec::div(r, dec_pow10(places_));
    r = r.round(places_);
  } catch (const Overflow&) {
    return refused(deformat_number(text), DeformatStatus::TooLarge, quoted(text) + " is too large");
  }
  if (negative && !r.is_zero()) {
    if (sign_ == Sign::None)
      return refused(deformat_number(text), DeformatStatus::Negative, quoted(text) + " cannot be negative");
    r = -r;
  }
  if (format_number(Value(r)) == std::string(static_cast<std::size_t>(width_), '#'))
    return refused(Value(r), DeformatStatus::TooLarge, quoted(text) + " is too large");
  return read_ok(Value(r));
}

Picture::Checked Picture::checked_date(std::string_view text) const {
  if (trim_blanks(text).empty()) return read_ok(Value(std::int64_t{0}));
  const Value lenient = deformat_date(text);
  const Tokens tokens = tokens_of(text);
  const DateParts p = date_parts(tokens, kDateForms[format_no_]);
  if (!p.read || tokens.count > 3 || !words_allowed(text, true))
    return refused(lenient, DeformatStatus::Unreadable, quoted(text) + " is not a date");
  if (p.y < 1801 || p.y > 9999)
    return refused(lenient, DeformatStatus::OutOfRange, quoted(text) + " is outside the calendar");
  const Date d = valid_date(p.m, p.d, p.y);
  if (d == 0) return refused(lenient, DeformatStatus::NoSuchDate, quoted(text) + " is not a date");
  if (d < first_date() || d > last_date())
    return refused(lenient, DeformatStatus::OutOfRange, quoted(text) + " is outside the years the entry shows");
  return read_ok(Value(static_cast<std::int64_t>(d)));
}

Picture::Checked Picture::checked_time(std::string_view text) const {
  if (trim_blanks(text).empty()) return read_ok(Value(std::int64_t{0}));
  Value v = deformat_time(text);
  const Tokens tokens = tokens_of(text);
  if (tokens.count == 0 || tokens.count > 4 || tokens.overflow || !words_allowed(text, false))
    return refused(std::move(v), DeformatStatus::Unreadable, quoted(text) + " is not a time");
  if (v.int_ref() == 0) return refused(std::move(v), DeformatStatus::NoSuchDate, quoted(text) + " is not a time");
  return read_ok(std::move(v));
}

Int128 Picture::max_units(bool negative) const {
  if (kind_ != Kind::Number || (negative && sign_ == Sign::None)) return 0;
  // The most nines the picture shows: formatting is monotonic in the count of digits.
  Int128 best = 0;
  for (int n = 1; n <= Dec::max_digits; ++n) {
    const Int128 nines = detail::pow10(n) - 1;
    const Dec v = Dec::from_parts(negative ? -nines : nines, places_);
    if (format_number(Value(v)) == std::string(static_cast<std::size_t>(width_), '#')) break;
    best = nines;
  }
  return best;
}

Dec Picture::lowest() const { return Dec::from_parts(-max_units(true), places_); }
Dec Picture::highest() const { return Dec::from_parts(max_units(false), places_); }

Date Picture::first_date() const {
  if (kind_ != Kind::Date) return 0;
  if (kDateForms[format_no_].year_digits == 4) return kFirstDate;
  Long first = full_year(0);
  for (Long y = 0; y < 100; ++y) first = std::min(first, full_year(y));
  return std::max(kFirstDate, date(1, 1, first));
}

Date Picture::last_date() const {
  if (kind_ != Kind::Date) return 0;
  if (kDateForms[format_no_].year_digits == 4) return kLastDate;
  Long last = 0;
  for (Long y = 0; y < 100; ++y) last = std::max(last, full_year(y));
  const Date d = date(12, 31, last);
  return d == 0 ? kLastDate : d;
}

// ---------------------------------------------------------------- cached free functions

namespace {

class PictureCache {
 public:
  // The parsed picture, or nullptr when the text is not a valid picture.
  std::shared_ptr<const Picture> get(std::string_view text) {
    {
      std::shared_lock lock(mutex_);
      auto it = map_.find(text);
      if (it != map_.end()) return it->second;
    }
    Picture::Parsed parsed = Picture::parse(text);
    std::shared_ptr<const Picture> pic =
        parsed ? std::make_shared<const Picture>(std::move(*parsed.picture)) : nullptr;
    std::unique_lock lock(mutex_);
    if (map_.size() >= kLimit) map_.clear();  // pictures built at run time cannot grow it without end
    map_.emplace(std::string(text), pic);
    return pic;
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static constexpr std::size_t kLimit = 4096;
  std::shared_mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const Picture>, Hash, std::equal_to<>> map_;
};

PictureCache& cache() {
  static PictureCache c;
  return c;
}

} // namespace

std::string format(const Value& value, std::string_view picture) {
  std::shared_ptr<const Picture> pic = cache().get(picture);
  return pic ? pic->format(value) : value.as_text();
}

std::string format_text(const Value& value, std::string_view picture) {
  std::shared_ptr<const Picture> pic = cache().get(picture);
  return pic ? pic->format_text(value) : value.as_text();
}

Value deformat(std::string_view text, std::string_view picture) {
  std::shared_ptr<const Picture> pic = cache().get(picture);
  return pic ? pic->deformat(text) : Value::text(text);
}

Picture::Checked deformat_checked(std::string_view text, std::string_view picture) {
  std::shared_ptr<const Picture> pic = cache().get(picture);
  return pic ? pic->deformat_checked(text) : read_ok(Value::text(text));
}

std::string format_whole(const Value& value, std::string_view picture) {
  std::shared_ptr<const Picture> pic = cache().get(picture);
  return pic ? pic->format_whole(value) : value.as_text();
}

int picture_width(std::string_view picture) {
  std::shared_ptr<const Picture> pic = cache().get(picture);
  return pic ? pic->width() : 0;
}

} // namespace klv::rt
