// The continuation sheets: a new page per check under its heading, a check longer than a
// page, the first page of each check in ContinuationPageQueue, the address lines, and the
// empty queue.
#include "check_fixture.hpp"
#include "klvap/checks/PrintAPCheckContinuation.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/report/previewer.hpp"

namespace {

using namespace checks_test;
namespace ck = klvap::checks;

// The sheet tests queue stub lines, run PrintAPCheckContinuation and read the outcome back from
// the PDF's words, the result and ContinuationPageQueue, while one test calls ContinuationAddress
// directly. The vendor helper stores the records whose names and addresses head the sheets, and
// the line helper adds one stub line per call. ContinuationQueue and CheckDate are globals, so a
// sheet test frees the queue before it fills or prints it.
void vendor(klv::rt::ULong id, const char* name, const char* a1, const char* a2, const char* city) {
  using namespace klvdata;
  APVENDOR.clear();
  APV.VendorID = id;
  APV.VendorName = name;
  APV.Address = a1;
  APV.Address2 = a2;
  APV.City = city;
  APV.State = "CO";
  APV.Zip = "80401";
  ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
}

// Adds one row through the queue's shared buffer. The buffer is reset first so that no value of
// the previous row is carried over. The invoice number joins check and line, as in INV-1202-70, so
// a test can tell on which page a given row was printed.
void line(const char* check, const char* type, klv::rt::ULong vendor_id, int n) {
  auto& q = ck::ContinuationQueue.buf;
  q = {};
  q.CheckNo = check;
  q.Type = type;
  q.Vendor = vendor_id;
  q.InvoiceNo = std::string("INV-") + check + "-" + std::to_string(n);
  q.Date = klv::rt::date(2, 1, 2026);
  q.Description = "Material";
  q.Goss = "100.00";
  q.NetAmount = "100.00";
  ck::ContinuationQueue.add();
}

TEST(ContinuationAddress, Lines) {
  using A = ck::AddressLines;
  auto same = [](const A& a, const A& b) { return a.one == b.one && a.two == b.two && a.three == b.three; };
  EXPECT_TRUE(same(ck::ContinuationAddress("1 Main", "Suite 2", "Golden", "CO", "80401"),
                   A{"1 Main", "Suite 2", "Golden, CO 80401"}));
  // Blank lines close up: without a second address the city line moves from three to two, and
  // three stays empty.
  EXPECT_TRUE(same(ck::ContinuationAddress("1 Main", "", "Golden", "CO", "80401"), A{"1 Main", "Golden, CO 80401", ""}));
  EXPECT_TRUE(same(ck::ContinuationAddress("", "Suite 2", "Golden", "CO", "80401"), A{"Suite 2", "Golden, CO 80401", ""}));
  // Without a city the comma goes too, giving "CO 80401" and not ", CO 80401".
  EXPECT_TRUE(same(ck::ContinuationAddress("", "", "", "CO", "80401"), A{"CO 80401", "", ""}));
  EXPECT_TRUE(same(ck::ContinuationAddress("", "", "", "", "80401"), A{"80401", "", ""}));
}

TEST_F(CheckTest, ContinuationSheets) {
  vendor(1001, "Acme Concrete Supply", "PO Box 12", "", "Golden");
  vendor(1002, "Boulder Steel", "9 Forge Rd", "Unit 4", "Boulder");
  ck::ContinuationQueue.free();
  for (int n = 1; n <= 3; ++n) line("1201", "Check", 1001, n);
  for (int n = 1; n <= 70; ++n) line("1202", "Check", 1001, n);  // longer than a page
  for (int n = 1; n <= 2; ++n) line("EFT1003", "Voucher", 1002, n);
  ck::CheckDate = klv::rt::date(3, 15, 2026);
  // The key press is queued before the call because the preview opens inside it and takes its
  // input from the script.
  ui->press(klv::report::preview_equates::EXIT);
  const auto result = ck::PrintAPCheckContinuation();
  EXPECT_TRUE(ui->done());
  EXPECT_EQ(klvdata::GLOBALRESPONSE, 1);
  ASSERT_EQ(result.outcome, ck::PassOutcome::Completed);
  const fs::path pdf = fs::path(ck::RunPdfFolder()) / "Continuation.pdf";
  const PdfWords w = read_words(pdf);
  ASSERT_EQ(static_cast<long>(w.pages.size()), result.pages);
  ASSERT_EQ(result.pages, 4);  // 1201; 1202 on two pages; the voucher
  ASSERT_EQ(ck::ContinuationPageQueue.records(), 3);
  // Check 1201 fills page 1 and check 1202 takes pages 2 and 3, so the voucher starts on page 4. A
  // check has one row here however many pages it needs.
  const std::pair<const char*, int> first_pages[] = {{"1201", 1}, {"1202", 2}, {"EFT1003", 4}};
  for (int i = 0; i < 3; ++i) {
    // Queue rows count from 1, the array from 0.
    ck::ContinuationPageQueue.get(i + 1);
    EXPECT_EQ(klv::rt::clip(ck::ContinuationPageQueue.buf.CheckNo.str()), first_pages[i].first);
    EXPECT_EQ(ck::ContinuationPageQueue.buf.PageNo, first_pages[i].second);
  }
  EXPECT_EQ(w.in_box(1, 500, 500, 3300, 300), "Check 1201 Stub Continuation Sheet");
  EXPECT_EQ(w.in_box(2, 500, 500, 3300, 300), "Check 1202 Stub Continuation Sheet");
  EXPECT_EQ(w.in_box(3, 500, 500, 3300, 300), "Check 1202 Stub Continuation Sheet");  // the header repeats
  EXPECT_EQ(w.in_box(4, 500, 500, 3300, 300), "Voucher EFT1003 Stub Continuation Sheet");
  EXPECT_EQ(w.in_box(1, 4302, 500, 3000, 800), "Acme Concrete Supply PO Box 12 Golden, CO 80401");
  EXPECT_EQ(w.in_box(4, 4302, 500, 3000, 800), "Boulder Steel 9 Forge Rd Unit 4 Boulder, CO 80401");
  // Three lines leave room on page 1, yet check 1202 must not start there.
  EXPECT_EQ(w.count(1, "INV-1202-1"), 0);
  EXPECT_EQ(w.count(2, "INV-1202-1"), 1);
  EXPECT_EQ(w.count(3, "INV-1202-70"), 1);
  // 3 + 70 + 2 lines are still queued after printing, so whoever fills the queue again has to free
  // it first.
  EXPECT_EQ(ck::ContinuationQueue.records(), 75);  // not emptied
}

TEST_F(CheckTest, ContinuationEmptyQueue) {
  ck::ContinuationQueue.free();
  ui->answer("&Ok", "Nothing to Preview.");
  const auto result = ck::PrintAPCheckContinuation();
  EXPECT_TRUE(ui->done());
  EXPECT_EQ(result.outcome, ck::PassOutcome::Empty);
  // An empty run gives the same response as a printed one; only the outcome tells them apart.
  EXPECT_EQ(klvdata::GLOBALRESPONSE, 1);
  EXPECT_FALSE(fs::exists(fs::path(ck::RunPdfFolder()) / "Continuation.pdf"));
  EXPECT_EQ(ck::ContinuationPageQueue.records(), 0);
}

}  // namespace
