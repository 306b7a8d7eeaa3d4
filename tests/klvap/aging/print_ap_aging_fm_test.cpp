// The user-designed posted invoice analysis: its dictionary, the shipped sample run to a
// PDF (its totals counting each invoice once, whatever its lines), a layout of another
// type refused, an "=" filter, a run that finds nothing, and the
// managed-jobs limit with its read error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "klvap/aging/designed/PrintAPAgingFM.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/PREMP.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/designer_window.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/report/previewer.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_print_ap_aging_fm_test {

namespace {

namespace fs = std::filesystem;
namespace rpt = klv::report;
namespace peq = klv::report::preview_equates;
namespace deq = klv::report::designer_equates;
using namespace klvdata;

std::string command_output(const std::string& command) {
  std::string out;
  FILE* f = popen(command.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}

std::string pdf_text(const fs::path& path) {
  return command_output("pdftotext -layout '" + path.string() + "' - 2>/dev/null");
}

fs::path sample_folder() { return fs::path(std::getenv("KLV_TEST_DATA")).parent_path().parent_path() / "forms"; }

class PrintAPAgingFMTest : public klv_test::CompanyTest {
 protected:
  PrintAPAgingFMTest() : CompanyTest("klvagfm") {}

  void SetUp() override {
    CompanyTest::SetUp();
    COMPANYNAME = "Test Builders";
    USERID = "TST";
    USERFILE.clear();
    USR.UserID = "TST";
    USR.AccessFlags = "11111111111111111111";
    ASSERT_EQ(USERFILE.add(), 0);
    add_vendor(1, "Zenith Lumber");
    add_vendor(2, "Acme Concrete");
    add_invoice(1, 2, "AC-100", "A100", "1000.00", "250.00");
    add_invoice(2, 1, "ZL-7", "B200", "500.00", "0.00");
    add_invoice(3, 1, "ZL-8", "", "40.00", "0.00");
    JCCOST.clear();
    JCC.JobID = "A100";
    JCC.EntryMask = "01-100";
    JCC.CostType = "M";
    JCC.Description = "Footings";
    ASSERT_EQ(JCCOST.add(), 0);
    fs::create_directories(root / "co" / "forms");
    fs::copy_file(sample_folder() / "Posted Invoices by Vendor.klf", root / "co" / "forms" / "Posted Invoices by Vendor.klf",
                  fs::copy_options::overwrite_existing);
    rpt::FRB::REPORTSEARCHPATH = "forms";
    rpt::FRB::REPORTFILENAME = "Posted Invoices by Vendor.klf";
  }

  static void add_vendor(klv::rt::Long id, const char* name) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  static void add_invoice(klv::rt::Long id, klv::rt::Long vendor, const char* number, const char* job,
                          const char* amount, const char* paid) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = vendor;
    API.InvoiceNo = number;
    API.JobID = job;
    API.Posted = 1;
    API.PayStatusFlag = "O";
    API.ApprovedAmount = std::string_view(amount);
    API.Payments = std::string_view(paid);
    ASSERT_EQ(APINV.add(), 0);
    APDETAIL.clear();
    APD.DetailID = id * 10;
    APD.InvoiceID = id;
    APD.JobID = job;
    APD.CostCode = *job ? "01-100" : "";
    APD.Amount = std::string_view(amount);
    ASSERT_EQ(APDETAIL.add(), 0);
  }

  // The sample with `from` replaced by `to`, saved under `name` and named for the run.
  void use_variant(const std::string& name, const std::string& from, const std::string& to) {
    std::ifstream in(sample_folder() / "Posted Invoices by Vendor.klf");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(root / "co" / "forms" / name) << text;
    rpt::FRB::REPORTFILENAME = name;
  }

  // Runs the layout named, asks for the PDF and answers its text ("" when none was written).
  std::string run_to_pdf() {
    fs::remove(PDFFILENAME.clipped());
    klv::ui::ScriptDriver script;
    script.press("?Preview:Button1").press("?OK").press(peq::EXIT);
    klvap::PrintAPAgingFM();
    script.verify_done();
    return pdf_text(PDFFILENAME.clipped());
  }

  // Limits the user to the jobs employee 5 manages: A100.
  static void make_manager() {
    PREMP.clear();
    PRE.EmployeeID = 5;
    PRE.EmployeeName = "Pat Manager";
    PRE.ManagerFlag1 = 1;
    ASSERT_EQ(PREMP.add(), 0);
    JCMANAGER.clear();
    JCM.JobID = "A100";
    JCM.EmployeeID = 5;
    ASSERT_EQ(JCMANAGER.add(), 0);
    USERFILE.clear();
    USR.UserID = "TST";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.EmployeeID = 5;
    USR.AccessFlags = "11111111111011111111";
    ASSERT_EQ(USERFILE.put(), 0);
  }
};

TEST(APAgingFMDictionary, IsTheFourFilesAndTheCompanyNameIn6456Characters) {
  const std::string& text = klvap::APAgingFMDictionary();
  EXPECT_EQ(text.size(), 6456u);
  const auto entries = rpt::parse_dictionary(text);
  ASSERT_EQ(entries.size(), 2u + 66 + 1 + 54 + 1 + 30 + 1 + 14 + 3);
  EXPECT_EQ(entries[0], (rpt::DictionaryEntry{"@ProcessedFiles", rpt::EntryKind::Top, 0, "PrintAPAgingFM", ""}));
  EXPECT_EQ(entries[1], (rpt::DictionaryEntry{"'APVendor'", rpt::EntryKind::Primary, -1, "APVendor", ""}));
  EXPECT_EQ(entries[68], (rpt::DictionaryEntry{"'APInv'", rpt::EntryKind::Child, -2, "APInv", ""}));
  EXPECT_EQ(entries[123], (rpt::DictionaryEntry{"'APDetail'", rpt::EntryKind::Child, -3, "APDetail", ""}));
  EXPECT_EQ(entries[154], (rpt::DictionaryEntry{"'JCCost'", rpt::EntryKind::Lookup, -3, "JCCost", ""}));
  EXPECT_EQ(entries[169].caption, "@Others");
  EXPECT_EQ(entries[170].name, " ");
  EXPECT_EQ(entries.back(), (rpt::DictionaryEntry{"Company Name", rpt::EntryKind::Field, 2, "CompanyName", "@s50"}));
  std::map<std::string, std::pair<std::string, int>> field;
  for (const auto& e : entries) field[e.name] = {e.caption, e.level};
  const std::map<std::string, std::pair<std::string, int>> expected = {
      {"APV:Address2", {"Address 2", 2}},
      {"APV:DBAName", {"DBAN ame", 2}},
      {"APV:WCompFile", {"WC omp File", 2}},
      {"APV:DBA", {"Vendor is an individual Doing Business As a company name", 2}},
      {"APV:UD10", {"User Defined Field 10", 2}},
      {"API:FPPostedLabel", {"FPP osted Label", 3}},
      {"API:PrePaid", {"Type", 3}},
      {"API:CheckingAccount", {"Checking Account number for Paid Invoices", 3}},
      {"APD:ItemID", {"Item ID Number", 4}},
      {"JCC:ChangeOrders", {"Change Order Total", 4}},
      {"JCC:Description", {"Description", 4}},
  };
  for (const auto& [name, want] : expected) EXPECT_EQ(field[name], want) << name;
}

TEST_F(PrintAPAgingFMTest, RunsTheSampleToAPdfWithEachVendorsInvoicesAndTotals) {
  const std::string text = run_to_pdf();
  EXPECT_EQ(GLOBALRESPONSE, 1);
  EXPECT_EQ(fs::path(PDFFILENAME.clipped()).filename(), "AP Posted Invoice Analysis.pdf");
  EXPECT_NE(text.find("Posted Invoices by Vendor"), std::string::npos) << text;
  EXPECT_NE(text.find("Test Builders"), std::string::npos) << text;
  // The layout's order: by vendor name, each vendor's invoices and its totals.
  const auto acme = text.find("Acme Concrete"), zenith = text.find("Zenith Lumber");
  ASSERT_NE(acme, std::string::npos) << text;
  ASSERT_LT(acme, zenith) << text;
  EXPECT_LT(text.find("AC-100"), zenith) << text;
  EXPECT_GT(text.find("ZL-8"), zenith) << text;
  EXPECT_NE(text.find("750.00"), std::string::npos) << text;    // Acme's balance
  EXPECT_NE(text.find("540.00"), std::string::npos) << text;    // Zenith's total
  EXPECT_NE(text.find("1,290.00"), std::string::npos) << text;  // the report's balance
  EXPECT_EQ(rpt::FRB::REPORTEDITACTION, 0);
  const std::string info = command_output("pdfinfo '" + PDFFILENAME.clipped() + "' 2>/dev/null");
  EXPECT_NE(info.find("AP Posted Invoice Analysis"), std::string::npos) << info;
  EXPECT_NE(info.find("Brintacor Kelvora"), std::string::npos) << info;
}

// The records are an invoice's lines and each line's job cost rows: an invoice of three
// lines on a cost code of two cost types is six records, yet prints once and counts once
// in its vendor's totals and the report's, which are what SQL sums over the invoices.
TEST_F(PrintAPAgingFMTest, TheSamplesTotalsCountEachInvoiceOnce) {
  for (const klv::rt::Long line : {11, 12}) {
    APDETAIL.clear();
    APD.DetailID = line;
    APD.InvoiceID = 1;
    APD.JobID = "A100";
    APD.CostCode = "01-100";
    ASSERT_EQ(APDETAIL.add(), 0);
  }
  JCCOST.clear();
  JCC.RecordID = 99;
  JCC.JobID = "A100";
  JCC.EntryMask = "01-100";
  JCC.CostType = "L";
  ASSERT_EQ(JCCOST.add(), 0);
  const std::string text = run_to_pdf();
  const auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("AC-100"), 1u) << text;
  // The amounts after a caption, as printed ("1,000.00").
  const auto amounts = [&](std::size_t at) {
    std::string line = text.substr(at, text.find('\n', at) - at), out;
    for (char c : line)
      if (c != ',') out += c;
    std::vector<std::string> cells;
    std::istringstream words(out);
    for (std::string w; words >> w;)
      if (w.find('.') != std::string::npos) cells.push_back(w);
    return cells;
  };
  auto& sums = klv::db::connection().prepare(
      "SELECT printf('%.2f', SUM(ApprovedAmount) / 100.0), printf('%.2f', SUM(Payments) / 100.0), "
      "printf('%.2f', SUM(ApprovedAmount - Payments) / 100.0) FROM APINV i JOIN APVENDOR v ON v.VendorID = i.VendorID "
      "GROUP BY v.VendorName ORDER BY v.VendorName");
  std::vector<std::vector<std::string>> vendors;
  while (sums.step()) vendors.push_back({std::string(sums.column_text(0)), std::string(sums.column_text(1)), std::string(sums.column_text(2))});
  ASSERT_EQ(vendors.size(), 2u);
  std::size_t at = 0;
  for (const auto& expected : vendors) {
    at = text.find("Vendor total", at + 1);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(amounts(at), expected) << text;
  }
  auto& total = klv::db::connection().prepare(
      "SELECT printf('%.2f', SUM(ApprovedAmount) / 100.0), printf('%.2f', SUM(Payments) / 100.0), "
      "printf('%.2f', SUM(ApprovedAmount - Payments) / 100.0) FROM APINV");
  ASSERT_TRUE(total.step());
  const std::vector<std::string> report = {std::string(total.column_text(0)), std::string(total.column_text(1)),
                                          std::string(total.column_text(2))};
  EXPECT_EQ(report, (std::vector<std::string>{"1540.00", "250.00", "1290.00"}));
  ASSERT_NE(text.find("Report total"), std::string::npos) << text;
  EXPECT_EQ(amounts(text.find("Report total")), report) << text;
}

TEST_F(PrintAPAgingFMTest, RefusesALayoutOfAnotherType) {
  use_variant("Other.klf", "type \"PrintAPAgingFM\"", "type \"PrintVendorListFM\"");
  klv::ui::ScriptDriver script;
  script.answer("&OK", "forms\\Other.klf File contain report of type \"PrintVendorListFM\". Required report type: "
                       "\"PrintAPAgingFM\"!");
  klvap::PrintAPAgingFM();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 2);
}

TEST_F(PrintAPAgingFMTest, AnEqualsFilterSelectsByItsValue) {
  use_variant("Filtered.klf", "filter \"\"", "filter \"= 'API:JobID = ''' & 'B200' & ''''\"");
  const std::string text = run_to_pdf();
  EXPECT_NE(text.find("ZL-7"), std::string::npos) << text;
  EXPECT_EQ(text.find("ZL-8"), std::string::npos) << text;
  EXPECT_EQ(text.find("AC-100"), std::string::npos) << text;
}

TEST_F(PrintAPAgingFMTest, NoRecordsIsSaidAndNothingIsPreviewed) {
  use_variant("None.klf", "filter \"\"", "filter \"API:InvoiceNo = 'NOPE'\"");
  klv::ui::ScriptDriver script;
  script.answer("&OK", "No records found!").answer("&OK", "Nothing to Preview.");
  klvap::PrintAPAgingFM();
  script.verify_done();
  EXPECT_FALSE(fs::exists(PDFFILENAME.clipped()));
}

TEST_F(PrintAPAgingFMTest, AManagerSeesHisJobsAndInvoicesWithoutAJobAndAReadErrorPrintsNothing) {
  make_manager();
  std::string text = run_to_pdf();
  EXPECT_NE(text.find("AC-100"), std::string::npos) << text;
  EXPECT_NE(text.find("ZL-8"), std::string::npos) << text;  // no job: kept
  EXPECT_EQ(text.find("ZL-7"), std::string::npos) << text;  // B200: not his

  fs::remove(PDFFILENAME.clipped());
  klv::db::connection().exec("ALTER TABLE JCMANAGER RENAME COLUMN JobID TO Lost");
  klv::ui::ScriptDriver script;  // the error alone: no preview opens
  script.answer("&OK", " Reading JCManager");
  klvap::PrintAPAgingFM();
  script.verify_done();
  klv::db::connection().exec("ALTER TABLE JCMANAGER RENAME COLUMN Lost TO JobID");
  EXPECT_EQ(GLOBALRESPONSE, 2);
  EXPECT_FALSE(fs::exists(PDFFILENAME.clipped()));
}

TEST_F(PrintAPAgingFMTest, DesignsANewLayoutOfItsTypeWhenNoneIsNamed) {
  rpt::FRB::REPORTFILENAME = "";
  rpt::FRB::REPORTEDITACTION = 1;
  klv::ui::ScriptDriver script;
  script.then([](klv::ui::Window& w) {
    EXPECT_EQ(w.title, "Report Designer");
    EXPECT_EQ(w.control(deq::TITLE_TEXT).text, "New report (AP Posted Invoice Analysis)");
  });
  script.press(deq::CLOSE);
  klvap::PrintAPAgingFM();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 2);
  EXPECT_EQ(rpt::FRB::REPORTEDITACTION, 0);
  EXPECT_EQ(rpt::FRB::DESKTOPTHREAD.load(), 0u);
}

}  // namespace

}  // namespace aging_print_ap_aging_fm_test
