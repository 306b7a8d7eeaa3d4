// The demo's purchase order import sources read from the company's import folder: each
// source's orders (or lines) previewed with the messages its file should give, the built-in
// source's file giving one message for every kind of bad line, and the line-import source's
// lines written into an order of the demo.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "klvap/interchange/ImportLists.hpp"
#include "klvap/interchange/POImportRun.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/demo_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_po_import_demo_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using namespace klvap::interchange;
using klv::rt::clip;

class DemoPOImport : public ::testing::Test {
protected:
  fs::path root;
  void SetUp() override {
    root = klv_test::make_temp_folder("klvpoimpdemo");
    klv_test::copy_demo_company(root / "demo");
    klvdata::open_company(root / "demo");
    USERID = "ADM";
    ErrQuePO().free();
  }
  void TearDown() override {
    ErrQuePO().free();
    klvdata::close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The source of that title in the JCLIMITS buffer.
  static void load(const std::string& title) {
    for (const auto& r : klv::db::rows(JCLIMITS, JCLIMITS.KeyReport, std::string(PurchaseOrderSourceKind)))
      if (clip(r.ReportTitle.str()) == title) {
        JCL = r;
        return;
      }
    FAIL() << "no source " << title;
  }
  // Previews the source, proceeding past the error list when it is to open.
  static POReading preview(bool line_import, bool errors, klv::rt::Long poid = 0) {
    klv::ui::ScriptDriver s;
    if (errors) s.expect_window("Errors Were Encountered").press("?Proceed");
    POReading r = PreviewPurchaseOrders(line_import, poid);
    s.verify_done();
    return r;
  }
};

TEST_F(DemoPOImport, EachSourceReadsItsFiles) {
  struct Case {
    const char* title;
    std::vector<std::string> numbers;
  };
  const Case cases[] = {{"Yard orders (tab, two files)", {"IMP-3001", "IMP-3002"}},
                        {"Catalog orders (fixed positions)", {"IMP-4001", "IMP-4002"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    load(c.title);
    const POReading r = preview(false, false);
    EXPECT_TRUE(r.Errors.empty()) << r.Errors.front().Line << " " << r.Errors.front().Text;
    std::vector<std::string> numbers;
    for (const POImportRow& o : r.Orders) numbers.push_back(o.PONumber);
    EXPECT_EQ(numbers, c.numbers);
  }
  load("Yard orders (tab, two files)");
  const POReading r = preview(false, false);
  ASSERT_EQ(r.Details.size(), 2u);
  EXPECT_EQ(r.Details[0].Description, "Rebar #4, 20 ft");
  EXPECT_EQ(r.Details[1].TotalAmount.to_string(), "99.99");
}

// The built-in source's file: two orders kept, every other one left out with the message of
// its bad line under that line's number.
TEST_F(DemoPOImport, TheBuiltInSourcesFileHasEveryKindOfBadLine) {
  load("*Purchase Orders Exported from Kelvora");
  const POReading r = preview(false, true);
  std::vector<std::string> numbers;
  for (const POImportRow& o : r.Orders) numbers.push_back(o.PONumber);
  EXPECT_EQ(numbers, (std::vector<std::string>{"IMP-2001", "IMP-2002"}));
  std::map<std::int64_t, std::string> by_line;
  for (const POImportError& e : r.Errors) by_line.emplace(e.Line, e.Text);
  const std::pair<std::int64_t, std::string> expected[] = {
      {7, "Bad Date (Issue Date): 02/30/2026"},
      {9, "Bad Amount (Tax Amount): 12.3x"},
      {11, "Bad Number (Vendor ID): x7"},
      {13, "Extra column 25: Leftover column"},
      {16, "Bad character at column 23"},
      {18, "Line longer than 65535 characters"},
      {19, "Vendor ID: 99999"},
      {22, "Bad Account#: 9999"},
  };
  for (const auto& [line, text] : expected) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(by_line.contains(line));
    EXPECT_EQ(by_line[line], text);
  }
  bool taken = false;
  for (const POImportError& e : r.Errors) taken = taken || (e.Line == 0 && e.Text.starts_with("Purchase Order Alredy Exists: "));
  EXPECT_TRUE(taken);
  EXPECT_EQ(ErrQuePO().records(), static_cast<long>(r.Errors.size()));
}

TEST_F(DemoPOImport, TheLineSourceAddsItsLinesToAnOrder) {
  POMASTER.clear();
  ASSERT_EQ(POMASTER.set(POMASTER.KeyPOID), 0);
  ASSERT_EQ(POMASTER.next(), 0);
  const klv::rt::Long poid = POM.POID;
  const auto before = klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid).size();
  load("Order lines from the yard");
  const POReading r = preview(true, false, poid);
  EXPECT_TRUE(r.Errors.empty());
  ASSERT_EQ(r.Orders.size(), 2u);
  EXPECT_EQ(ImportPreviewed(r, true, JCL.Skip, poid), "");
  EXPECT_EQ(klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid).size(), before + 2);
}

}  // namespace

}  // namespace interchange_po_import_demo_test
