// The checks of a run printed on a user-designed form: the shipped laser check sample over
// the run's rows only, one page per check in record order, the run PDF titled "Check"
// written whether the pages were printed or not; "=" filters; a form of another type.
#include <fstream>
#include <iterator>
#include <sstream>

#include "check_fixture.hpp"
#include "klvap/checks/CheckDictionary.hpp"
#include "klvap/checks/PrintAPCheckFM.hpp"
#include "klvap/exports.hpp"
#include "klvap/frame/DollarAmountInWords.hpp"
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

// The sample form's check face read back from its PDF: a check of no amount prints VOID in
// its amount, its words and over its signature, and no MICR line; every other amount prints
// against its "$" (no blank between), with its words and its MICR line.
TEST_F(CheckFormTest, TheSampleVoidsAZeroCheckAndPrintsItsAmountAgainstTheDollarSign) {
  const struct {
    const char* number;
    const char* amount;
    const char* figure;  // the AMOUNT box
  } cases[] = {{"1001", "0.00", "**VOID**"},
               {"1002", "0.01", "$0.01"},
               {"1003", "100.00", "$100.00"},
               {"1004", "67923.68", "$67,923.68"},
               {"1005", "9999999999999.99", "$9,999,999,999,999.99"}};
  for (const auto& c : cases) add_check(c.number, c.amount, "T");
  ck::PrintPass = "Checks";
  ui->press(peq::EXIT);
  const ck::PassResult result = ck::PrintAPCheckFM();
  ASSERT_EQ(result.outcome, ck::PassOutcome::Completed);
  keep_printout(run_pdf(), "sample-check-form.pdf");
  const PdfWords w = read_words(run_pdf());
  ASSERT_EQ(w.pages.size(), std::size(cases));
  // The form's boxes on the page (its margins are 250): the amount, the words, the MICR line.
  const auto amount_box = [&w](int page) { return w.in_box(page, 6700, 1450, 1500, 200); };
  const auto words_box = [&w](int page) { return w.in_box(page, 550, 1750, 7700, 200); };
  // The MICR line is drawn in its shapes, not as text: its ink at 600 dpi.
  const auto micr_ink = [this](int page) {
    const Bitmap b = rasterise(run_pdf(), page, root, 2040, 180);
    int ink = 0;
    for (int py = 2040; py < 2220; ++py)
      for (int px = 750; px < 4350; ++px) ink += b.at(px, py);
    return ink;
  };
  for (int page = 1; page <= static_cast<int>(std::size(cases)); ++page) {
    const auto& c = cases[page - 1];
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(amount_box(page), c.figure);
    const klv::rt::Dec amount = klv::rt::Dec::parse(c.amount).value();
    if (amount.sign() == 0) {
      EXPECT_EQ(words_box(page).find("VOID**VOID**"), 0u) << words_box(page);
      EXPECT_EQ(w.count(page, "No/100"), 0);
      EXPECT_EQ(micr_ink(page), 0);
      // VOID over the signature line, besides the amount's and the words'.
      EXPECT_EQ(w.in_box(page, 5850, 2200, 2400, 600), "VOID");
    } else {
      std::string words = klvap::DollarAmountInWords(amount, 1);
      words.erase(0, words.find_first_not_of(' '));
      EXPECT_EQ(words_box(page), words);
      EXPECT_GT(micr_ink(page), 0);
      EXPECT_EQ(w.count(page, "VOID"), 0);
    }
  }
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

// The same row on the sample form as a check and as an electronic funds transfer voucher:
// the voucher keeps its payee, amount and stubs but has no MICR line, no signature line and
// no "PAY TO THE ORDER OF"; the check keeps all three.
TEST_F(CheckFormTest, AVoucherHasNoMicrLineAndNoSignatureLine) {
  add_check("EFT5001", "250.00", "T", "Acme Concrete Supply", 0,
            [] { klvdata::APCP.AmountInWords = "*** Non-Negotiable Electronic Funds Transfer Voucher For:"; });
  for (const char* pass : {"Checks", "Vouchers"}) {
    SCOPED_TRACE(pass);
    const bool voucher = std::string(pass) == "Vouchers";
    ck::PrintPass = pass;
    ui->press(peq::EXIT);
    ASSERT_EQ(ck::PrintAPCheckFM().outcome, ck::PassOutcome::Completed);
    const fs::path pdf = run_pdf(voucher);
    const PdfWords w = read_words(pdf);
    ASSERT_EQ(w.pages.size(), 1u);
    EXPECT_EQ(w.in_box(1, 6700, 1450, 1500, 200), "$250.00");
    EXPECT_EQ(w.count(1, "INV-EFT5001"), 2);  // both stubs
    EXPECT_EQ(w.count(1, "SIGNATURE"), voucher ? 0 : 1);
    EXPECT_EQ(w.count(1, "ORDER"), voucher ? 0 : 1);
    // The MICR line's ink (drawn in its shapes, not as text) and the signature line's, at 600 dpi.
    // The line is at 2950 thousandths on the page (its form's 2700 and the margin), from 5250 to 8250.
    const Bitmap b = rasterise(pdf, 1, root, 1740, 480);
    int micr = 0, signature = 0;
    for (int py = 2040; py < 2220; ++py)
      for (int px = 750; px < 4350; ++px) micr += b.at(px, py);
    for (int py = 1755; py < 1779; ++py)
      for (int px = 3200; px < 4900; ++px) signature += b.at(px, py);
    EXPECT_EQ(micr > 0, !voucher);
    EXPECT_EQ(signature > 0, !voucher);
  }
}

// A clerk's form giving the caption on two lines, "PAY TO THE" over "ORDER OF": a check
// prints both lines, a voucher neither. The sample's stubs head a check as a check and a
// voucher as a voucher.
TEST_F(CheckFormTest, AVoucherLeavesOffATwoLineOrderCaptionAndIsHeadedAsAVoucher) {
  write_variant("Two Lines.klf", "  text 300 1700 900 200 \"PAY TO THE ORDER OF\" font \"Arial\" 7\n",
                "  text 300 1640 900 110 \"PAY TO THE\" font \"Arial\" 7\n"
                "  text 300 1750 900 110 \"Order  of\" font \"Arial\" 7\n");
  add_check("1001", "250.00", "T");
  const klv::rt::Long voucher_run = ck::APCPrintRunID + 50;
  add_check("EFT5001", "250.00", "T", "Acme Concrete Supply", voucher_run,
            [] { klvdata::APCP.AmountInWords = "*** Non-Negotiable Electronic Funds Transfer Voucher For:"; });
  const struct {
    const char* pass;
    const char* heading;
  } passes[] = {{"Checks", "Check 1001"}, {"Vouchers", "Voucher EFT5001"}};
  for (const auto& p : passes) {
    SCOPED_TRACE(p.pass);
    const bool voucher = std::string(p.pass) == "Vouchers";
    if (voucher) ck::APCPrintRunID = voucher_run;
    ck::PrintPass = p.pass;
    ui->press(peq::EXIT);
    ASSERT_EQ(ck::PrintAPCheckFM().outcome, ck::PassOutcome::Completed);
    keep_printout(run_pdf(voucher), std::string("two-line-caption-") + p.pass + ".pdf");
    const PdfWords w = read_words(run_pdf(voucher));
    ASSERT_EQ(w.pages.size(), 1u);
    EXPECT_EQ(w.in_box(1, 500, 1850, 900, 250), voucher ? "" : "PAY TO THE Order of");
    // The heading of each stub (the form's 3667 and 7334, its margin 250).
    EXPECT_EQ(w.in_box(1, 6750, 3917, 1500, 200), p.heading);
    EXPECT_EQ(w.in_box(1, 6750, 7584, 1500, 200), p.heading);
  }
}

// What of a form's texts is the caption "PAY TO THE ORDER OF" a voucher leaves off: one
// text, or texts on adjacent lines at the same column that read it together, in any letter
// case and spacing; never the words of a caption apart.
TEST(LeaveOffCheckOnlyControls, TakesTheOrderCaptionWhateverItsLinesAndSpacing) {
  const struct {
    const char* name;
    std::vector<std::string> texts;  // "x y w h text", one a line of the form
    std::vector<std::string> kept;
  } cases[] = {
      {"one line", {"300 1700 900 200 PAY TO THE ORDER OF", "1300 1700 900 200 Payee"}, {"Payee"}},
      {"one line, spaced and in small letters", {"300 1700 900 200 Pay to the  order of"}, {}},
      {"two lines", {"300 1640 900 110 PAY TO THE", "300 1750 900 110 ORDER OF"}, {}},
      {"two lines split elsewhere, unordered", {"310 1750 900 110 the order of", "300 1640 900 110 Pay To"}, {}},
      {"three lines", {"300 1600 900 100 PAY", "300 1700 900 100 TO THE", "300 1800 900 100 ORDER OF"}, {}},
      {"another column", {"300 1640 900 110 PAY TO THE", "3300 1750 900 110 ORDER OF"}, {"PAY TO THE", "ORDER OF"}},
      {"lines apart", {"300 1640 900 110 PAY TO THE", "300 2400 900 110 ORDER OF"}, {"PAY TO THE", "ORDER OF"}},
      {"half a caption", {"300 1640 900 110 PAY TO THE", "300 1750 900 110 ORDER"}, {"PAY TO THE", "ORDER"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "KLVLAYOUT 1\ntype \"PrintAPCheckFM\"\nband detail height 10000\n";
    for (const auto& t : c.texts) {
      std::istringstream in(t);
      std::string x, y, w, h, rest;
      in >> x >> y >> w >> h;
      std::getline(in >> std::ws, rest);
      text += "  text " + x + " " + y + " " + w + " " + h + " \"" + rest + "\"\n";
    }
    rpt::Layout form = rpt::parse_layout(text + "end\n");
    ck::LeaveOffCheckOnlyControls(form);
    std::vector<std::string> kept;
    for (const auto& control : form.bands.at(0).controls) kept.push_back(control.text);
    EXPECT_EQ(kept, c.kept);
  }
}

// The stub lines a form holds: its lines shown from the first, whatever value of a line
// names it, at most 17.
TEST(CheckFormStubLines, CountsTheLinesShownFromTheFirst) {
  const auto form = [](const std::vector<std::string>& fields) {
    std::string text = "KLVLAYOUT 1\ntype \"PrintAPCheckFM\"\nband detail height 10000\n";
    for (const auto& f : fields) text += "  field 0 0 1000 200 \"" + f + "\"\n";
    return rpt::parse_layout(text + "end\n");
  };
  std::vector<std::string> seventeen;
  for (int n = 1; n <= 17; ++n) seventeen.push_back("APCP:NetAmount" + std::to_string(n));
  seventeen.push_back("APCP:Invoice18");  // no such line
  const struct {
    const char* name;
    std::vector<std::string> fields;
    int lines;
  } cases[] = {
      {"none", {"APCP:CheckNumber", "APCP:TotalNetAmount", "APCP:CheckDate"}, 0},
      {"line 10 alone", {"APCP:Invoice10"}, 0},
      {"a gap after 2", {"APCP:Invoice1", "APCP:Gross2", "APCP:Invoice4"}, 2},
      {"in expressions, any case", {"'#' & apcp:invoice1", "FORMAT(Apcp:Date2, @d2) & APCP:DiscBkchg3"}, 3},
      {"every line", seventeen, 17},
  };
  for (const auto& c : cases) EXPECT_EQ(ck::CheckFormStubLines(form(c.fields)), c.lines) << c.name;
  EXPECT_EQ(ck::CheckFormStubLines(rpt::parse_layout(sample_text(), "sample")), 10);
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
