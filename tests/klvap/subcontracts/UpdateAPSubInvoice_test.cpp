// The subcontract invoice form through the script driver: a new invoice from job and cost
// code to the saved row, the billing position of a changed invoice, the prepaid payment row,
// a refused save and the delete that the batch browse asks for.
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>

#include "klvap/invoices/UpdateAPInv.hpp"
#include "platform/db/backup.hpp"
#include "klvap/linked.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/rt/ini.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "sub_invoice_fixture.hpp"

namespace {

using namespace subtest;
using klv::ui::Window;
namespace MOD = klvap::invoices::MOD;

class UpdateAPSubInvoiceTest : public SubInvoiceTest {};

TEST_F(UpdateAPSubInvoiceTest, NewInvoiceFromJobNameAndCostCodeShorthand) {
  batch_in_buffer();
  BoxDriver script;
  klv::rt::ULong id = 0;
  script
      .then([&](Window& w) {
        EXPECT_EQ(w.title, "Adding a Subcontract Invoice in Batch (3) Week 5");
        id = APIB.InvoiceID;
        EXPECT_EQ(clip(APIB.Type), "S");
        EXPECT_EQ(APIB.InvoiceDate, klv::rt::date(2, 1, 2025));  // today
      })
      .type("?APIB:JOBID", "main")
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.JobID), "120000");
        EXPECT_EQ(clip(w.control("?TEMPJOBNAME").shown()), "Main Street Office");
      })
      .type("?APIB:COSTCODE", "100100")
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.CostCode), "100100S");
        EXPECT_EQ(APIB.VendorID, 7u);  // the subcontractor of the cost line
        EXPECT_EQ(clip(w.control("?LOCALVENDORNAME").shown()), "Acme Supply");
        EXPECT_EQ(clip(APIB.SPAccount), "2010");
        EXPECT_EQ(APIB.DueDate, klv::rt::date(3, 3, 2025));  // net 30 from today
        EXPECT_EQ(klv::rt::left(w.control("?CURRENTBUDGET").shown()), "10,000.00");
        EXPECT_EQ(klv::rt::left(w.control("?PRIORBILLINGAMOUNT").shown()), "4,000.00");
        EXPECT_EQ(klv::rt::left(w.control("?RETENTIONRATE").shown()), "10.00%");
      })
      .type("?APIB:INVOICENO", "S-100")
      .type("?BILLEDTODATE", "6500")
      .then([](Window& w) {
        EXPECT_EQ(clip(klv::rt::left(w.control("?THISINVOICEAMOUNT").shown())), "2,500.00");
        EXPECT_EQ(clip(klv::rt::left(w.control("?BILLEDTODATEPERCENT").shown())), "65.00%");
        EXPECT_EQ(clip(klv::rt::left(w.control("?APIB:RETENTION").shown())), "250.00");
        EXPECT_EQ(clip(klv::rt::left(w.control("?NETAMOUNT").shown())), "2,250.00");
      })
      .choose("?SHEET1", "B&ackcharges")
      .choose("?APIB:BACKCHARGEACCOUNTTYPE", "G/L Account")
      .type("?BACKCHARGEACCOUNT", "5100")
      .type("?APIB:BACKCHARGED", "100")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?BACKCHARGETAB").font_weight, 700);
        EXPECT_EQ(clip(klv::rt::left(w.control("?NETAMOUNT").shown())), "2,150.00");
      })
      .press("?OK");
  EXPECT_EQ(run_sub_form(InsertRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(read_invoice(id));
  EXPECT_EQ(clip(APIB.Type), "S");
  EXPECT_EQ(clip(APIB.BatchNo), "3");
  EXPECT_EQ(clip(APIB.InvoiceNo), "S-100");
  EXPECT_EQ(money(APIB.ApprovedAmount), "2400.00");  // gross less the backcharge
  EXPECT_EQ(money(APIB.Retention), "250.00");
  EXPECT_EQ(money(APIB.NonDiscountable), "250.00");
  EXPECT_EQ(money(APIB.BackCharged), "100.00");
  EXPECT_EQ(clip(APIB.BackChargeAccountType), "G/L Account");
  EXPECT_EQ(clip(APIB.BackChargeAccount), "5100");
  EXPECT_EQ(clip(APIB.PayStatusFlag), "O");
  EXPECT_TRUE(payments_of(id).empty());
  EXPECT_TRUE(lines_of(id).empty());  // a subcontract invoice has no lines of its own
  EXPECT_EQ(clip(MOD::LastJobID), "");  // the remembered job goes when the window closes
}

TEST_F(UpdateAPSubInvoiceTest, PriorBillingsCountOtherUnpostedInvoicesOfTheLineOnly) {
  add_sub_invoice("P-1", "500");                     // counts
  add_sub_invoice("P-2", "300", 0, "25");            // backcharged: left out
  add_sub_invoice("P-3", "-40");                     // negative: left out
  add_sub_invoice("P-4", "700", 9);                  // another change-order line
  add_cost_line("120000", "200200S", 7, "5000", "0");
  add_sub_invoice("P-5", "900", 0, "0", "200200S");  // another cost code
  const auto own = add_sub_invoice("OWN", "1000");
  APIB.Retention = Money("100");
  ASSERT_EQ(APINVB.put(), 0);
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(own));
  BoxDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Changing a Subcontract Invoice in Batch (3) Week 5");
        // 4,000.00 on the cost line + 500.00; the invoice itself never counts.
        EXPECT_EQ(klv::rt::left(w.control("?PRIORBILLINGAMOUNT").shown()), "4,500.00");
        EXPECT_EQ(klv::rt::left(w.control("?BILLEDTODATE").shown()), "5,500.00");
        EXPECT_EQ(klv::rt::left(w.control("?THISINVOICEPERCENT").shown()), "10.00%");
        EXPECT_EQ(klv::rt::left(w.control("?NETAMOUNT").shown()), "900.00");
      })
      .press("?CANCEL");
  EXPECT_EQ(run_sub_form(ChangeRecord), RequestCancelled);
  script.verify_done();
}

TEST_F(UpdateAPSubInvoiceTest, PrepaidInvoiceHasOnePaymentRowOfWhatItRecordsAsPaid) {
  const auto id = add_sub_invoice("PP-1", "1000");
  APIB.Retention = Money("100");
  APIB.NonDiscountable = Money("100");
  APIB.Discount = Money("20");
  ASSERT_EQ(APINVB.put(), 0);
  auto change = [&](const char* pay_type) {
    batch_in_buffer();
    ASSERT_TRUE(read_invoice(id));
    BoxDriver script;
    script.choose("?APIB:PREPAID", pay_type).press("?OK");
    EXPECT_EQ(run_sub_form(ChangeRecord), RequestCompleted);
    script.verify_done();
    ASSERT_TRUE(read_invoice(id));
  };
  for (int round = 0; round < 2; ++round) {
    change("Paid by Handcheck / Debit Card");
    EXPECT_EQ(clip(APIB.CheckingAccount), "1000");
    EXPECT_EQ(APIB.PaidDate, klv::rt::date(1, 15, 2025));
    EXPECT_EQ(APIB.DueDate, 0);
    EXPECT_EQ(clip(APIB.PayStatusFlag), "O");  // retention still held
    EXPECT_EQ(money(APIB.Payments), "880.00");
    const auto rows = payments_of(id);
    ASSERT_EQ(rows.size(), 1u) << "round " << round;
    EXPECT_EQ(money(rows[0].AmountPaid), money(APIB.Payments));
    EXPECT_EQ(rows[0].DiscountTaken.to_double(), 20);
    EXPECT_EQ(rows[0].HandCheck, 1);
    EXPECT_EQ(clip(rows[0].JobID), "120000");
  }
  change("Paid by Credit Card");
  EXPECT_EQ(clip(APIB.CheckNo), "Card");
  EXPECT_EQ(clip(APIB.CheckingAccount), "2100");
  ASSERT_EQ(payments_of(id).size(), 1u);
  EXPECT_EQ(payments_of(id)[0].HandCheck, 2);
  change("Open");
  EXPECT_TRUE(payments_of(id).empty());
  EXPECT_EQ(clip(APIB.CheckNo), "");
  EXPECT_EQ(APIB.PaidDate, 0);
}

TEST_F(UpdateAPSubInvoiceTest, RefusedSaveWritesNothing) {
  batch_in_buffer();
  BoxDriver script;
  klv::rt::ULong id = 0;
  script.then([&](Window&) { id = APIB.InvoiceID; })
      .type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .choose("?APIB:PREPAID", "Paid by Handcheck / Debit Card")
      .press("?OK")  // nothing billed: refused without a message
      .then([](Window& w) { ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?THISINVOICEAMOUNT"); })
      .type("?APIB:JOBID", "")
      .press("?OK")  // no job
      .then([](Window& w) { ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?APIB:JOBID"); })
      .press("?CANCEL");
  EXPECT_EQ(run_sub_form(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_TRUE(script.boxes.empty());
  EXPECT_FALSE(read_invoice(id));
  EXPECT_TRUE(payments_of(id).empty());
}

TEST_F(UpdateAPSubInvoiceTest, OverbillingAndMaximumAmountAsk) {
  edit_systems([](SYSTEMS_Record& s) { s.MaxInvoiceAmount = Money("6000"); });
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .type("?APIB:INVOICENO", "BIG")
      .type("?THISINVOICEAMOUNT", "6000.01")
      .press("?OK")
      .answer("Cancel", "total invoice amount of 6,000.01")
      .press("?OK")
      .answer("&Continue")
      .answer("&No", "exceeds the Current Contract amount of")
      .press("?CANCEL");
  EXPECT_EQ(run_sub_form(InsertRecord), RequestCancelled);
  script.verify_done();
  ASSERT_EQ(script.boxes.size(), 3u);
  EXPECT_EQ(script.boxes[2].title, "Confirm OverBilling");
}

// Whichever way the subcontractor is chosen (its number, a name typed into the name combo
// that one or several vendors start with, the combo's list, the picker), its defaults fill
// the form; letters typed into the number entry are refused aloud.
TEST_F(UpdateAPSubInvoiceTest, EveryWayOfChoosingTheSubcontractorFillsItsDefaults) {
  for (const klv::rt::ULong id : {8u, 9u}) {
    APVENDOR.clear();
    APV.VendorID = id;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APV.SPAccount = id == 8 ? "2018" : "2019";
    ASSERT_EQ(APVENDOR.put(), 0);
  }
  struct Way {
    const char* name;
    std::function<void(BoxDriver&)> choose;
    klv::rt::ULong vendor;
  };
  const Way ways[] = {
      {"its number", [](BoxDriver& s) { s.type("?APIB:VENDORID", "9"); }, 9},
      {"letters in the number entry are refused aloud, then its number",
       [](BoxDriver& s) { s.type("?APIB:VENDORID", "beta").answer("&OK", "Enter a number").type("?APIB:VENDORID", "8"); },
       8},
      {"a name start of one vendor", [](BoxDriver& s) { s.type("?LOCALVENDORNAME", "beta lu"); }, 8},
      {"a name start of several: the first by name, the list opened",
       [](BoxDriver& s) {
         s.type("?LOCALVENDORNAME", "beta").then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?LOCALVENDORNAME"); });
       },
       9},
      {"the name list", [](BoxDriver& s) { s.choose("?LOCALVENDORNAME", "Beta Lumber"); }, 8},
      {"a name no active vendor has: the picker",
       [](BoxDriver& s) {
         s.type("?LOCALVENDORNAME", "zzz")
             .expect_window("Accounts Payable Vendors")
             .select_row("?BROWSE:1", "Beta Lighting")
             .press("?SELECT");
       },
       9},
      {"the picker button",
       [](BoxDriver& s) {
         s.press("?CALLVENDORLOOKUP")
             .expect_window("Accounts Payable Vendors")
             .select_row("?BROWSE:1", "Beta Lumber")
             .press("?SELECT");
       },
       8},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    batch_in_buffer();
    BoxDriver script;
    way.choose(script);
    script
        .then([&](Window& w) {
          EXPECT_EQ(APIB.VendorID, way.vendor);
          EXPECT_EQ(clip(w.control("?APIB:VENDORID").shown()), std::to_string(way.vendor));
          EXPECT_EQ(clip(w.control("?LOCALVENDORNAME").shown()), way.vendor == 8 ? "Beta Lumber" : "Beta Lighting");
          EXPECT_EQ(clip(APIB.SPAccount), way.vendor == 8 ? "2018" : "2019");
        })
        .press("?CANCEL");
    run_sub_form(InsertRecord);
    script.verify_done();
  }
}

// The subcontractor's id and name already stand in the form while its insurance warning
// asks (the name box was blank behind the box).
TEST_F(UpdateAPSubInvoiceTest, TheSubcontractorsNameShowsWhileItsInsuranceWarningAsks) {
  APVENDOR.clear();
  APV.VendorID = 9;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.WCompCompliance = "N";
  ASSERT_EQ(APVENDOR.put(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:VENDORID", "9")
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?APIB:VENDORID").shown()), "9");
        EXPECT_EQ(clip(w.control("?LOCALVENDORNAME").shown()), "Beta Lighting");
      })
      .answer("&No", "non-compliant")
      .press("?CANCEL");
  run_sub_form(InsertRecord);
  script.verify_done();
}

TEST_F(UpdateAPSubInvoiceTest, AssigningAnotherSubcontractorToTheCostLineAsks) {
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .type("?APIB:VENDORID", "8")
      .answer("&No", "Vendor 7 has previously been assigned")
      .then([](Window&) { EXPECT_EQ(APIB.VendorID, 7u); })
      .type("?APIB:VENDORID", "8")
      .answer("&Yes")
      .then([](Window& w) {
        EXPECT_EQ(APIB.VendorID, 8u);
        EXPECT_EQ(clip(w.control("?LOCALVENDORNAME").shown()), "Beta Lumber");
      })
      .press("?CANCEL");
  run_sub_form(InsertRecord);
  script.verify_done();
  JCCOST.clear();
  JCC.RecordID = klvap::subcontracts::CostLineRecordID("120000", "100100S", 6);
  ASSERT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
  EXPECT_EQ(JCC.VendorNo, 8);
}

// F10 saves from any entry, as in the other invoice forms.
TEST_F(UpdateAPSubInvoiceTest, F10SavesFromTheDescriptionAndTheRetention) {
  const auto id = add_sub_invoice("F10-1", "1000");
  for (const char* field : {"?APIB:DESCRIPTION", "?APIB:RETENTION"}) {
    SCOPED_TRACE(field);
    batch_in_buffer();
    ASSERT_TRUE(read_invoice(id));
    BoxDriver script;
    script.type("?APIB:DESCRIPTION", std::string("Saved by F10 ") + field).key(field, klv::ui::Key::F10);
    EXPECT_EQ(run_sub_form(ChangeRecord), RequestCompleted);
    script.verify_done();
    ASSERT_TRUE(read_invoice(id));
    EXPECT_EQ(clip(APIB.Description), std::string("Saved by F10 ") + field);
  }
}

TEST_F(UpdateAPSubInvoiceTest, DuplicateInvoiceNumberOfAnotherUnpostedInvoice) {
  add_sub_invoice("DUP-1", "100");
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .type("?APIB:INVOICENO", "DUP-1")
      .answer("&Yes", "has already been entered in an existing unposted batch")
      .then([](Window&) { EXPECT_EQ(clip(APIB.InvoiceNo), ""); })
      .press("?CANCEL");
  run_sub_form(InsertRecord);
  script.verify_done();
}

// The numbers compare without their blanks at either end and letter case, the invoice's
// own number (changed in case) left out.
TEST_F(UpdateAPSubInvoiceTest, DuplicateInvoiceNumbersAreFoundWithoutTheirBlanksOrLetterCase) {
  APINV.clear();
  API.InvoiceID = 90;
  API.VendorID = 7;
  API.InvoiceNo = "P-9";
  API.InvoiceDate = klv::rt::date(3, 5, 2024);
  ASSERT_EQ(APINV.add(), 0);
  add_sub_invoice("Dup-1", "100");
  const auto own = add_sub_invoice("OWN-1", "100");
  struct Case {
    const char* typed;
    const char* warning;  // the box's words, or none
    klv::rt::ULong invoice;  // the invoice changed, 0 for a new one
  };
  const Case cases[] = {
      {"p-9", "Invoice Number P-9 from Vendor 7|has already been entered.  The invoice was dated 03/05/24.", 0},
      {" p-9", "has already been entered.  The invoice was dated 03/05/24.", 0},
      {"DUP-1", "Invoice Number DUP-1 from Vendor 7 has already been entered in an existing unposted batch.", 0},
      {" dup-1", "has already been entered in an existing unposted batch.", 0},
      {"P-90", nullptr, 0},
      {"own-1", nullptr, own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    batch_in_buffer();
    if (c.invoice) {
      ASSERT_TRUE(read_invoice(c.invoice));
    }
    BoxDriver script;
    script.type("?APIB:JOBID", "120000").type("?APIB:COSTCODE", "100100S").type("?APIB:INVOICENO", c.typed);
    if (c.warning) script.answer("&No", c.warning);
    script.press("?CANCEL");
    run_sub_form(c.invoice ? ChangeRecord : InsertRecord);
    script.verify_done();
    ASSERT_EQ(script.boxes.size(), c.warning ? 1u : 0u);
    if (c.warning) {
      EXPECT_EQ(script.boxes[0].title, "Duplicate Invoice Warning");
    }
  }
}

TEST_F(UpdateAPSubInvoiceTest, ImportantJobNotesPopUpWrapped) {
  NOTES.clear();
  NOTE.JobID = "120000";
  NOTE.RemindIn = "PA";
  NOTE.Heading = "Lien";
  NOTE.Note = std::string(49, 'x') + " rest of the note";
  ASSERT_EQ(NOTES.add(), 0);
  NOTES.clear();
  NOTE.JobID = "120000";
  NOTE.RemindIn = "P";  // not for payables
  NOTE.Heading = "Payroll";
  NOTE.Note = "not shown";
  ASSERT_EQ(NOTES.add(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "120000")
      .answer("&OK", "Lien|" + std::string(49, 'x') + "|rest of the note")
      .press("?CANCEL");
  run_sub_form(InsertRecord);
  script.verify_done();
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].title, "Important Job Note");
}

TEST_F(UpdateAPSubInvoiceTest, DeleteTakesThePaymentAndTheLinesWithoutAWindow) {
  ASSERT_TRUE(klvap::IsLinked("UpdateAPSubInvoice"));
  const auto id = add_sub_invoice("DEL", "100");
  add_line(id, {"100"});
  APINVPMB.clear();
  APIPB.InvoiceID = id;
  ASSERT_EQ(APINVPMB.add(), 0);
  const auto keep = add_sub_invoice("KEEP", "50");
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id));
  BoxDriver script;
  EXPECT_EQ(run_sub_form(DeleteRecord), RequestCompleted);
  script.verify_done();
  EXPECT_TRUE(script.transcript().empty());
  EXPECT_FALSE(read_invoice(id));
  EXPECT_TRUE(payments_of(id).empty());
  EXPECT_TRUE(lines_of(id).empty());
  EXPECT_TRUE(read_invoice(keep));
}

TEST_F(UpdateAPSubInvoiceTest, CancellingANewInvoiceTakesItsAttachmentsAlong) {
  batch_in_buffer();
  BoxDriver script;
  klv::rt::ULong id = 0;
  script
      .then([&](Window&) {
        id = APIB.InvoiceID;
        IMAGES.clear();
        IMG.Type = "APInvB";
        IMG.NumericID = id;
        IMG.Caption = "Pay application";
        ASSERT_EQ(IMAGES.add(), 0);
      })
      .press("?CANCEL");
  EXPECT_EQ(run_sub_form(InsertRecord), RequestCancelled);
  script.verify_done();
  EXPECT_EQ(IMAGES.records(), 0);
  // A changed invoice keeps them.
  const auto kept = add_sub_invoice("ATT", "100");
  IMAGES.clear();
  IMG.Type = "APInvB";
  IMG.NumericID = kept;
  ASSERT_EQ(IMAGES.add(), 0);
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(kept));
  BoxDriver again;
  again.press("?CANCEL");
  run_sub_form(ChangeRecord);
  again.verify_done();
  EXPECT_EQ(IMAGES.records(), 1);
}

TEST_F(UpdateAPSubInvoiceTest, ActivityLineAndBackupCopiesFollowASave) {
  GLO::LogUserActivity = 2;
  DATAPATH = root.string();
  const auto id = add_sub_invoice("LOG-1", "1000");
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id));
  BoxDriver unchanged;
  unchanged.press("?OK");
  EXPECT_EQ(run_sub_form(ChangeRecord), RequestCompleted);
  unchanged.verify_done();
  EXPECT_EQ(USERLOG.records(), 0);  // nothing changed, nothing logged
  EXPECT_EQ(klv::db::copy_table_rows(klvap::invoices::InvoiceCopyName), static_cast<std::int64_t>(APINVB.records()));
  EXPECT_EQ(klv::db::copy_table_rows(klvap::invoices::LineCopyName), static_cast<std::int64_t>(APDETB.records()));

  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id));
  BoxDriver changed;
  changed.type("?THISINVOICEAMOUNT", "1200").press("?OK");
  EXPECT_EQ(run_sub_form(ChangeRecord), RequestCompleted);
  changed.verify_done();
  USERLOG.clear();
  ASSERT_EQ(USERLOG.set(), 0);
  ASSERT_EQ(USERLOG.next(), 0);
  EXPECT_EQ(clip(USL.Text), "Changed invoice #LOG-1 from vendor (7) Acme Supply for $1,200.00");
  EXPECT_EQ(clip(USL.Area), "AP Invoices");
}

TEST_F(UpdateAPSubInvoiceTest, WizardStepsAndARefusalShowTheStepOfItsField) {
  klv::rt::putini("Brintacor Kelvora", "APSubInvEntryWizard", "1", klvdata::ini_file(klvdata::SetupIniName));
  batch_in_buffer();
  BoxDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(w.control("?OK").text, "&Finish");
        EXPECT_TRUE(w.control("?OK").disabled);
        EXPECT_FALSE(w.control("?VENDORGROUP").disabled);
        EXPECT_TRUE(w.control("?HEADERGROUP").disabled);
        EXPECT_EQ(w.control("?VENDORGROUP").font_weight, 700);
      })
      .type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .press("?NEXT")
      .press("?NEXT")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?SHEET1").disabled);
        EXPECT_TRUE(w.control("?VENDORGROUP").disabled);
      })
      .press("?NEXT")
      .press("?OK")  // nothing billed: back to the tabs
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?SHEET1").disabled);
        EXPECT_TRUE(w.control("?OK").disabled);
      })
      .type("?THISINVOICEAMOUNT", "500")
      .press("?NEXT")
      .press("?OK")
      .then([](Window& w) {
        // Saved; the batch inserts again, so the next invoice starts on step 1, its first
        // entry taking what is typed.
        EXPECT_FALSE(w.control("?VENDORGROUP").disabled);
        EXPECT_TRUE(w.control("?SHEET1").disabled);
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?APIB:JOBID");
      })
      .press("?CANCEL");
  APB.Reinsert = 1;
  run_sub_form(InsertRecord);
  script.verify_done();
  EXPECT_EQ(klv::rt::getini("Brintacor Kelvora", "APSubInvEntryWizard", "", klvdata::ini_file(klvdata::SetupIniName)),
            "1");
  APINVB.clear();
  EXPECT_EQ(APINVB.records(), 1);
}

TEST_F(UpdateAPSubInvoiceTest, InactiveJobIsAskedAboutOnceAndAClosedOneRefused) {
  add_cost_line("140000", "100100S", 7, "1000", "0");
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "130000")
      .answer("&OK", "is closed to new transactions")
      .then([](Window&) { EXPECT_EQ(clip(APIB.JobID), ""); })
      .type("?APIB:JOBID", "140000")
      .answer("&Yes", "has been marked 'Inactive'")
      .type("?APIB:COSTCODE", "100100S")
      .type("?THISINVOICEAMOUNT", "100")
      .press("?OK");  // confirmed once on the entry: OK does not ask again
  EXPECT_EQ(run_sub_form(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(script.boxes.size(), 2u);
}

TEST_F(UpdateAPSubInvoiceTest, DuplicateOfAPostedInvoiceNamesItsDateWithLeadingZeros) {
  APINV.clear();
  API.InvoiceID = 90;
  API.VendorID = 7;
  API.InvoiceNo = "P-9";
  API.InvoiceDate = klv::rt::date(3, 5, 2024);
  ASSERT_EQ(APINV.add(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .type("?APIB:INVOICENO", "P-9")
      .answer("&No", "Invoice Number P-9 from Vendor 7|has already been entered.  The invoice was dated 03/05/24.||"
                     "Would you like to change the invoice number?")
      .then([](Window&) { EXPECT_EQ(clip(APIB.InvoiceNo), "P-9"); })
      .press("?CANCEL");
  run_sub_form(InsertRecord);
  script.verify_done();
  EXPECT_EQ(script.boxes[0].buttons, (std::vector<std::string>{"&Yes", "&No", "&View"}));
}

TEST_F(UpdateAPSubInvoiceTest, F2OnTheJobOpensTheJobPickerAndTheChoiceIsTakenAsTyped) {
  batch_in_buffer();
  BoxDriver script;
  script.key("?APIB:JOBID", klv::ui::Key::F2)
      .expect_window("Select a Job")
      .select_row("?List", "Quiet Job")
      .press("?Select")
      .answer("&Yes", "has been marked 'Inactive'")  // the chosen job goes through the entry
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.JobID), "140000");
        EXPECT_EQ(clip(w.control("?TEMPJOBNAME").shown()), "Quiet Job");
      })
      .press("?CANCEL");
  run_sub_form(InsertRecord);
  script.verify_done();
}

TEST_F(UpdateAPSubInvoiceTest, AChangeOrderLineBillsAgainstItsOwnBudget) {
  const auto codid = add_change_order_line("500");
  add_sub_invoice("CO-A", "300", codid);  // another invoice of the same line counts
  add_sub_invoice("PLAIN", "900");        // the original contract's does not
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .type("?APIB:CHANGEORDER", "CO-9")
      .answer("&OK", "No change orders were found for cost code 100100S.")
      .then([](Window&) { EXPECT_EQ(APIB.CODID, 0); })
      .type("?APIB:CHANGEORDER", "CO-7")
      .then([codid](Window& w) {
        EXPECT_EQ(APIB.CODID, codid);
        EXPECT_EQ(clip(w.control("?CHANGEORDERDESCRIPTION").shown()), "Added partitions");
        EXPECT_EQ(w.control("?CHANGEORDERS:PROMPT").text, "This Change Order");
        EXPECT_TRUE(w.control("?CURRENTBUDGET").hidden);
        EXPECT_EQ(klv::rt::left(w.control("?CHANGEORDERS").shown()), "2,000.00");
        EXPECT_EQ(klv::rt::left(w.control("?PRIORBILLINGAMOUNT").shown()), "800.00");
        EXPECT_EQ(klv::rt::left(w.control("?PRIORBILLINGPERCENT").shown()), "40.00%");
      })
      .type("?THISINVOICEAMOUNT", "1200.01")
      .press("?OK")
      .answer("&No", "exceeds the Change Order amount of")
      .press("?CANCEL");
  run_sub_form(InsertRecord);
  script.verify_done();
}

}  // namespace
