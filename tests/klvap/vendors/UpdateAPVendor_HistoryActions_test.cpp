// The vendor form's buttons under the invoice and purchase order history: holds, lien
// waivers, voids, payment selection, the viewers and the rights that guard them.
#include <gtest/gtest.h>

#include <string>

#include "klvdata/files/POMASTER.hpp"
#include "platform/rt/text.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_HistoryActions_test {

namespace {

using namespace hbtest;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;

const std::string Bullet = "\r\n\x95  ";

std::string focused(Window& w) { return w.focus() ? w.focus()->equate() : std::string(); }

TEST_F(HistoryButtonsTest, HoldIsPlacedWithItsReasonReleasedKeepingItAndNotOfferedTwice) {
  invoice(1, "A-1", "O");
  on_invoice("A-1", [](ScriptDriver& s) {
    s.press("?PLACEHOLD")
        .expect_window("Placing a Payment Hold")
        .type("?HoldReason", "disputed")
        .press("?PlaceHold")
        .then([](Window& w) { EXPECT_EQ(focused(w), "?OK"); });
  });
  EXPECT_EQ(read_invoice(1).HoldPayment, 1);
  EXPECT_EQ(clip(read_invoice(1).HoldReason), "Disputed");

  // Already on hold: no dialog, nothing written, the focus still goes to OK.
  on_invoice("A-1", [](ScriptDriver& s) {
    s.press("?PLACEHOLD").then([](Window& w) {
      EXPECT_EQ(w.title.rfind("Changing a Vendor", 0), 0u) << w.title;
      EXPECT_EQ(focused(w), "?OK");
    });
  });
  EXPECT_EQ(clip(read_invoice(1).HoldReason), "Disputed");

  on_invoice("A-1", [](ScriptDriver& s) {
    s.press("?RELEASEHOLD").then([](Window& w) { EXPECT_EQ(focused(w), "?OK"); });
  });
  EXPECT_EQ(read_invoice(1).HoldPayment, 0);
  EXPECT_EQ(clip(read_invoice(1).HoldReason), "Disputed");
}

// A user who may not change vendors sees the vendor only; releasing a hold is refused as
// placing one is.
TEST_F(HistoryButtonsTest, ReleaseHoldNeedsTheRightToChangeVendors) {
  invoice(1, "A-1", "O", [] {
    API.HoldPayment = 1;
    API.HoldReason = "Disputed";
  });
  USR.UserID = "V2U";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.MayChangeVendors = 0;
  ASSERT_EQ(USERFILE.put(), 0);
  on_invoice("A-1", [](ScriptDriver& s) {
    s.press("?RELEASEHOLD")
        .answer("&OK", "You do not have the rights to change vendors.")
        .then([](Window& w) { EXPECT_EQ(focused(w), "?OK"); });
  });
  EXPECT_EQ(read_invoice(1).HoldPayment, 1);
}

TEST_F(HistoryButtonsTest, LienWaiverNeedsAPaidInvoiceWithACheckNumber) {
  invoice(1, "A-1", "O", [] { API.CheckNo = "1001"; });
  invoice(2, "A-2", "P");
  Fake waivers("LimitLienWaivers");
  on_invoice("A-1", [](ScriptDriver& s) {
    s.press("?PRINTLIENWAIVER").answer("&OK", "The highlighted invoice has not been paid,|so no Lien Waiver can be printed");
  });
  on_invoice("A-2", [](ScriptDriver& s) {
    s.press("?PRINTLIENWAIVER")
        .answer("&OK", "There is no check number associated with the highlighted|invoice, so no Lien Waiver can be printed");
  });
  EXPECT_EQ(messages.at(0).title, "Check Number Missing");
  EXPECT_TRUE(waivers.calls.empty());
  APLIEN.clear();
  APLIEN.set(APLIEN.KeyRecordID);
  EXPECT_NE(APLIEN.next(), 0) << "no waiver is created";
}

TEST_F(HistoryButtonsTest, LienWaiverIsCreatedPerPaymentOnceAndFoundByItsCheckAfterwards) {
  invoice(3, "A-3", "P", [] {
    API.CheckNo = "1001";
    API.CostCode = "03-100";
  });
  payment(1, 3, "1001", "200.00");
  payment(2, 3, "1002", "300.00", 8);
  APIP.RetentionPaid = std::string_view("25.00");  // the second check releases retention too
  ASSERT_EQ(APINVPMT.put(), 0);
  Fake waivers("LimitLienWaivers");
  on_invoice("A-3", [](ScriptDriver& s) {
    s.press("?PRINTLIENWAIVER").answer("&Yes", "A lien waiver has not been created for the highlighted|invoice");
  });
  struct Row {
    klv::rt::ULong id;
    std::string check, amount, co_payee;
  };
  std::vector<Row> rows;
  APLIEN.clear();
  APLIEN.set(APLIEN.KeyRecordID);
  while (APLIEN.next() == 0) {
    EXPECT_EQ(APLW.VendorID, 7u);
    EXPECT_EQ(clip(APLW.CostCode), "03-100");
    EXPECT_EQ(clip(APLW.JobID), "J-100");
    EXPECT_EQ(APLW.CheckDate, APLW.CutoffDate);
    rows.push_back({APLW.RecordID, clip(APLW.CheckNumber), APLW.Amount.to_string(), clip(APLW.CoPayee)});
  }
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].check, "1001");
  EXPECT_EQ(rows[0].amount, "200");
  EXPECT_EQ(rows[0].co_payee, "");
  EXPECT_EQ(rows[1].check, "1002");
  EXPECT_EQ(rows[1].amount, "325");  // what the check paid, the retention released included
  EXPECT_EQ(rows[1].co_payee, "Second Bank");
  // The window opens on the last waiver created; the limit is set back afterwards.
  ASSERT_EQ(waivers.calls.size(), 1u);
  EXPECT_EQ(waivers.calls[0].report_limit, static_cast<klv::rt::Long>(rows[1].id));
  EXPECT_EQ(GLOBALREPORTLIMIT, 0);

  // A second press asks nothing and opens the waiver of the invoice's check.
  on_invoice("A-3", [](ScriptDriver& s) { s.press("?PRINTLIENWAIVER"); });
  ASSERT_EQ(waivers.calls.size(), 2u);
  EXPECT_EQ(waivers.calls[1].report_limit, static_cast<klv::rt::Long>(rows[0].id));
  APLIEN.clear();
  APLIEN.set(APLIEN.KeyRecordID);
  int count = 0;
  while (APLIEN.next() == 0) ++count;
  EXPECT_EQ(count, 2);
}

TEST_F(HistoryButtonsTest, VoidInvoiceListsEveryReasonUnderTheRightHeading) {
  invoice(1, "A-1", "P", [] { API.Payments = std::string_view("1234.50"); });
  invoice(2, "A-2", "R");
  invoice(3, "A-3", "O", [] {
    API.PendingPayments = std::string_view("10.00");
    API.RetentionBillingsApplied = std::string_view("20.00");
    API.RetentionToBePosted = std::string_view("30.00");
  });
  Fake voids("BrowseAPInvoiceVoid");
  struct Case {
    const char* invoice;
    std::string text;
  };
  const Case cases[] = {
      {"A-1", "The selected invoice cannot be auto-voided for the following reasons:\r\n" + Bullet +
                  "Paid invoices cannot be auto-voided." + Bullet +
                  "Invoices with payments applied cannot be auto-voided. This invoice has $1,234.50 of payments "
                  "applied."},
      {"A-2", "The selected invoice cannot be auto-voided for the following reason:\r\n" + Bullet +
                  "Invoices currently being selected for payment cannot be auto-voided."},
      {"A-3", "The selected invoice cannot be auto-voided for the following reasons:\r\n" + Bullet +
                  "Invoices with pending payments cannot be auto-voided. This invoice has $10.00 of pending "
                  "payments." +
                  Bullet +
                  "Invoices with retention billings applied cannot be auto-voided. This invoice has $20.00 of "
                  "retention billings applied." +
                  Bullet +
                  "Invoices with retention payments to be posted cannot be auto-voided. This invoice has $30.00 of "
                  "retention payments to be posted."},
  };
  for (const auto& c : cases) {
    on_invoice(c.invoice, [](ScriptDriver& s) { s.press("?VOIDINVOICE").answer("&OK"); });
    ASSERT_EQ(messages.size(), 1u) << c.invoice;
    EXPECT_EQ(messages[0].text, c.text) << c.invoice;
    EXPECT_EQ(messages[0].title, "Invoice Cannot Be Auto-Voided");
  }
  EXPECT_TRUE(voids.calls.empty());
}

TEST_F(HistoryButtonsTest, VoidInvoiceOfAnOpenInvoiceOpensTheVoidWindowAndReloads) {
  invoice(4, "A-4", "O");
  Fake voids("BrowseAPInvoiceVoid");
  klvap::Link("BrowseAPInvoiceVoid", [&] {
    voids.calls.push_back({GLOBALREPORTLIMIT, {}, {}});
    // The void window writes the invoice; the list shows it once the window closes.
    APINV.clear();
    API.InvoiceID = 4;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    API.InvoiceNo = "A-4 VOID";
    ASSERT_EQ(APINV.put(), 0);
  });
  on_invoice("A-4", [](ScriptDriver& s) {
    s.press("?VOIDINVOICE").then([](Window& w) { EXPECT_GT(w.control("?BROWSE:2").find_row("A-4 VOID"), 0); });
  });
  ASSERT_EQ(voids.calls.size(), 1u);
  EXPECT_EQ(voids.calls[0].report_limit, 4);
  EXPECT_EQ(GLOBALREPORTLIMIT, 0);
}

TEST_F(HistoryButtonsTest, VoidCheckStartsForAnyInvoiceWithACheckNumber) {
  invoice(1, "A-1", "O", [] { API.CheckNo = "1042"; });
  invoice(2, "A-2", "P");
  {
    Fake checks("BrowseAPVoid");
    on_invoice("A-1", [](ScriptDriver& s) { s.press("?VOIDCHECK"); });
    on_invoice("A-2", [](ScriptDriver& s) {
      s.press("?VOIDCHECK").answer("&OK", "There is no check number associated with the highlighted|invoice, so no check void is possible.");
    });
    ASSERT_EQ(checks.calls.size(), 1u);
    EXPECT_EQ(checks.calls[0].report_limit, 1042);
    EXPECT_EQ(checks.calls[0].job, "7");
    EXPECT_EQ(GLOBALREPORTLIMIT, 0);
  }
  // Without the check void window the user is told where it would have opened.
  on_invoice("A-1", [](ScriptDriver& s) { s.press("?VOIDCHECK").answer("&OK", "not available in this version"); });
  EXPECT_EQ(GLOBALREPORTLIMIT, 0);
}

TEST_F(HistoryButtonsTest, SelectForPaymentRefusesPaidAsksForSelectedAndPreselectsOpen) {
  invoice(1, "A-1", "P");
  invoice(2, "A-2", "O", [] { API.PendingPayments = std::string_view("100.00"); });
  invoice(5, "A-5", "O");
  Fake print("CheckOptions");
  Fake select("APPaySelect");
  on_invoice("A-1", [](ScriptDriver& s) { s.press("?SELECTFORPAYMENT").answer("&OK", "This invoice has already been paid."); });
  on_invoice("A-2", [](ScriptDriver& s) {
    s.press("?SELECTFORPAYMENT").answer("&No", "This invoice has already been selected for payment.|Would you like to print checks now?");
  });
  EXPECT_TRUE(print.calls.empty());
  on_invoice("A-2", [](ScriptDriver& s) { s.press("?SELECTFORPAYMENT").answer("&Yes"); });
  EXPECT_EQ(print.calls.size(), 1u);
  EXPECT_TRUE(select.calls.empty());

  on_invoice("A-5", [](ScriptDriver& s) { s.press("?SELECTFORPAYMENT"); });
  ASSERT_EQ(select.calls.size(), 1u);
  EXPECT_EQ(select.calls[0].decimal, "5.12");
  EXPECT_TRUE(DECIMALVARIABLE.is_zero());
}

TEST_F(HistoryButtonsTest, GuardedButtonsRefuseAUserWithoutTheRight) {
  invoice(1, "A-1", "P", [] { API.CheckNo = "1001"; });
  struct Case {
    const char* button;
    klv::rt::Byte USERFILE_Record::*right;
    const char* action;
    const char* window;
  };
  const Case cases[] = {
      {"?PRINTLIENWAIVER", &USERFILE_Record::MayPrintLienWaivers, "Lien Waiver Printing.", "LimitLienWaivers"},
      {"?VOIDCHECK", &USERFILE_Record::MayVoidChecks, "Automatic Check Voiding.", "BrowseAPVoid"},
      {"?VOIDINVOICE", &USERFILE_Record::MayVoidInvoices, "Automatic Invoice Voiding.", "BrowseAPInvoiceVoid"},
      {"?SELECTFORPAYMENT", &USERFILE_Record::MaySelectPayments, "Invoice Payment Selection.", "APPaySelect"},
  };
  for (const auto& c : cases) {
    USR.UserID = "V2U";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.*c.right = 0;
    ASSERT_EQ(USERFILE.put(), 0);
    Fake opened(c.window);
    const std::string button = c.button;
    on_invoice("A-1", [&](ScriptDriver& s) { s.press(button).answer("&OK"); });
    ASSERT_EQ(messages.size(), 1u) << c.button;
    EXPECT_EQ(messages[0].text, std::string("User Pat Jones is not allowed to access |") + c.action);
    EXPECT_EQ(messages[0].title, "Insufficient Access Level");
    EXPECT_TRUE(opened.calls.empty()) << c.button;
  }
}

TEST_F(HistoryButtonsTest, DoubleClickOnTheInvoiceListViewsTheInvoiceAndRefreshesItsRow) {
  invoice(1, "A-1", "O", [] { API.Description = "Lumber"; });
  on_invoice("A-1", [](ScriptDriver& s) {
    s.double_click("?BROWSE:2", "A-1")
        .expect_window("View Posted Invoice")
        .then([](Window& w) {
          EXPECT_EQ(clip(w.control("?API:Description").shown()), "Lumber");
          // Changed elsewhere while the viewer is open: the list's row follows.
          APINV.clear();
          API.InvoiceID = 1;
          ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
          API.Description = "Lumber and nails";
          ASSERT_EQ(APINV.put(), 0);
        })
        .press("?Close")
        .then([](Window& w) {
          auto& list = w.control("?BROWSE:2");
          EXPECT_NE(list.row_text(list.selected).find("Lumber and nails"), std::string::npos);
          EXPECT_EQ(BADTYPE, "");
        });
  });

  // Opened from invoice entry, the double click does nothing.
  REPORTFILTER = "Invoice Entry";
  on_invoice("A-1", [](ScriptDriver& s) {
    s.double_click("?BROWSE:2", "A-1").then([](Window& w) { EXPECT_EQ(w.title.rfind("Changing a Vendor", 0), 0u) << w.title; });
  });
}

TEST_F(HistoryButtonsTest, DoubleClickOnPaymentsAndPurchaseOrdersOpensTheirViewers) {
  invoice(1, "A-1", "P", [] { API.CheckNo = "1001"; });
  payment(1, 1, "1001", "500.00");
  POMASTER.clear();
  POM.POID = 3;
  POM.VendorID = 7;
  POM.PONumber = "PO-3";
  ASSERT_EQ(POMASTER.add(), 0);
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver s;
  s.choose("?CURRENTTAB", 6)
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?VIEWINVOICEPAYMENTSTAB").visible());
        EXPECT_TRUE(w.control("?SENDTO").visible());
      })
      .choose("?INVOICESHEET", 4)
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?VIEWINVOICEPAYMENTSTAB").visible());
        EXPECT_FALSE(w.control("?VIEWINVOICE").visible());
        EXPECT_FALSE(w.control("?SENDTO").visible());  // the invoice list's export goes with the list
      })
      .double_click("?PAYMENTDISTRIBUTIONLIST", 1)
      .expect_window("View Posted Invoice")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?API:InvoiceNo").shown()), "A-1"); })
      .press("?Close")
      .choose("?CURRENTTAB", 7)
      .double_click("?POLIST", "PO-3")
      .expect_window("View Purchase Order")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?POM:PONumber").shown()), "PO-3"); })
      .press("?Close")
      .press("?Cancel");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  s.verify_done();
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_HistoryActions_test
