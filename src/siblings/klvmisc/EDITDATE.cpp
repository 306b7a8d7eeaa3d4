// The suite's date keys: the date each key makes of the date in an entry (today, next and
// previous day, week, month and year, their ends and starts).
#include "siblings/klvmisc/EDITDATE.hpp"

#include "platform/rt/date.hpp"
#include "platform/ui/event.hpp"

namespace klvmisc {

using klv::rt::Long;
namespace Key = klv::ui::Key;

// The date keys:
//   T, D           today
//   = or keypad +  the next day          - or keypad -   the day before
//   Shift+=        a week later          Shift+-         a week earlier
//   W              a week later
//   '              the same day next month   ;           the same day last month
//   M              the first day of the month
//   H              the last day of the month ("the month's end")
//   [              the first day of the year  ]           the last day of the year
//   Y              the same day next year     K           the same day last year
// Keys that step from a date start at today when the entry holds no date.
Long EDITDATE(Long date, int keycode) {
  using namespace klv::rt;
  const Long t = today();
  const Long d = date > 0 ? date : t;
  auto months = [&](Long n) {
    Long m = month(d) - 1 + n, y = year(d);
    y += m >= 0 ? m / 12 : -((11 - m) / 12);
    m = ((m % 12) + 12) % 12 + 1;
    Long dd = day(d);
    if (dd > days_in_month(m, y)) dd = days_in_month(m, y);
    return static_cast<Long>(klv::rt::date(m, dd, y));
  };
  switch (keycode) {
    case Key::letter('t'):
    case Key::letter('d'): return t;
    case Key::Equals:
    case Key::KeypadPlus: return d + 1;
    case Key::Minus:
    case Key::KeypadMinus: return d - 1;
    case Key::shift(Key::Equals):
    case Key::letter('w'): return d + 7;
    case Key::shift(Key::Minus): return d - 7;
    case Key::Apostrophe: return months(1);
    case Key::Semicolon: return months(-1);
    case Key::letter('m'): return klv::rt::date(month(d), 1, year(d));
    case Key::letter('h'): return klv::rt::date(month(d), days_in_month(month(d), year(d)), year(d));
    case Key::LeftBracket: return klv::rt::date(1, 1, year(d));
    case Key::RightBracket: return klv::rt::date(12, 31, year(d));
    case Key::letter('y'): return months(12);
    case Key::letter('k'): return months(-12);
    default: return date;
  }
}

std::span<const int> DateKeys() {
  using Key::letter;
  static const int keys[] = {Key::Semicolon,         Key::LeftBracket,     Key::RightBracket, Key::Apostrophe,
                             Key::Equals,            Key::Minus,           Key::shift(Key::Equals),
                             Key::shift(Key::Minus), Key::KeypadPlus,      Key::KeypadMinus,  letter('d'),
                             letter('h'),            letter('k'),          letter('m'),       letter('t'),
                             letter('w'),            letter('y')};
  return keys;
}

bool IsDateKey(int keycode) {
  for (int k : DateKeys())
    if (k == keycode) return true;
  return false;
}

}  // namespace klvmisc
