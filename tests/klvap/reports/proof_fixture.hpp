/*
 * Builds the data for a listing in global record buffers, prints it and hands back the text of the
 * PDF. The helpers clear a file's buffer, fill it and add the row, so each call discards what that
 * buffer held. Two are split in halves that must be called in order: invoice() fills a buffer that
 * add() writes, and format() fills one that save_format() or a print writes. A print passes the
 * format by its id in REPORTFILTER, not by the buffer. Vendors, batches and tags are shared state
 * that SetUp makes anew for each test.
 */
#pragma once
// A company for the proof listing tests: the signed-in user TST, two vendors, a printer
// that keeps each job as a PDF, and helpers that add batches, invoices, lines and formats
// and print a format straight to that printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "klvap/reports/PrintAPProof.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/previewkit/previewkit.hpp"
#include "support/company_fixture.hpp"
#include "../printer_fixture.hpp"

namespace proof_test {

namespace fs = std::filesystem;
using namespace klvdata;
using klv::rt::clip;
using klv::rt::date;

// A text without its surrounding blanks.
inline std::string trim_copy(const std::string& s) {
  // A text of blanks alone has no first character to find and gives an empty string; otherwise the
  // front is cut here and clip takes the end, so "  000100 " becomes "000100".
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : clip(s.substr(a));
}

// The PDF's text with each run of blanks made one blank.
inline std::string pdf_text(const fs::path& path) { return klv_test::squeeze_blanks(klv_test::pdf_layout_text(path)); }

// Base of the report tests. It sets the globals that the printouts read, so that a test starts
// from the same values whatever ran before it.
class ProofTest : public klv_test::CompanyTest {
 protected:
  ProofTest() : klv_test::CompanyTest("klvproof") {}
  klv_test::PrintedToFiles printed;
  // The same printer that printed installed; its list of jobs tells whether a run printed and
  // where the PDF is.
  std::shared_ptr<klv::report::FilePrinter> printer;

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvap::InstallReportFrameServices();
    printed.install(root);
    printer = printed.printer;
    COMPANYNAME = "Test Builders";
    USERID = "TST";
    COUNTRY = "USA";
    GENERIC = 0;
    JOBIDLEN = 6;
    COSTCODELEN = 7;
    // With preview off a printout goes straight to the printer and needs no window steps in the
    // script.
    GLO::PrintPreview = 0;
    EXPORTME = 0;
    REPORTSHADINGCOLOR = -1;
    TAGQUE.free();
    // Stops the clock at 20 April 2025, so dates stamped on saving can be compared with a fixed
    // value.
    klv::rt::fix_clock(date(4, 20, 2025), 0);
    USERFILE.clear();
    USR.UserID = "TST";
    // Twenty flags, all on. A test of a restricted user writes its own string over this one, such
    // as one with 0 in the twelfth place.
    USR.AccessFlags = "11111111111111111111";
    ASSERT_EQ(USERFILE.add(), 0);
    add_vendor(100, "Able Concrete", "Denver");
    add_vendor(200, "Baker Steel", "");
    add_batch(1, "March trade");
  }
  // Undoes the process-wide changes, the printer, the tags and the clock, before the base class
  // takes the company down.
  void TearDown() override {
    printed.restore();
    TAGQUE.free();
    klv::rt::release_clock();
    klv_test::CompanyTest::TearDown();
  }

  static void add_vendor(klv::rt::ULong id, const char* name, const char* city) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Address = "1 Main St";
    APV.City = city;
    APV.State = "CO";
    APV.Zip = "80202";
    APV.Phone = "303-555-0100";
    APV.Active = 1;
    ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
  }
  // Adds the batch and tags it. The tag is toggled, so toggling the same id again in a test takes
  // the batch out of the listing's selection.
  static void add_batch(unsigned id, const char* description) {
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(id);
    APB.Description = description;
    APB.SortID = id;
    ASSERT_EQ(APBATCH.add(), 0) << APBATCH.error();
    ToggleTag(TAGQUE, static_cast<klv::rt::Long>(id));
  }
  // An invoice in the buffer; the caller changes what it needs and adds it with add().
  static APINVB_Record& invoice(klv::rt::ULong id, unsigned batch, klv::rt::ULong vendor, const char* amount,
                                const char* type = "T") {
    APINVB.clear();
    APIB.InvoiceID = id;
    // The invoice holds its batch as text while APBATCH holds a number: batch 1 is "1" here.
    APIB.BatchNo = std::to_string(batch);
    APIB.VendorID = vendor;
    APIB.Type = type;
    APIB.InvoiceNo = "INV-" + std::to_string(id);
    APIB.InvoiceDate = date(3, 10, 2025);
    APIB.DueDate = date(4, 10, 2025);
    APIB.PayStatusFlag = "O";
    APIB.ApprovedAmount = std::string_view(amount);
    APIB.APAccount = "2000";
    APIB.SPAccount = "2100";
    return APIB;
  }
  static void add() { ASSERT_EQ(APINVB.add(), 0) << APINVB.error(); }
  static void add_invoice(klv::rt::ULong id, unsigned batch, klv::rt::ULong vendor, const char* amount,
                          const char* type = "T") {
    invoice(id, batch, vendor, amount, type);
    add();
  }
  // The detail is tied to its invoice by id alone, and nothing here checks that the invoice
  // exists. The account shown is job and code joined by a blank.
  static void add_job_line(klv::rt::ULong detail, klv::rt::ULong invoice, const char* job, const char* code,
                           const char* amount) {
    APDETB.clear();
    APDB.DetailID = detail;
    APDB.InvoiceID = invoice;
    APDB.DetailType = "Job";
    APDB.JobID = job;
    APDB.CostCode = code;
    APDB.AccountDisplay = std::string(job) + " " + code;
    APDB.Amount = std::string_view(amount);
    APDB.TotalAmount = std::string_view(amount);
    ASSERT_EQ(APDETB.add(), 0) << APDETB.error();
  }
  static void add_gl_line(klv::rt::ULong detail, klv::rt::ULong invoice, const char* account, const char* amount,
                          const char* description = "") {
    APDETB.clear();
    APDB.DetailID = detail;
    APDB.InvoiceID = invoice;
    APDB.DetailType = "G/L Account";
    APDB.ControlAccount = account;
    APDB.AccountDisplay = std::string(account) + " Materials";
    APDB.Description = description;
    APDB.Amount = std::string_view(amount);
    APDB.TotalAmount = std::string_view(amount);
    ASSERT_EQ(APDETB.add(), 0) << APDETB.error();
  }
  static void add_cost_code(const char* job, const char* code, const char* budget, const char* toDate) {
    // Counts on through the whole test program and does not restart with a new company, so record
    // ids are unique but a test should not expect the first to be 1.
    static klv::rt::ULong record = 0;
    JCCOST.clear();
    JCC.RecordID = ++record;
    JCC.JobID = job;
    JCC.EntryMask = code;
    JCC.Description = "Framing";
    JCC.CurrentBudget = std::string_view(budget);
    JCC.CostToDate = std::string_view(toDate);
    ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  }
  // A proof format of the current user, saved; the buffer holds it.
  static APLIMITS_Record& format() {
    APLIMITS.clear();
    APL.Report = "Invoice Proof Listing";
    APL.ReportTitle = "Proof";
    APL.UserID = "TST";
    APL.NonJob = 1;
    APL.InvoiceType = "B";
    APL.PrintOrder = "E";
    APL.Orientation = "P";
    return APL;
  }
  static void save_format() {
    // An id of 0 marks a format that is not yet on file and is added; any other id rewrites the
    // row. This lets a test change the buffer and print again without making a second format.
    if (APL.LimitID == 0) ASSERT_EQ(APLIMITS.add(), 0) << APLIMITS.error();
    else ASSERT_EQ(APLIMITS.put(), 0) << APLIMITS.error();
  }

  // Prints the format in the buffer straight to the printer: the printed text and the
  // export rows the run gathered (empty text when nothing printed).
  struct Printed {
    std::string text;
    std::vector<std::string> rows;
    bool has(const std::string& s) const { return text.find(s) != std::string::npos; }
    // Compares the whole row, unlike has, which accepts a part of the text.
    bool row(const std::string& r) const {
      for (const auto& x : rows)
        if (x == r) return true;
      return false;
    }
    long count(const std::string& s) const {
      long n = 0;
      // Moves on by one character after a hit, so overlapping hits count too: "11" is found twice
      // in "111".
      for (auto p = text.find(s); p != std::string::npos; p = text.find(s, p + 1)) ++n;
      return n;
    }
  };
  // The format in the buffer saved and printed by `printout` (REPORTFILTER its id), with
  // the answer "&Ok" to the message that nothing was found when `nothing`.
  Printed print_format(const std::function<void()>& printout, bool nothing) {
    save_format();
    REPORTFILTER = std::to_string(APL.LimitID);
    // The number of jobs before the run is kept so that the PDF of an earlier print is not taken
    // for this one: if no job is added, the text stays empty.
    const auto before = printer->jobs().size();
    klv::ui::ScriptDriver s;
    if (nothing) s.answer("&Ok");
    // Emptied first, so the rows read below come from this run and not from an earlier one.
    RXQUEUE.free();
    printout();
    s.verify_done();
    Printed p;
    if (printer->jobs().size() > before) p.text = pdf_text(printer->jobs().back().path);
    // Queue positions start at 1. Each get brings a row into the queue's buffer, from where it is
    // copied without its trailing blanks.
    for (long i = 1; i <= RXQUEUE.records(); ++i) {
      RXQUEUE.get(i);
      p.rows.push_back(clip(RXQUEUE.buf.RXLINE.str()));
    }
    return p;
  }
  Printed print(bool legacy = false, bool nothing = false) {
    return print_format(legacy ? klvap::PrintAPProofOld : klvap::PrintAPProof, nothing);
  }
};

}  // namespace proof_test
