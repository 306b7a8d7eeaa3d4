// The user-designed vendor list: its dictionary, a run of the shipped sample to a PDF, a
// layout of another type refused, and the designer opened on a new layout.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "klvap/exports.hpp"
#include "klvap/reports/PrintVendorListFM.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/designer_window.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/report/previewer.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace rpt = klv::report;
namespace peq = klv::report::preview_equates;
namespace deq = klv::report::designer_equates;
using namespace klvdata;

// Runs pdftotext through the shell and gathers what it writes to standard output. With -layout,
// words that stand on one printed row stay on one text row. Error output is thrown away, so a
// command that cannot run or a PDF that is missing gives an empty string, and the caller's search
// for a word then fails and shows that empty text. The path is put between single quotes so that
// blanks in it survive the shell.
std::string vendor_list_pdf_text(const fs::path& path) {
  std::string out;
  FILE* f = popen(("pdftotext -layout '" + path.string() + "' - 2>/dev/null").c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}

// Goes up two levels from the folder in KLV_TEST_DATA and into forms: with /src/tests/data the
// result is /src/forms. The variable must be set before the test program starts.
fs::path sample_folder() { return fs::path(std::getenv("KLV_TEST_DATA")).parent_path().parent_path() / "forms"; }

// Gives each test a company with two vendors and its own copy of the sample layout, and points the
// report run time at that copy through two globals, which a test may overwrite before it calls the
// report.
class PrintVendorListFMTest : public klv_test::CompanyTest {
 protected:
  PrintVendorListFMTest() : CompanyTest("klvvlfm") {}
  void SetUp() override {
    CompanyTest::SetUp();
    // Zenith gets VendorID 1 and Acme gets 2, against the alphabet, so a list with Acme first
    // cannot come from the order of entry.
    const std::pair<const char*, const char*> vendors[] = {{"Zenith Lumber", "555-0101"}, {"Acme Concrete", "555-0199"}};
    unsigned id = 1;
    for (auto [name, phone] : vendors) {
      APVENDOR.clear();
      APV.VendorID = id++;
      APV.VendorName = name;
      APV.Phone = phone;
      APV.City = "Reno";
      APV.State = "NV";
      ASSERT_EQ(APVENDOR.add(), 0);
    }
    fs::create_directories(root / "co" / "forms");
    // The layout is copied into the company's folder so that a test can delete it or put another
    // beside it without touching the sample.
    fs::copy_file(sample_folder() / "Vendor List.klf", root / "co" / "forms" / "Vendor List.klf",
                  fs::copy_options::overwrite_existing);
    // The search path is relative to the company's folder, and the refusal message shows the file
    // with this prefix, as forms\Other.klf.
    rpt::FRB::REPORTSEARCHPATH = "forms";
    rpt::FRB::REPORTFILENAME = "Vendor List.klf";
  }
};

// Pins the dictionary text by its length and by chosen entries at both ends. Adding or renaming a
// field changes the 3525 characters or the 93 entries, and these numbers must then be changed with
// it.
TEST(VendorListDictionary, IsTheVendorFileAndTheCompanyNameIn3525Characters) {
  const std::string& text = klvap::VendorListDictionary();
  EXPECT_EQ(text.size(), 3525u);
  const auto entries = rpt::parse_dictionary(text);
  ASSERT_EQ(entries.size(), 93u);
  EXPECT_EQ(entries[0], (rpt::DictionaryEntry{"@ProcessedFiles", rpt::EntryKind::Top, 0, "PrintVendorListFM", ""}));
  EXPECT_EQ(entries[1], (rpt::DictionaryEntry{"'APVendor'", rpt::EntryKind::Primary, -1, "APVendor", ""}));
  EXPECT_EQ(entries[2], (rpt::DictionaryEntry{"Vendor ID", rpt::EntryKind::Field, 2, "APV:VendorID", "@n6_"}));
  EXPECT_EQ(entries[90].caption, "@Others");
  EXPECT_EQ(entries[91].name, " ");
  EXPECT_EQ(entries[92], (rpt::DictionaryEntry{"Company Name", rpt::EntryKind::Field, 2, "CompanyName", "@s50"}));
  // Looks captions up by field name, so the checks below do not depend on an entry's position.
  // Where two entries share a name, the later one's caption is kept.
  std::map<std::string, std::string> caption;
  for (const auto& e : entries) caption[e.name] = e.caption;
  EXPECT_EQ(caption["APV:Print1099Box"], "Print 1099 Box");
  EXPECT_EQ(caption["APV:EFTBankName"], "EFTB ank Name");
  EXPECT_EQ(caption["APV:ExLiabCoverage"], "Ex Liab Coverage");
  EXPECT_EQ(caption["APV:UD10"], "User Defined Field 10");
  EXPECT_EQ(caption["APV:DefaultInvoiceType"], "0=No Preference\r\n1=Trade Invoices\r\n2=Subcontract Invoices");
}

// The script is filled before the report is called, because PrintVendorListFM does not return
// until its windows are closed; the steps are played while it runs.
TEST_F(PrintVendorListFMTest, RunsTheSampleToAPdfWithEveryVendor) {
  klv::ui::ScriptDriver script;
  // The PDF is made as its button is pressed, the preview staying open.
  fs::remove(PDFFILENAME.clipped());
  script.press("?Preview:Button2")
      .expect_window("PDF Options")
      .press("?OK")
      .expect_window("Vendor List")
      .then([](klv::ui::Window&) { EXPECT_TRUE(fs::exists(PDFFILENAME.clipped())) << "no PDF while the preview is open"; })
      .press(peq::EXIT);
  klvap::PrintVendorListFM();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 1);  // the run time completed the run
  const std::string text = vendor_list_pdf_text(PDFFILENAME.clipped());
  EXPECT_NE(text.find("Vendor List"), std::string::npos) << text;
  EXPECT_LT(text.find("Acme Concrete"), text.find("Zenith Lumber")) << text;  // the layout's order
  EXPECT_NE(text.find("Reno, NV"), std::string::npos) << text;
  EXPECT_NE(text.find("Vendors listed:"), std::string::npos) << text;
  EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;
  // The edit action is back at 0 after the run, so the next call starts as a print and not as a
  // design.
  EXPECT_EQ(rpt::FRB::REPORTEDITACTION, 0);
}

// Makes a layout that differs from the sample in its type name alone. The run must stop at the
// message, with a response of 2 and not the 1 of a completed run.
TEST_F(PrintVendorListFMTest, RefusesALayoutOfAnotherType) {
  std::ifstream in(sample_folder() / "Vendor List.klf");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 17 is the length of "PrintVendorListFM", so the whole name is replaced although the new one is
  // shorter.
  text.replace(text.find("PrintVendorListFM"), 17, "PrintAPCheckFM");
  // The stream is a temporary: it is closed at the end of this statement, so the file is complete
  // before the report opens it.
  std::ofstream(root / "co" / "forms" / "Other.klf") << text;
  rpt::FRB::REPORTFILENAME = "Other.klf";
  klv::ui::ScriptDriver script;
  script.answer("&OK", "forms\\Other.klf File contain report of type \"PrintAPCheckFM\". Required report type: "
                       "\"PrintVendorListFM\"!");
  klvap::PrintVendorListFM();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 2);
}

// With the edit action at 1 the same procedure opens the designer instead of printing. Closing it
// gives response 2, since no report was run, and must leave the edit action and the designer's
// thread number at 0, or a later design request would find the designer taken.
TEST_F(PrintVendorListFMTest, DesignsANewLayoutWhenNoneIsNamed) {
  rpt::FRB::REPORTFILENAME = "";
  rpt::FRB::REPORTEDITACTION = 1;
  klv::ui::ScriptDriver script;
  script.then([](klv::ui::Window& w) {
    EXPECT_EQ(w.title, "Report Designer");
    EXPECT_EQ(w.control(deq::TITLE_TEXT).text, "New report (Vendor List)");
  });
  script.press(deq::CLOSE);
  klvap::PrintVendorListFM();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 2);
  EXPECT_EQ(rpt::FRB::REPORTEDITACTION, 0);
  EXPECT_EQ(rpt::FRB::DESKTOPTHREAD.load(), 0u);
}

TEST_F(PrintVendorListFMTest, ASecondDesignRequestWhileTheDesignerIsOpenDoesNothing) {
  rpt::FRB::REPORTEDITACTION = 1;
  std::atomic<bool> holding{false}, done{false};
  // The lock lives as long as the thread's body, so it is held from the moment holding turns true
  // until done is set. The main thread waits for holding first; without that wait the request
  // could come before the lock is taken and open a designer.
  std::thread other([&] {
    rpt::DesignerLock lock;  // another thread has the designer open
    holding = lock.taken();
    while (!done) std::this_thread::yield();
  });
  while (!holding) std::this_thread::yield();
  klv::ui::ScriptDriver script;  // no window may open: the script has no step for one
  klvap::PrintVendorListFM();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 2);
  EXPECT_EQ(rpt::FRB::REPORTEDITACTION, 0);
  // Must come before join, which would otherwise wait for a thread that is still waiting for done.
  // The checks above are EXPECTs, which do not leave the test early and so cannot skip the join.
  done = true;
  other.join();
  EXPECT_EQ(rpt::FRB::DESKTOPTHREAD.load(), 0u);
}

// The menu's entries, as the desktop offers them.
void run_menu_entry(const std::string& name) {
  // Runs the first entry of that name and returns; the failure below is reached when no name
  // matches. It ends this helper but not the test that called it.
  for (const auto& p : klvap::ExportedProcedures())
    if (p.name == name) return p.run();
  FAIL() << "no menu entry " << name;
}

// Both globals are emptied, so the menu entries themselves have to find Vendor List.klf in the
// company's forms folder. The blocks give each run its own script, finished and checked before the
// next one starts.
TEST_F(PrintVendorListFMTest, TheMenuPrintsAndDesignsTheCompanysOwnLayoutAndNamesAMissingOne) {
  rpt::FRB::REPORTSEARCHPATH = "";
  rpt::FRB::REPORTFILENAME = "";
  {
    klv::ui::ScriptDriver script;
    script.press("?Preview:Button2").press("?OK").press(peq::EXIT);
    run_menu_entry("PrintVendorListFM");
    script.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, 1);
    EXPECT_NE(vendor_list_pdf_text(PDFFILENAME.clipped()).find("Acme Concrete"), std::string::npos);
  }
  {
    klv::ui::ScriptDriver script;
    script.then([](klv::ui::Window& w) {
      EXPECT_EQ(w.title, "Report Designer");
      EXPECT_NE(w.control(deq::TITLE_TEXT).text.find("Vendor List"), std::string::npos) << w.control(deq::TITLE_TEXT).text;
    });
    script.press(deq::CLOSE);
    run_menu_entry("DesignVendorListFM");
    script.verify_done();
    EXPECT_EQ(rpt::FRB::REPORTEDITACTION, 0);
  }
  // The company's layout gone: the message names the file.
  fs::remove(root / "co" / "forms" / "Vendor List.klf");
  // Emptied again so that the entry has to choose the file itself, as in the first run.
  rpt::FRB::REPORTFILENAME = "";
  klv::ui::ScriptDriver script;
  script.answer(1, (root / "co" / "forms" / "Vendor List.klf").string() + ": cannot be opened");
  run_menu_entry("PrintVendorListFM");
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 2);
}

// The contrast to the menu entry: called directly, the procedure does not fall back on the
// company's layout, although the fixture has put one in the forms folder.
TEST_F(PrintVendorListFMTest, NoLayoutNamedIsSaidSo) {
  rpt::FRB::REPORTSEARCHPATH = "";
  rpt::FRB::REPORTFILENAME = "";
  klv::ui::ScriptDriver script;
  script.answer(1, "No layout file is named for this report.");
  klvap::PrintVendorListFM();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 2);
}

}  // namespace
