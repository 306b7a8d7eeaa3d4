// A check run on the shipped designed check form ("Laser Check.klf", ten stub lines in each
// of its two stubs), read back from its PDFs: whatever the stub-lines setting, each invoice
// of a check prints once, on the check's stubs or on its continuation sheet, never on both
// and never on neither.
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "klvap/checks/PrintAPCheckContinuation.hpp"
#include "klvap/checks/check_fixture.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/checks/run/PrintAPChecks.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/company.hpp"
#include "platform/rt/ini.hpp"
#include "platform/report/previewer.hpp"

namespace {

using namespace checks_test;
namespace ck = klvap::checks;
using klv::rt::clip;

constexpr int kFormLines = 10;  // the sample form's lines in each stub

class DesignedFormRun : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    fs::create_directories(root / "co" / "forms");
    fs::copy_file(fs::path(std::getenv("KLV_TEST_DATA")).parent_path().parent_path() / "forms" / "Laser Check.klf",
                  root / "co" / "forms" / "Laser Check.klf", fs::copy_options::overwrite_existing);
    ck::CheckPdfQueue.free();
    ck::PaidQueue.free();
    ck::ContinuationQueue.free();
  }
  void TearDown() override {
    CloseCheckWindow();
    ck::CheckPdfQueue.free();
    ck::PaidQueue.free();
    ck::ContinuationQueue.free();
    CheckTest::TearDown();
  }

  // One vendor a check: vendor v's check pays `invoices[v - 1]` invoices "N<v>-<i>".
  void pay(const std::vector<int>& invoices) {
    using namespace klvdata;
    klv::rt::ULong id = 0;
    for (std::size_t v = 1; v <= invoices.size(); ++v) {
      APVENDOR.clear();
      APV.VendorID = v;
      APV.VendorName = "Vendor " + std::to_string(100 + v);  // the checks in vendor order
      ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
      for (int i = 1; i <= invoices[v - 1]; ++i) {
        ++id;
        APINV.clear();
        API.InvoiceID = static_cast<klv::rt::Long>(id);
        API.VendorID = v;
        API.Type = "T";
        API.InvoiceNo = "N" + std::to_string(v) + "-" + std::to_string(i);
        API.InvoiceDate = klv::rt::date(3, 1, 2026) + i;
        API.ApprovedAmount = "10.00";
        API.PendingPayments = "10.00";
        API.PayStatusFlag = "O";
        ASSERT_EQ(APINV.add(), 0) << APINV.error();
        APINVPMT.clear();
        APIP.InvoiceID = static_cast<klv::rt::Long>(id);
        APIP.VendorID = v;
        APIP.AmountPaid = "10.00";
        ASSERT_EQ(APINVPMT.add(), 0) << APINVPMT.error();
      }
    }
    ASSERT_TRUE(ck::BeginCheckWindow());
    ck::BuildCheckRunQueue();
    ASSERT_EQ(ck::AvailableQueue.records(), static_cast<long>(invoices.size()));
    for (const auto& a : ck::AvailableQueue) {
      auto& p = ck::PayQueue.buf;
      p = {};
      p.PayVendorID = a.AVVendorID;
      p.PayVendorName = a.AVVendorName.str();
      p.PayAmount = a.AVAmount;
      p.PayAPIPID = static_cast<klv::rt::Long>(a.AVAPIPID);
      p.PayEFT = a.AVEFT;
      p.PayOneCheck = a.AVOneCheck;
      p.PayType = a.AVType.str();
      ck::PayQueue.add();
    }
    ck::AvailableQueue.free();
  }

  // The run paid on the sample form, printed with its continuation sheets (both previews
  // closed).
  void print_checks_and_sheets() {
    ck::CheckFormat = "FormMaker";
    ck::CheckFormFile = "forms\\Laser Check.klf";
    ck::CheckDate = klv::rt::date(3, 20, 2026);
    ck::CheckSortOrder = "A";
    ck::FirstCheck = 1001;
    klvdata::ACCOUNTFIELD = "1010";
    ui->press(klv::report::preview_equates::EXIT);  // the checks' preview
    ASSERT_EQ(ck::PrintAPChecks(ck::CheckRunPrint), ck::PrintChecksOutcome::Printed);
    ui->press(klv::report::preview_equates::EXIT);  // the sheets' preview
    (void)ck::PrintAPCheckContinuation();
    EXPECT_TRUE(ui->done()) << ui->transcript_text();
  }

  // Each word's count over all pages of a PDF.
  static std::map<std::string, int> counts(const fs::path& pdf) {
    std::map<std::string, int> out;
    if (!fs::exists(pdf)) return out;
    for (const auto& w : read_words(pdf).words) ++out[w.text];
    return out;
  }
};

// At the demo's setting of 17 stub lines and at a setting below the form's lines.
class DesignedFormStubSetting : public DesignedFormRun, public ::testing::WithParamInterface<int> {};

TEST_P(DesignedFormStubSetting, EachInvoicePrintsOnceOnTheStubsOrTheSheet) {
  // Checks of 1 to 60 invoices: within the form's lines, one over, about the setting, past it.
  const std::vector<int> invoices = {1, 9, 10, 11, 16, 17, 18, 60};
  const int setting = GetParam();
  update_system([setting] {
    klvdata::SYS.CompanyName = "Test Builders";
    klvdata::SYS.CheckCopies = 1;
    klvdata::SYS.FormStubLines = static_cast<klv::rt::Byte>(setting);
  });
  pay(invoices);
  ASSERT_NO_FATAL_FAILURE(print_checks_and_sheets());
  const fs::path folder(ck::RunPdfFolder());
  EXPECT_EQ(run("qpdf --show-npages '" + (folder / "Checks.pdf").string() + "'"),
            std::to_string(invoices.size()) + "\n");
  const auto stubs = counts(folder / "Checks.pdf");
  const auto sheets = counts(folder / "Continuation.pdf");
  const auto count = [](const std::map<std::string, int>& m, const std::string& k) {
    const auto it = m.find(k);
    return it == m.end() ? 0 : it->second;
  };
  for (std::size_t v = 1; v <= invoices.size(); ++v)
    for (int i = 1; i <= invoices[v - 1]; ++i) {
      const std::string number = "N" + std::to_string(v) + "-" + std::to_string(i);
      SCOPED_TRACE(number);
      // The first ten in date order on both stubs, the rest once on the sheet.
      const bool on_stub = i <= kFormLines;
      EXPECT_EQ(count(stubs, number), on_stub ? 2 : 0);
      EXPECT_EQ(count(sheets, number), on_stub ? 0 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, DesignedFormStubSetting, ::testing::Values(17, 5));

// The sample form's stubs: a check whose lines go on to the continuation sheet says so under
// the totals of both its stubs, inside the stub; a check that fills its stubs, or uses one
// line of them, says nothing; the lines a check leaves unused print blank, no zero dates.
TEST_F(DesignedFormRun, AStubThatContinuesSaysSoAndItsUnusedLinesPrintBlank) {
  update_system([] {
    klvdata::SYS.CompanyName = "Test Builders";
    klvdata::SYS.CheckCopies = 1;
    klvdata::SYS.FormStubLines = 17;
  });
  pay({1, kFormLines, kFormLines + 1});
  ASSERT_NO_FATAL_FAILURE(print_checks_and_sheets());
  const fs::path pdf = fs::path(ck::RunPdfFolder()) / "Checks.pdf";
  keep_printout(pdf, "designed-form-stubs.pdf");
  const PdfWords w = read_words(pdf);
  ASSERT_EQ(w.pages.size(), 3u);
  const std::string note = "Continued on the Stub Continuation Sheet.";
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const bool continues = page == 3;
    // Between each stub's totals and what follows it (the second stub's rule, the page's
    // printable foot); the form's margins are 250.
    EXPECT_EQ(w.in_box(page, 250, 6890, 8000, 620), continues ? note : "");
    EXPECT_EQ(w.in_box(page, 250, 10560, 8000, 440), continues ? note : "");
    for (const auto& word : w.words) {
      if (word.page != page) continue;
      EXPECT_EQ(word.text.find("/00/"), std::string::npos) << word.text;
      if (word.text == "Continued") {
        EXPECT_LE(word.y1, 11000 - 194);  // the printer's unprinted foot
        EXPECT_GE(word.x0, 250);
      }
    }
  }
}

// A check form the clerk changed before the stub's note came (the sample without its two
// "StubContinued" fields, which opening the company leaves alone) is told of the note at its
// first check run, once: the next run of it tells nothing, and the company keeps the form as
// told. A form that shows the note (the sample under another name) is told nothing.
TEST_F(DesignedFormRun, AFormWithoutTheStubNoteIsToldOfItOnceAtItsFirstRun) {
  update_system([] {
    klvdata::SYS.CompanyName = "Test Builders";
    klvdata::SYS.CheckCopies = 1;
    klvdata::SYS.FormStubLines = 17;
  });
  const fs::path forms = root / "co" / "forms";
  fs::copy_file(forms / "Laser Check.klf", forms / "Our Sample.klf");
  {
    std::ifstream in(forms / "Laser Check.klf");
    std::string changed, line;
    while (std::getline(in, line))
      if (line.find("\"StubContinued\"") == std::string::npos) changed += line + "\n";
    in.close();
    std::ofstream(forms / "Laser Check.klf", std::ios::trunc) << changed;
  }
  const std::string told =
      "The check form forms\\Laser Check.klf does not show the Stub Continued Note, a field that check forms can now "
      "show.|On a check whose invoices go on to the Stub Continuation Sheet, the field prints \"Continued on the Stub "
      "Continuation Sheet.\"; on every other check it is blank.";
  pay({kFormLines + 1});
  const auto run_on = [&](const char* form, bool tells) {
    SCOPED_TRACE(form);
    ck::CheckFormat = "FormMaker";
    ck::CheckFormFile = form;
    ck::CheckDate = klv::rt::date(3, 20, 2026);
    ck::FirstCheck = 1001;
    klvdata::ACCOUNTFIELD = "1010";
    if (tells) ui->answer("&OK", told);
    ui->press(klv::report::preview_equates::EXIT);
    ASSERT_EQ(ck::PrintAPChecks(ck::CheckRunPrint), ck::PrintChecksOutcome::Printed);
    EXPECT_TRUE(ui->done()) << ui->transcript_text();
    // The same check again, as a printing of the run again after "No" would.
    ck::EndAPCPrintRun();
    ck::ContinuationQueue.free();
  };
  run_on("forms\\Laser Check.klf", true);
  EXPECT_EQ(klv::rt::IniFile((root / "co" / klvdata::CompanyIniName).string()).get("Check Forms Told",
                                                                                   "forms\\Laser Check.klf"),
            "Stub Continued Note");
  run_on("forms\\Laser Check.klf", false);
  run_on("forms\\Our Sample.klf", false);
}

}  // namespace
