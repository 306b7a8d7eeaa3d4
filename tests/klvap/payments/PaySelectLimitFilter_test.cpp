// The limits as a filter of the open invoices: which invoices each choice lists, with the
// values bound rather than written into the text.
#include "klvap/payments/PaySelectLimits.hpp"

#include <functional>
#include <set>

#include "payments_fixture.hpp"
#include "platform/db/view.hpp"

namespace {

using namespace paytest;

// Builds filters from limit records and runs them over a small fixed set of invoices. SetUp()
// stores six invoices whose dates, types, jobs and amounts differ enough to tell the choices
// apart; none() gives a record that limits nothing, and a test changes it before listed() opens a
// view with the resulting filter and collects the invoice numbers. List choices also depend on
// entries stored under the record's LimitID. Other tests look at the filter text itself, or at
// whether a record counts as limited at all.
class LimitFilter : public PaymentsTest {
 protected:
  // A fixed day number keeps the expected lists independent of the clock; the invoice dates are
  // placed around it.
  static constexpr klv::rt::Date Today = 80000;
  void SetUp() override {
    PaymentsTest::SetUp();
    // id, vendor, type, job, invoice date, due date, discount expires; amounts.
    invoice({.id = 1, .vendor = 100, .type = "T", .job = "A1", .invoice_date = 79000, .due_date = 79900});
    invoice({.id = 2, .vendor = 150, .type = "S", .job = "B2", .invoice_date = 79500, .due_date = 80100,
             .discount_expires = 80005, .discount = "5.00"});
    invoice({.id = 3, .vendor = 200, .type = "T", .job = "", .invoice_date = 79800, .due_date = 80300,
             .discount_expires = 79990, .discount = "5.00"});
    // Approved 100.00 less 10.00 retention and 90.00 paid leaves nothing but the retention, which
    // makes this the one match for the retention choice.
    invoice({.id = 4, .vendor = 250, .type = "S", .job = "C3", .invoice_date = 79950, .due_date = 80400,
             .approved = "100.00", .retention = "10.00", .payments = "90.00"});
    // Not open, so it must stay out of every expected list although its vendor and job equal those
    // of invoice 1.
    invoice({.id = 5, .vendor = 100, .type = "T", .job = "A1", .invoice_date = 79000, .status = "P"});
    // Due exactly on Today, to show that an upper date limit is inclusive; the quote in the job
    // would break a filter that wrote the value into its text.
    invoice({.id = 6, .vendor = 150, .type = "T", .job = "O'BR", .invoice_date = 79600, .due_date = 80000});
  }

  static APLIMITS_Record none() {
    APLIMITS_Record l{};
    l.LimitID = 9;
    l.Report = klvap::PaySelectLimitsReport;
    l.JobNonJob = "B";
    l.InvoiceType = "B";
    return l;
  }

  static std::set<klv::rt::Long> listed(const APLIMITS_Record& l) {
    // Whether limits apply is decided by PaySelectLimitsSet() and passed in, so both functions are
    // exercised together.
    const auto f = klvap::PaySelectLimitFilter(l, klvap::PaySelectLimitsSet(l), Today);
    // The scope must cover the view's whole life, since the filter text refers to values bound in
    // it. A new scope per call keeps one case's values out of the next.
    klv::rt::Bindings::Scope scope;
    f.Bind(klv::rt::Bindings::current());
    klv::db::View v(APINV);
    v.order(APINV.KeyPayStatusFlag);
    v.filter(f.text);
    std::set<klv::rt::Long> ids;
    EXPECT_EQ(v.open(), 0) << v.filter_error() << " in " << f.text;
    while (v.next() == 0) ids.insert(API.InvoiceID);
    return ids;
  }
};

TEST_F(LimitFilter, EachChoiceListsItsInvoices) {
  struct Case {
    const char* what;
    std::function<void(APLIMITS_Record&)> set;
    std::set<klv::rt::Long> ids;
  };
  // Several limits sit in fields named for something else: DiscountDate is the last due date,
  // RefFrom and RefTo are the discount dates, and DuplicateNumber asks for an available discount.
  // For a due date up to 80000, invoices 1 (79900) and 6 (80000) match. For an available discount
  // only invoice 2 does, expiring on 80005, as that of invoice 3 ended on 79990.
  const Case cases[] = {
      {"no limits: every open invoice", [](APLIMITS_Record&) {}, {1, 2, 3, 4, 6}},
      {"vendor range 100-150", [](APLIMITS_Record& l) { l.SelectedVendors = 1, l.VendorFrom = 100, l.VendorTo = 150; }, {1, 2, 6}},
      {"one vendor (from = to)", [](APLIMITS_Record& l) { l.SelectedVendors = 1, l.VendorFrom = 200, l.VendorTo = 200; }, {3}},
      {"range from > to selects nothing", [](APLIMITS_Record& l) { l.SelectedVendors = 1, l.VendorFrom = 200, l.VendorTo = 100; }, {}},
      {"vendor list 150, 250", [](APLIMITS_Record& l) { l.SelectedVendors = 2; }, {2, 4, 6}},
      {"job range A1-B2", [](APLIMITS_Record& l) { l.SelectedJobs = 1, l.JobFrom = "A1", l.JobTo = "B2"; }, {1, 2}},
      {"one job with a quote", [](APLIMITS_Record& l) { l.SelectedJobs = 1, l.JobFrom = "O'BR", l.JobTo = "O'BR"; }, {6}},
      {"job list", [](APLIMITS_Record& l) { l.SelectedJobs = 2; }, {1, 4}},
      {"job invoices only", [](APLIMITS_Record& l) { l.JobNonJob = "J"; }, {1, 2, 4, 6}},
      {"non-job invoices only", [](APLIMITS_Record& l) { l.JobNonJob = "N"; }, {3}},
      {"trade only", [](APLIMITS_Record& l) { l.InvoiceType = "T"; }, {1, 3, 6}},
      {"subcontract only", [](APLIMITS_Record& l) { l.InvoiceType = "S"; }, {2, 4}},
      {"invoice dates", [](APLIMITS_Record& l) { l.DateFrom = 79500, l.DateTo = 79800; }, {2, 3, 6}},
      {"only the from invoice date", [](APLIMITS_Record& l) { l.DateFrom = 79700; }, {3, 4}},
      {"only the to due date", [](APLIMITS_Record& l) { l.DiscountDate = 80000; }, {1, 6}},
      {"discount dates (day numbers in decimals)", [](APLIMITS_Record& l) { l.RefFrom = 80000, l.RefTo = 80010; }, {2}},
      {"available discount only", [](APLIMITS_Record& l) { l.DuplicateNumber = 1; }, {2}},
      {"retention all that remains", [](APLIMITS_Record& l) { l.RetentionInAging = 1; }, {4}},
      {"EFT vendors only leaves the filter alone", [](APLIMITS_Record& l) { l.Overpayments = 1; }, {1, 2, 3, 4, 6}},
  };
  // Only the LimitID of this record is used. The records in the loop carry the same 9 and so find
  // these lists. Job "a1" is stored in lower case and must still match A1.
  auto lim = none();
  list_entry(lim.LimitID, "VendorID", 250, "");
  list_entry(lim.LimitID, "VendorID", 150, "");
  list_entry(lim.LimitID, "JobID", 0, "a1");
  list_entry(lim.LimitID, "JobID", 0, "C3");
  list_entry(lim.LimitID + 1, "JobID", 0, "B2");  // another record's list
  for (const auto& c : cases) {
    // Starting from a blank record each time keeps the choices from adding up over the cases.
    auto l = none();
    c.set(l);
    EXPECT_EQ(listed(l), c.ids) << c.what;
  }
}

TEST_F(LimitFilter, AnEmptyListMatchesNothing) {
  auto l = none();
  // No entries are stored for this record, and an empty list must select nothing instead of being
  // taken as no limit.
  l.SelectedVendors = 2;
  EXPECT_TRUE(listed(l).empty());
  l = none();
  l.SelectedJobs = 2;
  EXPECT_TRUE(listed(l).empty());
}

TEST_F(LimitFilter, ValuesAreBoundNotWritten) {
  auto l = none();
  l.SelectedJobs = 1;
  l.JobFrom = "O'BR";
  l.JobTo = "O'BR";
  l.InvoiceType = "T";
  // Passing true forces the limits to be applied, so the job and type would appear in the text if
  // they were written there as literals.
  const auto f = klvap::PaySelectLimitFilter(l, true, Today);
  EXPECT_EQ(f.text.find("O'BR"), std::string::npos) << f.text;
  EXPECT_EQ(f.text.find("'T'"), std::string::npos) << f.text;
  // Without limits the pay status alone is tested, whatever the record holds.
  EXPECT_EQ(klvap::PaySelectLimitFilter(l, false, Today).text, "UPPER(API:PayStatusFlag) = 'O'");
}

TEST(PaySelectLimitsSet, AnyChoiceCounts) {
  APLIMITS_Record l{};
  l.JobNonJob = "B";
  l.InvoiceType = "B";
  EXPECT_FALSE(klvap::PaySelectLimitsSet(l));
  const std::function<void(APLIMITS_Record&)> each[] = {
      [](auto& r) { r.SelectedVendors = 2; }, [](auto& r) { r.SelectedJobs = 1; }, [](auto& r) { r.DateTo = 5; },
      [](auto& r) { r.DueDate = 5; },         [](auto& r) { r.RefTo = 5; },         [](auto& r) { r.JobNonJob = "J"; },
      [](auto& r) { r.InvoiceType = "S"; },   [](auto& r) { r.Overpayments = 1; },  [](auto& r) { r.DuplicateNumber = 1; },
      [](auto& r) { r.RetentionInAging = 1; }};
  for (const auto& set : each) {
    // Each change goes to a copy of the unlimited record, proving that one choice is enough by
    // itself. Overpayments counts here too, although it leaves the filter unchanged.
    auto r = l;
    set(r);
    EXPECT_TRUE(klvap::PaySelectLimitsSet(r));
  }
}

}  // namespace

namespace {

using namespace paytest;

// A record of the same name saved by another report family leaves both choices blank:
// blank means both, so it neither counts as set nor filters by type.
TEST_F(PaymentsTest, BlankChoicesMeanBoth) {
  invoice({.id = 1, .vendor = 100, .type = "T"});
  APLIMITS_Record l{};
  EXPECT_FALSE(klvap::PaySelectLimitsSet(l));
  // A vendor limit gives the filter something to apply, so the missing type and job conditions
  // below come from the blank choices and not from an unlimited record.
  l.SelectedVendors = 1;
  l.VendorFrom = l.VendorTo = 100;
  const auto f = klvap::PaySelectLimitFilter(l, true, 80000);
  EXPECT_EQ(f.text.find("API:Type"), std::string::npos) << f.text;
  EXPECT_EQ(f.text.find("API:JobID"), std::string::npos) << f.text;
}

}  // namespace
