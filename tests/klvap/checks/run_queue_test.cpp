// The check window's list of checks: grouping of pending payments into checks, run marks
// and their release, negative checks, hand payments, and the run's PDF files.
#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <vector>

#include "check_fixture.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "platform/db/reservation.hpp"
#include "run_data.hpp"

namespace {

using namespace checks_test;
using namespace run_data;
namespace ck = klvap::checks;

class RunQueueTest : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    ck::SeparateChecksByJob = 0;
    ck::SeparateChecksBySub = 0;
    ck::VendorSort = 1;
    CloseCheckWindow();  // no window of an earlier test stays open
  }
  void TearDown() override {
    CloseCheckWindow();
    CheckTest::TearDown();
  }

  // The available checks as "vendor amount [one <invoice>] [eft]", in list order.
  static std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (const auto& e : ck::AvailableQueue) {
      std::string s = std::to_string(e.AVVendorID) + " " + klv::rt::Dec(e.AVAmount).to_string();
      if (e.AVOneCheck) s += " one " + std::to_string(e.AVInvoiceID);
      if (e.AVEFT == 3) s += " eft";
      out.push_back(s);
    }
    return out;
  }
};

struct GroupingCase {
  const char* name;
  std::function<void()> data;
  int by_job, by_sub;
  std::vector<std::string> expected;
};

TEST_F(RunQueueTest, GroupingOfPaymentsIntoChecks) {
  const std::vector<GroupingCase> cases = {
      {"one invoice flagged for its own check",
       [] {
         vendor(1, "Alpha Supply");
         invoice({.id = 10, .vendor = 1});
         invoice({.id = 11, .vendor = 1, .one_check = true});
         payment({.invoice = 10});
         payment({.invoice = 11, .amount = "50.00"});
       },
       0, 0, {"1 100", "1 50 one 11"}},
      {"vendor paid by separate checks: one per invoice, two jobs of one invoice together",
       [] {
         vendor(2, "Beta Electric", true);
         invoice({.id = 20, .vendor = 2, .amount = "300.00"});
         invoice({.id = 21, .vendor = 2});
         payment({.invoice = 20, .job = "100"});
         payment({.invoice = 20, .amount = "200.00", .job = "200"});
         payment({.invoice = 21});
       },
       1, 0, {"2 100 one 21", "2 300 one 20"}},  // job "" before "100"
      {"co-payee, remit-to and electronic payments apart",
       [] {
         vendor(3, "Gamma Steel");
         vendor(4, "Delta Bank");
         const auto remit = remit_to(3, "Gamma Lockbox");
         invoice({.id = 30, .vendor = 3, .amount = "400.00"});
         invoice({.id = 31, .vendor = 3, .remit_to = remit});
         payment({.invoice = 30});
         payment({.invoice = 30, .co_payee = 4});
         payment({.invoice = 30, .kind = 3});
         payment({.invoice = 30, .check_no = "PreNote"});  // a pre-note prints as a check
         payment({.invoice = 31});
       },
       0, 0, {"3 200", "3 100", "3 100", "3 100 eft"}},
      {"by job",
       [] {
         vendor(5, "Epsilon Lumber");
         invoice({.id = 50, .vendor = 5, .amount = "300.00", .job = "100"});
         invoice({.id = 51, .vendor = 5, .job = "200"});
         payment({.invoice = 50, .amount = "300.00"});
         payment({.invoice = 51});
       },
       1, 0, {"5 300", "5 100"}},
      {"subcontract summary: trade apart, one check per job and cost code",
       [] {
         vendor(6, "Zeta Framing");
         invoice({.id = 60, .vendor = 6, .type = "T", .job = "100"});
         invoice({.id = 61, .vendor = 6, .type = "S", .job = "100", .cost_code = "03-100"});
         invoice({.id = 62, .vendor = 6, .type = "R", .job = "100", .cost_code = "03-100"});
         invoice({.id = 63, .vendor = 6, .type = "S", .job = "100", .cost_code = "03-200"});
         for (int id : {60, 61, 62, 63}) payment({.invoice = id});
       },
       0, 1, {"6 100", "6 200", "6 100"}},
      {"without the summary one vendor's payments are one check",
       [] {
         vendor(6, "Zeta Framing");
         invoice({.id = 60, .vendor = 6, .type = "T", .job = "100"});
         invoice({.id = 61, .vendor = 6, .type = "S", .job = "100", .cost_code = "03-100"});
         payment({.invoice = 60});
         payment({.invoice = 61, .amount = "40.00", .retention = "10.00"});
       },
       0, 0, {"6 150"}},
      {"hand checks, card payments and prepaid invoices without retention left out",
       [] {
         vendor(7, "Eta Rentals");
         invoice({.id = 70, .vendor = 7});
         invoice({.id = 71, .vendor = 7, .prepaid = true});
         payment({.invoice = 70, .kind = 1, .check_no = "5001"});
         payment({.invoice = 70, .kind = 2, .check_no = "Card"});
         payment({.invoice = 71});
       },
       0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CloseCheckWindow();
    wipe_payables();
    c.data();
    ck::SeparateChecksByJob = static_cast<klv::rt::Byte>(c.by_job);
    ck::SeparateChecksBySub = static_cast<klv::rt::Byte>(c.by_sub);
    ck::BuildCheckRunQueue();
    EXPECT_EQ(listed(), c.expected);
  }
}

TEST_F(RunQueueTest, NegativeChecksAndDeletedRemitTo) {
  vendor(1, "Alpha Supply");
  vendor(2, "Beta Electric");
  const auto remit = remit_to(2, "Beta Lockbox");
  invoice({.id = 10, .vendor = 1});
  invoice({.id = 11, .vendor = 1, .amount = "-150.00"});  // a credit larger than the bill
  invoice({.id = 20, .vendor = 2, .remit_to = remit});
  invoice({.id = 21, .vendor = 2, .remit_to = 999});  // its remit-to address was deleted
  invoice({.id = 22, .vendor = 2, .remit_to = remit});
  payment({.invoice = 10});
  payment({.invoice = 11, .amount = "-150.00"});
  payment({.invoice = 20});
  payment({.invoice = 21, .amount = "20.00"});
  payment({.invoice = 22, .amount = "30.00"});
  ck::BuildCheckRunQueue();
  EXPECT_EQ(listed(), (std::vector<std::string>{"2 130", "2 20"}));
  ASSERT_EQ(ck::NegativeCheckQueue.records(), 1);
  EXPECT_EQ(ck::NegativeCheckQueue.at(1).NCVendorName, "Alpha Supply");
  EXPECT_EQ(klv::rt::Dec(ck::NegativeCheckQueue.at(1).NCAmount), klv::rt::Dec(-50));
  EXPECT_EQ(klv::rt::Dec(ck::TotalCheckAmounts), klv::rt::Dec(150));
  klvdata::APINV.clear();
  klvdata::API.InvoiceID = 21;
  ASSERT_EQ(klvdata::APINV.get(klvdata::APINV.KeyInvoiceID), 0);
  EXPECT_EQ(klvdata::API.RemitToID, 0u);
  // A second remit-to address of another vendor is no address of this one.
  const auto foreign = remit_to(1, "Alpha Lockbox");
  klvdata::API.RemitToID = foreign;
  ASSERT_EQ(klvdata::APINV.put(), 0);
  ck::BuildCheckRunQueue();
  EXPECT_EQ(listed(), (std::vector<std::string>{"2 130", "2 20"}));
}

TEST_F(RunQueueTest, RunMarksAreOwnedAndReleased) {
  using namespace klvdata;
  vendor(1, "Alpha Supply");
  vendor(2, "Beta Electric");
  vendor(3, "Gamma Steel");
  invoice({.id = 10, .vendor = 1});
  invoice({.id = 20, .vendor = 2});
  invoice({.id = 30, .vendor = 3, .amount = "-10.00"});
  const auto a = payment({.invoice = 10});
  const auto b = payment({.invoice = 20});
  const auto neg = payment({.invoice = 30, .amount = "-10.00"});
  const auto posted = payment({.invoice = 20, .posted = 1});

  ASSERT_TRUE(ck::BeginCheckWindow());
  EXPECT_FALSE(ck::BeginCheckWindow());  // one check window per program
  ck::BuildCheckRunQueue();
  EXPECT_EQ(posted_of(a), 11);
  EXPECT_EQ(posted_of(b), 12);
  EXPECT_EQ(posted_of(neg), 13);
  EXPECT_EQ(posted_of(posted), 1);

  // Building again gives the program's own marks back first: the same numbers again.
  ck::BuildCheckRunQueue();
  EXPECT_EQ(posted_of(a), 11);
  EXPECT_EQ(posted_of(neg), 13);

  // Another user's check window holds marks 40 and up: they stay, new marks go above.
  const auto other = payment({.invoice = 10, .posted = 40});
  NETUSER.clear();
  NET.UserID = "ZED";
  NET.CompanyID = COMPANYID;
  NET.Activity = "posting A/P Checks";
  NET.Station = klv::db::station_name();
  NET.ProcessID = static_cast<klv::rt::Long>(::getpid());  // a process that runs
  ASSERT_EQ(NETUSER.add(), 0) << NETUSER.error();
  ck::BuildCheckRunQueue();
  EXPECT_EQ(posted_of(other), 40);
  EXPECT_EQ(posted_of(a), 41);
  EXPECT_EQ(posted_of(b), 42);

  // The other window's process has ended: its marks are stale and go.
  NETUSER.clear();
  NET.UserID = "ZED";
  NET.CompanyID = COMPANYID;
  ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
  NET.ProcessID = 999999999;
  ASSERT_EQ(NETUSER.put(), 0);
  ck::BuildCheckRunQueue();
  EXPECT_EQ(posted_of(other), 11);  // released, then listed again by this window

  // Closing gives back every own mark: listed, moved to the run list and negative.
  ck::PayQueue.buf = {};
  ck::PayQueue.buf.PayAPIPID = static_cast<klv::rt::Long>(ck::AvailableQueue.at(1).AVAPIPID);
  ck::PayQueue.add();
  ck::AvailableQueue.get(1);
  ck::AvailableQueue.del();
  CloseCheckWindow();
  for (auto id : {a, b, neg, other}) EXPECT_EQ(posted_of(id), 0) << id;
  EXPECT_EQ(posted_of(posted), 1);
  EXPECT_TRUE(ck::BeginCheckWindow());
}

// A vendor's name longer than 35 characters is listed whole in the check window's lists
// (it was cut mid-word: "Northwestern Concrete Works & Prec").
TEST_F(RunQueueTest, TheListsKeepALongNameWhole) {
  const char* name = "Northwestern Concrete Works & Precast Supply";
  vendor(1, name);
  invoice({.id = 10, .vendor = 1});
  invoice({.id = 11, .vendor = 1});
  payment({.invoice = 10});
  payment({.invoice = 11, .amount = "40.00", .kind = 1, .check_no = "5001"});
  ck::BuildCheckRunQueue();
  ASSERT_EQ(ck::AvailableQueue.records(), 1);
  EXPECT_EQ(ck::AvailableQueue.at(1).AVVendorName, name);
  ck::BuildHandPaymentList();
  ASSERT_EQ(ck::HandPaymentQueue.records(), 1);
  EXPECT_EQ(ck::HandPaymentQueue.at(1).HCVendorName, name);
}

// A co-payee is listed whole, "(" number ") " and the vendor's whole name, and stays whole
// through the run list and back (it was cut at 30 characters: "(3) Tri-County Ready Mix
// Suppl"; the run list's twin kept 40).
TEST_F(RunQueueTest, ACoPayeeKeepsItsWholeNameThroughTheRunList) {
  const std::string name = "Tri-County Ready Mix Supply & Equipment Rental Inc";
  ASSERT_EQ(name.size(), 50u);
  vendor(1, "Alpha Supply");
  vendor(2147483647u, name);  // the highest number a payment's co-payee holds
  invoice({.id = 10, .vendor = 1});
  payment({.invoice = 10, .co_payee = 2147483647});
  ck::BuildCheckRunQueue();
  ASSERT_EQ(ck::AvailableQueue.records(), 1);
  const std::string shown = "(2147483647) " + name;
  EXPECT_EQ(ck::AvailableQueue.at(1).AVCoPayeeName, shown);
  const ck::PayRow run = ck::PayRowOf(ck::AvailableQueue.at(1));
  EXPECT_EQ(ck::AvailableRowOf(run).AVCoPayeeName, shown);
}

TEST_F(RunQueueTest, HandPaymentList) {
  vendor(1, "Alpha Supply");
  vendor(2, "Beta Electric");
  invoice({.id = 10, .vendor = 1});
  invoice({.id = 11, .vendor = 1});
  invoice({.id = 20, .vendor = 2});
  payment({.invoice = 10, .amount = "60.00", .kind = 1, .check_no = "5001"});
  payment({.invoice = 11, .amount = "40.00", .kind = 1, .check_no = "5001", .retention = "5.00"});
  payment({.invoice = 20, .amount = "25.00", .kind = 2, .check_no = "Card"});
  payment({.invoice = 20, .amount = "75.00", .kind = 0});  // a printed check: not a hand payment
  payment({.invoice = 20, .amount = "15.00", .kind = 1, .check_no = "4999", .posted = 1});
  ck::BuildHandPaymentList();
  ASSERT_EQ(ck::HandPaymentQueue.records(), 2);
  const auto& first = ck::HandPaymentQueue.at(1);
  EXPECT_EQ(first.HCCheckNumber, "5001");  // "5001" sorts before "Card"
  EXPECT_EQ(first.HCPaidBy, "Ck #5001");
  EXPECT_EQ(klv::rt::Dec(first.HCCheckAmount), klv::rt::Dec(105));
  EXPECT_EQ(first.HCVendorName, "Alpha Supply");
  EXPECT_EQ(first.HCVendorID_NBG, klvdata::GLO::ListBoxGreenBar);
  const auto& second = ck::HandPaymentQueue.at(2);
  EXPECT_EQ(second.HCPaidBy, "Card");
  EXPECT_EQ(second.HCVendorID_NBG, -1);
}

// A PDF of `pages` letter pages, page n showing "<label> n".
void make_pdf(const fs::path& file, int pages, const std::string& label) {
  cairo_surface_t* s = cairo_pdf_surface_create(file.c_str(), 612, 792);
  cairo_t* cr = cairo_create(s);
  for (int n = 1; n <= pages; ++n) {
    cairo_move_to(cr, 72, 72);
    cairo_set_font_size(cr, 24);
    cairo_show_text(cr, (label + " " + std::to_string(n)).c_str());
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

int page_count(const fs::path& file) {
  const std::string out = run("qpdf --show-npages '" + file.string() + "' 2>/dev/null");
  return out.empty() ? -1 : std::stoi(out);
}

std::string page_text(const fs::path& file, int page) {
  std::string t = run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + file.string() +
                      "' - 2>/dev/null");
  while (!t.empty() && (t.back() == '\n' || t.back() == '\f' || t.back() == ' ')) t.pop_back();
  return t;
}

TEST_F(RunQueueTest, ContinuationPagesEndUpInTheirChecks) {
  const fs::path folder = ck::RunPdfFolder();
  make_pdf(folder / "Continuation.pdf", 5, "Sheet");
  make_pdf(folder / "Check #1206.pdf", 1, "Check1206");
  make_pdf(folder / "Check #1207.pdf", 1, "Check1207");
  ck::ContinuationPageQueue.free();
  auto cpq = [](const char* no, int page) {
    ck::ContinuationPageQueue.buf.CheckNo = no;
    ck::ContinuationPageQueue.buf.PageNo = static_cast<klv::rt::UShort>(page);
    ck::ContinuationPageQueue.buf.Type = "Check";
    ck::ContinuationPageQueue.add();
  };
  cpq("1206", 1);
  cpq("1207", 3);
  ck::CheckPdfQueue.free();
  for (const char* no : {"1206", "1207"}) {
    ck::CheckPdfQueue.buf.CMQFileName = (folder / (std::string("Check #") + no + ".pdf")).string();
    ck::CheckPdfQueue.buf.CMQCheckNo = no;
    ck::CheckPdfQueue.add();
  }
  EXPECT_TRUE(ck::MergeContinuationPdfs());
  EXPECT_EQ(page_count(folder / "Check #1206.pdf"), 3);
  EXPECT_EQ(page_count(folder / "Check #1207.pdf"), 4);
  EXPECT_EQ(page_text(folder / "Check #1207.pdf", 1), "Check1207 1");
  EXPECT_EQ(page_text(folder / "Check #1207.pdf", 2), "Sheet 3");
  EXPECT_EQ(page_text(folder / "Check #1207.pdf", 4), "Sheet 5");
  EXPECT_EQ(run("qpdf --check '" + (folder / "Check #1207.pdf").string() + "' >/dev/null 2>&1; echo $?"), "0\n");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Check #1206.pdf", "Check #1207.pdf"}));
}

TEST_F(RunQueueTest, MergeRefusesUnsafeNamesAndForeignFiles) {
  const fs::path folder = ck::RunPdfFolder();
  make_pdf(folder / "Continuation.pdf", 2, "Sheet");
  const fs::path outside = root / "elsewhere.pdf";
  make_pdf(outside, 1, "Outside");
  ck::ContinuationPageQueue.free();
  ck::ContinuationPageQueue.buf.CheckNo = "../../x";
  ck::ContinuationPageQueue.buf.PageNo = 1;
  ck::ContinuationPageQueue.buf.Type = "Check";
  ck::ContinuationPageQueue.add();
  ck::ContinuationPageQueue.buf.CheckNo = "1300";
  ck::ContinuationPageQueue.buf.PageNo = 2;
  ck::ContinuationPageQueue.add();
  ck::CheckPdfQueue.free();
  ck::CheckPdfQueue.buf.CMQFileName = (folder / ".." / ".." / "elsewhere.pdf").string();
  ck::CheckPdfQueue.buf.CMQCheckNo = "1300";
  ck::CheckPdfQueue.add();
  EXPECT_FALSE(ck::MergeContinuationPdfs());
  EXPECT_EQ(page_count(outside), 1);  // a file outside the run folder is never written
  EXPECT_TRUE(fs::is_empty(folder));  // the cut file and the sheets are gone all the same
  EXPECT_FALSE(fs::exists(root / "x.pdf"));
}

TEST_F(RunQueueTest, RunFilesRemovedFromTheUsersFolderOnly) {
  const fs::path folder = ck::RunPdfFolder();
  for (const char* name : {"Check #1001.pdf", "Voucher #EFT1002.pdf", "Checks.pdf", "Vouchers.pdf",
                           "Continuation.pdf", "Cont 03 Check 1207.pdf", "Other.pdf", "Check notes.txt"}) {
    std::ofstream(folder / name) << "x";
  }
  klvdata::USERID = "BOB";
  const fs::path bobs = ck::RunPdfFolder();
  ASSERT_NE(bobs, folder);
  std::ofstream(fs::path(bobs) / "Check #2001.pdf") << "x";
  klvdata::USERID = "ADM";
  ck::RemoveRunPdfs();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Check notes.txt", "Other.pdf"}));
  EXPECT_TRUE(fs::exists(fs::path(bobs) / "Check #2001.pdf"));
  // Ids that are no folder names keep to their own folder.
  klvdata::USERID = "../";
  EXPECT_EQ(fs::path(ck::RunPdfFolder()).parent_path().parent_path(), fs::path(folder).parent_path().parent_path());
  klvdata::USERID = "ADM";
}

TEST(RunFileNames, SafeCheckNumbers) {
  for (const char* ok : {"1001", "EFT1001", "A-12_3", "123456789012345"}) EXPECT_TRUE(ck::SafeCheckNumberForFile(ok)) << ok;
  for (const char* bad : {"", "   ", "../1", "1/2", "12 3", "1234567890123456", "a\\b", "1.pdf"})
    EXPECT_FALSE(ck::SafeCheckNumberForFile(bad)) << bad;
}

}  // namespace
