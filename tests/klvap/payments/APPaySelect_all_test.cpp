// Select All, Deselect All and EFT in "Invoice Payment Selection": what is left out and
// reported, the marked block, the co-payee asked once per vendor, and what EFT for all
// vendors needs.
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "paysel_fixture.hpp"

namespace {

using namespace paytest;
using klv::ui::Window;
using klvap::PayAmount;
namespace Key = klv::ui::Key;

class All : public PaySelectTest {
 protected:
  void SetUp() override {
    PaySelectTest::SetUp();
    vendor(7, "Acme Supply");
    vendor(8, "Beta Builders");
    vendor(9, "Gamma Glass");
  }
  static void change_vendor(klv::rt::ULong id, const std::function<void()>& f) {
    APVENDOR.clear();
    APV.VendorID = id;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    f();
    ASSERT_EQ(APVENDOR.put(), 0);
  }
  static void change_invoice(klv::rt::Long id, const std::function<void()>& f) {
    APINV.clear();
    API.InvoiceID = id;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    f();
    ASSERT_EQ(APINV.put(), 0);
  }
  static bool pending(klv::rt::Long id) { return !read(id).PendingPayments.is_zero(); }
};

TEST_F(All, SelectAllLeavesOutInsuranceHoldsAndDisputesAndReportsThem) {
  invoice({.id = 1, .vendor = 7, .type = "S", .approved = "10.00"});
  invoice({.id = 2, .vendor = 8, .type = "S", .approved = "20.00"});
  invoice({.id = 3, .vendor = 8, .type = "S", .approved = "30.00"});
  invoice({.id = 4, .vendor = 9, .type = "S", .approved = "40.00"});
  invoice({.id = 5, .vendor = 7, .type = "S", .approved = "50.00"});
  invoice({.id = 6, .vendor = 9, .type = "S", .approved = "60.00"});
  change_vendor(8, [] { APV.WCompCompliance = "N"; });
  change_vendor(9, [] {
    APV.ExLiabFile = 1;
    APV.ExLiabExpire = Today + 10;
    APV.WarnAdvance = 1;
  });
  change_invoice(5, [] { API.NotApproved = 5; });
  change_invoice(6, [] { API.HoldPayment = 1; });
  BoxDriver s;
  s.press("?PayAllButton")
      .answer("OK", "Invoice number INV-5 from Vendor 7 was not selected|for payment because of a disputed amount of 5.00.")
      .answer("OK",
              "Invoices from the following vendors were not selected for payment|because of expired or non-compliant "
              "insurance:||Workers Comp Insurance for Beta Builders is non-compliant.||Please select invoices from "
              "these vendors individually.")
      .answer("OK", "within the next 30 days:||Excess Liability Insurance for Gamma Glass will expire 01/19/20.|")
      .press("?Close");
  open_window();
  s.verify_done();
  EXPECT_TRUE(pending(1));
  EXPECT_FALSE(pending(2));
  EXPECT_FALSE(pending(3));
  EXPECT_TRUE(pending(4));
  EXPECT_FALSE(pending(5));
  EXPECT_FALSE(pending(6));
  for (klv::rt::Long id = 1; id <= 6; ++id) expect_consistent(id);
}

TEST_F(All, ManySkippedVendorsNeverCutTheMessageShort) {
  // Twelve non-compliant subcontractors with long names: their lines pass the message's 500
  // characters, which cut the closing sentence (and a vendor's line) short.
  for (klv::rt::ULong id = 20; id < 32; ++id) {
    vendor(id, ("Northgate Concrete Finishing and Paving " + std::to_string(id)).c_str());
    change_vendor(id, [] { APV.WCompCompliance = "N"; });
    invoice({.id = static_cast<klv::rt::Long>(id), .vendor = static_cast<klv::rt::Long>(id), .type = "S", .approved = "10.00"});
  }
  BoxDriver s;
  std::string shown;
  s.press("?PayAllButton").answer("OK", "non-compliant insurance").press("?Close");
  open_window();
  s.verify_done();
  for (const auto& box : s.messages())
    if (box.title == "Invoices Were Skipped") shown = box.text;
  EXPECT_LE(shown.size(), 500u);
  const std::string end = "|Please select invoices from these vendors individually.";
  ASSERT_GE(shown.size(), end.size());
  EXPECT_EQ(shown.substr(shown.size() - end.size()), end) << shown;
  // Each line is whole; those that did not fit are counted.
  EXPECT_NE(shown.find("Paving 20 is non-compliant.|"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" other vendors.|"), std::string::npos) << shown;
}

// The unsigned contract warnings of Select All come in one list after the run (vendor,
// invoice, job and cost code of each), not one box per invoice: on a big company that was
// hundreds of boxes. (An invoice selected on its own still warns at once: APPaySelect_select_test.)
TEST_F(All, SelectAllListsTheUnsignedContractsInOneMessage) {
  const klv::rt::Long savedLength = COSTCODELEN;
  COSTCODELEN = 5;
  SYSTEMS.clear();
  const bool company = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
  if (!company) SYSTEMS.clear();
  SYS.WarnUnsignedContract = 1;
  ASSERT_EQ(company ? SYSTEMS.put() : SYSTEMS.add(), 0);
  for (const char* code : {"02200", "03300"}) {
    JCCOST.clear();
    JCC.JobID = "J1";
    JCC.CostCode = code;
    JCC.CostType = "S";
    JCC.EntryMask = std::string(code) + "S";
    JCC.RecordID = std::string("J1        ") + code + "     S   ";
    JCC.JobCodeType = JCC.RecordID;
    JCC.ContractDate = Today - 40;
    JCC.ContractSigned = 0;
    ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  }
  const struct {
    klv::rt::Long id, vendor;
    const char* code;
  } subs[] = {{1, 7, "02200S"}, {2, 8, "02200S"}, {3, 8, "03300S"}, {4, 9, "03300S"}};
  for (const auto& i : subs) {
    invoice({.id = i.id, .vendor = i.vendor, .type = "S", .job = "J1", .approved = "10.00"});
    change_invoice(i.id, [&] { API.CostCode = i.code; });
  }
  // A trade invoice with two lines on one unsigned subcontract is one line of the list.
  invoice({.id = 5, .vendor = 9, .job = "J1", .approved = "60.00"});
  line(5, "20.00", "J1", "Job", "0", "02200S");
  line(5, "40.00", "J1", "Job", "0", "02200S");
  BoxDriver s;
  s.press("?PayAllButton").answer("OK").press("?Close");
  open_window();
  s.verify_done();
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_EQ(s.messages()[0].title, "Unsigned Contract Warning");
  EXPECT_EQ(s.messages()[0].text,
            "The signed contract form for the subcontract has not been|received from the subcontractor for the "
            "following invoices,|which were selected for payment:||"
            "(7) Acme Supply, Invoice INV-1, Job J1, Cost Code 02200S.|"
            "(8) Beta Builders, Invoice INV-2, Job J1, Cost Code 02200S.|"
            "(8) Beta Builders, Invoice INV-3, Job J1, Cost Code 03300S.|"
            "(9) Gamma Glass, Invoice INV-4, Job J1, Cost Code 03300S.|"
            "(9) Gamma Glass, Invoice INV-5, Job J1, Cost Code 02200S.|");
  for (klv::rt::Long id = 1; id <= 5; ++id) {
    EXPECT_TRUE(pending(id)) << id;
    expect_consistent(id);
  }
  COSTCODELEN = savedLength;
}

TEST_F(All, OneVendorsRowsAskHowAndTheMarkedBlockLimitsTheRun) {
  for (klv::rt::Long id = 1; id <= 5; ++id)
    invoice({.id = id, .vendor = 7, .type = "S", .invoice_date = Today - 10 + id, .approved = "10.00"});
  // Cancel selects nothing.
  {
    BoxDriver s;
    s.press("?PayAllButton").answer("&Cancel", "Indicate whether you would like to select these invoices").press("?Close");
    open_window();
    s.verify_done();
    for (klv::rt::Long id = 1; id <= 5; ++id) EXPECT_FALSE(pending(id));
  }
  // Shift+click on row 5 with row 3 highlighted: rows 3 to 5 only.
  BoxDriver s;
  s.select_row("?Browse:1", 3)
      .click("?Browse:1", Key::ShiftMouseLeft, 5, 5)
      .answer("&Select")
      .press("?Close");
  open_window();
  s.verify_done();
  EXPECT_FALSE(pending(1));
  EXPECT_FALSE(pending(2));
  EXPECT_TRUE(pending(3));
  EXPECT_TRUE(pending(4));
  EXPECT_TRUE(pending(5));
}

TEST_F(All, ACoPayeeIsAskedOncePerVendorInARun) {
  vendor(20, "Lender Bank");
  change_vendor(7, [] {
    APV.CoPayeeRequired = 1;
    APV.CoPayeeVendorID = 20;
  });
  invoice({.id = 1, .vendor = 7, .type = "S", .approved = "10.00"});
  invoice({.id = 2, .vendor = 7, .type = "S", .approved = "20.00"});
  invoice({.id = 3, .vendor = 8, .type = "S", .approved = "30.00"});
  BoxDriver s;
  s.press("?PayAllButton")
      .answer("&Yes", "Vendor (7) Acme Supply is currently set up to require co-payees on checks.")
      .expect_window("Assign Co-Payee")
      .press("?OK")
      .press("?Close");
  open_window();
  s.verify_done();
  for (klv::rt::Long id : {1, 2}) {
    EXPECT_EQ(read(id).PendingCoPayee, 20) << id;
    ASSERT_EQ(payments(id).size(), 1u);
    EXPECT_EQ(payments(id)[0].CoPayee, 20);
  }
  EXPECT_EQ(read(3).PendingCoPayee, 0);
}

TEST_F(All, ACoPayeeDeclinedIsNotAskedAgainInTheRun) {
  vendor(20, "Lender Bank");
  change_vendor(7, [] {
    APV.CoPayeeRequired = 1;
    APV.CoPayeeVendorID = 20;
  });
  invoice({.id = 1, .vendor = 7, .type = "S", .approved = "10.00"});
  invoice({.id = 2, .vendor = 7, .type = "S", .approved = "20.00"});
  BoxDriver s;
  s.press("?PayAllButton")
      .answer("&Select")
      .answer("&No", "Vendor (7) Acme Supply is currently set up to require co-payees on checks.")
      .press("?Close");
  open_window();
  s.verify_done();
  for (klv::rt::Long id : {1, 2}) {
    EXPECT_EQ(read(id).PendingCoPayee, 0) << id;
    ASSERT_EQ(payments(id).size(), 1u);
    EXPECT_EQ(payments(id)[0].CoPayee, 0);
  }
}

// The co-payee question names the check the run writes the vendor, its figure left-aligned:
// the vendor's first invoice held only retention, and the question said $0.00.
TEST_F(All, TheCoPayeeQuestionNamesWhatTheRunPaysTheVendor) {
  vendor(20, "Lender Bank");
  change_vendor(7, [] {
    APV.CoPayeeRequired = 1;
    APV.CoPayeeVendorID = 20;
  });
  invoice({.id = 1, .vendor = 7, .type = "S", .invoice_date = Today - 20, .approved = "100.00", .retention = "10.00",
           .payments = "90.00"});
  invoice({.id = 2, .vendor = 7, .type = "S", .invoice_date = Today - 10, .approved = "1234.50"});
  invoice({.id = 3, .vendor = 7, .type = "S", .invoice_date = Today - 5, .discount_expires = Today + 5,
           .approved = "65.50", .discount = "5.00"});
  BoxDriver s;
  s.press("?PayAllButton")
      .answer("&Select")
      .answer("&No", "Do you wish to assign a co-payee for this check in the amount of $1,295.00?")
      .press("?Close");
  open_window();
  s.verify_done();
  EXPECT_EQ(read(2).PendingPayments.to_string(), "1234.5");
  EXPECT_EQ(read(3).PendingPayments.to_string(), "60.5");
}

TEST_F(All, DeselectAllClearsTheListedInvoicesOnly) {
  invoice({.id = 1, .vendor = 7, .type = "S", .approved = "10.00"});
  invoice({.id = 2, .vendor = 8, .type = "S", .approved = "20.00", .payments = "5.00"});
  const auto posted = payment({.invoice = 2, .posted = 1, .amount = "5.00"});
  const auto orphan = payment({.invoice = 0, .amount = "7.00"});
  BoxDriver s;
  s.press("?PayAllButton")
      .then([](Window& w) { EXPECT_EQ(w.control("?TotalSelected").use->get().as_dec().to_string(), "25"); })
      .press("?DeselectAllButton")
      .then([](Window& w) { EXPECT_TRUE(w.control("?TotalSelected").use->get().as_dec().is_zero()); })
      .press("?Close");
  open_window();
  s.verify_done();
  for (klv::rt::Long id : {1, 2}) {
    EXPECT_FALSE(pending(id));
    EXPECT_TRUE(payments(id).empty());
    expect_consistent(id);
  }
  ASSERT_EQ(payments(2, false).size(), 1u);
  EXPECT_EQ(payments(2, false)[0].RecordID, posted);
  EXPECT_EQ(payments(0).size(), 1u);
  EXPECT_EQ(payments(0)[0].RecordID, orphan);
}

TEST_F(All, EftForAllVendorsNeedsBankDataAndAPreNotification) {
  auto bank = [](klv::rt::ULong vendor, const char* routing, const char* account, int prenote) {
    PRDDEP.clear();
    PRDD.VendorID = vendor;
    PRDD.Routing = routing;
    PRDD.Account = account;
    PRDD.PreNoteStatus = prenote;
    ASSERT_EQ(PRDDEP.add(), 0);
  };
  bank(7, "123456789", "111", 1);
  bank(8, "123456789", "", 1);     // no account
  bank(9, "123456789", "333", 0);  // no pre-notification yet
  invoice({.id = 1, .vendor = 7, .type = "S", .approved = "10.00"});
  invoice({.id = 2, .vendor = 8, .type = "S", .approved = "20.00"});
  invoice({.id = 3, .vendor = 9, .type = "S", .approved = "30.00"});
  // Already paid by hand check: never turned into EFT.
  invoice({.id = 4, .vendor = 7, .type = "S", .approved = "40.00"});
  change_invoice(4, [] {
    API.PendingPayments = 40;
    API.PendingHandCheck = "5512";
  });
  payment({.invoice = 4, .hand = 1, .amount = "40.00"});
  BoxDriver s;
  s.press("?EFT")
      .answer("&All")
      .answer("&Yes", "Would you |like to switch these to Payment by EFT?")
      .answer("OK", "One invoice from an EFT-Ready vendor was found|and selected for payment by EFT.")
      .press("?Close")
      .answer("OK", "You have selected an invoice for payment by HandCheck or Credit Card.");
  open_window();
  s.verify_done();
  ASSERT_EQ(payments(1).size(), 1u);
  EXPECT_EQ(payments(1)[0].HandCheck, 3);
  EXPECT_FALSE(pending(2));
  EXPECT_FALSE(pending(3));
  ASSERT_EQ(payments(4).size(), 1u);
  EXPECT_EQ(payments(4)[0].HandCheck, 1);
}

TEST_F(All, EftForTheHighlightedInvoiceAsksForThePreNotificationOnce) {
  PRDDEP.clear();
  PRDD.VendorID = 7;
  PRDD.Routing = "123456789";
  PRDD.Account = "111";
  ASSERT_EQ(PRDDEP.add(), 0);
  invoice({.id = 1, .vendor = 7, .type = "S", .approved = "10.00"});
  invoice({.id = 2, .vendor = 7, .type = "S", .approved = "20.00"});
  BoxDriver s;
  s.select_row("?Browse:1", "INV-1")
      .press("?EFT")
      .answer("&Highlighted")
      .expect_window("Pre Notification Message")
      .press("?PrintCheck")
      .select_row("?Browse:1", "INV-2")
      .press("?EFT")  // no question this time; the pre-notification is still not sent
      .expect_window("Pre Notification Message")
      .press("?GoLive")
      .press("?Close");
  open_window();
  s.verify_done();
  ASSERT_EQ(payments(1).size(), 1u);
  EXPECT_EQ(payments(1)[0].HandCheck, 0);
  EXPECT_EQ(klv::rt::clip(payments(1)[0].CheckNo), "PreNote");
  ASSERT_EQ(payments(2).size(), 1u);
  EXPECT_EQ(payments(2)[0].HandCheck, 3);
  PRDDEP.clear();
  PRDD.VendorID = 7;
  PRDDEP.set(PRDDEP.KeyVendorID, PRDDEP.KeyVendorID);
  ASSERT_EQ(PRDDEP.next(), 0);
  EXPECT_FALSE(PRDD.PreNoteStatus.is_zero());
}

}  // namespace
