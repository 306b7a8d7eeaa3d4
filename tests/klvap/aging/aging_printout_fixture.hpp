#pragma once
// A small company for the aging printouts' tests: the signed-in user, two vendors, a saved
// aging format of the code the test names, invoices and payments made to order, the
// printer caught in files, and the export rows and printed text read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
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
  // Vendors 10 and 20 renamed to `long_names` and printed by `print` in every user font:
  // the words of their names printed cut ("Enginee", "D" for "Drywall"), the printout's own
  // words (those it prints with the vendors' short names) not judged, and the names whose
  // first word did not print.
  std::vector<std::string> long_names_cut(const std::array<const char*, 2>& long_names, const std::function<void()>& print) {
    std::vector<std::string> out;
    std::set<std::string> name_words;
    for (const char* n : long_names)
      for (const auto& w : klv_test::blank_parted_words(n)) name_words.insert(w);
    for (const auto& font : klv_test::user_report_fonts()) {
      const std::string in = std::string(" in ") + (*font.face ? font.face : "the layout's font");
      klv_test::use_report_font("TST", font);
      std::vector<klv_test::PdfWord> printed_words[2];
      for (int pass = 0; pass < 2; ++pass) {
        rename(10, pass == 0 ? "Able Concrete Supply" : long_names[0]);
        rename(20, pass == 0 ? "Baker Steel" : long_names[1]);
        const std::size_t jobs = printed.printer->jobs().size();
        print();
        if (printed.printer->jobs().size() == jobs) {
          out.push_back("nothing printed" + in);
          return out;
        }
        const std::filesystem::path pdf = printed.printer->jobs().back().path;
        printed_words[pass] = klv_test::pdf_word_boxes(pdf);
        // Kept to be looked at (KLV_KEEP_PICTURES/long-names).
        if (const char* keep = std::getenv("KLV_KEEP_PICTURES"); keep && pass == 1) {
          std::error_code ec;
          std::filesystem::create_directories(std::filesystem::path(keep) / "long-names", ec);
          std::filesystem::copy_file(pdf, std::filesystem::path(keep) / "long-names" / (std::to_string(printed.printer->jobs().size()) + in + ".pdf"),
                                     std::filesystem::copy_options::overwrite_existing, ec);
        }
      }
      std::set<std::string> own;
      for (const auto& w : printed_words[0]) own.insert(w.text);
      for (const auto& cut : klv_test::words_cut_from(printed_words[1], name_words, own)) out.push_back(cut + in);
      for (const char* n : long_names) {
        const std::string first = klv_test::blank_parted_words(n).front();
        if (std::none_of(printed_words[1].begin(), printed_words[1].end(), [&](const auto& w) { return w.text == first; }))
          out.push_back(std::string("\"") + n + "\" not printed" + in);
      }
    }
    return out;
  }
  static void rename(klv::rt::ULong id, const char* name) {
    APVENDOR.clear();
    APV.VendorID = id;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APV.VendorName = name;
    ASSERT_EQ(APVENDOR.put(), 0);
  }

  // The text of the last printed job, blanks squeezed.
  std::string printed_text() const {
    return klv_test::squeeze_blanks(klv_test::pdf_layout_text(printed.printer->jobs().back().path));
  }

 private:
  const char* code_;
};

}  // namespace aging_test
