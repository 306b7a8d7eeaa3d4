// The Insurance tab the subcontract and retention payment forms share: the subcontractor's
// policy figures and certificates listed, and a bold caption while it carries a surcharge,
// following the subcontractor as it is entered, taken from the cost line or cleared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "sub_invoice_fixture.hpp"

namespace {

using namespace subtest;
using klv::rt::date;
using klv::ui::Window;

constexpr klv::rt::Long kGreenBar = 0xC0FFC0;

class InsuranceTabTest : public SubInvoiceTest {
 protected:
  void SetUp() override {
    SubInvoiceTest::SetUp();
    GLO::ListBoxGreenBar = kGreenBar;
    // Vendor 7 (the cost line's subcontractor): a liability policy on file without a
    // surcharge of its own, and certificates in force (no warnings), one surcharged.
    APVENDOR.clear();
    APV.VendorID = 7;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APV.LiabFile = 1;
    APV.LiabExpire = date(12, 31, 2025);
    ASSERT_EQ(APVENDOR.put(), 0);
    certificate(7, "Umbrella", date(11, 30, 2025), "1.5");
    certificate(7, "Pollution", 0, "0");
    certificate(7, "Bond", date(10, 1, 2025), "0");
    certificate(0, "Unassigned", date(9, 1, 2025), "4");  // no subcontractor's: never listed
  }
  void TearDown() override {
    GLO::ListBoxGreenBar = -1;
    SubInvoiceTest::TearDown();
  }
  static void certificate(klv::rt::Long vendor, const char* document, klv::rt::Long expires, const char* surcharge) {
    EXPIRE.clear();
    EXP.VendorID = vendor;
    EXP.Document = document;
    EXP.ExpireDate = expires;
    EXP.Surcharge = klv::rt::Decimal<5, 2>(std::string_view(surcharge));
    EXP.Compliance = "Y";
    EXP.Certificate = 1;
    ASSERT_EQ(EXPIRE.add(), 0) << EXPIRE.error();
  }
  // The certificate list's rows, each "type|expires|surcharge".
  static std::vector<std::string> listed(Window& w) {
    std::vector<std::string> rows;
    const auto& list = w.control("?INSURANCELIST");
    for (long r = 1; r <= list.row_count(); ++r)
      rows.push_back(clip(list.cell(r, 1)) + "|" + clip(klv::rt::left(list.cell(r, 2))) + "|" +
                     clip(klv::rt::left(list.cell(r, 3))));
    return rows;
  }
  static void expect_vendor_seven(Window& w) {
    EXPECT_EQ(w.control("?INSURANCETAB").font_weight, 700);  // a certificate's surcharge
    EXPECT_EQ(listed(w), (std::vector<std::string>{"Umbrella|11/30/25|1.50%", "Pollution||0.00%",
                                                   "Bond|10/01/25|0.00%"}));
    const auto& list = w.control("?INSURANCELIST");
    EXPECT_EQ(list.cell_colour(1, 1, 1), kGreenBar);  // odd rows painted
    EXPECT_NE(list.cell_colour(2, 1, 1), kGreenBar);
    EXPECT_EQ(clip(klv::rt::left(w.control("?INSLIABEXPIRE").shown())), "12/31/25");
    EXPECT_EQ(clip(w.control("?INSWCOMPEXPIRE").shown()), "");  // none on file: blank
  }
  static void expect_no_vendor(Window& w) {
    EXPECT_EQ(w.control("?INSURANCETAB").font_weight, 400);
    EXPECT_TRUE(listed(w).empty());
    EXPECT_EQ(clip(w.control("?INSLIABEXPIRE").shown()), "");
  }
};

TEST_F(InsuranceTabTest, TheSubcontractFormsTabFollowsTheSubcontractor) {
  batch_in_buffer();
  BoxDriver script;
  script.then([](Window& w) { expect_no_vendor(w); })
      .type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")  // the cost line's subcontractor, vendor 7
      .then([](Window& w) { expect_vendor_seven(w); })
      .type("?APIB:VENDORID", "")  // cleared: nothing listed, the caption regular again
      .then([](Window& w) { expect_no_vendor(w); })
      .type("?APIB:VENDORID", "7")
      .then([](Window& w) { expect_vendor_seven(w); })
      .press("?CANCEL");
  EXPECT_EQ(run_sub_form(InsertRecord), RequestCancelled);
  script.verify_done();
}

TEST_F(InsuranceTabTest, AVendorSurchargeAloneMakesTheCaptionBold) {
  EXPIRE.clear();
  EXPIRE.set();
  while (EXPIRE.next() == 0) ASSERT_EQ(EXPIRE.remove(), 0);
  APVENDOR.clear();
  APV.VendorID = 7;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.WCompSurcharge = klv::rt::Decimal<5, 2>(std::string_view("2"));
  APV.WCompExpire = date(12, 31, 2025);
  ASSERT_EQ(APVENDOR.put(), 0);
  batch_in_buffer();
  BoxDriver script;
  script.type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "100100S")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?INSURANCETAB").font_weight, 700);
        EXPECT_EQ(clip(klv::rt::left(w.control("?INSWCOMPSURCHARGE").shown())), "2.00%");
        EXPECT_TRUE(listed(w).empty());
      })
      .press("?CANCEL");
  EXPECT_EQ(run_sub_form(InsertRecord), RequestCancelled);
  script.verify_done();
}

// The retention payment form: a cost line of its own (cost codes of four characters).
class RetentionInsuranceTabTest : public InsuranceTabTest {
 protected:
  void SetUp() override {
    InsuranceTabTest::SetUp();
    COSTCODELEN = 4;
    JCCOST.clear();
    JCC.RecordID = "120000-0100S";
    JCC.JobID = "120000";
    JCC.EntryMask = "0100S";
    JCC.CostCode = "0100";
    JCC.CostType = "S";
    JCC.Description = "Framing subcontract";
    JCC.VendorNo = 7;
    ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  }
  static int run_ret_form(int request) {
    GLOBALREQUEST = request;
    klvap::UpdateAPRetInvoice();
    return GLOBALRESPONSE;
  }
  static std::vector<std::string> tabs(Window& w) {
    std::vector<std::string> out;
    for (const auto& c : w.controls())
      if (c->kind() == klv::ui::ControlKind::Tab) out.push_back(c->text);
    return out;
  }
};

TEST_F(RetentionInsuranceTabTest, TheRetentionFormShowsTheSubcontractorsInsurance) {
  batch_in_buffer();
  BoxDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(tabs(w), (std::vector<std::string>{"Retention &Payment", "&Reconcile", "&Backcharges", "&Discount",
                                                     "&Insurance", "Attachments", "Notes"}));
        expect_no_vendor(w);
      })
      .type("?APIB:JOBID", "120000")
      .type("?APIB:COSTCODE", "0100S")
      .then([](Window& w) {
        EXPECT_EQ(APIB.VendorID, 7u);  // the subcontractor of the cost line
        expect_vendor_seven(w);
      })
      .press("?CANCEL");
  EXPECT_EQ(run_ret_form(InsertRecord), RequestCancelled);
  script.verify_done();

  // A saved invoice opened again: the tab as it is, before anything is entered.
  APINVB.clear();
  APIB.BatchNo = "3";
  APIB.Type = "R";
  APIB.VendorID = 7;
  APIB.InvoiceNo = "R-1";
  APIB.InvoiceDate = date(1, 15, 2025);
  APIB.PayStatusFlag = "O";
  APIB.JobID = "120000";
  APIB.CostCode = "0100S";
  APIB.BackChargeAccountType = "None";
  ASSERT_EQ(APINVB.add(), 0) << APINVB.error();
  BoxDriver again;
  again.then([](Window& w) { expect_vendor_seven(w); }).press("?CANCEL");
  EXPECT_EQ(run_ret_form(ChangeRecord), RequestCancelled);
  again.verify_done();
}

}  // namespace
