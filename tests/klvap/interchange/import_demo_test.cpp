// The demo company's invoice import sources read on the demo: the two-file, tab and
// fixed-position sources give their invoices (the two-file one drops the invoice of its
// bad line), and the sample of rejected lines gives one text for each kind of line the
// reading rejects and keeps only its good invoice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klvap/interchange/ImportLists.hpp"
#include "klvap/interchange/ImportSources.hpp"
#include "klvap/interchange/InvoiceImportFiles.hpp"
#include "klvdata/demo/demo_imports.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "support/demo_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_import_demo_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using namespace klvap::interchange;

class ImportDemo : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    root = klv_test::make_temp_folder("klvimportdemo");
    klv_test::copy_demo_company(root / "demo");
    open_company(root / "demo");
    klv::rt::fix_clock(klv::rt::date(6, 15, 2026), 0);
    USERID = "ADM";
  }
  void TearDown() override {
    klv::rt::release_clock();
    ErrQue().free();
    close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static InvoiceReading read(const char* title) {
    JCLIMITS.clear();
    JCL.Report = InvoiceSourceKind;
    JCL.ReportTitle = title;
    EXPECT_EQ(JCLIMITS.get(JCLIMITS.KeyReport), 0) << title;
    return ReadInvoiceSource();
  }
  static std::vector<std::string> numbers(const InvoiceReading& r) {
    std::vector<std::string> out;
    for (const ImportInvoice& i : r.Invoices) out.push_back(klv::rt::clip(i.InvoiceNo));
    return out;
  }
  static std::string errors(const InvoiceReading& r) {
    std::string out;
    for (const ImportError& e : r.Errors) out += std::to_string(e.Line) + " " + e.Text + "\n";
    return out;
  }
};

TEST_F(ImportDemo, EachSourceReadsItsFileFromTheCompanyFolder) {
  EXPECT_TRUE(fs::is_directory(root / "demo" / CompanyImportName));
  const InvoiceReading two = read(demo::DemoTwoFileSource);
  EXPECT_EQ(numbers(two), (std::vector<std::string>{"SUP-1001", "SUP-1002"})) << errors(two);
  EXPECT_EQ(errors(two), "5 Bad Account#: 9999\n0 Invoice ID 3 dropped: a line was rejected\n");
  EXPECT_EQ(two.Details.size(), 3u);

  const InvoiceReading tab = read(demo::DemoTabSource);
  EXPECT_EQ(numbers(tab), (std::vector<std::string>{"RENT-2001", "RENT-2002"})) << errors(tab);
  EXPECT_EQ(errors(tab), "");

  const InvoiceReading fixed = read(demo::DemoFixedSource);
  EXPECT_EQ(numbers(fixed), (std::vector<std::string>{"FIX-3001", "FIX-3002"})) << errors(fixed);
  EXPECT_EQ(errors(fixed), "");
  ASSERT_EQ(fixed.Details.size(), 3u);
  EXPECT_EQ(klv::rt::clip(fixed.Details[1].Description), "Marking paint");

  // The built-in source has the export's layout (its file not chosen yet).
  read("*Invoices Exported from Kelvora");
  EXPECT_EQ(JCL.Skip, OneFileHeaderDetail);
  EXPECT_EQ(klv::rt::clip(JCL.FieldMap), BuiltInMap(Family::Invoice));
}

TEST_F(ImportDemo, TheSampleOfRejectedLinesHasEveryKind) {
  const InvoiceReading r = read(demo::DemoRejectedSource);
  EXPECT_EQ(numbers(r), (std::vector<std::string>{"REJ-01"}));
  // A header's rejection rejects its line too (with the header's text, but for a header too
  // long to read).
  EXPECT_EQ(errors(r),
            "3 Bad Date (Invoice Date): 02/30/2025\n4 Bad Date (Invoice Date): 02/30/2025\n"
            "5 Bad Amount (Tax Amount): 12.3x\n6 Bad Amount (Tax Amount): 12.3x\n"
            "7 Bad Number (Vendor ID): 12x\n8 Bad Number (Vendor ID): 12x\n"
            "9 Vendor ID: 99999\n10 Vendor ID: 99999\n11 Vendor ID: 0\n12 Vendor ID: 0\n"
            "13 Extra column 17: \"past the map\"\n14 Extra column 17: \"past the map\"\n"
            "15 Bad character at column 43\n16 Bad character at column 43\n17 Job: NOJOB\n18 Job: NOJOB\n"
            "20 Bad Account#: 9999\n22 Bad Cost Code: 99999M\n24 Bad Equipment Code: NOEQUIP   NOCAT\n"
            "25 Line longer than 65535 characters\n26 Line of refused Invoice ID: 13\n"
            "0 Invoice ID 10 dropped: a line was rejected\n"
            "0 Invoice ID 11 dropped: a line was rejected\n0 Invoice ID 12 dropped: a line was rejected\n");
}

}  // namespace

}  // namespace interchange_import_demo_test
