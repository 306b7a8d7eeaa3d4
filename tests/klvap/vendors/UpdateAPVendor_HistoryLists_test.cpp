// The vendor form's history lists: icons, sorts by computed amounts, the searches and the
// record counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "platform/rt/picture.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_HistoryLists_test {

namespace {

using namespace v2test;
using namespace histlists;
namespace Key = klv::ui::Key;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using Rows = std::vector<std::string>;

class HistoryListsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    add_vendor(7, "Acme");
  }
  void TearDown() override {
    GLO::RecordCounts = 0;
    FormTest::TearDown();
  }
  static void run() {
    ASSERT_TRUE(read_vendor(7));
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPVendor();
  }
  static std::string date_text(klv::rt::Long d) {
    const std::string s = klv::rt::format(klv::rt::Value(d), "@d1");
    return s.substr(s.find_first_not_of(' '));
  }
  static std::string focused(Window& w) { return w.focus() ? w.focus()->equate() : std::string(); }
};

constexpr const char* Invoices = "?BROWSE:2";
constexpr const char* POs = "?POLIST";

TEST_F(HistoryListsTest, InvoiceAndPurchaseOrderIconsAndStripes) {
  GLO::RecordCounts = 0;
  GLO::ListBoxGreenBar = 0xE0FFE0;
  add_invoice(1, "OPEN-HOLD", "O", [] { API.HoldPayment = 1; });
  add_invoice(2, "PAID-HOLD", "P", [] {
    API.HoldPayment = 1;
    API.Attachments = 1;
  });
  // Shown as ready to pay, but its own status is open: the hold still shows.
  add_invoice(3, "READY-HOLD", "O", [] {
    API.HoldPayment = 1;
    API.PendingPayments = std::string_view("5.00");
  });
  add_invoice(4, "VOIDED", "O", [] { API.Voided = 5; });
  add_invoice(5, "VOIDER", "O", [] { API.Voided = 4; });
  add_po(1, "PO-1", 80000, "", "1.00", "0.00", 1);
  add_po(2, "PO-2", 80010, "", "1.00", "0.00");
  struct Case {
    const char* number;
    const char* hold;
    const char* attachment;
  } cases[] = {{"OPEN-HOLD", "~redlist.ico", "~checkoff.ico"},
               {"PAID-HOLD", "", "~attach.ico"},
               {"READY-HOLD", "~redlist.ico", "~checkoff.ico"},
               {"VOIDED", "~void.ico", "~checkoff.ico"},
               {"VOIDER", "~voider.ico", "~checkoff.ico"}};
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .then([&](Window& w) {
        auto& list = w.control(Invoices);
        for (const auto& c : cases) {
          SCOPED_TRACE(c.number);
          const long row = list.find_row(c.number);
          ASSERT_GT(row, 0);
          EXPECT_EQ(list.cell_icon(row, 1), c.hold);
          EXPECT_EQ(list.cell_icon(row, 2), c.attachment);
        }
        EXPECT_EQ(klv::rt::clip(list.cell(list.find_row("READY-HOLD"), 7)), "R");
        // Odd rows striped in every shown column.
        EXPECT_EQ(list.cell_colour(1, 1, 1), 0xE0FFE0);
        EXPECT_EQ(list.cell_colour(1, 12, 1), 0xE0FFE0);
        EXPECT_EQ(list.cell_colour(2, 3, 1), -1);
        EXPECT_EQ(w.control("?VOIDICON").icon, "~void.ico");
        EXPECT_TRUE(w.control("?VOIDLEGEND").visible());
        EXPECT_EQ(w.control("?VOIDLEGEND").text, "Invoice has been Voided");
      })
      .choose("?CURRENTTAB", 7)
      .then([](Window& w) {
        auto& list = w.control(POs);
        EXPECT_EQ(list.cell_icon(list.find_row("PO-1"), 1), "~attach.ico");
        EXPECT_EQ(list.cell_icon(list.find_row("PO-2"), 1), "~checkoff.ico");
        EXPECT_EQ(list.cell_colour(1, 2, 1), 0xE0FFE0);
        EXPECT_FALSE(w.control("?LOC:RecordCountDisplayPO").visible());  // no record counts kept
      })
      .press("?Cancel");
  run();
  script.verify_done();
}

// The amount columns sort by the values they show, not by a field: "Amount" is the
// approved amount less the retention billed net of the retention paid.
TEST_F(HistoryListsTest, AmountHeadersSortByTheShownValuesBothWays) {
  add_invoice(1, "A", "O", [] {
    API.ApprovedAmount = std::string_view("100.00");
    API.Payments = std::string_view("90.00");
  });  // amount 100, remaining 10
  add_invoice(2, "B", "O", [] {
    API.ApprovedAmount = std::string_view("300.00");
    API.RetentionBillingsApplied = std::string_view("250.00");
  });  // amount 50, remaining 50
  add_invoice(3, "C", "O", [] {
    API.ApprovedAmount = std::string_view("200.00");
    API.Payments = std::string_view("20.00");
  });  // amount 200, remaining 180
  add_po(1, "P-400", 80000, "", "500.00", "100.00");
  add_po(2, "P-300", 80010, "", "300.00", "0.00");
  add_po(3, "P-50", 80020, "", "1000.00", "950.00");
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .select_row(Invoices, "C")
      .click(Invoices, Key::MouseLeft, 0, 10)
      .then([](Window& w) {
        EXPECT_EQ(column(w, Invoices, 3), (Rows{"B", "A", "C"}));
        EXPECT_EQ(w.control(Invoices).format.columns[9].header.value_or(""), "Amount[+]");
        EXPECT_EQ(highlighted(w, Invoices, 3), "C");
      })
      .click(Invoices, Key::MouseLeft, 0, 10)
      .then([](Window& w) {
        EXPECT_EQ(column(w, Invoices, 3), (Rows{"C", "A", "B"}));
        EXPECT_EQ(w.control(Invoices).format.columns[9].header.value_or(""), "Amount[-]");
      })
      .click(Invoices, Key::MouseLeft, 0, 12)
      .then([](Window& w) { EXPECT_EQ(column(w, Invoices, 3), (Rows{"A", "B", "C"})); })
      .click(Invoices, Key::MouseLeft, 0, 12)
      .then([](Window& w) { EXPECT_EQ(column(w, Invoices, 3), (Rows{"C", "B", "A"})); })
      .click(Invoices, Key::MouseLeft, 0, 1)  // the hold column does not sort
      .then([](Window& w) { EXPECT_EQ(column(w, Invoices, 3), (Rows{"C", "B", "A"})); })
      .choose("?CURRENTTAB", 7)
      .click(POs, Key::MouseLeft, 0, 7)
      .then([](Window& w) { EXPECT_EQ(column(w, POs, 2), (Rows{"P-50", "P-300", "P-400"})); })
      .click(POs, Key::MouseLeft, 0, 7)
      .then([](Window& w) {
        EXPECT_EQ(column(w, POs, 2), (Rows{"P-400", "P-300", "P-50"}));
        EXPECT_EQ(w.control(POs).format.columns[6].header.value_or(""), "Remaining Amount[-]");
      })
      .press("?Cancel");
  run();
  script.verify_done();
}

// Rows, newest first: PO-100 (job J1, 500.00), PO-200 (J2, a credit of -300.00),
// PO-1005 (J1, 1000.00).
TEST_F(HistoryListsTest, PurchaseOrderSearchMatchesPrefixesAndAbsoluteAmountsAndWraps) {
  add_po(1, "PO-100", 80030, "J1", "500.00", "100.00");
  add_po(2, "PO-200", 80020, "J2", "-300.00", "0.00");
  add_po(3, "PO-1005", 80010, "J1", "1000.00", "950.00");
  ScriptDriver script;
  script.choose("?CURRENTTAB", 7)
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?LOC:POSEARCHSTRING").visible());
        EXPECT_FALSE(w.control("?LOC:POSEARCHAMOUNT").visible());
        EXPECT_EQ(highlighted(w, POs, 2), "PO-100");
      })
      .type("?LOC:POSEARCHSTRING", "po-1")  // from the row after the highlighted one
      .then([](Window& w) {
        EXPECT_EQ(highlighted(w, POs, 2), "PO-1005");
        EXPECT_EQ(focused(w), "?LOC:POSEARCHSTRING");
      })
      .press("?POSEARCHBUTTON")  // the next match, round past the end
      .then([](Window& w) { EXPECT_EQ(highlighted(w, POs, 2), "PO-100"); })
      .choose("?LOC:POSEARCHTYPE", "Job ID")
      .type("?LOC:POSEARCHSTRING", "j2")
      .then([](Window& w) { EXPECT_EQ(highlighted(w, POs, 2), "PO-200"); })
      .choose("?LOC:POSEARCHTYPE", "Original Amount")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?LOC:POSEARCHSTRING").visible());
        EXPECT_TRUE(w.control("?LOC:POSEARCHAMOUNT").visible());
      })
      .type("?LOC:POSEARCHAMOUNT", "-500.00")
      .then([](Window& w) { EXPECT_EQ(highlighted(w, POs, 2), "PO-100"); })
      .type("?LOC:POSEARCHAMOUNT", "300.00")
      .then([](Window& w) { EXPECT_EQ(highlighted(w, POs, 2), "PO-200"); })
      .choose("?LOC:POSEARCHTYPE", "Remaining Amount")
      .type("?LOC:POSEARCHAMOUNT", "999.00")
      .answer("&OK", "No purchase orders found within selected search criteria.")
      .then([](Window& w) {
        EXPECT_EQ(highlighted(w, POs, 2), "PO-200");
        EXPECT_EQ(focused(w), "?LOC:POSEARCHAMOUNT");
      })
      .choose("?LOC:POSEARCHTYPE", "Issue Date")
      .key("?LOC:POSEARCHDATE", Key::F2)  // the calendar beside the date
      .choose_date(80010)
      .press("?POSEARCHBUTTON")
      .then([](Window& w) { EXPECT_EQ(highlighted(w, POs, 2), "PO-1005"); })
      .press("?Cancel");
  run();
  script.verify_done();
}

// "100" is no invoice number of the file, which the file search matches exactly; the rows
// in memory match by the beginning, from the row after the highlighted one round.
TEST_F(HistoryListsTest, LoadedInvoicesAreSearchedByPrefixInMemory) {
  add_invoice(1, "1005", "O", [] { API.ApprovedAmount = std::string_view("75.00"); });
  add_invoice(2, "200", "O", [] { API.Description = "Framing LUMBER"; });
  add_invoice(3, "1001", "O");
  ASSERT_TRUE(read_vendor(7));
  klvap::vendor_form::Form form;
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .type("?SEARCHTEXT", "100")
      .answer("&OK", "No invoices found within selected search criteria.")
      .then([&](Window& w) {
        EXPECT_EQ(highlighted(w, Invoices, 3), "1005");
        form.Invoices.SetFileLoaded();
      })
      .type("?SEARCHTEXT", "100")
      .then([](Window& w) { EXPECT_EQ(highlighted(w, Invoices, 3), "1001"); })
      .type("?SEARCHTEXT", "100")
      .then([](Window& w) { EXPECT_EQ(highlighted(w, Invoices, 3), "1005"); })
      .choose("?SEARCHTYPE", "Description")
      .type("?SEARCHTEXT", "lumber")
      .then([](Window& w) { EXPECT_EQ(highlighted(w, Invoices, 3), "200"); })
      .choose("?SEARCHTYPE", "Amount")
      .type("?SEARCHAMOUNT", "-75.00")
      .then([](Window& w) {
        EXPECT_EQ(highlighted(w, Invoices, 3), "1005");
        EXPECT_EQ(focused(w), "?SEARCHAMOUNT");
      })
      .type("?SEARCHAMOUNT", "12.00")
      .answer("&OK", "No invoices found within selected search criteria.")
      .press("?Cancel");
  GLOBALREQUEST = ChangeRecord;
  form.Run();
  script.verify_done();
}

// Two invoices of 80000 and one of 80001: "Search" steps through the results and wraps; a
// spin step, a date key or another date picked drops them, so that "Search" looks for
// the new date.
TEST_F(HistoryListsTest, SearchDateChangesStartANewSearch) {
  add_invoice(1, "A", "O", [] { API.InvoiceDate = 80000; });
  add_invoice(2, "B", "O", [] { API.InvoiceDate = 80000; });
  add_invoice(3, "C", "O", [] { API.InvoiceDate = 80001; });
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .press("?SEARCH")  // nothing to look for: no message
      .choose("?SEARCHTYPE", "Invoice Date")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?POPCALENDAR:SEARCHDATE").visible());
        EXPECT_FALSE(w.control("?SEARCHTEXT").visible());
      })
      .type("?SEARCHDATE", date_text(80000))
      .then([](Window& w) { EXPECT_EQ(highlighted(w, Invoices, 3), "A"); })
      .press("?SEARCH")
      .then([](Window& w) { EXPECT_EQ(highlighted(w, Invoices, 3), "B"); })
      .press("?SEARCH")
      .then([](Window& w) { EXPECT_EQ(highlighted(w, Invoices, 3), "A"); })
      .key("?SEARCHDATE", Key::Up)  // spin to 80001
      .press("?SEARCH")
      .then([](Window& w) { EXPECT_EQ(highlighted(w, Invoices, 3), "C"); })
      .key("?SEARCHDATE", Key::KeypadMinus)  // date key: back to 80000
      .press("?SEARCH")
      .then([](Window& w) { EXPECT_EQ(highlighted(w, Invoices, 3), "A"); })
      // The calendar button shows the next result before the calendar opens.
      .press("?POPCALENDAR:SEARCHDATE")
      .choose_date(80001)
      .then([](Window& w) {
        EXPECT_EQ(highlighted(w, Invoices, 3), "B");
        EXPECT_EQ(klv::rt::clip(w.control("?SEARCHDATE").shown()), date_text(80001));
      })
      .press("?SEARCH")
      .then([](Window& w) { EXPECT_EQ(highlighted(w, Invoices, 3), "C"); })
      .press("?Cancel");
  run();
  script.verify_done();
}

TEST_F(HistoryListsTest, DistributionAndPurchaseOrderRecordCounts) {
  GLO::RecordCounts = 1;
  add_invoice(1, "A", "P");
  add_invoice(2, "B", "P");
  add_payment(1, 500, "1001", 80000);
  add_payment(2, 500, "1001", 80000);
  add_payment(1, 501, "1002", 80010);
  add_po(1, "P-1", 80000, "", "1.00", "0.00");
  add_po(2, "P-2", 80010, "", "1.00", "0.00");
  add_po(3, "P-3", 80020, "", "1.00", "0.00");
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .choose("?INVOICESHEET", 4)
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?DISTRIBUTIONCOUNT").visible());
        EXPECT_EQ(klv::rt::clip(w.control("?DISTRIBUTIONCOUNT").shown()), "1 Record");  // check 1002
      })
      .select_row("?PAYMENTLIST", 2)
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?DISTRIBUTIONCOUNT").shown()), "2 Records"); })
      .choose("?INVOICESHEET", 1)
      .then([](Window& w) { EXPECT_FALSE(w.control("?DISTRIBUTIONCOUNT").visible()); })
      .choose("?CURRENTTAB", 7)
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?LOC:RecordCountDisplayPO").visible());
        EXPECT_EQ(klv::rt::clip(w.control("?LOC:RecordCountDisplayPO").shown()), "3 Records");
      })
      .press("?Cancel");
  run();
  script.verify_done();
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_HistoryLists_test
