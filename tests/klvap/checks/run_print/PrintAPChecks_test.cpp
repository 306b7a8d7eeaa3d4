// The layout dispatch: the alignment sample between its paper prompts, instant checks of
// an invoice being entered (the amounts of the stub, the file named after the check
// number without leading zeros, numbers that cannot name a file refused), the checking
// account's format, and the refusals that fail the pass. Per-check files read with qpdf.
#include "klvap/checks/run/PrintAPChecks.hpp"

#include <string>

#include "klvap/checks/check_fixture.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLBANK.hpp"

namespace {

using namespace checks_test;
namespace ck = klvap::checks;
using klv::rt::clip;
using klv::ui::Window;

// Whether a word of the page holds the text ("$****980.00" holds "980.00").
bool shows(const PdfWords& w, int page, const std::string& text) {
  for (const auto& word : w.words)
    if (word.page == page && word.text.find(text) != std::string::npos) return true;
  return false;
}

int qpdf_pages(const fs::path& pdf) {
  const std::string out = run("qpdf --show-npages '" + pdf.string() + "' 2>/dev/null");
  return out.empty() ? -1 : std::stoi(out);
}

class Dispatch : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    using namespace klvdata;
    update_system([] {
      SYS.CompanyName = "Test Builders";
      SYS.Address1 = "100 Main Street";
      SYS.Address2 = "";
      SYS.City = "Denver";
      SYS.State = "co";
      SYS.Zip = "80202";
      SYS.Phone = "303-555-0100";
      SYS.CheckFormat = "9085";
      SYS.CheckFormFile = "";
      SYS.CheckPrinter = "";
    });
    ck::CheckPdfQueue.free();
    ck::PaidQueue.free();
    ck::PayQueue.free();
    ACCOUNTFIELD = "1010";
    APVENDOR.clear();
    APV.VendorID = 315;
    APV.VendorName = "Ridge Electric";
    APV.Email = "ap@ridge.example";
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  fs::path folder() const { return fs::path(ck::RunPdfFolder()).parent_path(); }
  // An unposted trade invoice paid at entry: 1,000.00 approved, 50.00 not approved, 20.00
  // discount, by the check number given.
  klv::rt::ULong invoice(const std::string& check_no) {
    using namespace klvdata;
    APINVB.clear();
    APIB.VendorID = 315;
    APIB.Type = "T";
    APIB.InvoiceNo = "R-77";
    APIB.InvoiceDate = klv::rt::date(3, 2, 2026);
    APIB.PaidDate = klv::rt::date(3, 16, 2026);
    APIB.CheckNo = check_no;
    APIB.Description = "Panel upgrade";
    APIB.ApprovedAmount = "1000.00";
    APIB.NotApproved = "50.00";
    APIB.Discount = "20.00";
    EXPECT_EQ(APINVB.add(), 0) << APINVB.error();
    return APIB.InvoiceID;
  }
};

TEST_F(Dispatch, AlignmentSampleBetweenThePaperPromptsMakesItsFile) {
  std::vector<std::string> titles;
  ui->then([&](Window& w) {
      titles.push_back(w.title);
      EXPECT_FALSE(w.control("?CancelRun").visible());
    })
      .press("?Continue")
      .expect_window("Switch to Plain Paper?")
      .then([&](Window& w) {
        titles.push_back(w.title);
        EXPECT_FALSE(w.control("?CancelRun").visible());
      })
      .press("?Continue");
  ck::PrintAlignmentAPCheck();
  EXPECT_EQ(titles, (std::vector<std::string>{"Switch to Check Stock!", "Switch to Plain Paper?"}));
  EXPECT_EQ(ck::AlignmentMode, 0);
  EXPECT_EQ(printer->jobs().size(), 1u);
  const fs::path file = folder() / "Check #99999.pdf";
  ASSERT_EQ(qpdf_pages(file), 1);
  ASSERT_EQ(ck::CheckPdfQueue.records(), 1);
  EXPECT_EQ(clip(ck::CheckPdfQueue.at(1).CMQFileName.str()), file.string());
  EXPECT_EQ(clip(ck::CheckPdfQueue.at(1).CMQCheckNo.str()), "99999");
  const PdfWords w = read_words(file);
  EXPECT_GE(w.count(1, "99999"), 1);
  EXPECT_TRUE(shows(w, 1, "599,999.94"));
  // The company block is the dispatch's: upper case, city line with the state.
  EXPECT_EQ(clip(ck::CoName.str()), "TEST BUILDERS");
  EXPECT_EQ(clip(ck::CoLine2.str()), "DENVER, CO  80202");
  EXPECT_EQ(clip(ck::CoLine3.str()), "PHONE  303-555-0100");
  EXPECT_EQ(clip(ck::CoLine4.str()), "");
}

TEST_F(Dispatch, InvoiceInstantCheckPrintsTheInvoicesAmountsUnderItsNumber) {
  using namespace klvdata;
  const auto id = invoice("001001");
  EXPECT_EQ(ck::PrintInvoiceInstantCheck(id, "1010", false, 1), ck::PrintChecksOutcome::Printed);
  // The record of the pass stays for the account's layout.
  APCPRINT.clear();
  APCP.RunID = ck::APCPrintRunID;
  ASSERT_EQ(APCPRINT.set(APCPRINT.KeyRunID, APCPRINT.KeyRunID), 0);
  ASSERT_EQ(APCPRINT.next(), 0);
  EXPECT_EQ(APCP.TotalGross.to_string(), "1050");
  EXPECT_EQ(APCP.TotalNotPaid.to_string(), "50");
  EXPECT_EQ(APCP.TotalDiscount.to_string(), "20");
  EXPECT_EQ(APCP.TotalNetAmount.to_string(), "980");
  EXPECT_NE(clip(APCP.AmountInWords.str()).find("Nine Hundred Eighty"), std::string::npos) << APCP.AmountInWords.str();
  EXPECT_EQ(clip(APCP.Description1.str()), "Panel upgrade");
  // 001001 names the file Check #1001.pdf; the page is that check's.
  const fs::path file = folder() / "Check #1001.pdf";
  ASSERT_EQ(qpdf_pages(file), 1);
  EXPECT_TRUE(shows(read_words(file), 1, "980.00"));
  ASSERT_EQ(ck::CheckPdfQueue.records(), 1);
  EXPECT_EQ(clip(ck::CheckPdfQueue.at(1).CMQCheckNo.str()), "1001");
  EXPECT_EQ(ck::VoucherEmailQueue.records(), 0);
}

TEST_F(Dispatch, CheckNumbersThatCannotNameAFileAreRefused) {
  for (const char* number : {"../../evil", "12/34", "0000"}) {
    ck::CheckPdfQueue.free();
    const auto id = invoice(number);
    ui->answer("&OK", "No PDF file was made for check number");
    EXPECT_EQ(ck::PrintInvoiceInstantCheck(id, "1010", false, 1), ck::PrintChecksOutcome::Printed) << number;
    EXPECT_EQ(ck::CheckPdfQueue.records(), 0) << number;
    // Nothing but the run PDF in the folder, nothing beside it.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Checks.pdf"}) << number;
    EXPECT_FALSE(fs::exists(root / "evil.pdf"));
    EXPECT_FALSE(fs::exists(root / "appdata" / "evil.pdf"));
  }
  EXPECT_EQ(ck::CheckPdfFileName(false, "0042"), (folder() / "Check #42.pdf").string());
  EXPECT_EQ(ck::CheckPdfFileName(true, "EFT5001"), (folder() / "Voucher #EFT5001.pdf").string());
}

TEST_F(Dispatch, TheCheckingAccountsFormatAndTheRefusalsThatFailThePass) {
  using namespace klvdata;
  // An account without a format gets "Default" and prints with the company's format.
  GLBANK.clear();
  GLBK.Account = "1010";
  ASSERT_EQ(GLBANK.add(), 0);
  const auto id = invoice("2001");
  EXPECT_EQ(ck::PrintInvoiceInstantCheck(id, "1010", false, 1), ck::PrintChecksOutcome::Printed);
  GLBANK.clear();
  GLBK.Account = "1010";
  ASSERT_EQ(GLBANK.get(GLBANK.KeyAccount), 0);
  EXPECT_EQ(clip(GLBK.CheckFormat.str()), "Default");
  EXPECT_EQ(clip(ck::CheckFormat.str()), "9085");
  EXPECT_TRUE(fs::exists(folder() / "Check #2001.pdf"));

  // The account's own code wins; letter case counts ("custom" is no format).
  GLBK.CheckFormat = "custom";
  ASSERT_EQ(GLBANK.put(), 0);
  ck::CheckPdfQueue.free();
  ui->answer("&OK", "Check format selection is invalid");
  klvdata::DECIMALVARIABLE = 3;
  klvdata::REPORTFILTER = std::to_string(id);
  ck::PrintAPChecks();
  EXPECT_EQ(klvdata::GLOBALRESPONSE, klvdata::RequestCancelled);
  EXPECT_EQ(ck::CheckPdfQueue.records(), 0);

  // The user-designed form without its file.
  GLBK.CheckFormat = "FormMaker";
  ASSERT_EQ(GLBANK.put(), 0);
  update_system([] { klvdata::SYS.CheckFormFile = "forms\\Missing Check.klf"; });
  ui->answer("&OK", "FormMaker filename: forms\\Missing Check.klf does not exist.");
  EXPECT_EQ(ck::PrintAPChecks(ck::InvoiceInstantPrint), ck::PrintChecksOutcome::Failed);
  EXPECT_EQ(printer->jobs().size(), 1u);  // the first check only
}

}  // namespace
