// The small windows of invoice entry: the batch lookup, the remit-to choice, the vendor
// information and the paper swap.
#include "batch_fixture.hpp"
#include "klvap/invoices/ChangeRemitToLocation.hpp"
#include "klvap/invoices/LookupAPBatch.hpp"
#include "klvap/invoices/ViewVendorInfo.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "platform/ui/requests.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_InvoiceSmallWindows_test {
using namespace ::batch_test;

namespace batch_test {
namespace {

using klv::ui::RequestCancelled;
using klv::ui::RequestCompleted;
using klv::ui::SelectRecord;

class SmallWindowsTest : public BatchTest {};

TEST_F(SmallWindowsTest, BatchLookupCountsInvoicesPerBatchAndHandsOverTheChoice) {
  add_batch(1, "Empty");
  add_batch(2, "One");
  add_batch(12, "Three");  // "12" must not count the invoices of batch 1 or 2
  add_invoice(5, 2);
  for (klv::rt::ULong id : {6, 7, 8}) add_invoice(id, 12);
  GLOBALREQUEST = SelectRecord;
  ScriptDriver script;
  script.expect_window("Select an Invoice Batch")
      .then([](Window& w) {
        auto& list = w.control("?BROWSE:1");
        ASSERT_EQ(list.row_count(), 3);
        EXPECT_EQ(trim(list.cell(1, 3)), "0");
        EXPECT_EQ(list.cell_style(1, 1), 1);  // empty: normal weight
        EXPECT_EQ(trim(list.cell(2, 3)), "1");
        EXPECT_EQ(list.cell_style(2, 2), 2);  // holds an invoice: bold
        EXPECT_EQ(trim(list.cell(3, 3)), "3");
        EXPECT_FALSE(w.control("?SELECT:2").hidden);
      })
      .double_click("?BROWSE:1", 3);
  klvap::LookupAPBatch();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(APB.BatchID, 12);

  GLOBALREQUEST = SelectRecord;
  ScriptDriver closed;
  closed.press("?CLOSE");
  klvap::LookupAPBatch();
  closed.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);

  GLOBALREQUEST = 0;  // browse mode: no Select, Close completes
  ScriptDriver browse;
  browse.then([](Window& w) { EXPECT_TRUE(w.control("?SELECT:2").hidden); }).press("?CLOSE");
  klvap::LookupAPBatch();
  browse.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
}

void set_address(const char* a1, const char* a2, const char* city, const char* state, const char* zip) {
  APV.Address = a1;
  APV.Address2 = a2;
  APV.City = city;
  APV.State = state;
  APV.Zip = zip;
}

TEST(RemitAddressLines, CloseUpEmptyLines) {
  struct Case {
    const char *a1, *a2, *city, *state, *zip;
    std::array<std::string, 3> lines;
  } cases[] = {
      {"1 Main St", "", "Tulsa", "OK", "74103", {"1 Main St", "Tulsa, OK  74103", ""}},
      {"1 Main St", "Suite 4", "", "", "74103", {"1 Main St", "Suite 4", "74103"}},
      {"1 Main St", "Suite 4", "", "OK", "74103", {"1 Main St", "Suite 4", "OK  74103"}},
      {"", "", "Tulsa", "OK", "74103", {"Tulsa, OK  74103", "", ""}},
  };
  for (const auto& c : cases) {
    set_address(c.a1, c.a2, c.city, c.state, c.zip);
    EXPECT_EQ(klvap::invoices::RemitAddressLines(), c.lines) << c.a1 << "|" << c.a2 << "|" << c.city;
  }
}

TEST(VendorInfoLines, CloseUpTheAddressOnly) {
  struct Case {
    const char *a1, *a2, *city, *state, *zip, *fax;
    std::array<std::string, 7> lines;
  } cases[] = {
      {"1 Main St", "", "Tulsa", "OK", "74103", "555-2",
       {"Able", "1 Main St", "Tulsa, OK  74103", "", "Phone: 555-1", "Fax: 555-2", "Email a@b.com"}},
      {"", "", "Tulsa", "OK", "74103", "",
       {"Able", "Tulsa, OK  74103", "", "", "Phone: 555-1", "", "Email a@b.com"}},
      {"1 Main St", "Dock 2", "", "", "74103", "",
       {"Able", "1 Main St", "Dock 2", "    74103", "Phone: 555-1", "", "Email a@b.com"}},
      {"1 Main St", "Dock 2", "", "", "", "", {"Able", "1 Main St", "Dock 2", "", "Phone: 555-1", "", "Email a@b.com"}},
  };
  for (const auto& c : cases) {
    APV.VendorName = "Able";
    set_address(c.a1, c.a2, c.city, c.state, c.zip);
    APV.Phone = "555-1";
    APV.Fax = c.fax;
    APV.Email = "a@b.com";
    EXPECT_EQ(klvap::invoices::VendorInfoLines(), c.lines) << c.a1 << "|" << c.a2 << "|" << c.city;
  }
}

TEST_F(SmallWindowsTest, VendorInformationAndBothPaperSwaps) {
  APVENDOR.clear();
  APV.VendorName = "Able Concrete";
  set_address("1 Main St", "", "Tulsa", "OK", "74103");
  ScriptDriver script;
  script.expect_window("Additional Vendor Information")
      .then([](Window& w) {
        EXPECT_EQ(klv::rt::clip(w.control("?VLINE3").shown()), "Tulsa, OK  74103");
        EXPECT_EQ(klv::rt::clip(w.control("?VLINE5").shown()), "");
      })
      .press("?OK")
      .expect_window("Switch to Check Stock!")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?CHECKS2").hidden);
        EXPECT_TRUE(w.control("?PAPER2").hidden);
        EXPECT_TRUE(w.control("?ALIGNMENT").hidden);
      })
      .press("?PrintSetup")
      .choose_printer("Checks")
      .press("?Continue")
      .expect_window("Switch to Plain Paper!")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?CHECKS1").hidden);
        EXPECT_FALSE(w.control("?PAPER3").hidden);
      })
      .press("?Continue");
  klvap::ViewVendorInfo();
  klvap::invoices::SwapPaperType = 'C';
  klvap::SwapPaperWindowAP();
  EXPECT_EQ(klvap::invoices::SwapPaperPrinter, "Checks");
  klvap::invoices::SwapPaperType = 'P';
  klvap::SwapPaperWindowAP();
  script.verify_done();
}

class RemitToTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    APVENDOR.clear();
    APV.VendorID = 1;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    set_address("1 Main St", "", "Tulsa", "OK", "74103");
    ASSERT_EQ(APVENDOR.put(), 0);
    add_remit(1, "Able Lockbox");
    lockbox = ARS.RecordID;
    add_remit(1, "Able West");
    west = ARS.RecordID;
    add_remit(2, "Baker Remit");
  }
  static void add_remit(klv::rt::ULong vendor, const char* name) {
    ARSHIPTO.clear();
    ARS.VendorID = vendor;
    ARS.Name = name;
    ASSERT_EQ(ARSHIPTO.add(), 0) << ARSHIPTO.error();
  }
  klv::rt::ULong lockbox = 0, west = 0;
};

TEST_F(RemitToTest, UnpostedInvoiceChoosesAnotherAddressAndReopensOnIt) {
  APINVB.clear();
  APIB.VendorID = 1;
  APINV.clear();
  API.VendorID = 1;
  API.RemitToID = 99;
  DECIMALVARIABLE = 0;
  ScriptDriver script;
  script.expect_window("Remit To Location")
      .then([](Window& w) {
        EXPECT_EQ(klv::rt::clip(w.control("?LOC:AD2").shown()), "Tulsa, OK  74103");
        EXPECT_TRUE(w.control("?BROWSEGROUP").disabled);
        EXPECT_EQ(w.control("?List").row_count(), 2);  // the vendor's own rows
      })
      .choose("?REMITTYPE", "Other Address (Select One)")
      .then([](Window& w) { EXPECT_FALSE(w.control("?BROWSEGROUP").disabled); })
      .select_row("?List", 2)
      .press("?OK");
  klvap::ChangeRemitToLocation();
  script.verify_done();
  EXPECT_EQ(APIB.RemitToID, west);
  EXPECT_EQ(API.RemitToID, 99u);  // the posted buffer is left alone

  ScriptDriver again;
  again
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?BROWSEGROUP").disabled);
        EXPECT_EQ(w.control("?List").selected, 2);
      })
      .choose("?REMITTYPE", "Default Vendor Address:")
      .press("?OK");
  klvap::ChangeRemitToLocation();
  again.verify_done();
  EXPECT_EQ(APIB.RemitToID, 0u);
}

TEST_F(RemitToTest, PostedInvoiceModeAndCancel) {
  APINVB.clear();
  APIB.VendorID = 2;
  APIB.RemitToID = 55;
  APINV.clear();
  API.VendorID = 1;
  DECIMALVARIABLE = 1;
  ScriptDriver script;
  script.choose("?REMITTYPE", "Other Address (Select One)")
      .select_row("?List", 1)
      .press("?OK")
      .choose("?REMITTYPE", "Default Vendor Address:")
      .press("?Cancel");
  klvap::ChangeRemitToLocation();
  EXPECT_EQ(API.RemitToID, lockbox);
  EXPECT_EQ(APIB.RemitToID, 55u);
  klvap::ChangeRemitToLocation();  // cancelled: unchanged
  script.verify_done();
  EXPECT_EQ(API.RemitToID, lockbox);
  DECIMALVARIABLE = 0;
}

TEST_F(RemitToTest, OkOnOtherAddressWithNoRowIsRefused) {
  APINVB.clear();
  APIB.VendorID = 100;  // no remit-to rows
  DECIMALVARIABLE = 0;
  ScriptDriver script;
  script.choose("?REMITTYPE", "Other Address (Select One)")
      .press("?OK")
      .answer("OK", "Please highlight the remit-to address to use")
      .press("?Cancel");
  klvap::ChangeRemitToLocation();
  script.verify_done();
  EXPECT_EQ(APIB.RemitToID, 0u);
}

}  // namespace
}  // namespace batch_test

}  // namespace invoices_InvoiceSmallWindows_test
