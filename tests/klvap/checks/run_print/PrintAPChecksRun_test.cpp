// The check run's printing: a pass of checks, the voucher paper window, a pass of
// vouchers numbered from the voucher number; one file per check and voucher, one e-mail
// entry per vendor with its first voucher; a reprint keeps the files of the checks that
// printed properly and drops the others'.
#include <string>
#include <vector>

#include "klvap/checks/check_fixture.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/checks/run/PrintAPChecks.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"

namespace {

using namespace checks_test;
namespace ck = klvap::checks;
using klv::rt::clip;

class RunPrint : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    using namespace klvdata;
    update_system([] {
      SYS.CompanyName = "Test Builders";
      SYS.CheckFormat = "9085";
      SYS.CheckCopies = 1;
    });
    vendor(101, "Acme Concrete", "");
    vendor(102, "Bolt Steel", "pay@bolt.example");
    payment(1, 101, "250.00", 0, false);
    payment(2, 102, "400.00", 3, true);  // two vouchers for one vendor: separate invoices
    payment(3, 102, "125.00", 3, true);
    ck::CheckPdfQueue.free();
    ck::PaidQueue.free();
    ASSERT_TRUE(ck::BeginCheckWindow());
    ck::BuildCheckRunQueue();
    ASSERT_EQ(ck::AvailableQueue.records(), 3);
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
    ck::CheckFormat = "9085";
    ck::CheckDate = klv::rt::date(3, 20, 2026);
    ck::CheckSortOrder = "A";
    ck::FirstCheck = 1001;
    ACCOUNTFIELD = "1010";
  }
  void TearDown() override {
    CloseCheckWindow();
    ck::CheckPdfQueue.free();
    ck::PaidQueue.free();
    CheckTest::TearDown();
  }
  static void vendor(klv::rt::ULong id, const char* name, const char* email) {
    using namespace klvdata;
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Email = email;
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  static void payment(klv::rt::ULong invoice, klv::rt::ULong vendor, const char* amount, int kind, bool one_check) {
    using namespace klvdata;
    APINV.clear();
    API.InvoiceID = invoice;
    API.VendorID = vendor;
    API.Type = "T";
    API.InvoiceNo = "INV-" + std::to_string(invoice);
    API.InvoiceDate = klv::rt::date(3, 1, 2026);
    API.ApprovedAmount = amount;
    API.PendingPayments = amount;
    API.PayStatusFlag = "O";
    API.OneCheck = one_check ? 1 : 0;
    ASSERT_EQ(APINV.add(), 0) << APINV.error();
    APINVPMT.clear();
    APIP.InvoiceID = invoice;
    APIP.VendorID = vendor;
    APIP.Posted = 0;
    APIP.HandCheck = static_cast<klv::rt::Byte>(kind);
    APIP.AmountPaid = amount;
    ASSERT_EQ(APINVPMT.add(), 0) << APINVPMT.error();
  }
  static std::vector<std::string> listed_files() {
    std::vector<std::string> out;
    for (const auto& r : ck::CheckPdfQueue)
      out.push_back(fs::path(clip(r.CMQFileName.str())).filename().string() + "|" + clip(r.CMQCheckNo.str()));
    return out;
  }
  fs::path folder() const { return fs::path(ck::RunPdfFolder()); }
  // The voucher paper window: blank paper from `number`.
  void vouchers_on_blank_paper(const char* number) {
    ui->expect_window("Electronic Funds Transfer Vouchers")
        .choose("?VoucherPaper", "Print on Blank Paper")
        .type("?VoucherNumber", number)
        .press("?Continue");
  }
};

TEST_F(RunPrint, ChecksThenVouchersEachInTheirOwnFiles) {
  vouchers_on_blank_paper("5001");
  ASSERT_EQ(ck::PrintAPChecks(ck::CheckRunPrint), ck::PrintChecksOutcome::Printed);
  EXPECT_EQ(clip(ck::PrintPass.str()), "Vouchers");
  EXPECT_EQ(listed_files(), (std::vector<std::string>{"Check #1001.pdf|1001", "Voucher #EFT5001.pdf|EFT5001",
                                                       "Voucher #EFT5002.pdf|EFT5002"}));
  EXPECT_EQ(run("qpdf --show-npages '" + (folder() / "Checks.pdf").string() + "'"), "1\n");
  EXPECT_EQ(run("qpdf --show-npages '" + (folder() / "Vouchers.pdf").string() + "'"), "2\n");
  for (const char* f : {"Check #1001.pdf", "Voucher #EFT5001.pdf", "Voucher #EFT5002.pdf"})
    EXPECT_EQ(run("qpdf --show-npages '" + (folder() / f).string() + "'"), "1\n") << f;
  // Each voucher's file is its own page of the run PDF.
  EXPECT_GE(read_words(folder() / "Voucher #EFT5001.pdf").count(1, "EFT5001"), 1);
  EXPECT_EQ(read_words(folder() / "Voucher #EFT5001.pdf").count(1, "EFT5002"), 0);
  // One e-mail entry for the vendor of both vouchers, with the first voucher's file.
  ASSERT_EQ(ck::VoucherEmailQueue.records(), 1);
  const auto& e = ck::VoucherEmailQueue.at(1);
  EXPECT_EQ(e.EQVendorID, 102u);
  EXPECT_EQ(clip(e.EQPDFFileName.str()), (folder() / "Voucher #EFT5001.pdf").string());
  EXPECT_EQ(clip(e.EQProblem.str()), "Valid");
  EXPECT_EQ(e.EQOK, 1);
  EXPECT_EQ(e.EQOK_Flag, 2);
  EXPECT_EQ(clip(e.EQPageRange.str()), "1");
  EXPECT_EQ(printer->jobs().size(), 2u);
}

TEST_F(RunPrint, AReprintKeepsTheFilesOfTheChecksThatPrintedProperly) {
  vouchers_on_blank_paper("5001");
  ASSERT_EQ(ck::PrintAPChecks(ck::CheckRunPrint), ck::PrintChecksOutcome::Printed);
  // The check printed properly, the vouchers did not: they print again from 6001.
  for (long n = static_cast<long>(ck::PayQueue.records()); n >= 1; --n) {
    ck::PayQueue.get(n);
    if (ck::PayQueue.buf.PayEFT == 3) continue;
    ck::PaidQueue.buf.PaidVendorID = ck::PayQueue.buf.PayVendorID;
    ck::PaidQueue.buf.PaidCheckNo = ck::PayQueue.buf.PayCheckNo.str();
    ck::PaidQueue.buf.PaidEFT = 0;
    ck::PaidQueue.add();
    ck::PayQueue.del();
  }
  ASSERT_EQ(ck::PaidQueue.records(), 1);
  vouchers_on_blank_paper("6001");
  ASSERT_EQ(ck::PrintAPChecks(ck::CheckRunPrint), ck::PrintChecksOutcome::Printed);
  EXPECT_EQ(listed_files(), (std::vector<std::string>{"Check #1001.pdf|1001", "Voucher #EFT6001.pdf|EFT6001",
                                                       "Voucher #EFT6002.pdf|EFT6002"}));
  EXPECT_TRUE(fs::exists(folder() / "Check #1001.pdf"));
  EXPECT_FALSE(fs::exists(folder() / "Voucher #EFT5001.pdf"));
  EXPECT_FALSE(fs::exists(folder() / "Voucher #EFT5002.pdf"));
}

// A progress payment's stub line with the job information asked for: the job's name after
// "Job:", and no "Job:" at all for an invoice without a job; the description stays.
TEST_F(RunPrint, AProgressPaymentWithoutAJobPrintsNoJobLabel) {
  using namespace klvdata;
  JCHEADER.clear();
  JCH.JobID = "J7";
  JCH.JobName = "Harbor Clinic";
  ASSERT_EQ(JCHEADER.add(), 0);
  ck::IncludeJobInfo = 1;
  for (const char* job : {"", "J7"}) {
    SCOPED_TRACE(std::string("job '") + job + "'");
    APINV.clear();
    API.InvoiceID = 1;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    API.Type = "S";
    API.Description = "Progress billing";
    API.JobID = job;
    ASSERT_EQ(APINV.put(), 0);
    vouchers_on_blank_paper(*job ? "6001" : "5001");
    ck::FirstCheck = *job ? 1002 : 1001;
    ASSERT_EQ(ck::PrintAPChecks(ck::CheckRunPrint), ck::PrintChecksOutcome::Printed);
    const PdfWords w = read_words(folder() / (*job ? "Check #1002.pdf" : "Check #1001.pdf"));
    EXPECT_GE(w.count(1, "billing"), 1);
    EXPECT_EQ(w.count(1, "Job:"), *job ? w.count(1, "billing") : 0);
    EXPECT_EQ(w.count(1, "Harbor"), *job ? w.count(1, "billing") : 0);
  }
  ck::IncludeJobInfo = 0;
}

}  // namespace
