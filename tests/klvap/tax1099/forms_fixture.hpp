#pragma once
// A company for the 1099 form tests: the payer, the 1099 options row named by REPORTFILTER,
// one GLLIMITS record to drive the reports, vendors with their history rows tagged in
// TAGQUE, and the pages a form report makes, caught while its preview shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../printer_fixture.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/tax1099/Electronic1099.hpp"
#include "klvap/tax1099/Forms1099.hpp"
#include "klvap/tax1099/Module1099.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLLIMITS.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/render.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace forms1099_test {

namespace fs = std::filesystem;
using namespace klvdata;
using klvap::tax1099::Module;
using klv::report::Page;
using klv::report::TextRun;

struct Payee {
  klv::rt::ULong id;
  const char* name;
  const char* amount;
  int type = 3;
  const char* tin = "123-45-6789";
  int dba = 0;
  const char* dbaName = "";
  const char* city = "Salem";
};

class FormsTest : public klv_test::CompanyTest {
 protected:
  FormsTest() : klv_test::CompanyTest("klv1099f") {}
  klv_test::PrintedToFiles printed;

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvap::InstallReportFrameServices();
    printed.install(root);
    GLO::PrintPreview = 0;
    GLO::PreviewZoom = 0;
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.CompanyName = "Kestrel Builders";
    SYS.FedTaxID = "99-1234567";
    SYS.Address1 = "100 Main St";
    SYS.Address2 = "Suite 4";
    SYS.City = "Boise";
    SYS.State = "ID";
    SYS.Zip = "83702";
    SYS.Phone = "(208) 555-0100";
    SYS.Fax = "(208) 555-0101";
    SYS.MinimumAmount1099 = 600;
    ASSERT_EQ(SYSTEMS.put(), 0);
    GLLIMITS.clear();
    ASSERT_EQ(GLLIMITS.add(), 0) << GLLIMITS.error();
    APLIMITS.clear();
    APL.Report = "1099 Limits";
    APL.LabelFormat = "Normal";
    APL.JobFrom = "Normal";
    APL.JobTo = "Normal";
    APL.NameTo = "Highest";
    APL.InvoicePrintOrder = "N";
    APL.NonJob = 1;
    APL.LienCPFilename = "Pat Jones";
    APL.LienUPFilename = "pat@example.com";
    ASSERT_EQ(APLIMITS.add(), 0) << APLIMITS.error();
    REPORTFILTER = std::to_string(APL.LimitID);
    Module() = {};
    Module().Year = 2025;
    TAGQUE.free();
  }
  void TearDown() override {
    TAGQUE.free();
    printed.restore();
    Module() = {};
    klv_test::CompanyTest::TearDown();
  }

  // Changes the options row and stores it.
  static void options(const std::function<void(APLIMITS_Record&)>& change) {
    APLIMITS.clear();
    APL.LimitID = static_cast<klv::rt::ULong>(std::stoul(klv::rt::clip(REPORTFILTER.str())));
    ASSERT_EQ(APLIMITS.get(APLIMITS.KeyLimitID), 0);
    change(APL);
    ASSERT_EQ(APLIMITS.put(), 0);
  }

  // A vendor with its history row of 2025, tagged.
  static void payee(const Payee& p, const std::function<void(APHIST_Record&)>& boxes = {}) {
    APVENDOR.clear();
    APV.VendorID = p.id;
    APV.VendorName = p.name;
    APV.Address = "12 Oak Rd";
    APV.Address2 = "Unit 3";
    APV.City = p.city;
    APV.State = "OR";
    APV.Zip = "97301";
    APV.FederalID = p.tin;
    APV.CustomerAccount = "ACCT-" + std::to_string(p.id);
    APV.Print1099 = static_cast<klv::rt::Byte>(p.type);
    APV.DBA = static_cast<klv::rt::Byte>(p.dba);
    APV.DBAName = p.dbaName;
    ASSERT_EQ(APVENDOR.add(), 0);
    APHIST.clear();
    APH.VendorID = p.id;
    APH.Year = 2025;
    APH.Amount = std::string_view(p.amount);
    if (boxes) boxes(APH);
    ASSERT_EQ(APHIST.add(), 0);
    klvdata::ToggleTag(TAGQUE, static_cast<klv::rt::Long>(p.id));
  }

  // The pages the report makes, caught while its preview shows them (in page order);
  // `load` answers the load message when given (its text must occur in the message).
  std::vector<Page> pages_of(const std::string& title, const std::function<void()>& report,
                             const std::string& load = {}) {
    std::vector<Page> pages;
    GLO::PrintPreview = 1;
    klv::ui::ScriptDriver s;
    if (!load.empty()) s.answer("&OK", load);
    s.expect_window(title)
        .then([&](klv::ui::Window&) {
          for (const auto& d : fs::directory_iterator(root / "tmp"))
            if (d.path().filename().string().rfind("klvrun-", 0) == 0)
              for (const auto& f : fs::directory_iterator(d.path()))
                pages.push_back(klv::report::read_page_file(f.path().string()));
        })
        .press(klv::report::preview_equates::EXIT);
    report();
    s.verify_done();
    transcript = s.transcript();
    GLO::PrintPreview = 0;
    std::sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) { return a.number < b.number; });
    keep_pages(pages);
    return pages;
  }
  std::vector<std::string> transcript;

  // With KLV_KEEP_PAGES set, the pages of each run are kept there as a PDF named after the
  // test ("Suite.Test-1.pdf", ...) to compare a layout's text and positions across changes.
  // The electronic file of tax year 2025, written under root/out with the software maker's
  // settings filled in and a transmitter code: the run's outcome and the file's text.
  struct ElectronicFile {
    klvap::tax1099::Electronic1099Outcome outcome;
    std::string text;
  };
  ElectronicFile write_electronic_2025() {
    const std::string ini = (fs::path(CONTROLPATH.clipped()) / SetupIniName).string();
    for (const char* k : {"Name", "Address", "City", "State", "Zip", "Contact", "Phone"})
      klv::rt::putini(klvap::tax1099::SoftwareMakerSection, k, "1", ini);
    klv::rt::putini(klvap::tax1099::SoftwareMakerSection, "State", "ID", ini);
    klv::rt::putini(klvap::tax1099::SoftwareMakerSection, "Zip", "83616", ini);
    klvap::tax1099::Module().TransmitterCode = "AB12C";
    fs::create_directories(root / "out");
    const fs::path target = root / "out" / "irstax2025.txt";
    ElectronicFile f;
    f.outcome = klvap::tax1099::WriteElectronic1099(2025, target, root / "out" / "transmit.txt", false);
    std::ifstream in(target, std::ios::binary);
    f.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return f;
  }

  static void keep_pages(const std::vector<Page>& pages) {
    const char* keep = std::getenv("KLV_KEEP_PAGES");
    if (!keep || pages.empty()) return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string stem = std::string(test->test_suite_name()) + "." + test->name() + "-";
    fs::create_directories(keep);
    int n = 1;
    while (fs::exists(fs::path(keep) / (stem + std::to_string(n) + ".pdf"))) ++n;
    klv::report::write_pdf(pages, (fs::path(keep) / (stem + std::to_string(n) + ".pdf")).string());
  }
};

// The text runs of a page whose text, blanks trimmed, is `text`.
inline std::vector<TextRun> find_text(const Page& page, const std::string& text) {
  std::vector<TextRun> out;
  for (const auto& item : page.items)
    if (const auto* t = std::get_if<TextRun>(&item)) {
      const auto a = t->text.find_first_not_of(' ');
      const auto b = t->text.find_last_not_of(' ');
      if (a != std::string::npos && t->text.substr(a, b - a + 1) == text) out.push_back(*t);
    }
  return out;
}

// The one run of `text` on the page (fails the test when there is not exactly one).
inline TextRun one(const Page& page, const std::string& text) {
  const auto found = find_text(page, text);
  EXPECT_EQ(found.size(), 1u) << "\"" << text << "\"";
  if (found.empty()) { TextRun none; none.x = none.y = -1; return none; }
  return found.front();
}

// The y of each run of `text` on the page, top down.
inline std::vector<klv::rt::Long> ys_of(const Page& page, const std::string& text) {
  std::vector<klv::rt::Long> ys;
  for (const auto& t : find_text(page, text)) ys.push_back(t.y);
  std::sort(ys.begin(), ys.end());
  return ys;
}

// The PNG of a page at `dpi`, kept in KLV_KEEP_PICTURES (when set) under `name` to look at.
inline std::string page_png(const fs::path& root, const Page& page, const std::string& name, double dpi) {
  const std::string png = (root / (name + ".png")).string();
  klv::report::write_png(page, 1, png, dpi);
  if (const char* keep = std::getenv("KLV_KEEP_PICTURES")) {
    fs::create_directories(keep);
    fs::copy_file(png, fs::path(keep) / (name + ".png"), fs::copy_options::overwrite_existing);
  }
  return png;
}

}  // namespace forms1099_test
