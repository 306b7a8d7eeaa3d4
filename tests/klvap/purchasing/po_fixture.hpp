#pragma once
// A company for the purchase order printing tests: the signed-in user TST, the company
// record, two vendors, a job, and helpers that add purchase orders and their lines, and
// a printer that keeps each job as a PDF.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "klvap/purchasing/POCommitments.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/previewkit/previewkit.hpp"
#include "support/company_fixture.hpp"
#include "../printer_fixture.hpp"

namespace po_test {

namespace fs = std::filesystem;
using namespace klvdata;
using klv::rt::clip;
using klv::rt::date;

// The PDF's text as pdftotext -layout gives it.
inline std::string pdf_text(const fs::path& path) { return klv_test::pdf_layout_text(path); }

// The same text with each run of blanks made one blank.
inline std::string squeezed(const std::string& text) { return klv_test::squeeze_blanks(text); }

// The line in POD added (`add`) or rewritten with its own change booked, in one
// transaction, as the line form's save writes it: for the tests' stand-ins of that form.
// True when written.
inline bool SaveLineAsItsFormDoes(bool add) {
  return klvap::purchasing::InTransaction(10, [add]() -> std::string {
           if (std::string e = klvap::purchasing::BookLineSave(); !e.empty()) return e;
           return (add ? PODETAIL.add() : PODETAIL.put()) == 0 ? std::string() : "Saving PODetail";
         }).empty();
}

// The user's work rows in the order they were written.
inline std::vector<POPRINT_Record> user_rows(const char* user = "TST") {
  std::vector<POPRINT_Record> rows;
  POPRINT.clear();
  POP.UserID = user;
  POPRINT.set(POPRINT.KeyUserID, POPRINT.KeyUserID);
  while (POPRINT.next() == 0 && POP.UserID == std::string_view(user)) rows.push_back(POP);
  return rows;
}

class POTest : public klv_test::CompanyTest {
 protected:
  POTest() : klv_test::CompanyTest("klvpo") {}
  klv_test::PrintedToFiles printed;
  std::shared_ptr<klv::report::FilePrinter> printer;

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvap::InstallReportFrameServices();
    klvap::purchasing::ResetPurchasingModule();
    printed.install(root);
    printer = printed.printer;
    COMPANYNAME = "Test Builders";
    USERID = "TST";
    GENERIC = 0;
    GLO::PrintPreview = 0;
    GLO::PreviewZoom = 0;
    EMAILME = 0;
    EXPORTME = 0;
    PdfRequested = 0;
    REPORTSHADINGCOLOR = -1;
    klv::rt::fix_clock(date(4, 20, 2025), 0);
    USERFILE.clear();
    USR.UserID = "TST";
    USR.AccessFlags = "11111111111111111111";
    ASSERT_EQ(USERFILE.add(), 0);
    SYSTEMS.clear();
    const bool had = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;  // the new company's own record
    SYS.CompanyName = "Test Builders";
    SYS.Address1 = "100 Commerce Way";
    SYS.City = "Denver";
    SYS.State = "CO";
    SYS.Zip = "80202";
    SYS.Phone = "303-555-0199";
    ASSERT_EQ(had ? SYSTEMS.put() : SYSTEMS.add(), 0) << SYSTEMS.error();
    add_vendor(100, "Able Concrete", "1 Main St", "", "Denver", "CO", "80202");
    add_vendor(200, "Baker Steel", "", "Suite 4", "Tulsa", "OK", "74103");
    JCHEADER.clear();
    JCH.JobID = "J100";
    JCH.JobName = "Riverside Clinic";
    JCH.Address = "9 River Rd";
    JCH.City = "Golden";
    JCH.State = "CO";
    JCH.Zip = "80401";
    ASSERT_EQ(JCHEADER.add(), 0) << JCHEADER.error();
  }
  void TearDown() override {
    printed.restore();
    klvap::purchasing::ResetPurchasingModule();
    klv::rt::release_clock();
    klv_test::CompanyTest::TearDown();
  }

  static void add_vendor(klv::rt::ULong id, const char* name, const char* a1, const char* a2, const char* city,
                         const char* state, const char* zip) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Address = a1;
    APV.Address2 = a2;
    APV.City = city;
    APV.State = state;
    APV.Zip = zip;
    APV.Phone = "303-555-0100";
    APV.Fax = "303-555-0101";
    APV.Active = 1;
    ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
  }
  // A purchase order in the buffer; the caller changes what it needs and calls add_po().
  static POMASTER_Record& po(klv::rt::Long id, const char* number, klv::rt::Long vendor = 100) {
    POMASTER.clear();
    POM.POID = id;
    POM.PONumber = number;
    POM.SortPONumber = number;
    POM.VendorID = vendor;
    POM.SortVendorID = vendor;
    POM.IssueDate = date(4, 1, 2025);
    POM.DeliveryDate = date(5, 2, 2025);
    POM.PreparedBy = "Dana Buyer";
    POM.DefaultJob = "J100";
    POM.Active = 1;
    return POM;
  }
  static void add_po() { ASSERT_EQ(POMASTER.add(), 0) << POMASTER.error(); }
  static void add_line(klv::rt::Long detail, klv::rt::Long poid, klv::rt::Long seq, const char* item,
                       const char* description, const char* qty, double price, const char* total, bool taxable = false,
                       const char* catalog = "") {
    PODETAIL.clear();
    POD.DetailID = detail;
    POD.POID = poid;
    POD.SequenceNo = seq;
    POD.ItemID = item;
    POD.Description = description;
    POD.QtyOrdered = std::string_view(qty);
    POD.UnitPrice = price;
    POD.TotalAmount = std::string_view(total);
    POD.UnitName = "EA";
    POD.Taxable = taxable ? 1 : 0;
    POD.VendorCatalogID = catalog;
    ASSERT_EQ(PODETAIL.add(), 0) << PODETAIL.error();
  }
  static void add_text_line(klv::rt::Long detail, klv::rt::Long poid, klv::rt::Long seq, const char* text) {
    PODETAIL.clear();
    POD.DetailID = detail;
    POD.POID = poid;
    POD.SequenceNo = seq;
    POD.TextFlag = 1;
    POD.Text = text;
    ASSERT_EQ(PODETAIL.add(), 0) << PODETAIL.error();
  }
  // Orders 1 and 2 without a number, not printed (order 2 of vendor `second_vendor`), and
  // order 3 numbered `printed` and printed before; the orders on file before removed.
  static void unnumbered_and_printed(const char* printed, klv::rt::Long second_vendor = 100) {
    POMASTER.clear();
    for (POMASTER.set(); POMASTER.next() == 0;) ASSERT_EQ(POMASTER.remove(), 0);
    po(1, "");
    add_po();
    po(2, "", second_vendor);
    add_po();
    po(3, printed);
    POM.PrintFlag = "1";
    add_po();
  }
  // The "Generate POs" batch of the unprinted orders as its window leaves its choices: those
  // without a number numbered from `first`, each marked printed.
  static void unprinted_batch(klv::rt::Long first) {
    klvap::purchasing::PrintCondition = "U";
    klvap::purchasing::AssignPONumber = "B";
    klvap::purchasing::SetPrintedFlag = 1;
    klvap::purchasing::PONumber = first;
    DECIMALVARIABLE = 0;
  }
  static POMASTER_Record read_po(klv::rt::Long id) {
    POMASTER.clear();
    POM.POID = id;
    EXPECT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
    return POM;
  }
};

}  // namespace po_test
