// The totals and counts under the vendor form's invoice history.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_Totals_test {

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

class UpdateAPVendorTotalsTest : public FormTest {
 protected:
  void add(klv::rt::Long id, klv::rt::Long vendor, const char* status, std::string_view approved,
           std::string_view paid = "0", std::string_view discount = "0", std::string_view retention_billed = "0",
           std::string_view retention_paid = "0") {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = vendor;
    API.PayStatusFlag = status;
    API.InvoiceNo = "I-" + std::to_string(id);
    API.ApprovedAmount = approved;
    API.Payments = paid;
    API.DiscountTaken = discount;
    API.RetentionBillingsApplied = retention_billed;
    API.RetentionPayments = retention_paid;
    ASSERT_EQ(APINV.add(), 0);
  }
};

int run(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPVendor();
  return GLOBALRESPONSE;
}

struct Shown {
  std::string invoice, paid, remaining, count, open, paid_count, records;
  bool prompt;
};

Shown shown(Window& w) {
  return {w.control("?InvoiceTotal").shown(),      w.control("?PaidTotal").shown(),
          w.control("?RemainingTotal").shown(),    w.control("?LOC:TotalInvoices").shown(),
          w.control("?LOC:TotalOpenInvoices").shown(), w.control("?LOC:TotalPaidInvoices").shown(),
          w.control("?LOC:RecordCountDisplayInvoice").shown(), !w.control("?TOTALRECORDSPROMPT").hidden};
}

TEST_F(UpdateAPVendorTotalsTest, TickedTotalsFollowTheShownTabAndUntickingClearsThem) {
  add_vendor(7, "Acme");
  add(1, 7, "O", "100.00");
  add(2, 7, "P", "250.50", "250.50");
  add(3, 7, "R", "40.00", "10.00", "5.00", "3.00", "1.00");
  add(4, 8, "O", "999.00");  // another vendor's
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .then([](Window& w) {
        const Shown s = shown(w);
        EXPECT_EQ(s.records, "Tick \"Totals\" checkbox for record count");
        EXPECT_EQ(s.invoice, "0.00");
        EXPECT_EQ(s.count, "Invoices: 0");
        EXPECT_FALSE(s.prompt);
      })
      .tick("?CALCTOTALS")
      .then([](Window& w) {
        const Shown s = shown(w);
        // invoice total: amount less retention billed net of retention paid; paid: payments
        // and retention paid; remaining: approved less payments, discount and retention billed.
        EXPECT_EQ(s.invoice, "388.50");
        EXPECT_EQ(s.paid, "261.50");
        EXPECT_EQ(s.remaining, "122.00");
        EXPECT_EQ(s.count, "Invoices: 3");
        EXPECT_EQ(s.open, "Open: 2");
        EXPECT_EQ(s.paid_count, "Paid: 1");
        EXPECT_EQ(s.records, "3 Records");
        EXPECT_TRUE(s.prompt);
      })
      .choose("?INVOICESHEET", 3)  // fully paid only
      .then([](Window& w) {
        const Shown s = shown(w);
        EXPECT_EQ(s.invoice, "250.50");
        EXPECT_EQ(s.remaining, "0.00");
        EXPECT_EQ(s.count, "Invoices: 1");
        EXPECT_EQ(s.open, "Open: 0");
        EXPECT_EQ(s.paid_count, "Paid: 1");
        EXPECT_EQ(s.records, "1 Record");
      })
      .tick("?CALCTOTALS", false)
      .then([](Window& w) {
        const Shown s = shown(w);
        EXPECT_EQ(s.invoice, "0.00");
        EXPECT_EQ(s.paid, "0.00");
        EXPECT_EQ(s.count, "Invoices: 0");
        EXPECT_EQ(s.paid_count, "Paid: 0");
        EXPECT_EQ(s.records, "Tick \"Totals\" checkbox for record count");
        EXPECT_FALSE(s.prompt);
      })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_Totals_test
