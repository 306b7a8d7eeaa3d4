#pragma once
// A company for the vendor-list tests: the signed-in user TST, the clock fixed on a day,
// a printer that keeps each job as a PDF, helpers that add vendors and "Vendor List"
// formats, and the pages of a run caught while its preview is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../printer_fixture.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/reports/VendorLists.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace vendor_lists_test {

namespace fs = std::filesystem;
using namespace klvdata;
using klv::rt::clip;
using klv::rt::date;

class VendorListTest : public klv_test::CompanyTest {
 protected:
  VendorListTest() : klv_test::CompanyTest("klvvlist") {}
  klv_test::PrintedToFiles printed;
  klv::rt::Date today = date(6, 15, 2026);

  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvap::InstallReportFrameServices();
    printed.install(root);
    COMPANYNAME = "Test Builders";
    USERID = "TST";
    GENERIC = 0;
    JOBIDLEN = 6;
    GLO::PrintPreview = 0;
    GLO::PreviewZoom = 0;
    EXPORTME = 0;
    REPORTSHADINGCOLOR = -1;
    klv::rt::fix_clock(today, 0);
    USERFILE.clear();
    USR.UserID = "TST";
    USR.AccessFlags = "11111111111111111111";
    ASSERT_EQ(USERFILE.add(), 0);
    klvap::reports::VendorListModule() = {};
  }
  void TearDown() override {
    printed.restore();
    klv::rt::release_clock();
    klvap::reports::VendorListModule() = {};
    klv_test::CompanyTest::TearDown();
  }

  // A vendor in the buffer, added after `change` has its say.
  static void add_vendor(klv::rt::ULong id, const std::string& name,
                         const std::function<void(APVENDOR_Record&)>& change = {}) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Address = "1 Main St";
    APV.City = "Denver";
    APV.State = "CO";
    APV.Zip = "80202";
    APV.Phone = "303-555-0100";
    APV.Type = "V";
    APV.Active = 1;
    APV.MailingList = 1;
    if (change) change(APV);
    ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
  }
  // A new format in the buffer with the form's defaults; the caller changes it and saves it.
  static APLIMITS_Record& format(const char* report = "Na") {
    APLIMITS.clear();
    APL.Report = "Vendor List";
    APL.ReportTitle = "Vendors";
    APL.UserID = "TST";
    APL.PrintOrder = "I";
    APL.ReportFormat = report;
    APL.InvoiceType = "B";
    APL.Orientation = "P";
    return APL;
  }
  static void save_format() {
    if (APL.LimitID == 0)
      ASSERT_EQ(APLIMITS.add(), 0) << APLIMITS.error();
    else
      ASSERT_EQ(APLIMITS.put(), 0) << APLIMITS.error();
  }
  static void list_row(const char* type, klv::rt::ULong value, const char* text = "") {
    const auto id = APL.LimitID;
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<decltype(LL.LimitID)>(id);
    LL.LimitType = type;
    LL.NumericValue = static_cast<decltype(LL.NumericValue)>(value);
    LL.StringValue = text;
    ASSERT_EQ(LIMLIST.add(), 0) << LIMLIST.error();
  }

  // The pages the procedure makes, caught while its preview shows them (in page order).
  std::vector<klv::report::Page> preview_pages(const std::string& title, const std::function<void()>& procedure) {
    std::vector<klv::report::Page> pages;
    GLO::PrintPreview = 1;
    klv::ui::ScriptDriver s;
    s.expect_window(title)
        .then([&](klv::ui::Window&) {
          for (const auto& d : fs::directory_iterator(root / "tmp"))
            if (d.path().filename().string().rfind("klvrun-", 0) == 0)
              for (const auto& f : fs::directory_iterator(d.path()))
                pages.push_back(klv::report::read_page_file(f.path().string()));
        })
        .press(klv::report::preview_equates::EXIT);
    procedure();
    s.verify_done();
    GLO::PrintPreview = 0;
    std::sort(pages.begin(), pages.end(),
              [](const klv::report::Page& a, const klv::report::Page& b) { return a.number < b.number; });
    return pages;
  }
};

// The text runs of a page that match `keep`.
inline std::vector<klv::report::TextRun> runs(const klv::report::Page& page,
                                               const std::function<bool(const std::string&)>& keep) {
  std::vector<klv::report::TextRun> out;
  for (const auto& item : page.items)
    if (const auto* t = std::get_if<klv::report::TextRun>(&item); t && keep(t->text)) out.push_back(*t);
  return out;
}

}  // namespace vendor_lists_test
