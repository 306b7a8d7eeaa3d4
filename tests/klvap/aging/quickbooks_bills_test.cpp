// The QuickBooks bill export, byte for byte against the files in golden/: a trade invoice's
// lines by detail type (with tax, a zero amount, a negative amount), a subcontract invoice
// on its job cost row, a blank invoice number, no due date, a comma and quotes in a vendor
// name, an unknown line type; the messages; and the export button's tabs in the view.
#include "klvap/aging/QuickBooksBills.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/ListAPAgingHistory.hpp"
#include "klvap/frame/OpenWithShell.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_quickbooks_bills_test {

namespace qb_test {
namespace {

using namespace klvdata;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string golden(const char* name) {
  const char* dir = std::getenv("KLV_AGING_GOLDEN");
  if (!dir) return "(KLV_AGING_GOLDEN is not set: run through ctest)";
  return read_all(fs::path(dir) / name);
}

class QuickBooksBillsTest : public klv_test::CompanyTest {
 protected:
  QuickBooksBillsTest() : klv_test::CompanyTest("klvqbbills") {}
  fs::path folder, opened;

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    folder = root / "data";
    fs::create_directories(folder);
    DATAPATH = folder.string();
    opened = root / "opened.txt";
    const fs::path opener = root / "opener.sh";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > '" << opened.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    klvap::SetShellOpener(opener.string());

    vendor(10, "Able Concrete Supply", "Net 30");
    vendor(20, "Baker, \"Steel\" & Sons", "");
    JCCOST.clear();
    JCC.JobID = "260001";
    JCC.EntryMask = "03-100";
    JCC.CostType = "M";
    JCC.RecordID = "260001    03-100    M";
    JCC.GLAccount = "5100-10";
    ASSERT_EQ(JCCOST.add(), 0);
    EQCOST.clear();
    EQC.RecordID = "EX-1      FUEL";
    EQC.EquipmentID = "EX-1";
    EQC.CostCategory = "FUEL";
    EQC.GLAccount = "5200-00";
    ASSERT_EQ(EQCOST.add(), 0);
    INMASTER.clear();
    INM.ItemID = "BOLT-5";
    INM.GLAccount = "1400-00";
    ASSERT_EQ(INMASTER.add(), 0);

    invoice(1, 10, "T", "INV-100", "January materials", "0");
    line(1, "G/L Account", "Rebar", "1234.50", "0");
    APD.ControlAccount = "5000-00";
    ASSERT_EQ(APDETAIL.put(), 0);
    line(1, "Job", "Concrete pour", "2500.00", "12.50");
    APD.JobID = "260001";
    APD.CostCode = "03-100";
    ASSERT_EQ(APDETAIL.put(), 0);
    line(1, "Equipment", "", "0", "0");
    APD.EquipmentID = "EX-1";
    APD.CostCategory = "FUEL";
    ASSERT_EQ(APDETAIL.put(), 0);
    line(1, "Inventory", "Bolts", "-45.25", "0");
    APD.ItemID = "BOLT-5";
    ASSERT_EQ(APDETAIL.put(), 0);

    invoice(2, 20, "S", "", "", "9876.54");
    API.JobID = "260001";
    API.CostCode = "03-100";
    API.DueDate = 0;
    ASSERT_EQ(APINV.put(), 0);

    invoice(3, 10, "T", "INV-101", "", "0");
    line(3, "Other", "", "10.00", "0");
    line(3, "G/L Account", "Sand", "20.00", "0");
    APD.ControlAccount = "5000-00";
    ASSERT_EQ(APDETAIL.put(), 0);

    invoice(4, 10, "T", "INV-102", "", "0");  // no lines
  }
  void TearDown() override {
    klvap::SetShellOpener("xdg-open");
    klv_test::CompanyTest::TearDown();
  }
  static void vendor(klv::rt::ULong id, const char* name, const char* terms) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.DueTerms = terms;
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  static void invoice(klv::rt::Long id, klv::rt::Long vendorId, const char* type, const char* number,
                      const char* description, const char* amount) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = vendorId;
    API.Type = type;
    API.InvoiceNo = number;
    API.Description = description;
    API.InvoiceDate = klv::rt::date(1, 5, 2026);
    API.DueDate = klv::rt::date(2, 4, 2026);
    API.ApprovedAmount = std::string_view(amount);
    ASSERT_EQ(APINV.add(), 0);
  }
  // A distribution line of the invoice, added; the buffer keeps it for the test to change.
  static void line(klv::rt::Long invoiceId, const char* type, const char* description,
                               const char* total, const char* tax) {
    APDETAIL.clear();
    APD.InvoiceID = invoiceId;
    APD.DetailType = type;
    APD.Description = description;
    APD.TotalAmount = std::string_view(total);
    APD.TaxAmount = std::string_view(tax);
    EXPECT_EQ(APDETAIL.add(), 0);
  }
  fs::path file() const { return folder / klvap::aging::QuickBooksBillsFile; }
};

TEST_F(QuickBooksBillsTest, TradeLinesByDetailTypeAndASubcontractInvoiceMatchTheGoldenFile) {
  ScriptDriver s;
  klvap::aging::ExportQuickBooksBills(true, {1, 2}, nullptr);
  s.verify_done();
  EXPECT_EQ(read_all(file()), golden("qb_bills.csv"));
  EXPECT_EQ(read_all(opened), file().string() + "\n") << "the file is opened for the user";
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(QuickBooksBillsTest, AnUnknownLineTypeLeavesItsAccountEmptyAndTheMessageNamesTheInvoice) {
  ScriptDriver s;
  s.answer("&OK", "INV-101");
  klvap::aging::ExportQuickBooksBills(true, {3}, nullptr);
  s.verify_done();
  EXPECT_EQ(read_all(file()), golden("qb_unknown_type.csv"));
  EXPECT_TRUE(fs::exists(opened));
}

TEST_F(QuickBooksBillsTest, NothingWrittenSaysSoAndLeavesTheHeaderOnly) {
  ScriptDriver s;
  s.answer("&OK", "No invoices were found for export.");
  klvap::aging::ExportQuickBooksBills(true, {4}, nullptr);
  s.verify_done();
  EXPECT_EQ(s.messages().back().title, "Nothing Exported");
  EXPECT_EQ(read_all(file()), golden("qb_header_only.csv"));
  EXPECT_FALSE(fs::exists(opened)) << "nothing to open";
}

// Every line left without an account is named, also when its cost record is found with a
// blank account; a credit is left out of the bill file and named.
TEST_F(QuickBooksBillsTest, LinesWithoutAnAccountAndCreditsAreNamed) {
  JCCOST.clear();
  JCC.JobID = "260001";
  JCC.EntryMask = "03-200";
  JCC.CostType = "M";
  JCC.RecordID = "260001    03-200    M";  // found, but no account
  ASSERT_EQ(JCCOST.add(), 0);
  EQCOST.clear();
  EQC.RecordID = "EX-1      REPAIR";
  EQC.EquipmentID = "EX-1";
  EQC.CostCategory = "REPAIR";
  ASSERT_EQ(EQCOST.add(), 0);
  invoice(5, 10, "T", "INV-103", "", "0");
  line(5, "G/L Account", "Sand", "20.00", "0");
  APD.ControlAccount = "5000-00";
  ASSERT_EQ(APDETAIL.put(), 0);
  line(5, "Job", "Forms", "300.00", "0");
  APD.JobID = "260001";
  APD.CostCode = "03-200";
  ASSERT_EQ(APDETAIL.put(), 0);
  line(5, "Equipment", "Hose", "80.00", "0");
  APD.EquipmentID = "EX-1";
  APD.CostCategory = "REPAIR";
  ASSERT_EQ(APDETAIL.put(), 0);
  invoice(6, 20, "S", "PB-7", "", "450.00");  // a subcontract invoice on the blank row
  API.JobID = "260001";
  API.CostCode = "03-200";
  ASSERT_EQ(APINV.put(), 0);
  invoice(7, 10, "T", "H-649", "Returned forms", "-130.63");  // a credit
  line(7, "G/L Account", "Returned forms", "-130.63", "0");
  APD.ControlAccount = "5000-00";
  ASSERT_EQ(APDETAIL.put(), 0);

  ScriptDriver s;
  s.answer("&OK", "These invoices are credits (their total is below zero) and were left out of the bill file; enter "
                  "them in the other program as vendor credits:|H-649 (-130.63)")
      .answer("&OK", "These lines were written without an account (their job cost, equipment cost or item record has "
                     "none, or could not be read); give each an account before the other program imports the "
                     "file:|INV-103 lines 2, 3, PB-7 line 1");
  klvap::aging::ExportQuickBooksBills(true, {5, 7, 6, 1}, nullptr);
  s.verify_done();
  const std::string text = read_all(file());
  EXPECT_EQ(text.find("H-649"), std::string::npos) << "a credit is not a bill";
  EXPECT_NE(text.find("\"INV-103\",\"Able Concrete Supply\",01/05/2026,02/04/2026,\"Net 30\",,,\"\",\"Forms\",300.00,"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"INV-100\""), std::string::npos);
  EXPECT_TRUE(fs::exists(opened));
}

// A retention invoice without a job takes its own line's account; the same number of
// another vendor right after a bill is written under its number and reference (the other
// program would join the two), and named; an invoice listed twice is one bill.
TEST_F(QuickBooksBillsTest, ANoJobInvoiceTakesItsLinesAccountAndEachBillKeepsToItsVendor) {
  invoice(8, 20, "R", "inv-100 ", "", "300.00");  // the number of invoice 1 in another case
  line(8, "G/L Account", "Retention released", "300.00", "0");
  APD.ControlAccount = "2010";
  ASSERT_EQ(APDETAIL.put(), 0);
  ScriptDriver s;
  s.answer("&OK", "These bills have the number of the bill written before them, which the other program would join "
                  "them to; they were written under their number and their reference:|inv-100 of Baker, \"Steel\" & "
                  "Sons as inv-100-8");
  klvap::aging::ExportQuickBooksBills(true, {1, 8, 8}, nullptr);
  s.verify_done();
  std::vector<std::string> lines;
  std::stringstream in(read_all(file()));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 6u);  // the header, invoice 1's four lines, invoice 8 once
  EXPECT_EQ(lines[5], "\"inv-100-8\",\"Baker, \"\"Steel\"\" & Sons\",01/05/2026,02/04/2026,\"\",,,\"2010\",,300.00,"
                      "Exempt,,\r");
}

// The view's button: the limits tab and an empty list change nothing on disk.
TEST_F(QuickBooksBillsTest, TheViewsButtonRefusesTheLimitsTabAndAnEmptyList) {
  std::ofstream(file(), std::ios::binary) << "an earlier export\r\n";
  auto& m = klvap::aging::Aging();
  m.HDQ.assign(2, klvap::aging::HistoryRow{});
  m.HDQ[0].REF = 2;
  m.HDQ[0].RECORDID = 1;
  m.HDQ[1].REF = 1;
  m.HDQ[1].RECORDID = 2;
  m.HDQ[1].VENDORID = 5;
  m.ListOnly = 1;
  ScriptDriver s;
  s.choose("?SHEET1", 2)  // the limits tab (the aging tab is hidden)
      .press("?EXPORT")
      .answer("&OK", "Please select the other tab before clicking the Export button.")
      .then([&](Window&) { EXPECT_EQ(read_all(file()), "an earlier export\r\n"); })
      .choose("?SHEET1", "History Report Detail")
      .press("?EXPORT")  // the rows in the order shown: invoice 2 first
      .press("?CLOSE");
  klvap::ListAPAgingHistory();
  s.verify_done();
  EXPECT_EQ(s.messages().front().title, "Wrong Tab");
  const std::string g = golden("qb_bills.csv");
  const std::string header = g.substr(0, g.find("\r\n") + 2);
  const std::string sub = g.substr(g.find("\r\n,") + 2);
  const std::string trade = g.substr(header.size(), g.size() - header.size() - sub.size());
  EXPECT_EQ(read_all(file()), header + sub + trade);

  m.HDQ.clear();
  m.ListOnly = 1;
  ScriptDriver e;
  e.press("?EXPORT").answer("&OK", "There are no invoices to export.").press("?CLOSE");
  klvap::ListAPAgingHistory();
  e.verify_done();
  EXPECT_EQ(e.messages().front().title, "No Invoices Listed");
  m.ListOnly = 0;
}

}  // namespace
}  // namespace qb_test

}  // namespace aging_quickbooks_bills_test
