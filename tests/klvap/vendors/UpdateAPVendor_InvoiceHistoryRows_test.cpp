// The vendor form's invoice history rows: the values each row computes, the pay status
// tabs with the job limit and "Hide Voids", the "Search" button without a value, and the
// totals kept when their read fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/database.hpp"
#include "platform/rt/picture.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_InvoiceHistoryRows_test {

namespace {

using namespace v2test;
using namespace histlists;
namespace Key = klv::ui::Key;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using Rows = std::vector<std::string>;

constexpr const char* Invoices = "?BROWSE:2";

class InvoiceHistoryRowsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    add_vendor(7, "Acme");
    // Jobs the job limit may name.
    klv::abc::access(JCHEADER).UseFile();
    for (const char* job : {"J1", "J8", "J9"}) {
      JCHEADER.clear();
      JCH.JobID = job;
      ASSERT_EQ(JCHEADER.add(), 0);
    }
  }
  static void run() {
    ASSERT_TRUE(read_vendor(7));
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPVendor();
  }
  // The cells of the row whose invoice number is `number`, clipped, from column 3 on.
  static Rows row_of(Window& w, const char* number) {
    auto& l = w.control(Invoices);
    const long r = l.find_row(number);
    Rows out;
    if (r == 0) return out;
    for (int c = 3; c <= 13; ++c) {
      std::string s = klv::rt::clip(l.cell(r, c));
      const auto a = s.find_first_not_of(' ');
      out.push_back(a == std::string::npos ? std::string() : s.substr(a));
    }
    return out;
  }
  static std::string date_text(klv::rt::Long d) {
    const std::string s = klv::rt::format(klv::rt::Value(d), "@d1");
    return s.substr(s.find_first_not_of(' '));
  }
};

// Columns from 3: number, description, date, type, status, paid date, check, amount, paid,
// remaining, ref.
TEST_F(InvoiceHistoryRowsTest, RowValuesAndTheTabsByStatusJobAndVoids) {
  add_invoice(1, "PENDING", "O", [] {
    API.Type = "T";
    API.JobID = "J1";
    API.ApprovedAmount = std::string_view("100.00");
    API.PendingPayments = std::string_view("10.00");
  });
  add_invoice(2, "UNSET", "U", [] { API.Type = "T"; });
  add_invoice(3, "TWOPAY", "P", [] {
    API.Type = "S";
    API.CheckNo = "1001";
    API.PaidDate = 80000;
    API.ApprovedAmount = std::string_view("100.00");
    API.RetentionBillingsApplied = std::string_view("10.00");
    API.RetentionPayments = std::string_view("4.00");
    API.Payments = std::string_view("86.00");
  });
  add_payment(3, 500, "1001", 79990);
  add_payment(3, 501, "1001", 80000);
  add_invoice(4, "ONEPAY", "P", [] {
    API.CheckNo = "1002";
    API.PaidDate = 80010;
  });
  add_payment(4, 502, "1002", 80010);
  add_invoice(5, "VOIDED", "O", [] { API.Voided = 6; });
  add_invoice(6, "VOIDER", "P", [] { API.Voided = 5; });
  auto numbers = [](Window& w) {
    Rows out = column(w, Invoices, 3);
    std::sort(out.begin(), out.end());
    return out;
  };
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .then([&](Window& w) {
        EXPECT_EQ(numbers(w), (Rows{"ONEPAY", "PENDING", "TWOPAY", "UNSET", "VOIDED", "VOIDER"}));
        // An open invoice with a payment pending reads as ready; an unset status as open.
        EXPECT_EQ(row_of(w, "PENDING")[4], "R");
        EXPECT_EQ(row_of(w, "UNSET")[4], "O");
        // Two payments: their count and "Multiple"; the amounts net of retention.
        EXPECT_EQ(row_of(w, "TWOPAY"), (Rows{"TWOPAY", "", "", "S", "P", "Multiple",
                                             "2 Payments", "94.00", "90.00", "4.00", "3"}));
        const Rows one = row_of(w, "ONEPAY");
        EXPECT_EQ(one[5], date_text(80010));
        EXPECT_EQ(one[6], "1002");
      })
      .choose("?INVOICESHEET", 2)
      .then([&](Window& w) { EXPECT_EQ(numbers(w), (Rows{"PENDING", "VOIDED"})); })
      .tick("?LOC:HIDEVOIDS")
      .then([&](Window& w) { EXPECT_EQ(numbers(w), (Rows{"PENDING"})); })
      .choose("?INVOICESHEET", 3)
      .then([&](Window& w) { EXPECT_EQ(numbers(w), (Rows{"ONEPAY", "TWOPAY"})); })
      .choose("?INVOICESHEET", 1)
      .then([&](Window& w) { EXPECT_EQ(numbers(w), (Rows{"ONEPAY", "PENDING", "TWOPAY", "UNSET"})); })
      .type("?INVOICEJOBLIMIT", "J1")
      .then([&](Window& w) { EXPECT_EQ(numbers(w), (Rows{"PENDING"})); })
      .press("?Cancel");
  run();
  script.verify_done();
}

// "Search" looks for nothing while the chosen type's value is missing: no message, the
// highlight stays.
TEST_F(InvoiceHistoryRowsTest, SearchWithoutAValueDoesNothing) {
  add_invoice(1, "A-1", "O");
  add_invoice(2, "A-2", "O");
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .select_row(Invoices, 2)
      .press("?SEARCH")
      .choose("?SEARCHTYPE", "Amount Remaining")
      .press("?SEARCH")
      .choose("?SEARCHTYPE", "Paid Date")
      .press("?SEARCH")
      .then([](Window& w) { EXPECT_EQ(w.control(Invoices).selected, 2); })
      .press("?Cancel");
  run();
  script.verify_done();
}

// A read of the invoices that fails on the way (here: the file is gone for a moment) is
// reported and leaves the totals of the last good read on screen.
TEST_F(InvoiceHistoryRowsTest, TotalsStayWhenTheirReadFails) {
  add_invoice(1, "A-1", "O", [] { API.ApprovedAmount = std::string_view("100.00"); });
  add_invoice(2, "A-2", "P", [] {
    API.ApprovedAmount = std::string_view("50.00");
    API.Payments = std::string_view("50.00");
  });
  auto totals = [](Window& w) {
    Rows out;
    for (const char* c : {"?InvoiceTotal", "?PaidTotal", "?LOC:TotalOpenInvoices", "?LOC:TotalPaidInvoices",
                          "?LOC:RecordCountDisplayInvoice"}) {
      std::string s = klv::rt::clip(w.control(c).shown());
      out.push_back(s.substr(s.find_first_not_of(' ')));
    }
    return out;
  };
  const Rows both{"150.00", "50.00", "Open: 1", "Paid: 1", "2 Records"};
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .tick("?CALCTOTALS")
      .then([&](Window& w) { EXPECT_EQ(totals(w), both); })
      .then([](Window&) { klv::db::connection().exec("ALTER TABLE APINV RENAME TO APINV_AWAY"); })
      .type("?INVOICEJOBLIMIT", "J9")
      .answer("&OK", "attempting to access a record from the APINVALIAS file")
      .answer("&OK", "attempting to access a record from the APINVPMT file")  // the payments list joins it
      .then([&](Window& w) { EXPECT_EQ(totals(w), both); })
      .then([](Window&) { klv::db::connection().exec("ALTER TABLE APINV_AWAY RENAME TO APINV"); })
      .type("?INVOICEJOBLIMIT", "J8")  // reads again: no invoice of that job
      .then([&](Window& w) { EXPECT_EQ(totals(w), (Rows{"0.00", "0.00", "Open: 0", "Paid: 0", "0 Records"})); })
      .press("?Cancel");
  run();
  script.verify_done();
}

// The tag column of the notes and the default column of the remit-to addresses sort by
// what they show, like every other header of the small lists.
TEST_F(InvoiceHistoryRowsTest, TagAndDefaultHeadersSortTheirLists) {
  klv::abc::access(NOTES).UseFile();
  for (const char* heading : {"N1", "N2", "N3"}) {
    NOTES.clear();
    NOTE.VendorID = 7;
    NOTE.Heading = heading;
    ASSERT_EQ(NOTES.add(), 0);
  }
  klv::abc::access(ARSHIPTO).UseFile();
  for (const char* name : {"Main yard", "Branch"}) {
    ARSHIPTO.clear();
    ARS.VendorID = 7;
    ARS.Name = name;
    ASSERT_EQ(ARSHIPTO.add(), 0);
  }
  ASSERT_TRUE(read_vendor(7));
  APV.DefaultRemitTo = "1";  // the first address
  ASSERT_EQ(APVENDOR.put(), 0);
  ScriptDriver script;
  script.choose("?CURRENTTAB", 10)
      .click("?LIST:4", Key::MouseLeft, 1, 1)  // tags N1
      .click("?LIST:4", Key::MouseLeft, 0, 1)
      .then([](Window& w) { EXPECT_EQ(column(w, "?LIST:4", 4), (Rows{"N2", "N3", "N1"})); })
      .click("?LIST:4", Key::MouseLeft, 1, 1)  // tags N2, which moves down: it stays highlighted
      .then([](Window& w) {
        EXPECT_EQ(column(w, "?LIST:4", 4), (Rows{"N3", "N1", "N2"}));
        EXPECT_EQ(highlighted(w, "?LIST:4", 4), "N2");
      })
      .click("?LIST:4", Key::MouseLeft, 0, 1)
      .then([](Window& w) { EXPECT_EQ(column(w, "?LIST:4", 4).back(), "N3"); })
      .choose("?CURRENTTAB", 8)
      .then([](Window& w) { EXPECT_EQ(column(w, "?LIST:5", 2), (Rows{"Main yard", "Branch"})); })
      .click("?LIST:5", Key::MouseLeft, 0, 1)
      .then([](Window& w) { EXPECT_EQ(column(w, "?LIST:5", 2), (Rows{"Branch", "Main yard"})); })
      .press("?Cancel");
  run();
  script.verify_done();
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_InvoiceHistoryRows_test
