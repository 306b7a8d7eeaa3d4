// The vendor form's invoice history read a window at a time, its totals taken over the
// whole list by grouped totals, and the payment list grouped by payment transaction in
// one query: the same rows, sums and order as reading every row.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "platform/rt/picture.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_HistoryPaging_test {

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

int run(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPVendor();
  return GLOBALRESPONSE;
}

std::string cell(Window& w, const char* list, long row, int column) {
  const std::string s = klv::rt::clip(w.control(list).cell(row, column));
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a);
}

std::string shown(Window& w, const char* equate) {
  const std::string s = klv::rt::clip(w.control(equate).shown());
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a);
}

class HistoryPagingTest : public FormTest {};

TEST_F(HistoryPagingTest, InvoiceTotalsCoverTheWholeListWithinItsJobVoidAndStatusFilters) {
  add_vendor(7, "Acme");
  JCHEADER.clear();
  JCH.JobID = "J1";
  ASSERT_EQ(JCHEADER.add(), 0);
  // 300 invoices, more than a window of the list: statuses O, R, P in turn, every fifth
  // on job J1, every seventh voided. Amounts: approved id.00, paid half of P's approved,
  // retention billed 1.00 and retention paid 0.50 on R's, discount 0.25 on P's.
  struct Sum {
    long count = 0, open = 0, paid_count = 0;
    long long invoices = 0, paid = 0, remaining = 0;  // cents
  };
  auto tally = [](Sum& s, long id, char status) {
    const long long approved = id * 100, payments = status == 'P' ? id * 50 : 0;
    const long long billed = status == 'R' ? 100 : 0, ret_paid = status == 'R' ? 50 : 0;
    const long long discount = status == 'P' ? 25 : 0;
    s.count += 1;
    (status == 'P' ? s.paid_count : s.open) += 1;
    s.invoices += approved - (billed - ret_paid);
    s.paid += payments + ret_paid;
    s.remaining += approved - payments - discount - billed;
  };
  Sum all, open_ready_j1_unvoided, paid_unvoided;
  for (long id = 1; id <= 300; ++id) {
    const char status = "ORP"[id % 3];
    const bool j1 = id % 5 == 0, voided = id % 7 == 0;
    APINV.clear();
    API.InvoiceID = static_cast<klv::rt::ULong>(id);
    API.VendorID = 7;
    API.InvoiceNo = "N-" + std::to_string(id);
    API.PayStatusFlag = std::string(1, status);
    API.JobID = j1 ? "J1" : "J2";
    API.Voided = voided ? 1000 + static_cast<klv::rt::ULong>(id) : 0;
    API.ApprovedAmount.set_units(id * 100);
    API.Payments.set_units(status == 'P' ? id * 50 : 0);
    API.RetentionBillingsApplied.set_units(status == 'R' ? 100 : 0);
    API.RetentionPayments.set_units(status == 'R' ? 50 : 0);
    API.DiscountTaken.set_units(status == 'P' ? 25 : 0);
    ASSERT_EQ(APINV.add(), 0);
    tally(all, id, status);
    if (status != 'P' && j1 && !voided) tally(open_ready_j1_unvoided, id, status);
    if (status == 'P' && !voided) tally(paid_unvoided, id, status);
  }
  add_invoice(9001, 8, "O");  // another vendor's
  auto money = [](long long cents) {
    return klv::rt::format(klv::rt::Value(klv::rt::Dec::from_parts(cents, 2)), "@n-15.2");
  };
  auto expect = [&](Window& w, const Sum& s, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(w.control("?BROWSE:2").row_count(), s.count);
    EXPECT_EQ(shown(w, "?InvoiceTotal"), klv::rt::trim(money(s.invoices)));
    EXPECT_EQ(shown(w, "?PaidTotal"), klv::rt::trim(money(s.paid)));
    EXPECT_EQ(shown(w, "?RemainingTotal"), klv::rt::trim(money(s.remaining)));
    EXPECT_EQ(shown(w, "?LOC:TotalInvoices"), "Invoices: " + std::to_string(s.count));
    EXPECT_EQ(shown(w, "?LOC:TotalOpenInvoices"), "Open: " + std::to_string(s.open));
    EXPECT_EQ(shown(w, "?LOC:TotalPaidInvoices"), "Paid: " + std::to_string(s.paid_count));
    EXPECT_EQ(shown(w, "?LOC:RecordCountDisplayInvoice"), std::to_string(s.count) + " Records");
  };
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .tick("?CALCTOTALS")
      .then([&](Window& w) {
        expect(w, all, "all invoices");
        // The list reads the rows it shows: the last row is there without the others.
        EXPECT_EQ(cell(w, "?BROWSE:2", 300, 3), "N-300");
      })
      .choose("?INVOICESHEET", 3)  // fully paid
      .tick("?LOC:HIDEVOIDS")
      .then([&](Window& w) { expect(w, paid_unvoided, "fully paid, voids hidden"); })
      .choose("?INVOICESHEET", 2)  // open and ready to pay
      .type("?INVOICEJOBLIMIT", "J1")
      .then([&](Window& w) { expect(w, open_ready_j1_unvoided, "open and ready, job J1, voids hidden"); })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

TEST_F(HistoryPagingTest, PaymentsGroupByTransactionWithTheFirstPaymentsCheckAndDate) {
  add_vendor(7, "Acme");
  struct Pay {
    klv::rt::Long vendor;
    klv::rt::ULong transaction;
    const char* check;
    klv::rt::Long date;
    const char* amount;
    const char* retention;
  } pays[] = {
      {7, 900, "2001", 80100, "10.00", "0.00"},  // recorded first: listed before 100 on the same date
      {7, 100, "2002", 80100, "20.00", "1.00"},
      {7, 0, "H-7", 80050, "5.00", "0.00"},     // unposted hand payments share transaction 0:
      {7, 0, "H-3", 80300, "7.00", "0.50"},     // the first one's check and date are shown
      {7, 100, "2002", 80100, "30.00", "2.00"},
      {8, 100, "9999", 80400, "99.00", "0.00"},  // another vendor's
  };
  for (const auto& p : pays) {
    APINVPMT.clear();
    APIP.VendorID = p.vendor;
    APIP.GLTID = p.transaction;
    APIP.CheckNo = p.check;
    APIP.PaidDate = p.date;
    APIP.AmountPaid = std::string_view(p.amount);
    APIP.RetentionPaid = std::string_view(p.retention);
    ASSERT_EQ(APINVPMT.add(), 0);
  }
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .choose("?INVOICESHEET", 4)
      .then([](Window& w) {
        ASSERT_EQ(w.control("?PAYMENTLIST").row_count(), 3);
        const std::vector<std::vector<std::string>> want = {
            {"2001", "10.00", ""}, {"2002", "50.00", "3.00"}, {"H-7", "12.00", "0.50"}};
        for (long r = 1; r <= 3; ++r) {
          const auto& row = want[static_cast<std::size_t>(r - 1)];
          EXPECT_EQ(cell(w, "?PAYMENTLIST", r, 1), row[0]) << r;
          EXPECT_EQ(cell(w, "?PAYMENTLIST", r, 3), row[1]) << r;
          EXPECT_EQ(cell(w, "?PAYMENTLIST", r, 4), row[2]) << r;
        }
        EXPECT_EQ(cell(w, "?PAYMENTLIST", 3, 2), klv::rt::trim(klv::rt::format(klv::rt::Value(80050), "@d1b")));
        EXPECT_EQ(shown(w, "?PAYMENTCOUNT"), "3 Records");
      })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

// The payments are read when the clerk turns to them: a payment recorded while the form
// was open on another tab is listed and counted, and its transaction's sums include it.
// Before that the sub-tab's title and the list's export show whether there are any.
TEST_F(HistoryPagingTest, PaymentsAreReadWhenTheClerkTurnsToThem) {
  add_vendor(7, "Acme");
  add_vendor(8, "Bolt");
  auto pay = [](klv::rt::Long vendor, klv::rt::ULong transaction, const char* check, klv::rt::Long date, const char* amount) {
    APINVPMT.clear();
    APIP.VendorID = vendor;
    APIP.GLTID = transaction;
    APIP.CheckNo = check;
    APIP.PaidDate = date;
    APIP.AmountPaid = std::string_view(amount);
    return APINVPMT.add();
  };
  ASSERT_EQ(pay(7, 500, "3001", 80100, "10.00"), 0);
  struct Case {
    klv::rt::Long vendor;
    int weight;  // of the Payments sub-tab's title at opening
    bool export_off;
    long rows;
    const char* count;
  } cases[] = {
      {7, 700, false, 2, "2 Records"},  // 3001, and 3002 recorded while the form is open
      {8, 400, true, 1, "1 Record"},    // none at opening
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vendor);
    ASSERT_TRUE(read_vendor(static_cast<unsigned long>(c.vendor)));
    ScriptDriver script;
    script.then([&](Window& w) {
            EXPECT_EQ(w.control("?INVTAB:4").font_weight, c.weight);
            EXPECT_EQ(w.control("?SENDTO:PAYMENTLIST").disabled, c.export_off);
            const klv::abc::BufferGuard keep(APIP);
            ASSERT_EQ(pay(c.vendor, 600, "3002", 80200, "7.00"), 0);
            ASSERT_EQ(pay(c.vendor, 600, "3002", 80200, "5.00"), 0);
          })
        .choose("?CURRENTTAB", 6)
        .choose("?INVOICESHEET", 4)
        .then([&](Window& w) {
          ASSERT_EQ(w.control("?PAYMENTLIST").row_count(), c.rows);
          EXPECT_EQ(cell(w, "?PAYMENTLIST", 1, 1), "3002");  // newest first
          EXPECT_EQ(cell(w, "?PAYMENTLIST", 1, 3), "12.00");
          EXPECT_EQ(shown(w, "?PAYMENTCOUNT"), c.count);
          EXPECT_FALSE(w.control("?SENDTO:PAYMENTLIST").disabled);
        })
        .press("?Cancel");
    run(ChangeRecord);
    script.verify_done();
  }
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_HistoryPaging_test
