// The limits form's date ranges: F2 in a date opens the calendar, a calendar button does
// too, and the date keys change the date typed.
#include "klvap/payments/UpdateAPPaymentLimits.hpp"
#include "payments_fixture.hpp"
#include "platform/rt/date.hpp"

namespace {

using namespace paytest;
using klv::ui::Window;
namespace Key = klv::ui::Key;

class LimitsDates : public PaymentsTest {};

TEST_F(LimitsDates, CalendarsAndDateKeysSetTheRanges) {
  const klv::rt::Date day = klv::rt::date(3, 14, 2026);
  BoxDriver s;
  s.key("?APL:DateFrom", Key::F2)
      .choose_date(day)
      .then([&](Window&) { EXPECT_EQ(APL.DateFrom, day); })
      .key("?APL:DateFrom", Key::Equals)  // a day later
      .then([&](Window&) { EXPECT_EQ(APL.DateFrom, day + 1); })
      .press("?CalendarDueTo")  // the due dates' To
      .choose_date(day + 30)
      .then([&](Window&) { EXPECT_EQ(APL.DiscountDate, day + 30); })
      .press("?Cancel");
  klvap::UpdateAPPaymentLimits();
  s.verify_done();
}

}  // namespace
