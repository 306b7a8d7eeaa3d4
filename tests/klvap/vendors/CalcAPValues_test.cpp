// The open balance of a vendor over its posted invoices.
#include "klvap/vendors/CalcAPValues.hpp"

#include "platform/db/errors.hpp"
#include "support/company_fixture.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_CalcAPValues_test {

namespace {

using namespace v1test;
using klvap::CalcAPValues;

class CalcAPValuesTest : public CompanyTest {};

TEST_F(CalcAPValuesTest, SumsWhatIsStillOwedOnEveryInvoiceOfTheVendorOnly) {
  add_vendor({1, "Able"});
  add_vendor({2, "Baker"});
  add_vendor({3, "Carter"});
  // Vendor 1: an open invoice, a settled one, a subcontract invoice with 100.00 retention
  // withheld (it stays owed) and a discounted one.
  add_invoice({1, "500.00"});
  add_invoice({1, "250.00", "250.00"});
  const auto subcontract = add_invoice({1, "1000.00", "900.00"});
  add_invoice({1, "300.00", "290.00", "0", "10.00"});
  // Vendor 2: an overpayment and a credit invoice make the balance negative.
  add_invoice({2, "100.00", "120.00"});
  add_invoice({2, "-40.25"});
  EXPECT_EQ(CalcAPValues(1, 0).units(), 60000);
  EXPECT_EQ(CalcAPValues(2, 0).units(), -6025);
  EXPECT_EQ(CalcAPValues(3, 0).units(), 0);     // no invoices
  EXPECT_EQ(CalcAPValues(99, 0).units(), 0);    // an id no invoice carries
  EXPECT_EQ(CalcAPValues(1, 7).units(), 60000);   // the second argument has no effect
  // A retention billing applied to the subcontract invoice settles its withheld part.
  API.InvoiceID = subcontract;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  API.RetentionBillingsApplied = std::string_view("100.00");
  ASSERT_EQ(APINV.put(), 0);
  EXPECT_EQ(CalcAPValues(1, 0).units(), 50000);
}

TEST_F(CalcAPValuesTest, TheInvoiceBufferDoesNotKeepTheInvoiceItHeldBefore) {
  add_vendor({1, "Able"});
  add_vendor({2, "Baker"});
  const auto held = add_invoice({1, "10.00"});
  add_invoice({2, "20.00"});
  API.InvoiceID = held;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  EXPECT_EQ(CalcAPValues(2).units(), 2000);
  EXPECT_EQ(API.VendorID, 2);        // the last record read, not the one held before
  API.InvoiceID = held;              // the caller reads its invoice again
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  EXPECT_EQ(API.ApprovedAmount.units(), 1000);
}

// A damaged page of the posted invoices is a read error, never a balance: it showed 0.00
// for a vendor with invoices, and the recalculation of all balances wrote it.
TEST_F(CalcAPValuesTest, ADamagedPageOfTheInvoicesIsAnErrorNotABalance) {
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "a damaged page is the database file's";
  add_vendor({1, "Able"});
  add_invoice({1, "500.00"});
  klv::rt::Decimal<15, 2> balance;
  ASSERT_EQ(CalcAPValues(1, balance), 0);
  EXPECT_EQ(balance.units(), 50000);
  const auto folder = root / "co";
  klvdata::close_company();
  klv_test::damage_root_page(folder / klvdata::CompanyDatabaseName, "APINV");
  klvdata::open_company(folder);
  balance = std::string_view("1.23");
  EXPECT_EQ(CalcAPValues(1, balance), klv::db::DriverError);
  EXPECT_NE(klv::db::error().find("malformed"), std::string::npos) << klv::db::error();
  EXPECT_EQ(balance.units(), 123);  // left as it was
}

}  // namespace

}  // namespace vendors_CalcAPValues_test
