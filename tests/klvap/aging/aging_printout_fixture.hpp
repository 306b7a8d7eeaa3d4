#pragma once
// A small company for the aging printouts' tests: the signed-in user, two vendors, a saved
// aging format of the code the test names, invoices and payments made to order, the
// printer caught in files, and the export rows and printed text read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "support/company_fixture.hpp"
#include "../printer_fixture.hpp"

namespace aging_test {

using namespace klvdata;

inline const klv::rt::Long T = klv::rt::date(6, 15, 2025);

class AgingPrintoutTest : public klv_test::CompanyTest {
 protected:
  explicit AgingPrintoutTest(const char* name, const char* code) : klv_test::CompanyTest(name), code_(code) {}
  klv_test::PrintedToFiles printed;

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvap::InstallReportFrameServices();
    printed.install(root);
    klv::rt::fix_clock(T, 0);
    COMPANYNAME = "Test Builders";
    USERID = "TST";
    GLO::PrintPreview = 0;
    EXPORTME = 0;
    GENERIC = 0;
    UNIVERSALREPORT = 0;
    REPORTSHADINGCOLOR = -1;
    USERFILE.clear();
    USR.UserID = "TST";
    USR.AccessFlags = "11111111111111111111";
    ASSERT_EQ(USERFILE.add(), 0);
    vendor(10, "Able Concrete Supply");
    vendor(20, "Baker Steel");
    APLIMITS.clear();
    APL.Report = "Posted Invoice Analysis";
    APL.ReportFormat = code_;
    APL.PayStatusOpen = APL.PayStatusReady = 1;
    APL.InvoicePrintOrder = "P";
    ASSERT_EQ(APLIMITS.add(), 0);
    REPORTFILTER = std::to_string(APL.LimitID);
  }
  void TearDown() override {
    printed.restore();
    klv::rt::release_clock();
    klvap::aging::Aging().ListOnly = 0;
    klv_test::CompanyTest::TearDown();
  }
  // The format as the test changed it in the buffer, stored.
  static void store_format() { ASSERT_EQ(APLIMITS.put(), 0); }

  static void vendor(klv::rt::ULong id, const char* name) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Phone = "303-555-0100";
    APV.Contact = "Pat";
    APV.Active = 1;
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  // An open invoice; the APINV buffer keeps it for the test to change and put.
  static void invoice(klv::rt::Long id, klv::rt::Long vendorId, const char* amount, klv::rt::Long due,
                      const char* job = "", const char* number = nullptr) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = vendorId;
    API.InvoiceNo = number ? std::string(number) : "N-" + std::to_string(id);
    API.Type = "T";
    API.PayStatusFlag = "O";
    API.ApprovedAmount = std::string_view(amount);
    API.InvoiceDate = T - 100;
    API.DueDate = due;
    API.FPPosted = 3;
    API.JobID = job;
    ASSERT_EQ(APINV.add(), 0);
  }
  static void payment(klv::rt::Long id, klv::rt::Long invoiceId, const char* amount, const char* check,
                      klv::rt::UShort period, klv::rt::Byte hand = 0) {
    APINVPMT.clear();
    APIP.RecordID = id;
    APIP.InvoiceID = invoiceId;
    APIP.AmountPaid = std::string_view(amount);
    APIP.FPPosted = period;
    APIP.Posted = period != 0 ? 1 : 0;
    APIP.PaidDate = T - 2;
    APIP.CheckNo = check;
    APIP.HandCheck = hand;
    ASSERT_EQ(APINVPMT.add(), 0);
  }
  static void line(klv::rt::Long invoiceId, const char* job, const char* amount) {
    APDETAIL.clear();
    APD.InvoiceID = invoiceId;
    APD.DetailType = "Job";
    APD.JobID = job;
    APD.TotalAmount = std::string_view(amount);
    ASSERT_EQ(APDETAIL.add(), 0);
  }
  static std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (long i = 1; i <= RXQUEUE.records(); ++i) {
      RXQUEUE.get(i);
      out.push_back(klv::rt::clip(RXQUEUE.buf.RXLINE.str()));
    }
    return out;
  }
  static bool has(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  }
  // The text of the last printed job, blanks squeezed.
  std::string printed_text() const {
    return klv_test::squeeze_blanks(klv_test::pdf_layout_text(printed.printer->jobs().back().path));
  }

 private:
  const char* code_;
};

}  // namespace aging_test
