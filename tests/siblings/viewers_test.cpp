// The misc library's read-only viewers of a posted invoice and of a purchase order.
#include <string>

#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/OVVIEWAPINV.hpp"
#include "siblings/klvmisc/OVVIEWPO.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using namespace klvdata;
using klv::rt::clip;
using klv::ui::Window;

class Viewers : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    APVENDOR.clear();
    APV.VendorID = 7;
    APV.VendorName = "Acme Supply";
    ASSERT_EQ(APVENDOR.add(), 0);
    APVENDOR.clear();
    APV.VendorID = 99;  // the caller's own vendor buffer
  }
  static std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : clip(s.substr(a));
  }
  // Invoice 41 of vendor 7 with two distribution lines and one payment, and a second
  // invoice whose lines and payment must not show.
  void add_invoice() {
    for (klv::rt::Long id : {41, 42}) {
      APINV.clear();
      API.InvoiceID = id;
      API.VendorID = 7;
      API.InvoiceNo = id == 41 ? "INV-41" : "INV-42";
      API.InvoiceDate = klv::rt::date(3, 5, 2026);
      API.PayStatusFlag = "P";
      API.ApprovedAmount = std::string_view("1250.00");
      API.Payments = std::string_view("1250.00");
      API.CheckNo = "1001";
      API.HoldReason = "Missing lien release";
      ASSERT_EQ(APINV.add(), 0);
      for (int line = 1; line <= (id == 41 ? 2 : 1); ++line) {
        APDETAIL.clear();
        APD.InvoiceID = id;
        APD.DetailID = id * 10 + line;
        APD.Description = "Line " + std::to_string(id) + "-" + std::to_string(line);
        APD.Amount = std::string_view("625.00");
        ASSERT_EQ(APDETAIL.add(), 0);
      }
      APINVPMT.clear();
      APIP.RecordID = id;
      APIP.InvoiceID = id;
      APIP.CheckNo = id == 41 ? "1001" : "2002";
      APIP.AmountPaid = std::string_view("1250.00");
      ASSERT_EQ(APINVPMT.add(), 0);
    }
  }
};

TEST_F(Viewers, InvoiceViewerShowsTheInvoiceItWasHandedWithItsLinesAndPayments) {
  add_invoice();
  // Handed over in the buffer, or by id in DECIMALVARIABLE when the buffer holds none.
  for (bool by_id : {false, true}) {
    APINV.clear();
    DECIMALVARIABLE = 0;
    if (by_id) {
      DECIMALVARIABLE = 41;
    } else {
      API.InvoiceID = 41;
      ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    }
    BoxDriver s;
    s.expect_window("View Posted Invoice")
        .then([](Window& w) {
          EXPECT_EQ(trimmed(w.control("?API:InvoiceNo").shown()), "INV-41");
          EXPECT_EQ(trimmed(w.control("?VendorName").shown()), "Acme Supply");
          EXPECT_EQ(trimmed(w.control("?API:ApprovedAmount").shown()), "1,250.00");
          EXPECT_EQ(trimmed(w.control("?PayStatus").shown()), "Paid");
          EXPECT_EQ(trimmed(w.control("?API:HoldReason").shown()), "Missing lien release");
          auto& lines = w.control("?DETAILLIST");
          ASSERT_EQ(lines.row_count(), 2);
          EXPECT_EQ(clip(lines.cell(2, 4)), "Line 41-2");
          auto& payments = w.control("?PAYMENTLIST");
          ASSERT_EQ(payments.row_count(), 1);
          EXPECT_EQ(clip(payments.cell(1, 1)), "1001");
        })
        .press("?Close");
    BADTYPE = "*";
    GLOBALREQUEST = ChangeRecord;
    klvmisc::OVVIEWAPINV();
    s.verify_done();
    EXPECT_EQ(GLOBALREQUEST, 0);
    // The caller's buffers are as they were.
    EXPECT_EQ(API.InvoiceID, by_id ? 0 : 41);
    EXPECT_EQ(APV.VendorID, 99u);
  }
}

TEST_F(Viewers, PurchaseOrderViewerShowsTheOrderInTheBufferWithItsLines) {
  for (klv::rt::Long id : {5, 6}) {
    POMASTER.clear();
    POM.POID = id;
    POM.VendorID = 7;
    POM.PONumber = id == 5 ? "PO-5" : "PO-6";
    POM.POAmount = std::string_view("900.00");
    POM.AmountReconciled = std::string_view("250.00");
    ASSERT_EQ(POMASTER.add(), 0);
    PODETAIL.clear();
    POD.POID = id;
    POD.DetailID = id;
    POD.SequenceNo = 1;
    POD.Description = id == 5 ? "Rebar" : "Gravel";
    ASSERT_EQ(PODETAIL.add(), 0);
  }
  POMASTER.clear();
  POM.POID = 5;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  BoxDriver s;
  s.expect_window("View Purchase Order")
      .then([](Window& w) {
        EXPECT_EQ(trimmed(w.control("?POM:PONumber").shown()), "PO-5");
        EXPECT_EQ(trimmed(w.control("?VendorName").shown()), "Acme Supply");
        EXPECT_EQ(trimmed(w.control("?Remaining").shown()), "650.00");
        auto& lines = w.control("?DETAILLIST");
        ASSERT_EQ(lines.row_count(), 1);
        EXPECT_EQ(clip(lines.cell(1, 2)), "Rebar");
      })
      .press("?Close");
  klvmisc::OVVIEWPO();
  s.verify_done();
  EXPECT_EQ(POM.POID, 5);
  EXPECT_EQ(APV.VendorID, 99u);
}

}  // namespace
