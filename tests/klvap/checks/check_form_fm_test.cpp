// The checks of a run printed on a user-designed form: the shipped laser check sample over
// the run's rows only, one page per check in record order, the run PDF titled "Check"
// written whether the pages were printed or not; "=" filters; a form of another type.
#include <fstream>
#include <iterator>

#include "check_fixture.hpp"
#include "klvap/checks/CheckDictionary.hpp"
#include "klvap/checks/PrintAPCheckFM.hpp"
#include "klvap/exports.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/designer_window.hpp"
#include "platform/report/previewer.hpp"

namespace {

using namespace checks_test;
namespace ck = klvap::checks;
namespace peq = klv::report::preview_equates;
namespace deq = klv::report::designer_equates;

fs::path sample_folder() { return fs::path(std::getenv("KLV_TEST_DATA")).parent_path().parent_path() / "forms"; }

std::string sample_text() {
  std::ifstream in(sample_folder() / "Laser Check.klf");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CheckFormTest : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    fs::create_directories(root / "co" / "forms");
    fs::copy_file(sample_folder() / "Laser Check.klf", root / "co" / "forms" / "Laser Check.klf",
                  fs::copy_options::overwrite_existing);
    rpt::FRB::REPORTSEARCHPATH = "forms\\";
    rpt::FRB::REPORTFILENAME = "Laser Check.klf";
    rpt::FRB::REPORTEDITACTION = 0;
  }
  // A form beside the sample: the sample's text with `from` replaced by `to`.
  void write_variant(const std::string& name, const std::string& from, const std::string& to) {
    std::string text = sample_text();
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(root / "co" / "forms" / name) << text;
    rpt::FRB::REPORTFILENAME = name;
  }
  std::string pdf_info(const fs::path& pdf) { return run("pdfinfo '" + pdf.string() + "' 2>/dev/null"); }
};

TEST_F(CheckFormTest, PrintsTheRunsChecksInRecordOrderAndKeepsTheirPdfWhenNotPrinted) {
  add_check("1001", "1234.56", "T", "Zenith Lumber");
  const klv::rt::Long first = klvdata::APCP.RecordID;
  add_check("3001", "10.00", "T", "Other Run", ck::APCPrintRunID + 50);  // another run's row
  add_check("1002", "45.00", "T", "Acme Concrete Supply");
  const klv::rt::Long second = klvdata::APCP.RecordID;
  ck::PrintPass = "Checks";
  // An older run's PDF: replaced, never taken for this run's.
  fs::create_directories(run_pdf().parent_path());
  std::ofstream(run_pdf()) << "old";
  ui->press(peq::EXIT);  // the previewer closed without printing
  const ck::PassResult result = ck::PrintAPCheckFM();
  EXPECT_EQ(klvdata::GLOBALRESPONSE, 1);
  EXPECT_EQ(rpt::FRB::REPORTEDITACTION, 0);
  ASSERT_EQ(result.outcome, ck::PassOutcome::Completed);
  EXPECT_EQ(result.pages, 2);
  ASSERT_EQ(result.page_records.size(), 2u);
  EXPECT_EQ(result.page_records[0], std::vector<klv::rt::Long>{first});
  EXPECT_EQ(result.page_records[1], std::vector<klv::rt::Long>{second});
  EXPECT_EQ(printer->jobs().size(), 0u);
  ASSERT_TRUE(fs::exists(run_pdf()));
  EXPECT_NE(pdf_info(run_pdf()).find("Title:           Check\n"), std::string::npos) << pdf_info(run_pdf());
  const PdfWords w = read_words(run_pdf());
  ASSERT_EQ(w.pages.size(), 2u);
  EXPECT_GE(w.count(1, "1001"), 1);
  EXPECT_EQ(w.count(1, "1002"), 0);
  EXPECT_GE(w.count(2, "1002"), 1);
  EXPECT_EQ(w.count(1, "3001") + w.count(2, "3001"), 0);
}

TEST_F(CheckFormTest, VouchersPassWritesVouchersPdf) {
  add_check("1001", "250.00", "T");
  ck::PrintPass = "Vouchers";
  ui->press(peq::EXIT);
  const ck::PassResult result = ck::PrintAPCheckFM();
  EXPECT_EQ(result.outcome, ck::PassOutcome::Completed);
  EXPECT_TRUE(fs::exists(run_pdf(true)));
  EXPECT_FALSE(fs::exists(run_pdf(false)));
}

TEST_F(CheckFormTest, EqualsFiltersSelectByTheirValueAndAFailingOneSelectsNothing) {
  add_check("1001", "1234.56", "T");
  add_check("1002", "45.00", "T");
  const klv::rt::Long second = klvdata::APCP.RecordID;
  // "=" and an expression: the filter is the expression's value.
  write_variant("Filtered.klf", "filter \"\"", "filter \"= 'APCP:CheckNumber = ''1002'''\"");
  ui->press(peq::EXIT);
  ck::PassResult result = ck::PrintAPCheckFM();
  ASSERT_EQ(result.page_records.size(), 1u);
  EXPECT_EQ(result.page_records[0], std::vector<klv::rt::Long>{second});
  ui->verify_done();

  // An expression that fails: its error, then no record passes.
  std::fstream(run_pdf(), std::ios::out) << "old";
  write_variant("Failing.klf", "filter \"\"", "filter \"= NOSUCHNAME & 'x'\"");
  ui->answer("&OK", ":|= NOSUCHNAME & 'x'").answer("&OK", "No records found!").answer("&OK", "Nothing to Preview.");
  result = ck::PrintAPCheckFM();
  EXPECT_EQ(result.outcome, ck::PassOutcome::Empty);
  EXPECT_EQ(result.pages, 0);
  EXPECT_FALSE(fs::exists(run_pdf()));  // an empty run leaves no PDF
}

TEST_F(CheckFormTest, RefusesAFormOfAnotherType) {
  add_check("1001", "1234.56", "T");
  write_variant("Other.klf", "\"PrintAPCheckFM\"", "\"PrintVendorListFM\"");
  ui->answer("&OK", "forms\\Other.klf File contain report of type \"PrintVendorListFM\". Required report type: "
                    "\"PrintAPCheckFM\"!");
  const ck::PassResult result = ck::PrintAPCheckFM();
  EXPECT_EQ(klvdata::GLOBALRESPONSE, 2);
  EXPECT_EQ(result.pages, 0);
  EXPECT_FALSE(fs::exists(run_pdf()));
}

// The desktop's menu entry, as the desktop runs it.
void run_menu_entry(const std::string& name) {
  for (const auto& p : klvap::ExportedProcedures())
    if (p.name == name) return p.run();
  FAIL() << "no menu entry " << name;
}

TEST_F(CheckFormTest, TheMenuOpensTheDesignerOnTheCompanysCheckFormAndNamesAMissingOne) {
  rpt::FRB::REPORTSEARCHPATH = "";
  rpt::FRB::REPORTFILENAME = "";
  auto set_form_file = [](const char* path) {
    klvdata::SYSTEMS.clear();
    ASSERT_EQ(klvdata::SYSTEMS.set(), 0);
    ASSERT_EQ(klvdata::SYSTEMS.next(), 0);
    klvdata::SYS.CheckFormFile = path;
    ASSERT_EQ(klvdata::SYSTEMS.put(), 0);
    klvdata::SYSTEMS.clear();  // the entry reads the settings itself
  };
  struct Case {
    const char* form_file;
    const char* designing;  // in the designer's title; none: the message naming the file
  } cases[] = {{"forms\\Laser Check.klf", "Laser Check - Check on Top"},
               {"", "New report"},
               {"forms\\Gone.klf", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form_file);
    set_form_file(c.form_file);
    if (c.designing) {
      ui->then([&c](klv::ui::Window& w) {
          EXPECT_EQ(w.title, "Report Designer");
          EXPECT_NE(w.control(deq::TITLE_TEXT).text.find(c.designing), std::string::npos)
              << w.control(deq::TITLE_TEXT).text;
        }).press(deq::CLOSE);
    } else {
      ui->answer(1, "FormMaker filename: forms\\Gone.klf does not exist.");
    }
    run_menu_entry("DesignCheckForm");
    EXPECT_TRUE(ui->done()) << ui->transcript_text();
    EXPECT_EQ(rpt::FRB::REPORTEDITACTION, 0);
  }
}

}  // namespace
