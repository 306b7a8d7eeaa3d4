// The deletion window's date range: F2 in a date opens the calendar, its button does too,
// and the date keys change the date typed.
#include <gtest/gtest.h>

#include <string>

#include "klvap/liens/LimitLienDelete.hpp"
#include "liens_fixture.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace {

using klv::ui::Window;
namespace Key = klv::ui::Key;

std::string shown(klv::rt::Date d) { return klv::rt::clip(klv::rt::format(klv::rt::Value(d), "@d01b")); }

class LienDeleteDates : public lientest::LienTest {};

TEST_F(LienDeleteDates, CalendarsAndDateKeysSetTheRange) {
  const klv::rt::Date day = klv::rt::date(1, 16, 2026);
  klv::ui::ScriptDriver s;
  s.tick("?SelectDates")
      .key("?DateFrom", Key::F2)
      .choose_date(day)
      .then([&](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?DateFrom").shown()), shown(day)); })
      .key("?DateFrom", Key::Equals)  // a day later
      .then([&](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?DateFrom").shown()), shown(day + 1)); })
      .press("?CalendarTo")
      .choose_date(day + 15)
      .then([&](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?DateTo").shown()), shown(day + 15)); })
      .press("?Close");
  klvap::LimitLienDelete();
  s.verify_done();
}

}  // namespace
