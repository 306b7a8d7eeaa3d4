// The trade invoice form driven through the script driver: opening in each mode, the
// vendor, invoice number, job and pay type commands, the spreads, the save's stops in order
// and what the save writes.
#include "klvap/invoices/UpdateAPInv.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "invoice_form_fixture.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/ui/window.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_UpdateAPInv_test {

namespace {

using namespace invtest;
using klv::ui::Window;
namespace MOD = klvap::invoices::MOD;

class UpdateAPInvTest : public InvoiceFormTest {};

TEST_F(UpdateAPInvTest, NewInvoiceIsPrimedFromTheBatchAndTheCarriedValues) {
  MOD::LastJobID = "120000";
  MOD::LastJobName = "Main Street Office";
  MOD::LastInvoiceDate = klv::rt::date(1, 20, 2025);
  MOD::LastVendorID = 7;
  batch_in_buffer();
  BoxDriver script;
  klv::rt::ULong id = 0;
  script
      .then([&](Window& w) {
        EXPECT_EQ(w.title, "Adding a Trade Invoice in Batch (3) Week 5");
        id = APIB.InvoiceID;
        EXPECT_NE(id, 0u);
        EXPECT_EQ(clip(APIB.BatchNo), "3");
        EXPECT_EQ(clip(APIB.Type), "T");
        EXPECT_EQ(clip(APIB.JobID), "120000");
        EXPECT_EQ(APIB.InvoiceDate, klv::rt::date(1, 20, 2025));
        EXPECT_EQ(APIB.VendorID, 7u);  // the last vendor, with its defaults
        EXPECT_EQ(clip(APIB.Terms), "Net 30");
        EXPECT_EQ(APIB.DueDate, klv::rt::date(2, 19, 2025));
        EXPECT_EQ(clip(w.control("?LOC:JOBNAME").shown()), "Main Street Office");
        EXPECT_NE(w.control("?HEADERGROUP").text.find("(Proof Reference #" + std::to_string(id) + ")"),
                  std::string::npos);
        // An attachment added meanwhile.
        IMAGES.clear();
        IMG.Type = "APInvB";
        IMG.NumericID = id;
        IMG.Caption = "Scan";
        ASSERT_EQ(IMAGES.add(), 0);
      })
      .press("?CANCEL");
  EXPECT_EQ(run_form(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_FALSE(read_invoice(id));  // nothing written
  EXPECT_EQ(IMAGES.records(), 0);  // and the unsaved invoice's attachment is gone
}

TEST_F(UpdateAPInvTest, StrayLinesUnderTheNewNumberAreDeleted) {
  // A line left by an entry that was never saved, under the number the next insert takes.
  const auto next = add_invoice(7, "X", {});
  ASSERT_TRUE(read_invoice(next));
  ASSERT_EQ(APINVB.remove(), 0);
  add_line(next, {"25.00"});
  batch_in_buffer();
  BoxDriver script;
  script
      .then([&](Window& w) {
        ASSERT_EQ(APIB.InvoiceID, next);
        EXPECT_TRUE(lines_of(next).empty());
        EXPECT_EQ(w.control("?LINEITEMTAB").font_weight, 400);
      })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

TEST_F(UpdateAPInvTest, AVendorNumberOrAnActiveNameStartResolvesTheVendor) {
  batch_in_buffer();
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "acme")
      .then([](Window& w) {
        EXPECT_EQ(APIB.VendorID, 7u);
        EXPECT_EQ(clip(w.control("?ENTEREDVENDOR").shown()), "7");
        EXPECT_EQ(clip(APIB.APAccount), "2000");
      })
      .type("?ENTEREDVENDOR", "8")
      .then([](Window&) { EXPECT_EQ(APIB.VendorID, 8u); })
      // Two names start so: the name list takes the focus for a choice.
      .type("?ENTEREDVENDOR", "BETA")
      .then([](Window& w) {
        EXPECT_EQ(APIB.VendorID, 9u);  // the first by name: Beta Lighting
        EXPECT_EQ(w.focus()->equate(), "?LOCALVENDORNAME");
      })
      // Only an inactive vendor starts so: the picker opens; closed, the entry keeps the focus.
      .type("?ENTEREDVENDOR", "ZETA")
      .expect_window("Accounts Payable Vendors")
      .close_window()
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?ENTEREDVENDOR"); })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

// Whichever way the vendor is chosen (its number, a name start that one or several vendors
// have, the name list, the picker), the vendor's defaults fill the form: address, terms,
// A/P account and due date.
TEST_F(UpdateAPInvTest, EveryWayOfChoosingTheVendorFillsItsDefaults) {
  auto defaults = [](klv::rt::ULong id, const char* phone, const char* terms, int days, const char* account) {
    APVENDOR.clear();
    APV.VendorID = id;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APV.Phone = phone;
    APV.DueTerms = terms;
    APV.DueDays = static_cast<klv::rt::Byte>(days);
    APV.APAccount = account;
    ASSERT_EQ(APVENDOR.put(), 0);
  };
  defaults(8, "555-0108", "Net 10", 10, "2020");
  defaults(9, "555-0109", "Net 15", 15, "2010");
  struct Way {
    const char* name;
    std::function<void(BoxDriver&)> choose;
    klv::rt::ULong vendor;
  };
  const Way ways[] = {
      {"its number", [](BoxDriver& s) { s.type("?ENTEREDVENDOR", "9"); }, 9},
      {"a name start of one vendor", [](BoxDriver& s) { s.type("?ENTEREDVENDOR", "beta lu"); }, 8},
      // The number entry is read-only: what is typed there goes on in the vendor entry.
      {"a name start typed into the number entry",
       [](BoxDriver& s) {
         s.focus("?APIB:VENDORID")
             .keys("?APIB:VENDORID", "b")
             .then([](Window& w) {
               EXPECT_EQ(w.focus()->equate(), "?ENTEREDVENDOR");
               EXPECT_EQ(clip(w.control("?ENTEREDVENDOR").screen), "B");
             })
             .keys("?ENTEREDVENDOR", "eta lu")
             .key("?ENTEREDVENDOR", klv::ui::Key::Tab);
       },
       8},
      {"a number typed into the number entry",
       [](BoxDriver& s) {
         s.focus("?APIB:VENDORID").keys("?APIB:VENDORID", "9").key("?ENTEREDVENDOR", klv::ui::Key::Tab);
       },
       9},
      {"a name start of several: the first by name, the list opened",
       [](BoxDriver& s) {
         s.type("?ENTEREDVENDOR", "beta").then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?LOCALVENDORNAME"); });
       },
       9},
      {"a name start of several, then another from the list",
       [](BoxDriver& s) { s.type("?ENTEREDVENDOR", "beta").choose("?LOCALVENDORNAME", "Beta Lumber"); }, 8},
      {"the name list", [](BoxDriver& s) { s.choose("?LOCALVENDORNAME", "Beta Lighting"); }, 9},
      {"the picker",
       [](BoxDriver& s) {
         s.press("?CALLLOOKUP")
             .expect_window("Accounts Payable Vendors")
             .select_row("?BROWSE:1", "Beta Lumber")
             .press("?SELECT");
       },
       8},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    MOD::LastVendorID = 0;
    batch_in_buffer();
    BoxDriver script;
    way.choose(script);
    script
        .then([&](Window& w) {
          EXPECT_EQ(APIB.VendorID, way.vendor);
          EXPECT_EQ(clip(w.control("?ENTEREDVENDOR").shown()), std::to_string(way.vendor));
          EXPECT_EQ(clip(APIB.Terms), way.vendor == 8 ? "Net 10" : "Net 15");
          EXPECT_EQ(clip(APIB.APAccount), way.vendor == 8 ? "2020" : "2010");
          EXPECT_EQ(APIB.DueDate, APIB.InvoiceDate + (way.vendor == 8 ? 10 : 15));
          // The vendor box (the company shows phone, fax and contact).
          EXPECT_EQ(clip(w.control("?VLINE1").shown()), way.vendor == 8 ? "555-0108" : "555-0109");
        })
        .press("?CANCEL");
    run_form(InsertRecord);
    script.verify_done();
  }
}

// The vendor box shows the address whole: a street of the field's 50 characters and the
// longest town line (it cut both at 40: "12345 Northwest Industrial Parkway Suite" without
// the suite's number).
TEST_F(UpdateAPInvTest, TheVendorBoxShowsTheWholeAddress) {
  edit_systems([](auto& s) { s.ShowVendorAddress = 1; });
  const std::string street = "12345 Northwest Industrial Parkway Suite 1400 West";
  const std::string city = "Wilsonville-Westbrook Junction";
  ASSERT_EQ(street.size(), 50u);
  ASSERT_EQ(city.size(), 30u);
  APVENDOR.clear();
  APV.VendorID = 8;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Address = street;
  APV.Address2 = "";
  APV.City = city;
  APV.State = "OR";
  APV.Zip = "97070-1234";
  ASSERT_EQ(APVENDOR.put(), 0);
  MOD::LastVendorID = 0;
  batch_in_buffer();
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "8")
      .then([&](Window& w) {
        EXPECT_EQ(clip(w.control("?VLINE1").shown()), street);
        EXPECT_EQ(clip(w.control("?VLINE2").shown()), city + ", OR  97070-1234");
      })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

TEST_F(UpdateAPInvTest, DuplicateInvoiceNumbersAreQuestioned) {
  edit_systems([](auto& s) { s.CheckDuplicateInvoiceNo = 1; });
  APINV.clear();
  API.InvoiceID = 500;
  API.VendorID = 7;
  API.InvoiceNo = "P-1";
  API.InvoiceDate = klv::rt::date(12, 3, 2024);
  ASSERT_EQ(APINV.add(), 0);
  add_invoice(7, "U-1", {{"10.00"}});
  batch_in_buffer();
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "7")
      .type("?APIB:INVOICENO", "P-1")
      .answer("&No", "has already been entered.  The invoice was dated 12/03/24.")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APIB:INVOICENO"); })
      .type("?APIB:INVOICENO", "U-1")
      .answer("&Yes", "has already been entered in an existing unposted batch.|The invoice was dated 01/15/25.")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APIB:JOBID"); })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
  ASSERT_EQ(script.boxes.size(), 2u);
  EXPECT_EQ(script.boxes[0].title, "Duplicate Invoice Warning");
  EXPECT_EQ(script.boxes[0].text,
            "Invoice Number P-1 from Vendor 7|has already been entered.  The invoice was dated 12/03/24.||Would you "
            "like to keep this invoice number?");
}

// A number is the same number without its blanks at either end and in any letter case, as
// the invoice import finds its duplicates; another vendor's number or a longer one is not.
TEST_F(UpdateAPInvTest, DuplicateInvoiceNumbersAreFoundWithoutTheirBlanksOrLetterCase) {
  edit_systems([](auto& s) { s.CheckDuplicateInvoiceNo = 1; });
  APINV.clear();
  API.InvoiceID = 500;
  API.VendorID = 7;
  API.InvoiceNo = "INV-7";
  API.InvoiceDate = klv::rt::date(12, 3, 2024);
  ASSERT_EQ(APINV.add(), 0);
  add_invoice(7, "Inv-9", {{"10.00"}});
  add_invoice(8, "INV-8", {{"10.00"}});
  struct Case {
    const char* typed;
    const char* warning;  // the box's words, or none
  };
  const Case cases[] = {
      {"inv-7", "Invoice Number inv-7 from Vendor 7|has already been entered.  The invoice was dated 12/03/24."},
      {" inv-7", "has already been entered.  The invoice was dated 12/03/24."},
      {"iNV-9", "Invoice Number iNV-9 from Vendor 7|has already been entered in an existing unposted batch.|The "
                "invoice was dated 01/15/25."},
      {" INV-9", "has already been entered in an existing unposted batch."},
      {"INV-70", nullptr},
      {"INV-8", nullptr},  // vendor 8's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    batch_in_buffer();
    BoxDriver script;
    script.type("?ENTEREDVENDOR", "7").type("?APIB:INVOICENO", c.typed);
    if (c.warning) script.answer("&No", c.warning);
    script.press("?CANCEL");
    run_form(InsertRecord);
    script.verify_done();
    ASSERT_EQ(script.boxes.size(), c.warning ? 1u : 0u);
    if (c.warning) {
      EXPECT_EQ(script.boxes[0].title, "Duplicate Invoice Warning");
    }
  }
}

TEST_F(UpdateAPInvTest, JobEntryIsCompletedAndClosedOrInactiveJobsAreRefused) {
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "12")  // filled up to the job id length
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.JobID), "120000");
        EXPECT_EQ(clip(w.control("?LOC:JOBNAME").shown()), "Main Street Office");
      })
      .type("?APIB:JOBID", "130000")
      .answer("&OK", "Job 130000 is closed to new transactions,|please select a different Job ID.")
      .then([](Window&) { EXPECT_EQ(clip(APIB.JobID), ""); })
      .type("?APIB:JOBID", "140000")
      .answer("&No", "has been marked 'Inactive'")
      .then([](Window&) {
        EXPECT_EQ(clip(APIB.JobID), "");
        EXPECT_EQ(MOD::InactiveJobOK, 0);
      })
      .type("?APIB:JOBID", "140000")
      .answer("&Yes")
      .then([](Window&) {
        EXPECT_EQ(clip(APIB.JobID), "140000");
        EXPECT_EQ(MOD::InactiveJobOK, 1);
      })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

TEST_F(UpdateAPInvTest, SalesTaxIsSpreadOverTheTaxableLines) {
  const auto id = add_invoice(7, "T-1", {{"100.00", 1}, {"100.00", 1}, {"50.00", 0}, {"100.00", 1}});
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:TAX", "10.00")
      .then([&](Window&) {
        const auto l = lines_of(id);
        ASSERT_EQ(l.size(), 4u);
        EXPECT_EQ(money(l[0].TaxAmount), "3.33");
        EXPECT_EQ(money(l[1].TaxAmount), "3.33");
        EXPECT_EQ(money(l[2].TaxAmount), "0.00");
        EXPECT_EQ(money(l[3].TaxAmount), "3.34");
        EXPECT_EQ(money(l[3].TotalAmount), "103.34");
        EXPECT_EQ(money(APIB.ApprovedAmount), "360.00");
      })
      .type("?APIB:FREIGHT", "25.00")
      .answer("&OK", "None of the line items is subject to shipping charges,|Shipping amount will be reset to zero.")
      .then([](Window&) {
        EXPECT_EQ(money(APIB.Freight), "0.00");
        EXPECT_EQ(money(APIB.ApprovedAmount), "360.00");
      })
      .type("?APIB:TAX", "0")
      .then([&](Window&) {
        for (const auto& l : lines_of(id)) EXPECT_EQ(l.TotalAmount, l.Amount);
      })
      .press("?CANCEL");
  read_invoice(id);
  EXPECT_EQ(run_form(ChangeRecord), RequestCancelled);
  script.verify_done();
}

TEST_F(UpdateAPInvTest, UnderGSTAndPSTTheDistributedAmountCarriesBoth) {
  COUNTRY = "Canada";
  edit_systems([](auto& s) {
    s.VATaxPercent = 5;
    s.VATAbbreviation = "GST";
  });
  const auto id = add_invoice(7, "C-1", {{"100.00", 1}, {"100.00", 2}, {"100.00", 3}, {"100.00", 0}});
  ASSERT_TRUE(read_invoice(id));
  APIB.PSTPROVINCE = "ON";
  ASSERT_EQ(APINVB.put(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.then([](Window& w) {
          EXPECT_TRUE(w.control("?APIB:PSTAMOUNT").visible());
          EXPECT_FALSE(w.control("?APIB:TAX").visible());
          EXPECT_EQ(w.control("?APIB:TAX:PROMPT").text, "PST");
        })
      .press("?CALCTAX")
      .then([&](Window&) {
        EXPECT_EQ(money(APIB.VATAXAMOUNT), "10.00");  // 5 % of the GST lines (codes 1, 2)
        EXPECT_EQ(money(APIB.PSTAMOUNT), "16.00");    // 8 % of the PST lines (codes 1, 3)
        const auto l = lines_of(id);
        EXPECT_EQ(money(l[0].PSTAmount), "8.00");
        EXPECT_EQ(money(l[1].PSTAmount), "0.00");
        EXPECT_EQ(money(l[2].PSTAmount), "8.00");
        EXPECT_EQ(money(l[2].TotalAmount), "108.00");
        EXPECT_EQ(money(APIB.ApprovedAmount), "426.00");
      })
      .type("?APIB:INVOICENO", "C-1")
      .press("?OK");
  EXPECT_EQ(run_form(ChangeRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(money(APIB.ApprovedAmount), "426.00");  // the save's check keeps GST and PST in it
  EXPECT_EQ(money(APIB.PSTAMOUNT), "16.00");
}

TEST_F(UpdateAPInvTest, TheSaveStopsInItsOrder) {
  edit_systems([](auto& s) {
    s.WarnMissingInvoiceNo = 1;
    s.MaxInvoiceAmount = std::string_view("300.00");
  });
  batch_in_buffer();
  APB.WarnPrepaid = 1;
  ASSERT_EQ(APBATCH.put(), 0);
  BoxDriver script;
  script.press("?OK")  // 1. no vendor
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?ENTEREDVENDOR"); })
      .type("?ENTEREDVENDOR", "7")
      .press("?OK")  // 2. no line
      .answer("&OK", "This invoice cannot be saved with no line items entered.")
      .then([](Window&) {
        add_line(APIB.InvoiceID, {"150.00"});
        add_line(APIB.InvoiceID, {"150.00"});
        MOD::RecalcPending = 1;  // as the line form leaves it
      })
      .focus("?APIB:DESCRIPTION")
      .choose("?APIB:PREPAID", "Paid by Credit Card")
      .press("?OK")  // 3. prepaid
      .answer("&No", "This invoice has been flagged as having been pre-paid.")
      .press("?OK")
      .answer("&Yes")
      .answer("&No", "No invoice number has been entered.")  // 4. goes on
      .answer("Cancel", "which exceeds the Maximum Invoice Amount designated")  // 9. 300.00 is the maximum
      .press("?OK")
      .answer("&Yes")
      .answer("&No")
      .answer("&Continue");
  EXPECT_EQ(run_form(InsertRecord), RequestCompleted);
  script.verify_done();
  // The credit-card invoice is paid: its payment and each line's share.
  APINVB.clear();
  ASSERT_EQ(APINVB.set(APINVB.KeyInvoiceID), 0);
  ASSERT_EQ(APINVB.next(), 0);
  EXPECT_EQ(APIB.Prepaid, 2);
  EXPECT_EQ(clip(APIB.CheckNo), "Card");
  EXPECT_EQ(clip(APIB.CheckingAccount), "2100");
  EXPECT_EQ(clip(APIB.PayStatusFlag), "P");
  EXPECT_EQ(money(APIB.Payments), "300.00");
  EXPECT_EQ(APIB.DueDate, 0);
  APINVPMB.clear();
  APIPB.InvoiceID = APIB.InvoiceID;
  ASSERT_EQ(APINVPMB.set(APINVPMB.KeyInvoiceID, APINVPMB.KeyInvoiceID), 0);
  ASSERT_EQ(APINVPMB.next(), 0);
  EXPECT_EQ(APIPB.InvoiceID, APIB.InvoiceID);
  EXPECT_EQ(money(APIPB.AmountPaid), "300.00");
  for (const auto& l : lines_of(APIB.InvoiceID)) EXPECT_EQ(money(l.Payments), "150.00");
  EXPECT_EQ(APDETPMB.records(), 2);
}

// The batch posted or deleted at another station while the invoice was entered: the save
// reads the batch again and refuses, and no invoice is left in a batch that is gone.
TEST_F(UpdateAPInvTest, AnInvoiceIsNotSavedIntoABatchGoneMeanwhile) {
  batch_in_buffer();
  BoxDriver script;
  klv::rt::ULong id = 0;
  script.type("?ENTEREDVENDOR", "7")
      .type("?APIB:INVOICENO", "GONE-1")
      .then([&](Window&) {
        id = APIB.InvoiceID;
        add_line(id, {"40.00"});
        MOD::RecalcPending = 1;  // as the line form leaves it
        // Another station's posting removes the batch.
        const APBATCH_Record shown = APB;
        APBATCH.clear();
        APB.BatchID = 3;
        ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
        ASSERT_EQ(APBATCH.remove(), 0);
        APB = shown;
      })
      .focus("?APIB:DESCRIPTION")
      .press("?OK")
      .answer("&OK", "Batch 3 is no longer on file: it was posted or deleted at another station.|The invoice was not "
                     "saved.")
      .press("?CANCEL");
  run_form(InsertRecord);
  EXPECT_FALSE(read_invoice(id));
}

// The order the invoice links to deleted at another station while the invoice was entered:
// the save reads the order again under its lock and refuses.
TEST_F(UpdateAPInvTest, AnInvoiceIsNotSavedWithALinkToAnOrderGoneMeanwhile) {
  batch_in_buffer();
  BoxDriver script;
  klv::rt::ULong id = 0;
  script.type("?ENTEREDVENDOR", "7")
      .type("?APIB:INVOICENO", "PO-GONE-1")
      .then([&](Window&) {
        id = APIB.InvoiceID;
        add_line(id, {"40.00"});
        MOD::RecalcPending = 1;  // as the line form leaves it
        APIB.POID = 99;          // an order no longer on file
      })
      .focus("?APIB:DESCRIPTION")
      .press("?OK")
      .answer("&OK", "The purchase order this invoice reconciles is no longer on file: it was deleted at another "
                     "station.|The invoice was not saved.")
      .press("?CANCEL");
  run_form(InsertRecord);
  EXPECT_FALSE(read_invoice(id));
}

// The due date the terms give lies in the next century of the two-digit years the entry
// shows (12/31/45 + 30 days is 1/30/46, which the entry would read as 1946): the save
// keeps the date the terms gave.
TEST_F(UpdateAPInvTest, ADueDatePastTheEntrysCenturyWindowIsSavedAsComputed) {
  klv::rt::fix_clock(klv::rt::date(12, 1, 2026), 0);  // the window is 1946 .. 2045
  batch_in_buffer();
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "7")
      .type("?APIB:INVOICENO", "Y-45")
      .type("?APIB:INVOICEDATE", "12/31/2045")
      .then([](Window& w) {
        EXPECT_EQ(APIB.DueDate, klv::rt::date(1, 30, 2046));
        EXPECT_EQ(w.control("?APIB:DUEDATE").shown(), "1/30/46");
        add_line(APIB.InvoiceID, {"120.00"});
        MOD::RecalcPending = 1;  // as the line form leaves it
      })
      .focus("?APIB:DESCRIPTION")
      .press("?OK");
  EXPECT_EQ(run_form(InsertRecord), RequestCompleted);
  script.verify_done();
  APINVB.clear();
  ASSERT_EQ(APINVB.set(APINVB.KeyInvoiceID), 0);
  ASSERT_EQ(APINVB.next(), 0);
  EXPECT_EQ(APIB.InvoiceDate, klv::rt::date(12, 31, 2045));
  EXPECT_EQ(APIB.DueDate, klv::rt::date(1, 30, 2046));
}

// An amount wider than the message's picture is written in full, not as "#".
TEST_F(UpdateAPInvTest, TheMaximumAmountMessageWritesAWideTotalInFull) {
  edit_systems([](auto& s) { s.MaxInvoiceAmount = std::string_view("300.00"); });
  batch_in_buffer();
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "7")
      .type("?APIB:INVOICENO", "W-1")
      .then([](Window&) {
        add_line(APIB.InvoiceID, {"1234567890123.45"});
        MOD::RecalcPending = 1;  // as the line form leaves it
      })
      .focus("?APIB:DESCRIPTION")
      .press("?OK")
      .answer("Cancel", "This invoice has a total invoice amount of 1,234,567,890,123.45|which exceeds")
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

// The invoice number's entry stops at its 30 characters; a description pasted with an
// escape sequence loses the escape, and the form says so before it takes the text.
TEST_F(UpdateAPInvTest, EntriesStopAtTheFieldAndRemoveControlCharacters) {
  batch_in_buffer();
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "7")
      .type("?APIB:INVOICENO", std::string(10000, '7'))
      .then([](Window& w) { EXPECT_EQ(w.control("?APIB:INVOICENO").shown(), std::string(30, '7')); })
      .type("?APIB:DESCRIPTION", "Pipe\x1B[2J fittings\x07")
      .answer("&OK", "the control characters typed or pasted (ESC, BEL) cannot be stored and have been removed.")
      .then([](Window& w) {
        EXPECT_EQ(w.focus()->equate(), "?APIB:DESCRIPTION");
        EXPECT_EQ(w.control("?APIB:DESCRIPTION").shown(), "Pipe[2J fittings");
        add_line(APIB.InvoiceID, {"80.00"});
        MOD::RecalcPending = 1;
      })
      .press("?OK");
  EXPECT_EQ(run_form(InsertRecord), RequestCompleted);
  script.verify_done();
  APINVB.clear();
  ASSERT_EQ(APINVB.set(APINVB.KeyInvoiceID), 0);
  ASSERT_EQ(APINVB.next(), 0);
  EXPECT_EQ(clip(APIB.InvoiceNo), std::string(30, '7'));
  EXPECT_EQ(clip(APIB.Description), "Pipe[2J fittings");
}

TEST_F(UpdateAPInvTest, AZeroInvoiceContinuedBecomesAHandCheckInvoice) {
  batch_in_buffer();
  BoxDriver script;
  script.type("?ENTEREDVENDOR", "7")
      .type("?APIB:INVOICENO", "Z-1")
      .then([](Window&) { add_line(APIB.InvoiceID, {"0.00"}); })
      .press("?OK")
      .answer("&Continue", "This invoice has a total invoice amount of zero.");
  EXPECT_EQ(run_form(InsertRecord), RequestCompleted);
  script.verify_done();
  APINVB.clear();
  ASSERT_EQ(APINVB.set(APINVB.KeyInvoiceID), 0);
  ASSERT_EQ(APINVB.next(), 0);
  EXPECT_EQ(APIB.Prepaid, 1);
  EXPECT_EQ(clip(APIB.CheckingAccount), "1000");
  EXPECT_EQ(APIB.PaidDate, APIB.InvoiceDate);
  EXPECT_EQ(APINVPMB.records(), 1);
}

TEST_F(UpdateAPInvTest, TheInactiveJobOfTheLinesIsAskedAtTheSaveAndNoStops) {
  const auto id = add_invoice(7, "J-1", {{"40.00", 0, 0, "140000"}, {"60.00", 0, 0, "140000"}});
  batch_in_buffer();
  BoxDriver script;
  script.press("?OK")
      .answer("&No", "Job 140000 has been marked Inactive. Are you sure|you want to charge the invoice to this job?")
      .press("?OK")
      .answer("&Yes");
  read_invoice(id);
  EXPECT_EQ(run_form(ChangeRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(clip(APIB.JobID), "140000");  // the lines' one job became the default
}

TEST_F(UpdateAPInvTest, CancellingAChangeRestoresTheLines) {
  const auto id = add_invoice(7, "R-1", {{"10.00"}, {"20.00"}, {"30.00"}});
  const auto before = lines_of(id);
  batch_in_buffer();
  BoxDriver script;
  script
      .then([&](Window&) {
        // What the line form would do meanwhile: one line added, one deleted, one edited.
        add_line(id, {"99.00"});
        APDETB.clear();
        APDB.DetailID = before[0].DetailID;
        ASSERT_EQ(APDETB.get(APDETB.KeyDetailID), 0);
        ASSERT_EQ(APDETB.remove(), 0);
        APDETB.clear();
        APDB.DetailID = before[1].DetailID;
        ASSERT_EQ(APDETB.get(APDETB.KeyDetailID), 0);
        APDB.Amount = std::string_view("21.00");
        APDB.Description = "Edited";
        ASSERT_EQ(APDETB.put(), 0);
      })
      .press("?CANCEL");
  read_invoice(id);
  EXPECT_EQ(run_form(ChangeRecord), RequestCancelled);
  script.verify_done();
  const auto after = lines_of(id);
  ASSERT_EQ(after.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(after[i].DetailID, before[i].DetailID);
    EXPECT_EQ(money(after[i].Amount), money(before[i].Amount));
    EXPECT_EQ(clip(after[i].Description), clip(before[i].Description));
  }
}

TEST_F(UpdateAPInvTest, RepetitiveInsertPrimesTheNextInvoiceOfTheSameVendor) {
  GLO::LogUserActivity = 2;
  batch_in_buffer();
  APB.Reinsert = 1;
  ASSERT_EQ(APBATCH.put(), 0);
  BoxDriver script;
  klv::rt::ULong first = 0;
  script.type("?ENTEREDVENDOR", "8")
      .type("?APIB:INVOICENO", "R-1")
      .then([&](Window&) {
        first = APIB.InvoiceID;
        add_line(first, {"12.00"});
        MOD::RecalcPending = 1;
      })
      .focus("?APIB:DESCRIPTION")
      .press("?OK")
      .then([&](Window& w) {
        EXPECT_NE(APIB.InvoiceID, first);
        EXPECT_EQ(APIB.VendorID, 8u);
        EXPECT_EQ(clip(w.control("?ENTEREDVENDOR").shown()), "8");
        EXPECT_EQ(clip(APIB.InvoiceNo), "");
        EXPECT_NE(w.control("?HEADERGROUP").text.find("#" + std::to_string(APIB.InvoiceID) + ")"), std::string::npos);
      })
      .press("?CANCEL");
  EXPECT_EQ(run_form(InsertRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_invoice(first));
  EXPECT_EQ(clip(APIB.InvoiceNo), "R-1");
  EXPECT_EQ(money(APIB.ApprovedAmount), "12.00");
  EXPECT_EQ(MOD::LastVendorID, 0u);  // cleared when the form closes
  // One activity line for the invoice added; the next one, never saved, writes none.
  ASSERT_EQ(USERLOG.records(), 1);
  USERLOG.clear();
  ASSERT_EQ(USERLOG.set(), 0);
  ASSERT_EQ(USERLOG.next(), 0);
  EXPECT_EQ(clip(USL.Area), "AP Invoices");
  EXPECT_EQ(clip(USL.Text), "Added invoice #R-1 from vendor (8) Beta Lumber for $12.00");
}

TEST_F(UpdateAPInvTest, ANewDescriptionReachesTheLinesThatCarriedTheOldOne) {
  const auto id = add_invoice(7, "DS-1", {{"10.00"}, {"20.00"}});
  ASSERT_TRUE(read_invoice(id));
  APIB.Description = "Line 10.00";  // the first line's description
  ASSERT_EQ(APINVB.put(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:DESCRIPTION", "Concrete pour")
      .then([&](Window&) {
        const auto l = lines_of(id);
        EXPECT_EQ(clip(l[0].Description), "Concrete pour");
        EXPECT_EQ(clip(l[1].Description), "Line 20.00");
      })
      .press("?OK");
  read_invoice(id);
  EXPECT_EQ(run_form(ChangeRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(clip(lines_of(id)[0].Description), "Concrete pour");
}

TEST_F(UpdateAPInvTest, AChangedInvoiceShowsItsVendorsImportantNotesOnOpening) {
  const auto id = add_invoice(7, "VN-1", {{"10.00"}});
  NOTES.clear();
  NOTE.VendorID = 7;
  NOTE.Heading = "Call first";
  NOTE.Note = "Ask for Dana";
  NOTE.RemindFlags = "AB";
  ASSERT_EQ(NOTES.add(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.answer("&OK", "Call first|Ask for Dana").press("?CANCEL");
  read_invoice(id);
  run_form(ChangeRecord);
  script.verify_done();
  EXPECT_EQ(script.boxes[0].title, "Important Vendor Note");
}

TEST_F(UpdateAPInvTest, ALongVendorNoteIsBrokenEveryFiftyCharactersWithoutEmptyLinesAfterIt) {
  const auto id = add_invoice(7, "VN-2", {{"10.00"}});
  NOTES.clear();
  NOTE.VendorID = 7;
  NOTE.Heading = "Lien release";
  NOTE.Note = "No payment without the conditional lien release for the same period.";
  NOTE.RemindFlags = "A";
  ASSERT_EQ(NOTES.add(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.answer("&OK").press("?CANCEL");
  read_invoice(id);
  run_form(ChangeRecord);
  script.verify_done();
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text,
            "Lien release|No payment without the conditional lien release for|the same period.");
}

TEST_F(UpdateAPInvTest, ViewModeOpensNoPickerAndSavesNothing) {
  const auto id = add_invoice(7, "V-1", {{"10.00"}});
  batch_in_buffer();
  BoxDriver script;
  script.then([](Window& w) {
          EXPECT_EQ(w.title, "View Record in Batch (3) Week 5");
        })
      .press("?CALLLOOKUP:2")  // no job picker in view mode
      .press("?CANCEL");
  read_invoice(id);
  EXPECT_EQ(run_form(ViewRecord), RequestCancelled);
  script.verify_done();
}

TEST_F(UpdateAPInvTest, NotesAreTaggedOneByOneOrAll) {
  const auto id = add_invoice(7, "N-1", {{"10.00"}});
  std::vector<klv::rt::Long> ids;
  for (const char* h : {"One", "Two", "Three"}) {
    NOTES.clear();
    NOTE.FileName = "APInvB";
    NOTE.EntityID = std::to_string(id);
    NOTE.Heading = h;
    ASSERT_EQ(NOTES.add(), 0);
    ids.push_back(NOTE.RecordID);
  }
  batch_in_buffer();
  BoxDriver script;
  script.then([](Window& w) { EXPECT_EQ(w.control("?NOTESTAB").font_weight, 700); })
      .choose("?SHEET1", "Notes")
      .press("?DASTAGALL")
      .click("?LIST:2", klv::ui::Key::MouseLeft, 2, 1)  // a click in the tag column toggles
      .then([&](Window&) {
        EXPECT_EQ(TAGQUE2.records(), 2);
        TAGQUE2.buf.TAGID = ids[1];
        EXPECT_NE(TAGQUE2.get(klv::rt::by(&TagRow::TAGID)), 0);  // the one toggled off
      })
      .press("?DASTAG")  // the highlighted note again
      .then([](Window&) { EXPECT_EQ(TAGQUE2.records(), 3); })
      .press("?DASUNTAGALL")
      .then([](Window&) { EXPECT_EQ(TAGQUE2.records(), 0); })
      .press("?CANCEL");
  read_invoice(id);
  run_form(ChangeRecord);
  script.verify_done();
}

}  // namespace

}  // namespace invoices_UpdateAPInv_test
