// The check print record and its builder: the run's checks from their marked payments,
// payee and bank blocks, stub lines and totals, the unapproved shares, copies and
// collation, the continuation lines, the summary and the amount in words.
#include <set>
#include <vector>

#include "check_fixture.hpp"
#include "klvap/checks/CheckLayout.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvdata/files/APCHIST.hpp"
#include "klvdata/files/GLBANK.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "platform/rt/ini.hpp"
#include "run_data.hpp"

namespace {

using namespace checks_test;
using namespace run_data;
namespace ck = klvap::checks;
using klv::rt::Dec;

class BuilderTest : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    using namespace klvdata;
    CloseCheckWindow();
    ck::SeparateChecksByJob = 0;
    ck::SeparateChecksBySub = 0;
    ck::IncludeJobInfo = 0;
    ck::VendorSort = 1;
    ck::CheckSortOrder = "A";
    ck::PrintPass = "All";
    ck::StubLineCapacity = 15;
    ck::SummaryStubLineCapacity = 7;
    ck::FirstCheck = 1001;
    ck::CheckDate = klv::rt::date(3, 15, 2026);
    ck::ContinuationQueue.free();
    ACCOUNTFIELD = "1000";
    GLBANK.clear();
    GLBK.Account = "1000";
    GLBK.BankName = "Front Range Bank";
    GLBK.BankAddress1 = "500 Larimer St";
    GLBK.City = "Denver";
    GLBK.State = "CO";
    GLBK.Zip = "80202";
    GLBK.RoutingNumber = "102000021";
    GLBK.BankAccount = "4455667";
    ASSERT_EQ(GLBANK.add(), 0) << GLBANK.error();
    update_system([] {
      SYS.CheckCopies = 1;
      SYS.CollateCheckCopies = 0;
      SYS.DBAOnChecks = 0;
    });
  }
  void TearDown() override {
    CloseCheckWindow();
    CheckTest::TearDown();
  }

  // The listed checks all go to the run, as the run does when no vendor is selected.
  static void list_and_take_all() {
    ck::BuildCheckRunQueue();
    ck::PayQueue.free();
    for (const auto& e : ck::AvailableQueue) {
      auto& p = ck::PayQueue.buf;
      p = {};
      p.PayVendorID = e.AVVendorID;
      p.PayVendorName = e.AVVendorName;
      p.PayAmount = e.AVAmount;
      p.PayJobID = e.AVJobID;
      p.PayCoPayee = e.AVCoPayee;
      p.PayAPIPID = static_cast<klv::rt::Long>(e.AVAPIPID);
      p.PayType = e.AVType;
      p.PayRemitTo = static_cast<klv::rt::Long>(e.AVRemitTo);
      p.PayEFT = e.AVEFT;
      ck::PayQueue.add();
    }
  }

  // The rows of the current print run, in file order.
  static std::vector<klvdata::APCPRINT_Record> rows() {
    using namespace klvdata;
    std::vector<APCPRINT_Record> out;
    APCPRINT.clear();
    APCP.RunID = ck::APCPrintRunID;
    if (APCPRINT.set(APCPRINT.KeyRunID, APCPRINT.KeyRunID) == 0)
      while (APCPRINT.next() == 0 && APCP.RunID == ck::APCPrintRunID) out.push_back(APCP);
    return out;
  }

  static std::string line(const klvdata::APCPRINT_Record& r, const char* stem, int n) {
    klvdata::APCP = r;
    return klv::rt::clip(klvdata::APCPRINT.field(std::string(stem) + std::to_string(n)).get().as_text());
  }
  static Dec amount(const klvdata::APCPRINT_Record& r, const char* stem, int n) {
    klvdata::APCP = r;
    return klvdata::APCPRINT.field(std::string(stem) + std::to_string(n)).get().as_dec();
  }
};

TEST_F(BuilderTest, RunChecksFromTheirPayments) {
  using namespace klvdata;
  // A row of another run (another station's) stays untouched.
  const auto other_run = ck::APCPrintRunID + 50;
  add_check("9001", "10.00", "T", "Someone Else", other_run);
  vendor(17, "Smith;John");
  vendor(18, "Acme Bank");
  vendor(19, "Hand Paid Co");
  invoice({.id = 10, .vendor = 17, .amount = "300.00", .description = "Lumber"});
  invoice({.id = 11, .vendor = 17, .amount = "50.00"});
  invoice({.id = 19, .vendor = 19});
  const auto p1 = payment({.invoice = 10, .amount = "100.00", .co_payee = 18});
  const auto p2 = payment({.invoice = 10, .amount = "200.00", .co_payee = 18});
  payment({.invoice = 11, .amount = "50.00", .co_payee = 18});
  payment({.invoice = 19, .kind = 1});  // written by hand: no line on the check
  list_and_take_all();
  const long hist_before = APCHIST.records();

  EXPECT_EQ(ck::CreateAPCPrint(0), 2);
  const auto r = rows();
  ASSERT_EQ(r.size(), 2u);
  const auto& hand = r[0];  // "Hand Paid Co" sorts before "Smith;John"
  EXPECT_EQ(klv::rt::clip(hand.CheckNumber.str()), "1001");
  EXPECT_EQ(Dec(hand.TotalNetAmount), Dec(0));
  EXPECT_EQ(line(hand, "Invoice", 1), "");

  const auto& c = r[1];
  EXPECT_EQ(klv::rt::clip(c.CheckNumber.str()), "1002");
  EXPECT_EQ(klv::rt::clip(c.LongCheckNumber.str()), "001002");
  EXPECT_EQ(klv::rt::clip(c.VendorPrintName.str()), "John Smith");
  EXPECT_EQ(klv::rt::clip(c.VendorName.str()), "(17) John Smith AND Acme Bank");
  EXPECT_EQ(klv::rt::clip(c.Address1.str()), "AND TO: Acme Bank");
  EXPECT_EQ(klv::rt::clip(c.Address2.str()), "PO Box 17");
  EXPECT_EQ(klv::rt::clip(c.Address3.str()), "Golden, CO 80401");
  EXPECT_EQ(klv::rt::clip(c.BankLine1.str()), "Front Range Bank");
  EXPECT_EQ(klv::rt::clip(c.BankLine2.str()), "500 Larimer St");
  EXPECT_EQ(klv::rt::clip(c.BankLine3.str()), "Denver, CO  80202");
  EXPECT_EQ(klv::rt::clip(c.BankLine4.str()), "");
  EXPECT_EQ(klv::rt::clip(c.MICRLine.str()), "C001002C A102000021A           4455667C");
  EXPECT_EQ(c.CheckDate, klv::rt::date(3, 15, 2026));
  EXPECT_EQ(c.VendorNumber, 17u);
  EXPECT_EQ(klv::rt::clip(c.Type.str()), "T");
  // Two payments of one invoice make one line.
  EXPECT_EQ(line(c, "Invoice", 1), "INV-10");
  EXPECT_EQ(line(c, "Description", 1), "Lumber");
  EXPECT_EQ(amount(c, "NetAmount", 1), Dec(300));
  EXPECT_EQ(line(c, "Invoice", 2), "INV-11");
  EXPECT_EQ(line(c, "Description", 2), "Trade Invoice");
  EXPECT_EQ(line(c, "Invoice", 3), "");
  EXPECT_EQ(Dec(c.TotalNetAmount), Dec(350));
  EXPECT_EQ(Dec(c.TotalGross), Dec(350));
  EXPECT_EQ(klv::rt::clip(c.AmountInWords.str()),
            klv::rt::clip(klvap::DollarAmountInWords(Dec(350), 1)));
  EXPECT_EQ(Dec(ck::FirstCheck), Dec(1003));

  // The payments carry their check; the history has a copy of each row.
  for (auto id : {p1, p2}) {
    APINVPMT.clear();
    APIP.RecordID = id;
    ASSERT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
    EXPECT_EQ(klv::rt::clip(APIP.CheckNo.str()), "1002");
    EXPECT_EQ(APIP.PaidDate, klv::rt::date(3, 15, 2026));
    EXPECT_EQ(klv::rt::clip(APIP.CheckingAccount.str()), "1000");
  }
  EXPECT_EQ(APCHIST.records(), hist_before + 2);
  APCHIST.clear();
  ASSERT_EQ(APCHIST.set(APCHIST.KeyRecordID), 0);
  ASSERT_EQ(APCHIST.previous(), 0);
  EXPECT_EQ(klv::rt::clip(APCH.MICRLine.str()), klv::rt::clip(c.MICRLine.str()));
  EXPECT_EQ(klv::rt::clip(APCH.VendorName.str()), klv::rt::clip(c.VendorName.str()));

  // Building again replaces this program's rows and leaves the other run's.
  const auto first_run = ck::APCPrintRunID;
  ck::FirstCheck = 1001;
  ck::CreateAPCPrint(0);
  EXPECT_NE(ck::APCPrintRunID, first_run);
  EXPECT_EQ(rows().size(), 2u);
  auto rows_of = [](klv::rt::Long run) {
    int n = 0;
    APCPRINT.clear();
    APCP.RunID = run;
    if (APCPRINT.set(APCPRINT.KeyRunID, APCPRINT.KeyRunID) == 0)
      while (APCPRINT.next() == 0 && APCP.RunID == run) ++n;
    return n;
  };
  EXPECT_EQ(rows_of(first_run), 0);
  EXPECT_EQ(rows_of(other_run), 1);
}

struct ShareCase {
  const char* not_approved;
  const char* pending;  // on the invoice
  std::multiset<std::string> shares;
};

TEST_F(BuilderTest, UnapprovedAmountSharedOverThePayments) {
  // Three payments of one invoice on three checks (three co-payees); the invoice is paid
  // off by them, so each shows its share of the unapproved amount as not paid.
  const std::vector<ShareCase> cases = {
      {"10.00", "300.00", {"3.33", "3.33", "3.34"}},
      {"-10.00", "300.00", {"-3.33", "-3.33", "-3.34"}},
      {"10.00", "0", {"3.33", "3.33", "3.34"}},  // no pending amount on the invoice
      {"0.05", "300.00", {"0.01", "0.02", "0.02"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.not_approved) + " over " + c.pending);
    CloseCheckWindow();
    wipe_payables();
    for (klv::rt::ULong v : {1u, 2u, 3u, 4u}) vendor(v, "Vendor " + std::to_string(v));
    invoice({.id = 10, .vendor = 1, .amount = "300.00", .not_approved = c.not_approved});
    {
      using namespace klvdata;
      API.PendingPayments = c.pending;
      API.ApprovedAmount = c.pending;
      ASSERT_EQ(APINV.put(), 0);
    }
    for (klv::rt::Long co : {2, 3, 4}) payment({.invoice = 10, .amount = "100.00", .co_payee = co});
    list_and_take_all();
    ck::FirstCheck = 1001;
    ASSERT_EQ(ck::CreateAPCPrint(0), 3);
    std::multiset<std::string> got;
    Dec total;
    for (const auto& r : rows()) {
      got.insert(Dec(r.TotalNotPaid).round(2).to_string());
      total += Dec(r.TotalNotPaid);
      EXPECT_EQ(Dec(r.TotalGross), Dec(100) + Dec(r.TotalNotPaid));
    }
    // The shares add up to the unapproved amount exactly.
    EXPECT_EQ(total, klv::rt::to_number(c.not_approved));
    std::multiset<std::string> want;
    for (const auto& s : c.shares) want.insert(klv::rt::to_number(s).to_string());
    std::multiset<std::string> have;
    for (const auto& s : got) have.insert(klv::rt::to_number(s).to_string());
    EXPECT_EQ(have, want);
  }
}

TEST_F(BuilderTest, TwentyLinesCopiesAndCollation) {
  vendor(1, "Alpha Supply");
  vendor(2, "Beta Electric");
  for (int i = 1; i <= 20; ++i) {
    invoice({.id = 100 + i, .vendor = 1, .amount = "10.00", .date = klv::rt::date(2, i, 2026)});
    payment({.invoice = 100 + i, .amount = "10.00"});
  }
  invoice({.id = 200, .vendor = 2});
  payment({.invoice = 200});
  list_and_take_all();

  struct Copies {
    int copies, collate;
    std::vector<std::string> numbers;
  };
  for (const Copies& k : {Copies{1, 0, {"1001", "1002"}}, Copies{3, 0, {"1001", "1001", "1001", "1002", "1002", "1002"}},
                          Copies{3, 1, {"1001", "1002", "1001", "1002", "1001", "1002"}}}) {
    SCOPED_TRACE(std::to_string(k.copies) + (k.collate ? " collated" : ""));
    update_system([&] {
      klvdata::SYS.CheckCopies = static_cast<klv::rt::Byte>(k.copies);
      klvdata::SYS.CollateCheckCopies = static_cast<klv::rt::Byte>(k.collate);
    });
    ck::FirstCheck = 1001;
    ck::ContinuationQueue.free();
    ck::CreateAPCPrint(0);
    const auto r = rows();
    std::vector<std::string> numbers;
    for (const auto& row : r) numbers.push_back(klv::rt::clip(row.CheckNumber.str()));
    EXPECT_EQ(numbers, k.numbers);
    EXPECT_EQ(Dec(ck::FirstCheck), Dec(1003));
    // Slots 1-15 hold lines 1-15 in date order; lines 16-20 go to the continuation
    // sheets once, however many copies, and their slots are left blank (a form showing
    // more lines than the stub holds would print them twice).
    const auto& c = r[0];
    EXPECT_EQ(line(c, "Invoice", 1), "INV-101");
    EXPECT_EQ(line(c, "Invoice", 15), "INV-115");
    EXPECT_EQ(line(c, "Invoice", 16), "");
    EXPECT_EQ(line(c, "Invoice", 17), "");
    EXPECT_EQ(Dec(c.TotalNetAmount), Dec(200));
    ASSERT_EQ(ck::ContinuationQueue.records(), 5);
    EXPECT_EQ(ck::ContinuationQueue.at(1).InvoiceNo, "INV-116");
    EXPECT_EQ(ck::ContinuationQueue.at(5).InvoiceNo, "INV-120");
    EXPECT_EQ(ck::ContinuationQueue.at(1).CheckNo, "1001");
    EXPECT_EQ(ck::ContinuationQueue.at(1).Type, "Check");
    EXPECT_EQ(ck::ContinuationQueue.at(1).Vendor, 1u);
  }
}

// On a form whose stub has no room under its lines (9021: 16 lines, 9024: 17) the note that
// the stub continues takes the last line: a check whose lines go on past the stub leaves that
// line blank and its invoice goes to the continuation sheet with the rest. A check that just
// fills the stub, and one printed without continuation sheets (an instant check), keep it.
TEST_F(BuilderTest, AStubThatContinuesGivesItsLastLineToTheNote) {
  vendor(1, "Alpha Supply");
  for (int i = 1; i <= 20; ++i) {
    invoice({.id = 100 + i, .vendor = 1, .amount = "10.00", .date = klv::rt::date(2, i, 2026)});
    payment({.invoice = 100 + i, .amount = "10.00"});
  }
  vendor(2, "Beta Electric");
  for (int i = 1; i <= 16; ++i) {
    invoice({.id = 200 + i, .vendor = 2, .amount = "10.00", .date = klv::rt::date(2, i, 2026)});
    payment({.invoice = 200 + i, .amount = "10.00"});
  }
  list_and_take_all();
  struct Case {
    int capacity, note, sheets;
    const char* last_line;  // the stub's last line on the first check
    std::vector<std::string> continued;
  };
  const std::vector<std::string> from16{"INV-116", "INV-117", "INV-118", "INV-119", "INV-120"};
  for (const Case& k : {Case{16, 1, 1, "", from16}, Case{17, 1, 1, "", {"INV-117", "INV-118", "INV-119", "INV-120"}},
                        Case{16, 1, 0, "INV-116", {"INV-117", "INV-118", "INV-119", "INV-120"}},
                        Case{16, 0, 1, "INV-116", {"INV-117", "INV-118", "INV-119", "INV-120"}}}) {
    SCOPED_TRACE(std::to_string(k.capacity) + " note " + std::to_string(k.note) + " sheets " + std::to_string(k.sheets));
    ck::StubLineCapacity = static_cast<klv::rt::Byte>(k.capacity);
    ck::StubNoteOnLastLine = static_cast<klv::rt::Byte>(k.note);
    ck::ContinuationSheetsFollow = static_cast<klv::rt::Byte>(k.sheets);
    ck::FirstCheck = 1001;
    ck::ContinuationQueue.free();
    ck::CreateAPCPrint(0);
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(line(r[0], "Invoice", k.capacity - 1), k.capacity == 16 ? "INV-115" : "INV-116");
    EXPECT_EQ(line(r[0], "Invoice", k.capacity), k.last_line);
    EXPECT_EQ(Dec(r[0].TotalNetAmount), Dec(200));  // the totals are the whole check's
    std::vector<std::string> continued;
    for (const auto& c : ck::ContinuationQueue) {
      EXPECT_EQ(c.CheckNo, "1001");
      continued.push_back(klv::rt::clip(std::string(c.InvoiceNo.view())));
    }
    EXPECT_EQ(continued, k.continued);
    // The second vendor's 16 lines fill a stub of 16 and do not continue.
    if (k.capacity == 16) {
      EXPECT_EQ(line(r[1], "Invoice", 16), "INV-216");
    }
  }
  ck::StubNoteOnLastLine = 0;
  ck::ContinuationSheetsFollow = 0;
}

// A retention payment of an invoice without a job names no job: no empty "(Job )".
TEST_F(BuilderTest, RetentionPaymentWithoutAJobNamesNoJob) {
  vendor(7, "Ridge Framing");
  invoice({.id = 71, .vendor = 7, .type = "R", .amount = "0", .date = klv::rt::date(3, 2, 2026)});
  payment({.invoice = 71, .amount = "0", .retention = "300.00"});
  list_and_take_all();
  ck::CreateAPCPrint(0);
  const auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(line(r[0], "Description", 1), "Retention Pmt.");
}

// A stub text longer than its column ends where the column does: a name's word keeps what
// fits, a number, code or label goes whole, nothing dangles (a dash, a bracket, a label
// without its value), and a text that fits is left as it is.
TEST(StubText, EndsAtItsColumnWithoutCutNumbersOrDanglingWords) {
  const struct {
    const char* text;
    std::size_t end;
    const char* printed;
  } cases[] = {
      {"Progress Pmt.  Job: Allied Parking Structure", 32, "Progress Pmt.  Job: Allied Parki"},
      {"Rebar (Job 250005 - Allied Parking Structure)", 19, "Rebar (Job 250005"},
      {"Rebar (Job 250005 - Allied Parking Structure)", 22, "Rebar (Job 250005"},
      {"Rebar (Job 250005 - Allied Parking Structure)", 25, "Rebar (Job 250005 - Allie"},
      {"Rebar (Job 250005 - Allied Parking Structure)", 29, "Rebar (Job 250005 - Allied"},
      {"Rebar (Job 250005 - Allied Parking Structure)", 14, "Rebar"},
      {"Progress billing  Job: J100 Cost Code: 01-100", 25, "Progress billing"},
      {"Progress billing  Job: J100 Cost Code: 01-100", 35, "Progress billing  Job: J100"},
      {"Draw 4  Job: J2046813 Cost Code: 03-31000-22", 25, "Draw 4  Job: J2046813"},
      {"Progress billing for May  Job: J100", 25, "Progress billing for May"},
      {"Pay  Job: J7 Cost Code: 1", 40, "Pay  Job: J7 Cost Code: 1"},
      {"Materials/Retention Pmt. (Job 100)", 27, "Materials/Retention Pmt."},
      {"Supercalifragilistic", 6, "Supercalifragilistic"},
  };
  for (const auto& c : cases) EXPECT_EQ(ck::StubTextBefore(c.text, c.end), c.printed) << c.text << " at " << c.end;
}

TEST_F(BuilderTest, SubcontractStubAndRetentionTexts) {
  using namespace klvdata;
  ck::SeparateChecksBySub = 1;
  vendor(6, "Zeta Framing");
  JCHEADER.clear();
  JCH.JobID = "100";
  JCH.JobName = "Library Annex";
  ASSERT_EQ(JCHEADER.add(), 0) << JCHEADER.error();
  JCCOST.clear();
  JCC.RecordID = "100-03-100-S";
  JCC.JobID = "100";
  JCC.EntryMask = "03-100";
  JCC.CostType = "S";
  JCC.Description = "Framing";
  JCC.OriginalContract = "5000.00";
  JCC.CurrentBudget = "5500.00";
  ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  invoice({.id = 61, .vendor = 6, .type = "S", .amount = "1000.00", .job = "100", .cost_code = "03-100",
           .description = "Progress billing 2"});
  invoice({.id = 62, .vendor = 6, .type = "R", .amount = "0", .job = "100", .cost_code = "03-100",
           .date = klv::rt::date(3, 2, 2026)});
  payment({.invoice = 61, .amount = "1000.00"});
  payment({.invoice = 62, .amount = "0", .retention = "250.00"});  // retention only
  list_and_take_all();
  ASSERT_EQ(ck::PayQueue.records(), 1);
  ck::CreateAPCPrint(0);
  const auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  const auto& c = r[0];
  EXPECT_EQ(klv::rt::clip(c.Type.str()), "S");
  EXPECT_EQ(line(c, "Description", 1), "Progress billing 2");
  EXPECT_EQ(line(c, "Description", 2), "Retention Pmt. (Job 100)");
  EXPECT_EQ(amount(c, "NetAmount", 2), Dec(250));
  EXPECT_EQ(Dec(c.TotalNetAmount), Dec(1250));
  EXPECT_EQ(klv::rt::clip(c.JobString.str()), "(100)  Library Annex");
  EXPECT_EQ(klv::rt::clip(c.CostCodeDescription.str()), "Framing (03-100)");
  EXPECT_EQ(klv::rt::clip(c.JobID.str()), "100");
  EXPECT_EQ(klv::rt::clip(c.JobRecordID.str()), "100-03-100-S");
  EXPECT_EQ(Dec(c.OriginalBudget), Dec(5000));
  EXPECT_EQ(Dec(c.ChangeOrders), Dec(500));
  // Payments to date: the pending 1,000 plus the 250 of retention.
  EXPECT_EQ(Dec(c.PaymentSummary), Dec(1250));
  EXPECT_EQ(Dec(c.TotalSummary), Dec(1250));
  EXPECT_EQ(Dec(c.RemainderAmount), Dec(4250));
  EXPECT_EQ(klv::rt::clip(c.Remainder.str()), "REMAINDER");

  // Beside a summary of one line the second goes to the continuation sheet only: its slot is
  // blank, so a form showing more lines than the summary stub holds prints it once.
  ck::SummaryStubLineCapacity = 1;
  ck::FirstCheck = 1001;
  ck::ContinuationQueue.free();
  ck::CreateAPCPrint(0);
  const auto again = rows();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(line(again[0], "Description", 1), "Progress billing 2");
  EXPECT_EQ(line(again[0], "Description", 2), "");
  EXPECT_EQ(amount(again[0], "NetAmount", 2), Dec(0));
  EXPECT_EQ(Dec(again[0].TotalNetAmount), Dec(1250));
  ASSERT_EQ(ck::ContinuationQueue.records(), 1);
  EXPECT_EQ(klv::rt::clip(std::string(ck::ContinuationQueue.at(1).Description.view())), "Retention Pmt. (Job 100)");
  ck::SummaryStubLineCapacity = 7;
}

TEST_F(BuilderTest, VoucherExpiryLinesAndDbaName) {
  using namespace klvdata;
  update_system([] { SYS.DBAOnChecks = 1; });
  vendor(8, "Theta Paving");
  APVENDOR.clear();
  APV.VendorID = 8;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.DBA = 1;
  APV.DBAName = "Theta Roads";
  APV.WCompFile = 1;
  APV.WCompExpire = klv::rt::date(3, 25, 2026);  // within 30 days of the check date
  APV.LiabFile = 1;
  APV.LiabExpire = klv::rt::date(1, 5, 2026);  // already expired
  APV.AutoFile = 1;
  APV.AutoExpire = klv::rt::date(6, 1, 2026);  // far off: no line
  APV.ExpirationsOnStub = 1;
  APV.CustomerAccount = "TP-77";
  APV.AccountOnCheck = 1;
  ASSERT_EQ(APVENDOR.put(), 0);
  invoice({.id = 80, .vendor = 8});
  const auto p = payment({.invoice = 80, .kind = 3});
  list_and_take_all();
  ck::PrintPass = "Vouchers";
  ck::CreateAPCPrint(0);
  auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(klv::rt::clip(r[0].CheckNumber.str()), "EFT1001");
  EXPECT_EQ(klv::rt::clip(r[0].MICRLine.str()).substr(0, 10), "CEFT1001C ");
  EXPECT_EQ(klv::rt::clip(r[0].AmountInWords.str()), "*** Non-Negotiable Electronic Funds Transfer Voucher For:");
  EXPECT_EQ(klv::rt::clip(r[0].VendorPrintName.str()), "Theta Roads dba Theta Paving");
  EXPECT_EQ(klv::rt::clip(r[0].Expiration1.str()), "Workers Comp Insurance Certificate Expires: 03/25/26");
  EXPECT_EQ(klv::rt::clip(r[0].Expiration2.str()), "Liability Insurance Certificate Expired: 01/05/26");
  EXPECT_EQ(klv::rt::clip(r[0].AccountString.str()), "Account: TP-77");
  EXPECT_EQ(klv::rt::clip(r[0].AccountStringCheckFace.str()), "Account: TP-77");
  EXPECT_EQ(posted_of(p), ck::PayQueue.at(1).PayAPIPID);
  EXPECT_EQ(klv::rt::clip(APIP.CheckNo.str()), "EFT1001");

  // The checks pass leaves a voucher out; without the vendor's wish no expiry lines.
  APVENDOR.clear();
  APV.VendorID = 8;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.ExpirationsOnStub = 0;
  ASSERT_EQ(APVENDOR.put(), 0);
  ck::PrintPass = "Checks";
  EXPECT_EQ(ck::CreateAPCPrint(0), 0);
  ck::PrintPass = "All";
  ck::CreateAPCPrint(0);
  r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(klv::rt::clip(r[0].Expiration1.str()), "");
}

TEST_F(BuilderTest, AmountInWordsByLanguage) {
  using namespace klvdata;
  const std::string ini = klv::rt::clip(std::string(INIPATH.str())) + "/KLSetup.ini";
  ck::PayQueue.buf.PayAmount = "1234.50";
  struct Lang {
    const char* setting;
    std::string words;
  };
  for (const Lang& l : {Lang{"English", klvap::DollarAmountInWords(Dec(123450) / Dec(100), 1)},
                        Lang{"French", "Mille deux cent trente-quatre et 50/100"}, Lang{"french", ""}}) {
    SCOPED_TRACE(l.setting);
    ASSERT_TRUE(klv::rt::putini("Brintacor Kelvora", "Check Language", l.setting, ini));
    DECIMALVARIABLE = 7;
    REPORTFILTER = "kept";
    ck::ClearCheckWork();
    ck::CheckAmountInWords();
    EXPECT_EQ(klv::rt::clip(std::string(ck::CheckWork.AmountInWords.view())), klv::rt::clip(l.words));
    EXPECT_EQ(Dec(DECIMALVARIABLE), Dec(7));
    EXPECT_EQ(klv::rt::clip(std::string(REPORTFILTER.view())), "kept");
  }
  update_system([] { SYS.NonDollarCurrency = 1; });
  ASSERT_TRUE(klv::rt::putini("Brintacor Kelvora", "Check Language", "English", ini));
  SYSTEMS.clear();
  ASSERT_EQ(SYSTEMS.set(), 0);
  ASSERT_EQ(SYSTEMS.next(), 0);
  ck::CheckAmountInWords();
  EXPECT_EQ(ck::CheckWork.AmountInWords.view().find("Dollars"), std::string_view::npos);
}

struct BankCase {
  const char* name;
  const char* address1;
  const char* address2;
  const char* city;
  std::vector<std::string> lines;
};

TEST_F(BuilderTest, BankBlockClosesUpOnce) {
  using namespace klvdata;
  const std::vector<BankCase> cases = {
      {"First Bank", "1 Main", "Suite 2", "Denver", {"First Bank", "1 Main", "Suite 2", "Denver, CO  80202"}},
      {"", "1 Main", "", "Denver", {"1 Main", "Denver, CO  80202", "", ""}},
      // Two blank lines above the first filled one: one of them stays.
      {"", "", "Suite 2", "", {"", "Suite 2", "CO  80202", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GLBANK.clear();
    GLBK.Account = "1000";
    ASSERT_EQ(GLBANK.get(GLBANK.KeyAccount), 0);
    GLBK.BankName = c.name;
    GLBK.BankAddress1 = c.address1;
    GLBK.BankAddress2 = c.address2;
    GLBK.City = c.city;
    ASSERT_EQ(GLBANK.put(), 0);
    APCPRINT.clear();
    ck::APCPrintMode = 0;
    ck::FillBankLines();
    EXPECT_EQ((std::vector<std::string>{klv::rt::clip(APCP.BankLine1.str()), klv::rt::clip(APCP.BankLine2.str()),
                                        klv::rt::clip(APCP.BankLine3.str()), klv::rt::clip(APCP.BankLine4.str())}),
              c.lines);
  }
  ACCOUNTFIELD = "9999";  // no such bank: blank block
  ck::FillBankLines();
  EXPECT_EQ(klv::rt::clip(APCP.BankLine1.str()), "");
  EXPECT_EQ(klv::rt::clip(APCP.ABARouting.str()), "");
  ck::APCPrintMode = 1;  // the alignment sample's bank, whatever the account
  ck::FillBankLines();
  EXPECT_EQ(klv::rt::clip(APCP.BankLine1.str()), "First Bogus Bank");
  EXPECT_EQ(klv::rt::clip(APCP.BankAccount.str()), "9999999");
  ck::APCPrintMode = 0;
}

}  // namespace
