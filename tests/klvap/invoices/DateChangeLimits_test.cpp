// The invoice date change of the tagged batches: days, months (with month ends) and a
// specific date; the vendor limit; refused batches; the settings kept between openings.
#include "klvap/invoices/DateChangeLimits.hpp"

#include "batch_fixture.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_DateChangeLimits_test {
using namespace ::batch_test;

namespace batch_test {
namespace {

using klv::rt::date;

TEST(AddMonths, CarriesMonthEndsAndYears) {
  struct Case {
    klv::rt::Date from;
    int months;
    klv::rt::Date to;
  } cases[] = {
      {date(1, 31, 2023), 1, date(3, 3, 2023)},     // no February 31st
      {date(1, 31, 2024), 1, date(3, 2, 2024)},     // leap year
      {date(2, 28, 2023), 12, date(2, 28, 2024)},
      {date(11, 15, 2023), 2, date(1, 15, 2024)},   // into the next year
      {date(3, 15, 2024), -3, date(12, 15, 2023)},  // back over January
      {0, 5, 0},                                     // an empty date stays empty
  };
  for (const auto& c : cases) EXPECT_EQ(klvap::invoices::AddMonths(c.from, c.months), c.to) << c.from << " " << c.months;
}

class DateChangeTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    klvap::invoices::ResetDateChangeSettings();  // other tests of this program may have changed them
    add_vendor(100, "Carter Lumber");
    add_batch(1, "One");
    add_batch(2, "Two");
    add_batch(3, "Untagged");
    add_dated(10, 1, 1, date(3, 15, 2024), date(4, 14, 2024), date(3, 25, 2024));
    add_dated(11, 2, 100, date(1, 31, 2023), 0, 0);
    add_dated(12, 3, 1, date(3, 15, 2024), 0, 0);
    TagBatchIdForTest(1);
    TagBatchIdForTest(2);
  }
  static void add_dated(klv::rt::ULong id, unsigned batch, klv::rt::ULong vendor, klv::rt::Date inv, klv::rt::Date due,
                        klv::rt::Date discount) {
    invoice(id, batch, vendor);
    APIB.InvoiceDate = inv;
    APIB.DueDate = due;
    APIB.DiscountExpires = discount;
    ASSERT_EQ(APINVB.add(), 0);
  }
  struct Dates {
    klv::rt::Date inv, due, discount;
    bool operator==(const Dates&) const = default;
  };
  static Dates dates_of(klv::rt::ULong id) {
    EXPECT_TRUE(invoice_on_file(id));
    return {APIB.InvoiceDate, APIB.DueDate, APIB.DiscountExpires};
  }
  static void run(ScriptDriver& script) {
    script.answer("OK", "The invoice dates in the tagged batches have been modified.");
    klvap::DateChangeLimits();
    script.verify_done();
  }
};

// One test, because the settings are the library's for as long as it is loaded.
TEST_F(DateChangeTest, DaysMonthsAndASpecificDateKeepingTheSettings) {
  {
    ScriptDriver script;  // the defaults: add 30 days
    script.expect_window("Invoice Date Change")
        .then([](Window& w) {
          EXPECT_EQ(trim(w.control("?DAYS").shown()), "30");
          EXPECT_TRUE(w.control("?NEWDATE").hidden);
          EXPECT_FALSE(w.control("?FirstVendor").enabled());
        })
        .press("?OK");
    run(script);
  }
  EXPECT_EQ(dates_of(10), (Dates{date(4, 14, 2024), date(5, 14, 2024), date(4, 24, 2024)}));
  EXPECT_EQ(dates_of(11), (Dates{date(3, 2, 2023), 0, 0}));  // empty dates stay empty
  EXPECT_EQ(dates_of(12), (Dates{date(3, 15, 2024), 0, 0}));  // its batch is not tagged

  {
    ScriptDriver script;  // one month, vendor 100 only
    script.choose("?CHANGETYPE", "Add a number of months to each invoice date")
        .then([](Window& w) { EXPECT_EQ(w.control("?DAYS:Prompt").text, "Number of Months to add"); })
        .type("?DAYS", "1")
        .tick("?SELVEND")
        .type("?FirstVendor", "100")
        .focus("?LastVendor")
        .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?LastVendor").shown()), "100"); })
        .press("?OK");
    run(script);
  }
  EXPECT_EQ(dates_of(10).inv, date(4, 14, 2024));
  EXPECT_EQ(dates_of(11).inv, date(4, 2, 2023));

  {
    ScriptDriver script;  // reopened: the last choices; then a specific date, which is required
    script
        .then([](Window& w) {
          EXPECT_EQ(w.control("?DAYS:Prompt").text, "Number of Months to add");
          EXPECT_EQ(trim(w.control("?DAYS").shown()), "1");
          EXPECT_TRUE(w.control("?FirstVendor").enabled());
        })
        .tick("?SELVEND", false)
        .choose("?CHANGETYPE", "Change to a specific date")
        .then([](Window& w) {
          EXPECT_FALSE(w.control("?NEWDATE").hidden);
          EXPECT_TRUE(w.control("?DAYS").hidden);
        })
        .type("?NEWDATE", "")
        .press("?OK")
        .answer("OK", "Please enter the date to change the invoice dates to.")
        .type("?NEWDATE", "05/04/24")
        .press("?OK");
    run(script);
  }
  // 2024-04-14 to 2024-05-04: 20 days; due and discount dates keep their distance.
  EXPECT_EQ(dates_of(10), (Dates{date(5, 4, 2024), date(6, 3, 2024), date(5, 14, 2024)}));
  EXPECT_EQ(dates_of(11), (Dates{date(5, 4, 2024), 0, 0}));
}

TEST_F(DateChangeTest, ABatchSecuredOrInUseByAnotherUserIsSkipped) {
  ASSERT_TRUE(read_batch(2));
  APB.InUseBy = "CLK";
  ASSERT_EQ(APBATCH.put(), 0);
  sign_in_row("CLK");
  add_batch(4, "Casey's", "CLK", 1);
  add_dated(13, 4, 1, date(6, 1, 2024), 0, 0);
  TagBatchIdForTest(4);
  ScriptDriver script;
  script.choose("?CHANGETYPE", "Add a number of days to each invoice date")
      .type("?DAYS", "1")
      .tick("?SELVEND", false)
      .press("?OK")
      .answer("OK", "The invoice dates of these batches were not changed:|Batch 2 is in use by user CLK.|Batch 4 is "
                    "a secure batch belonging to user CLK.");
  run(script);
  EXPECT_EQ(dates_of(11).inv, date(1, 31, 2023));
  EXPECT_EQ(dates_of(13).inv, date(6, 1, 2024));
}

}  // namespace
}  // namespace batch_test

}  // namespace invoices_DateChangeLimits_test
