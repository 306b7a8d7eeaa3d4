// The instant checks through the dispatch: a subcontract invoice's summary only when the
// caller asks for it ("2051.1"), a progress invoice's line (no job label without a job, and
// whole words only where it is too long for a layout's column), and a ledger group's check
// with the lines that carry no reference.
#include "klvap/checks/run/InstantChecks.hpp"

#include <set>
#include <sstream>
#include <string>

#include "klvap/checks/CheckFormats.hpp"
#include "klvap/checks/check_fixture.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/checks/run/PrintAPChecks.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLTRANSB.hpp"
#include "klvdata/files/GLTRANSGROUP.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"

namespace {

using namespace checks_test;
namespace ck = klvap::checks;
using klv::rt::clip;

class Instant : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    using namespace klvdata;
    update_system([] { SYS.CheckFormat = "9085"; });
    ACCOUNTFIELD = "1010";
    ck::CheckPdfQueue.free();
    ck::PaidQueue.free();
  }
  // Vendor 40, the subcontractor the progress invoices are paid to.
  static void add_subcontractor() {
    using namespace klvdata;
    APVENDOR.clear();
    APV.VendorID = 40;
    APV.VendorName = "Summit Framing";
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  // The single row the printing left.
  static void read_row() {
    using namespace klvdata;
    APCPRINT.clear();
    APCP.RunID = ck::APCPrintRunID;
    ASSERT_EQ(APCPRINT.set(APCPRINT.KeyRunID, APCPRINT.KeyRunID), 0);
    ASSERT_EQ(APCPRINT.next(), 0);
    ASSERT_EQ(APCP.RunID, ck::APCPrintRunID);
  }
};

TEST_F(Instant, SubcontractSummaryOnlyWhenAskedFor) {
  using namespace klvdata;
  add_subcontractor();
  JCHEADER.clear();
  JCH.JobID = "J100";
  JCH.JobName = "Library Annex";
  ASSERT_EQ(JCHEADER.add(), 0);
  JCCOST.clear();
  JCC.JobID = "J100";
  JCC.EntryMask = "01-100";
  JCC.RecordID = "J100 01-100";
  JCC.Description = "Framing";
  JCC.OriginalContract = "20000.00";
  JCC.CurrentBudget = "22000.00";
  ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  // An earlier posted invoice of the vendor on the cost code, paid 3,000.00.
  APINV.clear();
  API.InvoiceID = 900;
  API.VendorID = 40;
  API.Type = "S";
  API.JobID = "J100";
  API.CostCode = "01-100";
  API.ApprovedAmount = "3000.00";
  API.Payments = "3000.00";
  ASSERT_EQ(APINV.add(), 0);
  APINVB.clear();
  APIB.VendorID = 40;
  APIB.Type = "S";
  APIB.InvoiceNo = "PAY-4";
  APIB.CheckNo = "3001";
  APIB.PaidDate = klv::rt::date(4, 1, 2026);
  APIB.JobID = "J100";
  APIB.CostCode = "01-100";
  APIB.ApprovedAmount = "5000.00";
  APIB.Retention = "500.00";
  APIB.BackCharged = "100.00";
  ASSERT_EQ(APINVB.add(), 0);
  const auto id = APIB.InvoiceID;

  ASSERT_EQ(ck::PrintInvoiceInstantCheck(id, "1010", true, 1), ck::PrintChecksOutcome::Printed);
  read_row();
  EXPECT_EQ(clip(APCP.Type.str()), "S");
  EXPECT_EQ(APCP.TotalNetAmount.to_string(), "4500");
  EXPECT_EQ(APCP.OriginalBudget.to_string(), "20000");
  EXPECT_EQ(APCP.ChangeOrders.to_string(), "2000");
  EXPECT_EQ(APCP.CurrentContract.to_string(), "22000");
  EXPECT_EQ(clip(APCP.CostCodeDescription.str()), "Framing (01-100)");
  EXPECT_EQ(APCP.PaymentSummary.to_string(), "7500");
  EXPECT_EQ(APCP.RetainageSummary.to_string(), "500");
  EXPECT_EQ(APCP.BackchargeSummary.to_string(), "100");
  EXPECT_EQ(APCP.TotalSummary.to_string(), "8100");
  EXPECT_EQ(APCP.RemainderAmount.to_string(), "13900");
  EXPECT_EQ(clip(APCP.Description1.str()), "Progress Pmt.  Job: J100 Cost Code: 01-100");

  ASSERT_EQ(ck::PrintInvoiceInstantCheck(id, "1010", false, 1), ck::PrintChecksOutcome::Printed);
  read_row();
  EXPECT_EQ(clip(APCP.Type.str()), "");
  EXPECT_TRUE(APCP.PaymentSummary.is_zero());
  EXPECT_TRUE(APCP.TotalSummary.is_zero());
  EXPECT_EQ(APCP.TotalNetAmount.to_string(), "4500");

  // The exported builder decides by its own filter, whatever the last printing asked for.
  const struct {
    bool last_printing;
    std::string filter;
    const char* type;
  } exported[] = {
      {false, std::to_string(id) + ".1", "S"},
      {true, std::to_string(id), ""},
  };
  for (const auto& c : exported) {
    SCOPED_TRACE(c.filter);
    ASSERT_EQ(ck::PrintInvoiceInstantCheck(id, "1010", c.last_printing, 1), ck::PrintChecksOutcome::Printed);
    DECIMALVARIABLE = ck::InvoiceInstantPrint;
    REPORTFILTER = c.filter;
    ck::CreateAPCPrint();
    read_row();
    EXPECT_EQ(clip(APCP.Type.str()), c.type);
  }
}

// A progress invoice's stub line on the printed check: its job and cost code after the
// description; without a job no "Job:", and no "Cost Code:" when there is no cost code
// either (the labels printed with nothing after them).
TEST_F(Instant, AProgressInvoiceWithoutAJobPrintsNoJobLabel) {
  using namespace klvdata;
  add_subcontractor();
  const struct {
    const char* job;
    const char* code;
    const char* check;
    const char* line;  // the stub line's description
  } cases[] = {
      {"J7", "02-40", "3101", "Draw  Job: J7 Cost Code: 02-40"},
      {"", "", "3102", "Draw"},
      {"", "02-40", "3103", "Draw  Cost Code: 02-40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("job '") + c.job + "' cost code '" + c.code + "'");
    APINVB.clear();
    APIB.VendorID = 40;
    APIB.Type = "S";
    APIB.InvoiceNo = "PAY-7";
    APIB.CheckNo = c.check;
    APIB.PaidDate = klv::rt::date(4, 1, 2026);
    APIB.Description = "Draw";
    APIB.JobID = c.job;
    APIB.CostCode = c.code;
    APIB.ApprovedAmount = "2000.00";
    ASSERT_EQ(APINVB.add(), 0);
    ASSERT_EQ(ck::PrintInvoiceInstantCheck(APIB.InvoiceID, "1010", false, 1), ck::PrintChecksOutcome::Printed);
    read_row();
    EXPECT_EQ(clip(APCP.Description1.str()), c.line);
    const PdfWords w = read_words(fs::path(ck::RunPdfFolder()) / ("Check #" + std::string(c.check) + ".pdf"));
    const int lines = w.count(1, "Draw");
    EXPECT_GE(lines, 1);
    EXPECT_EQ(w.count(1, "Job:"), *c.job ? lines : 0);
    EXPECT_EQ(w.count(1, "J7"), *c.job ? lines : 0);
    EXPECT_EQ(w.count(1, "Code:"), *c.code ? lines : 0);
    EXPECT_EQ(w.count(1, "02-40"), *c.code ? lines : 0);
  }
}

// A progress invoice's line too long for its stub's description column ends on a whole
// word on every layout: no printed word is the beginning of one of its words ("Cost C" of
// "Cost Code:", "J1" of the job "J100"), and a line that fits prints whole.
TEST_F(Instant, AProgressLineTooLongForItsColumnEndsOnAWholeWord) {
  using namespace klvdata;
  add_subcontractor();
  const struct {
    const char* description;
    const char* job;
    const char* code;
    bool fits;  // the whole line fits every layout's column (25 characters)
  } lines[] = {
      {"Progress billing", "J100", "01-100", false},
      {"Draw 4", "J2046813", "03-31000-22", false},
      {"Progress billing for May", "J100", "01-100", false},
      {"Pay", "J7", "1", true},
  };
  std::set<std::string> formats;
  for (const auto& row : ck::CheckFormatTable())
    if (row.procedure != ck::LayoutProcedure::CheckFM) formats.insert(std::string(row.code));
  int check = 3200;
  for (const std::string& format : formats) {
    update_system([&] { SYS.CheckFormat = format; });
    for (const auto& l : lines) {
      const std::string source =
          std::string(l.description) + "  Job: " + l.job + " Cost Code: " + l.code;
      SCOPED_TRACE(format + ": " + source);
      std::set<std::string> words;
      std::istringstream in(source);
      for (std::string word; in >> word;) words.insert(word);
      APINVB.clear();
      APIB.VendorID = 40;
      APIB.Type = "S";
      APIB.InvoiceNo = "PAY-8";
      APIB.CheckNo = std::to_string(++check);
      APIB.PaidDate = klv::rt::date(4, 1, 2026);
      APIB.Description = l.description;
      APIB.JobID = l.job;
      APIB.CostCode = l.code;
      APIB.ApprovedAmount = "2000.00";
      ASSERT_EQ(APINVB.add(), 0);
      ASSERT_EQ(ck::PrintInvoiceInstantCheck(APIB.InvoiceID, "1010", false, 1), ck::PrintChecksOutcome::Printed);
      read_row();
      EXPECT_EQ(clip(APCP.Description1.str()), source);
      const PdfWords w =
          read_words(fs::path(ck::RunPdfFolder()) / ("Check #" + std::to_string(check) + ".pdf"));
      const std::string first = source.substr(0, source.find(' '));
      const int printed = w.count(1, first);
      if (format == "9021") continue;  // no description column
      EXPECT_GE(printed, 1);
      for (const auto& word : w.words) {
        if (word.page != 1 || words.count(word.text)) continue;
        for (const std::string& whole : words)
          EXPECT_NE(whole.rfind(word.text, 0), 0u) << "\"" << word.text << "\" printed for \"" << whole << "\"";
      }
      if (l.fits) {
        for (const std::string& whole : words) EXPECT_EQ(w.count(1, whole), printed) << whole;
      }
    }
  }
}

TEST_F(Instant, LedgerGroupCheckTakesTheLinesWithoutAReference) {
  using namespace klvdata;
  GLTRANSGROUP.clear();
  GLTG.GroupID = 7;
  GLTG.CheckNumber = "4410";
  GLTG.CheckDate = klv::rt::date(5, 4, 2026);
  GLTG.PayeeName = "City Water Department";
  GLTG.PayeeNumber1 = 12;
  GLTG.PayeeNumber3 = 0;
  GLTG.Address1 = "PO Box 9";
  ASSERT_EQ(GLTRANSGROUP.add(), 0);
  const struct {
    int day;
    const char* reference;
    const char* description;
    const char* amount;
  } lines[] = {{20, "", "Hydrant meter", "75.00"}, {3, "", "Service line", "210.50"}, {10, "AJE-4", "Accrual", "999.00"}};
  for (const auto& l : lines) {
    GLTRANSB.clear();
    GLTB.GroupID = 7;
    GLTB.LineDate = klv::rt::date(4, l.day, 2026);
    GLTB.Reference = l.reference;
    GLTB.Description = l.description;
    GLTB.Amount = l.amount;
    ASSERT_EQ(GLTRANSB.add(), 0);
  }
  REPORTFILTER = "7";
  ASSERT_EQ(ck::PrintAPChecks(ck::GroupInstantPrint), ck::PrintChecksOutcome::Printed);
  read_row();
  EXPECT_EQ(clip(APCP.CheckNumber.str()), "4410");
  EXPECT_EQ(clip(APCP.VendorName.str()), "(12) City Water Department");
  EXPECT_EQ(APCP.TotalNetAmount.to_string(), "285.5");
  EXPECT_EQ(APCP.CheckDate, klv::rt::date(5, 4, 2026));
  // By date: the service line of the 3rd first; the referenced line is not on the stub.
  EXPECT_EQ(clip(APCP.Description1.str()), "Service line");
  EXPECT_EQ(clip(APCP.Description2.str()), "Hydrant meter");
  EXPECT_EQ(clip(APCP.Description3.str()), "");
  EXPECT_EQ(clip(APCP.Invoice1.str()), "n/a");
  EXPECT_TRUE(fs::exists(fs::path(ck::RunPdfFolder()) / "Check #4410.pdf"));
}

}  // namespace
