// The posting controller with invoice batches: what a posting writes, that the books
// agree afterwards, and that every refusal leaves every file as it was.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <regex>

#include "klvap/posting/PostingGuard.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/database.hpp"
#include "platform/db/server_admin.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"
#include "posting_fixture.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"
#include "siblings/klvmisc/long_work.hpp"
#include "support/server_cut.hpp"

namespace {

using namespace posting_test;

class PostInvoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvpostXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
  }
  void TearDown() override {
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static APINV_Record Posted(klv::rt::Long id) {
    APINV.clear();
    API.InvoiceID = id;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0) << "posted invoice " << id;
    return API;
  }
  static std::vector<GLTRANS_Record> Journal(long no) {
    std::vector<GLTRANS_Record> rows;
    GLTRANS.clear();
    GLT.JournalNo.set_units(no);
    if (GLTRANS.set(GLTRANS.KeyJournalNo, GLTRANS.KeyJournalNo) == 0)
      while (GLTRANS.next() == 0 && GLT.JournalNo.units() == no) rows.push_back(GLT);
    return rows;
  }
  static Cents Balance(const char* account, int period) {
    GLBAL.clear();
    GLBL.AccountNumber = account;
    GLBL.FiscalPeriod = static_cast<klv::rt::Short>(period);
    return GLBAL.get(GLBAL.KeyAccountFP) == 0 ? GLBL.Balance.units() : 0;
  }
  // The journal the next posting takes: above SYS:LastJournalNo and every journal on file.
  static long NextJournal() {
    long last = 0;
    SYSTEMS.clear();
    if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) last = SYS.LastJournalNo;
    GLTRANS.clear();
    if (GLTRANS.set() == 0)
      while (GLTRANS.next() == 0) last = std::max(last, static_cast<long>(GLT.JournalNo.units()));
    return last + 1;
  }
  static APVENDOR_Record Vendor(klv::rt::ULong id) {
    APVENDOR.clear();
    APV.VendorID = id;
    EXPECT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    return APV;
  }
  fs::path root;
};

TEST_F(PostInvoicesTest, ATradeInvoiceBecomesAPostedInvoiceWithItsLedgerRowsAndJobCost) {
  AddBatch(1);
  AddInvoice(1, {.id = 10, .vendor = 100, .lines = {{.account = "5100", .amount = 60000, .job = "J1", .cost_code = "01-100M"},
                                                     {.account = "5100", .amount = 40000}}});
  klv::ui::ScriptDriver s;
  EXPECT_EQ(Post({1}), 99);
  s.verify_done();
  ExpectBooksAgree();

  const APINV_Record inv = Posted(10);
  EXPECT_EQ(inv.Posted, 1);
  EXPECT_EQ(inv.FPPosted, 11);
  EXPECT_EQ(inv.FPPostedLabel.clipped(), "11/26");
  EXPECT_EQ(inv.ApprovedAmount.units(), 100000);
  EXPECT_EQ(inv.PayStatusFlag.clipped(), "O");
  const long journal = inv.PostedJournalNo;
  EXPECT_GT(journal, 0);
  const auto rows = Journal(journal);
  ASSERT_EQ(rows.size(), 3u);  // two line debits, the payable credit
  for (const GLTRANS_Record& r : rows) {
    EXPECT_EQ(r.VendorID, 100u);
    EXPECT_EQ(r.FiscalPeriod, 11);
  }
  EXPECT_EQ(Balance("5100", 11), 100000);
  EXPECT_EQ(Balance("2000", 11), -100000);
  EXPECT_EQ(Vendor(100).CurrentBalance.units(), 100000);

  APDETAIL.clear();
  APD.InvoiceID = 10;
  ASSERT_EQ(APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID), 0);
  int lines = 0;
  while (APDETAIL.next() == 0 && APD.InvoiceID == 10) {
    ++lines;
    EXPECT_NE(APD.GLTID, 0);
  }
  EXPECT_EQ(lines, 2);
  JCCOST.clear();
  JCC.RecordID = "J101-100M";
  ASSERT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
  EXPECT_EQ(JCC.CostToDate.units(), 60000);
  JCHEADER.clear();
  JCH.JobID = "J1";
  ASSERT_EQ(JCHEADER.get(JCHEADER.KeyJobID), 0);
  EXPECT_EQ(JCH.TotalCostToDate.units(), 60000);

  EXPECT_EQ(APINVB.records(), 0);  // the batch is gone with its invoices
  EXPECT_EQ(APDETB.records(), 0);
  EXPECT_EQ(APBATCH.records(), 0);
  SYSTEMS.clear();
  ASSERT_EQ(SYSTEMS.set(), 0);
  ASSERT_EQ(SYSTEMS.next(), 0);
  EXPECT_EQ(SYS.LastJournalNo, journal);
  ASSERT_EQ(POSTLOG.records(), 1);
  POSTLOG.set();
  POSTLOG.next();
  EXPECT_EQ(PLG.JournalNo, journal);
  EXPECT_EQ(PLG.UserID.clipped(), "ADM");

  // A second posting takes the next journal number.
  AddBatch(2);
  AddInvoice(2, {.id = 11, .vendor = 300, .lines = {{.amount = 500}}});
  EXPECT_EQ(Post({2}), 99);
  EXPECT_EQ(Posted(11).PostedJournalNo, journal + 1);
  ExpectBooksAgree();
}

// On the server a posting's time is its round trips: those of batches of ten and of sixty
// invoices of three lines, and of sixty over thirty vendors, are counted, so that none
// creep in per row or per vendor unnoticed.
TEST_F(PostInvoicesTest, OnTheServerAPostingsRoundTripsDoNotGrowWithItsInvoices) {
  if (klv_test::test_server().empty()) GTEST_SKIP() << "the company is not on a server";
  // A first posting reads the files' definitions.
  AddBatch(1);
  AddInvoice(1, {.id = 10, .lines = {{.amount = 500}}});
  ASSERT_EQ(Post({1}), 99);
  for (klv::rt::ULong v = 1001; v <= 1030; ++v) {
    APVENDOR.clear();
    APV.VendorID = v;
    APV.VendorName = "Vendor " + std::to_string(v);
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  // The round trips of a posting of `invoices` invoices of three lines (two on a job), its
  // ids from `first` on, over `vendors` in turn.
  auto trips_of = [](int batch, klv::rt::ULong first, int invoices, const std::vector<klv::rt::ULong>& vendors) {
    AddBatch(batch);
    for (klv::rt::ULong id = first; id < first + static_cast<klv::rt::ULong>(invoices); ++id)
      AddInvoice(batch, {.id = id,
                         .vendor = vendors[id % vendors.size()],
                         .lines = {{.amount = 1000, .job = "J1", .cost_code = "01-100M"},
                                   {.amount = 2000, .job = "J1", .cost_code = "01-100M"},
                                   {.amount = 3000}}});
    const std::uint64_t before = klv::db::server_round_trips();
    EXPECT_EQ(Post({batch}), 99);
    return klv::db::server_round_trips() - before;
  };
  std::vector<klv::rt::ULong> thirty;
  for (klv::rt::ULong v = 1001; v <= 1030; ++v) thirty.push_back(v);
  const std::uint64_t few = trips_of(2, 20, 10, {100, 300});
  const std::uint64_t many = trips_of(3, 100, 60, {100, 300});
  const std::uint64_t spread = trips_of(4, 200, 60, thirty);
  ExpectBooksAgree();
  for (klv::rt::ULong v : thirty) EXPECT_EQ(Vendor(v).CurrentBalance.units(), 2 * 6000) << "vendor " << v;
  // The rows a posting adds reach the server many in a statement and the vendors' balances
  // are moved in one statement for the batch; the numbers are reserved in blocks, each
  // balance and job cost row is read and written once for the posting, and what hangs on
  // the batch's invoices is read and removed in a statement or two for each file. Fifty
  // invoices more take a few more blocks of numbers. 94, 90 and 72 (190 and 688 for the
  // first two when each row added and each vendor's move took its own; 97, 93 and 131 when
  // each vendor was read and written once for the batch).
  EXPECT_LE(few, 100u) << few;
  EXPECT_LE(many, few + 20) << few << " " << many;
  EXPECT_LE(spread, few + 20) << few << " " << spread;
}

// A batch of ordinary invoices, invoices paid on entry (every other one with its payment
// entered beside it, the rest by their header) and retention payment invoices releasing
// three posted invoices (the first release of each batch releasing one invoice twice),
// posted small and then large: every posted row is written once, nothing of the batch is
// left, and the vendors' balances, paid this year and history, and the released invoices,
// stand as the figures entered say. On the server the large batch takes about the round
// trips of the small one: what the paid and releasing invoices write reaches it many rows
// a statement.
TEST_F(PostInvoicesTest, AMixedBatchWritesEachRowOnceAndOnTheServerItsRoundTripsDoNotGrowWithIt) {
  const bool server = !klv_test::test_server().empty();
  // The invoices whose retention is released, and a first invoice paid on entry, which
  // gives vendor 100 its history of the year.
  AddBatch(1);
  const std::vector<klv::rt::ULong> held = {30, 31, 32};
  for (const klv::rt::ULong id : held)
    AddInvoice(1, {.id = id, .vendor = 200, .type = 'S', .lines = {{.account = "5200", .amount = 100000}}, .retention = 40000});
  AddInvoice(1, {.id = 33, .vendor = 100, .lines = {{.amount = 700}}, .prepaid = 1, .check_no = "P33", .check_account = "1000"});
  ASSERT_EQ(Post({1}), 99);

  // What the figures entered come to, counted as they are entered.
  std::map<klv::rt::ULong, Cents> owed = {{100, 0}, {300, 0}}, paid = {{100, 700}, {300, 0}};
  std::map<klv::rt::ULong, Cents> released;
  long invoices = 4, payments = 1, shares = 1;
  auto post_mixed = [&](int batch, klv::rt::ULong first, int each, std::uint64_t& trips) {
    AddBatch(batch);
    std::map<klv::rt::ULong, Cents> releasing;
    klv::rt::ULong id = first;
    for (int i = 0; i < each; ++i) {
      const klv::rt::ULong vendor = i % 2 ? 300 : 100;
      const Cents a = 1000 + i, b = 2000 + i;
      AddInvoice(batch, {.id = id++, .vendor = vendor, .lines = {{.amount = a, .job = "J1", .cost_code = "01-100M"}, {.amount = b}}});
      owed[vendor] += a + b;
      const klv::rt::ULong first_line = g_next_detail;
      const klv::rt::ULong prepaid = id++;
      AddInvoice(batch, {.id = prepaid, .vendor = vendor, .lines = {{.amount = a}, {.amount = b}}, .prepaid = 1,
                         .check_no = "P" + std::to_string(prepaid), .check_account = "1000"});
      paid[vendor] += a + b;
      if (i % 2 == 0) {
        APINVPMB.clear();
        APIPB.VendorID = vendor;
        APIPB.InvoiceID = prepaid;
        APIPB.PaidDate = klv::rt::date(11, 20, 2026);
        APIPB.CheckNo = "P" + std::to_string(prepaid);
        APIPB.CheckingAccount = "1000";
        APIPB.HandCheck = 1;
        APIPB.AmountPaid.set_units(a + b);
        ASSERT_EQ(APINVPMB.add(), 0);
        const klv::rt::ULong payment = APIPB.RecordID;
        for (const auto& [line, amount] : std::vector<std::pair<klv::rt::ULong, Cents>>{{first_line, a}, {first_line + 1, b}}) {
          APDETPMB.clear();
          APDPB.APIPID = payment;
          APDPB.DetailID = line;
          APDPB.CheckNo = APIPB.CheckNo;
          APDPB.AmountPaid.set_units(amount);
          ASSERT_EQ(APDETPMB.add(), 0);
        }
      }
      const klv::rt::ULong of = held[static_cast<std::size_t>(i) % held.size()];
      std::vector<Line> lines = {{.account = "2010", .amount = 100 + i, .rec_inv = of, .amt_rec = 100 + i}};
      if (i == 0) lines.push_back({.account = "2010", .amount = 50, .rec_inv = of, .amt_rec = 50});
      for (const Line& l : lines) releasing[of] += l.amt_rec;
      AddInvoice(batch, {.id = id++, .vendor = 200, .type = 'R', .lines = lines});
    }
    // The releases entered: the retention they release waits on the invoices.
    for (const auto& [of, amount] : releasing) {
      APINV.clear();
      API.InvoiceID = static_cast<klv::rt::Long>(of);
      ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
      API.RetentionToBePosted.set_units(amount);
      ASSERT_EQ(APINV.put(), 0);
      released[of] += amount;
    }
    invoices += 3 * each;
    payments += each;
    shares += 2 * each;
    const std::uint64_t before = klv::db::server_round_trips();
    EXPECT_EQ(Post({batch}), 99);
    trips = klv::db::server_round_trips() - before;

    EXPECT_EQ(APINV.records(), invoices);
    EXPECT_EQ(APINVPMT.records(), payments);
    EXPECT_EQ(APDETPMT.records(), shares);
    for (klv::db::File* left : std::vector<klv::db::File*>{&APINVB, &APDETB, &APINVPMB, &APDETPMB})
      EXPECT_EQ(left->records(), 0) << left->label();
    for (const auto& [of, amount] : released) {
      const APINV_Record inv = Posted(static_cast<klv::rt::Long>(of));
      EXPECT_EQ(inv.RetentionBillingsApplied.units(), amount) << "invoice " << of;
      EXPECT_EQ(inv.RetentionToBePosted.units(), 0) << "invoice " << of;
    }
    for (const klv::rt::ULong v : {100u, 300u}) {
      EXPECT_EQ(Vendor(v).CurrentBalance.units(), owed[v]) << "vendor " << v;
      EXPECT_EQ(Vendor(v).PaidThisYear.units(), paid[v]) << "vendor " << v;
      int rows = 0;
      Cents history = 0;
      APHIST.clear();
      APH.VendorID = v;
      if (APHIST.set(APHIST.KeyVendorID, APHIST.KeyVendorID) == 0)
        while (APHIST.next() == 0 && APH.VendorID == v) {
          ++rows;
          history += APH.Amount.units();
        }
      EXPECT_EQ(rows, 1) << "vendor " << v;
      EXPECT_EQ(history, paid[v]) << "vendor " << v;
    }
    EXPECT_EQ(Vendor(200).CurrentBalance.units(), 300000);
    ExpectBooksAgree();
  };
  std::uint64_t few = 0, many = 0;
  post_mixed(2, 100, 2, few);
  post_mixed(3, 200, 14, many);
  if (server) {
    // Twelve more invoices of each kind take no more round trips: 140 and 126 (162 and 275
    // when each paid invoice moved its vendor and its history, each payment entered with
    // an invoice was read and removed with its shares, and each release read and wrote its
    // invoice and its vendor, on its own).
    EXPECT_LE(many, few + 20) << few << " " << many;
  }
}

// Prepaid, retention, retention release and the missing account, each on a company of
// its own; `check` looks at what the case is about.
struct Case {
  const char* name;
  std::function<void()> enter;
  std::function<void()> check;
};

TEST_F(PostInvoicesTest, CaseTable) {
  const std::vector<Case> cases = {
      {"prepaid by hand check",
       [] {
         AddInvoice(1, {.id = 20, .vendor = 100, .lines = {{.amount = 30000}, {.amount = 10000}}, .prepaid = 1,
                        .check_no = "5501", .check_account = "1000"});
       },
       [] {
         const APINV_Record inv = Posted(20);
         EXPECT_EQ(inv.Payments.units(), 40000);
         EXPECT_EQ(inv.PayStatusFlag.clipped(), "P");
         APINVPMT.clear();
         APIP.InvoiceID = 20;
         ASSERT_EQ(APINVPMT.get(APINVPMT.KeyInvoiceID), 0);
         EXPECT_EQ(APIP.Posted, 1);
         EXPECT_EQ(APIP.HandCheck, 1);
         EXPECT_EQ(APIP.CheckNo.clipped(), "5501");
         EXPECT_EQ(APIP.FiscalPeriod, 11);
         EXPECT_EQ(APIP.PostedJournalNo, inv.PostedJournalNo);
         const auto payment = APIP;
         GLTRANS.clear();
         GLT.RecordID = payment.GLTID;
         ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);  // the cash row of the payment
         EXPECT_EQ(GLT.AccountNumber.clipped(), "1000");
         EXPECT_EQ(GLT.DebitCredit.clipped(), "C");
         EXPECT_EQ(GLT.CheckNo.clipped(), "5501");
         EXPECT_EQ(GLT.Amount.units(), 40000);
         Cents shares = 0;
         APDETPMT.clear();
         APDP.APIPID = payment.RecordID;
         ASSERT_EQ(APDETPMT.set(APDETPMT.KeyAPIPID, APDETPMT.KeyAPIPID), 0);
         while (APDETPMT.next() == 0 && APDP.APIPID == payment.RecordID) shares += APDP.AmountPaid.units();
         EXPECT_EQ(shares, 40000);
         EXPECT_EQ(Vendor(100).CurrentBalance.units(), 0);
         EXPECT_EQ(Vendor(100).PaidThisYear.units(), 40000);
       }},
      {"prepaid by card",
       [] {
         AddInvoice(1, {.id = 21, .vendor = 100, .lines = {{.amount = 2500}}, .prepaid = 2, .check_account = "2100"});
       },
       [] {
         APINVPMT.clear();
         APIP.InvoiceID = 21;
         ASSERT_EQ(APINVPMT.get(APINVPMT.KeyInvoiceID), 0);
         EXPECT_EQ(APIP.HandCheck, 2);
         EXPECT_EQ(APIP.CheckNo.clipped(), "Card");
         EXPECT_EQ(APIP.CheckingAccount.clipped(), "2100");
         EXPECT_EQ(Balance("2100", 11), -2500);
       }},
      {"subcontract invoice with retention",
       [] {
         AddInvoice(1, {.id = 22, .vendor = 200, .type = 'S',
                        .lines = {{.account = "5200", .amount = 100000, .job = "J1", .cost_code = "02-200S"}},
                        .retention = 10000});
       },
       [] {
         const APINV_Record inv = Posted(22);
         EXPECT_EQ(inv.Retention.units(), 10000);
         EXPECT_EQ(Balance("2010", 11), -10000);
         EXPECT_EQ(Balance("2000", 11), -90000);
         EXPECT_EQ(Vendor(200).CurrentBalance.units(), 100000);
       }},
      {"prepaid subcontract invoice keeps its retention open",
       [] {
         AddInvoice(1, {.id = 23, .vendor = 200, .type = 'S', .lines = {{.account = "5200", .amount = 50000}},
                        .retention = 5000, .prepaid = 1, .check_no = "77", .check_account = "1000"});
       },
       [] {
         const APINV_Record inv = Posted(23);
         EXPECT_EQ(inv.Payments.units(), 45000);
         EXPECT_EQ(inv.PayStatusFlag.clipped(), "O");
         EXPECT_EQ(Vendor(200).CurrentBalance.units(), 5000);
       }},
      {"a line on an account missing from the chart",
       [] { AddInvoice(1, {.id = 24, .vendor = 100, .lines = {{.account = "7777", .amount = 1200}}}); },
       [] {
         EXPECT_EQ(Balance("9999", 11), 1200);
         EXPECT_EQ(Balance("7777", 11), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    AddBatch(1);
    c.enter();
    klv::ui::ScriptDriver s;
    EXPECT_EQ(Post({1}), 99);
    s.verify_done();
    c.check();
    ExpectBooksAgree();
  }
}

TEST_F(PostInvoicesTest, ARetentionInvoiceReleasesTheRetentionOfTheInvoiceItPays) {
  AddBatch(1);
  AddInvoice(1, {.id = 30, .vendor = 200, .type = 'S', .lines = {{.account = "5200", .amount = 100000}}, .retention = 10000});
  ASSERT_EQ(Post({1}), 99);
  // Paid but for the retention (as a check run would leave it).
  APINV.clear();
  API.InvoiceID = 30;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  API.RetentionToBePosted = 100;  // the 'R' invoice entered
  ASSERT_EQ(APINV.put(), 0);

  AddBatch(2);
  AddInvoice(2, {.id = 31, .vendor = 200, .type = 'R',
                 .lines = {{.account = "2010", .amount = 10000, .rec_inv = 30, .amt_rec = 10000}}});
  klv::ui::ScriptDriver s;
  EXPECT_EQ(Post({2}), 99);
  s.verify_done();
  const APINV_Record paid = Posted(30);
  EXPECT_EQ(paid.RetentionToBePosted.units(), 0);
  EXPECT_EQ(paid.RetentionBillingsApplied.units(), 10000);
  EXPECT_EQ(paid.PayStatusFlag.clipped(), "O");  // 90,000 still unpaid
  EXPECT_EQ(Posted(31).Type.clipped(), "R");
  EXPECT_EQ(Balance("2010", 11), 0);  // the retention moved to the payable
  EXPECT_EQ(Vendor(200).CurrentBalance.units(), 100000);
  ExpectBooksAgree();
}

// A line keeps its id unless a posted line has it; one numbered anew then may take the id
// of a later line of the same invoice, which is numbered anew in turn: every line is
// posted, each under an id of its own.
TEST_F(PostInvoicesTest, ALineKeepsItsIdUnlessAPostedLineHasIt) {
  AddBatch(1);
  const klv::rt::ULong first = g_next_detail;
  AddInvoice(1, {.id = 50, .lines = {{.amount = 700}}});
  ASSERT_EQ(Post({1}), 99);
  AddBatch(2);
  g_next_detail = first;  // the next invoice's lines: the posted line's id and the two after it
  AddInvoice(2, {.id = 51, .vendor = 300, .lines = {{.amount = 100}, {.amount = 200}, {.amount = 300}}});
  g_next_detail = first + 10;
  AddInvoice(2, {.id = 52, .vendor = 300, .lines = {{.amount = 400}}});
  ASSERT_EQ(Post({2}), 99);
  std::map<klv::rt::Long, klv::rt::Long> invoice_of;
  APDETAIL.clear();
  ASSERT_EQ(APDETAIL.set(), 0);
  while (APDETAIL.next() == 0) invoice_of[APD.DetailID] = APD.InvoiceID;
  ASSERT_EQ(invoice_of.size(), 5u);
  EXPECT_EQ(invoice_of[static_cast<klv::rt::Long>(first)], 50);
  EXPECT_EQ(invoice_of[static_cast<klv::rt::Long>(first + 10)], 52);  // not taken: kept
  EXPECT_EQ(std::count_if(invoice_of.begin(), invoice_of.end(), [](const auto& e) { return e.second == 51; }), 3);
  ExpectBooksAgree();
}

TEST_F(PostInvoicesTest, ARepeatingBatchKeepsItsInvoicesAndItsPostedCopiesTakeNewIds) {
  AddBatch(1, true);
  AddInvoice(1, {.id = 40, .vendor = 100, .lines = {{.amount = 1500}}});
  AddInvoice(1, {.id = 41, .vendor = 300, .lines = {{.amount = 2500}}});
  klv::ui::ScriptDriver s;
  ASSERT_EQ(Post({1}), 99);
  ASSERT_EQ(Post({1}), 99);  // the next period's posting of the same invoices
  s.verify_done();
  EXPECT_EQ(APINVB.records(), 2);
  EXPECT_EQ(APDETB.records(), 2);
  APBATCH.clear();
  APB.BatchID = 1;
  ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
  EXPECT_EQ(APB.DATELASTPOSTING, kToday);
  EXPECT_EQ(APINV.records(), 4);
  APINV.clear();
  API.InvoiceID = 40;
  EXPECT_NE(APINV.get(APINV.KeyInvoiceID), 0);  // the ids of the batch's invoices stay theirs
  EXPECT_EQ(Vendor(100).CurrentBalance.units(), 3000);
  ExpectBooksAgree();
}

// The committed cost of a budget line recomputed from the open purchase order lines, as
// the committed-cost recalculation builds it.
Cents RecomputedCommitment(const std::string& job, const std::string& code) {
  Cents total = 0;
  PODETAIL.clear();
  PODETAIL.set();
  while (PODETAIL.next() == 0) {
    if (POD.Reconciliation == 2 || POD.QtyOrdered.units() - POD.QtyInvoiced.units() == 0 || POD.DetailType.clipped() != "Job")
      continue;
    if (POD.JobID.clipped() == job && POD.CostCode.clipped() == code) total += POD.TotalAmount.units() - POD.AmountInvoiced.units();
  }
  return total;
}

// Each invoice form writes its own fields of a link: the trade invoice form the reconciled
// quantity and total, the commitment invoice form ('S' invoices) the total this invoice
// alone. Two invoices of one unit each bill the line of two units; after each posting the
// line, the order's reconciled totals and the budget line's committed cost have moved by
// that invoice once.
TEST_F(PostInvoicesTest, BilledOrderLinesAreInvoicedAndTheirCommitmentRelieved) {
  struct Bill {
    klv::rt::ULong invoice;
    Cents amount;
  };
  for (const bool commitment : {false, true}) {
    SCOPED_TRACE(commitment ? "commitment invoice" : "trade invoice");
    TearDown();
    SetUp();
    POMASTER.clear();
    POM.POID = 7;
    POM.VendorID = commitment ? 200 : 100;
    POM.SubCommitment = commitment ? 1 : 0;
    ASSERT_EQ(POMASTER.add(), 0);
    PODETAIL.clear();
    POD.POID = 7;
    POD.DetailID = 70;
    POD.DetailType = "Job";
    POD.JobID = "J1";
    POD.CostCode = "01-100M";
    POD.QtyOrdered.set_units(20000);
    POD.UnitPrice = 250;
    POD.TotalAmount.set_units(50000);
    ASSERT_EQ(PODETAIL.add(), 0);
    ASSERT_EQ(RecomputedCommitment("J1", "01-100M"), 50000);  // the fixture's 500.00
    Cents billed = 0;
    std::int64_t units = 0;
    // The second bills less than the rest committed.
    for (const Bill& b : {Bill{50, 30000}, Bill{51, 15000}}) {
      SCOPED_TRACE(b.invoice);
      POREC.clear();
      POR.DetailID = 70;
      POR.InvoiceID = b.invoice;
      POR.LinkType = "I";
      if (commitment) {
        POR.TotalThisInvoice.set_units(b.amount);
      } else {
        POR.QtyReconciled.set_units(10000);
        POR.PriceReconciled = static_cast<double>(b.amount) / 100;
        POR.PreTaxReconciled.set_units(b.amount);
        POR.TotalReconciled.set_units(b.amount);
      }
      ASSERT_EQ(POREC.add(), 0);
      const int batch = static_cast<int>(b.invoice);
      AddBatch(batch);
      AddInvoice(batch, {.id = b.invoice, .vendor = commitment ? 200u : 100u, .type = commitment ? 'S' : 'T',
                         .lines = {{.amount = b.amount, .job = "J1", .cost_code = "01-100M"}}, .poid = 7});
      klv::ui::ScriptDriver s;
      ASSERT_EQ(Post({batch}), 99);
      s.verify_done();
      billed += b.amount;
      if (!commitment) units += 10000;  // the commitment form bills amounts, no units
      PODETAIL.clear();
      POD.DetailID = 70;
      ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
      EXPECT_EQ(POD.QtyInvoiced.units(), units);
      EXPECT_EQ(POD.AmountInvoiced.units(), billed);
      // Two units invoiced: fully reconciled; else billed in part.
      EXPECT_EQ(POD.Reconciliation, units == 20000 ? 2 : 1);
      POMASTER.clear();
      POM.POID = 7;
      ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
      EXPECT_EQ(POM.AmountReconciled.units(), billed);
      EXPECT_EQ(POM.QuantityReconciled.units(), units / 100);
      JCCOST.clear();
      JCC.RecordID = "J101-100M";
      ASSERT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
      EXPECT_EQ(JCC.CommittedCost.units(), units == 20000 ? 0 : 50000 - billed);
      EXPECT_EQ(JCC.CommittedCost.units(), RecomputedCommitment("J1", "01-100M"));
      EXPECT_EQ(JCC.CostToDate.units(), billed);
      POREC.clear();
      POR.InvoiceID = b.invoice;
      EXPECT_EQ(POREC.get(POREC.KeyInvoiceID), 0);  // the link names the posted invoice
    }
    ExpectBooksAgree();
  }
}

// A taxed order of two units at 250.00 (500.00 before tax, 30.00 tax) billed by two
// invoices of one unit each, 250.00 and 15.00 tax. The line commits its amount before tax
// less what the invoices billed with their tax (the committed-cost rule), so between the
// two 235.00 is committed, and nothing once the line is fully invoiced; the order's billed
// figures are its line's, and its remaining amount comes to 0 with the tax.
TEST_F(PostInvoicesTest, ATaxedOrderBilledByTwoInvoicesCommitsNothingOnceBilled) {
  JCCOST.clear();
  JCC.RecordID = "J102-200S";
  ASSERT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
  JCC.CommittedCost = 0;  // no order commits to the other budget line
  ASSERT_EQ(JCCOST.put(), 0);
  POMASTER.clear();
  POM.POID = 8;
  POM.VendorID = 100;
  POM.Taxable = 1;
  POM.TaxRate = 6;
  POM.PreTaxAmount.set_units(50000);
  POM.TaxAmount.set_units(3000);
  POM.POAmount.set_units(53000);
  ASSERT_EQ(POMASTER.add(), 0);
  PODETAIL.clear();
  POD.POID = 8;
  POD.DetailID = 80;
  POD.DetailType = "Job";
  POD.JobID = "J1";
  POD.CostCode = "01-100M";
  POD.Taxable = 1;
  POD.QtyOrdered.set_units(20000);
  POD.UnitPrice = 250;
  POD.TotalAmount.set_units(50000);
  ASSERT_EQ(PODETAIL.add(), 0);
  ExpectCommittedIsOpenLines();  // the fixture's 500.00
  const Cents committed_after[] = {23500, 0};
  for (int k = 0; k < 2; ++k) {
    const klv::rt::ULong invoice = 60 + static_cast<klv::rt::ULong>(k);
    SCOPED_TRACE(invoice);
    POREC.clear();
    POR.DetailID = 80;
    POR.InvoiceID = invoice;
    POR.LinkType = "I";
    POR.QtyReconciled.set_units(10000);
    POR.PriceReconciled = 250;
    POR.PreTaxReconciled.set_units(25000);
    POR.TaxReconciled.set_units(1500);
    POR.TotalReconciled.set_units(26500);
    ASSERT_EQ(POREC.add(), 0);
    const int batch = static_cast<int>(invoice);
    AddBatch(batch);
    AddInvoice(batch, {.id = invoice, .lines = {{.amount = 26500, .job = "J1", .cost_code = "01-100M"}}, .poid = 8});
    klv::ui::ScriptDriver s;
    ASSERT_EQ(Post({batch}), 99);
    s.verify_done();
    PODETAIL.clear();
    POD.DetailID = 80;
    ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
    EXPECT_EQ(POD.QtyInvoiced.units(), 10000 * (k + 1));
    EXPECT_EQ(POD.AmountInvoiced.units(), 26500 * (k + 1));
    POMASTER.clear();
    POM.POID = 8;
    ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
    EXPECT_EQ(POM.AmountReconciled.units(), POD.AmountInvoiced.units());
    EXPECT_EQ(POM.QuantityReconciled.units(), POD.QtyInvoiced.units() / 100);
    JCCOST.clear();
    JCC.RecordID = "J101-100M";
    ASSERT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
    EXPECT_EQ(JCC.CommittedCost.units(), committed_after[k]);
    EXPECT_EQ(JCC.CostToDate.units(), 26500 * (k + 1));
    ExpectCommittedIsOpenLines();
  }
  EXPECT_EQ(POM.POAmount.units() - POM.AmountReconciled.units(), 0);  // nothing remains
  EXPECT_EQ(POD.Reconciliation, 2);
  ExpectBooksAgree();
}

// An Inventory line of 20 with 5 received into stock holds 15 on order; an invoice of 8
// leaves that, the invoice of the other 12 makes the line fully invoiced and takes the 15
// off the item's quantity on order (other orders hold 10).
TEST_F(PostInvoicesTest, AnInventoryLineFullyInvoicedHoldsNothingOnOrder) {
  INMASTER.clear();
  INM.ItemID = "BOLT";
  INM.QtyOnOrder.set_units(250000);
  ASSERT_EQ(INMASTER.add(), 0);
  POMASTER.clear();
  POM.POID = 9;
  POM.VendorID = 100;
  ASSERT_EQ(POMASTER.add(), 0);
  PODETAIL.clear();
  POD.POID = 9;
  POD.DetailID = 90;
  POD.DetailType = "Inventory";
  POD.ItemID = "BOLT";
  POD.QtyOrdered.set_units(200000);
  POD.INVQuantity.set_units(200000);
  POD.QtyRcvdNotInvoiced.set_units(50000);
  POD.UnitPrice = 2;
  POD.TotalAmount.set_units(4000);
  ASSERT_EQ(PODETAIL.add(), 0);
  INPURCH.clear();
  INPU.PODetailID = 90;
  INPU.Quantity.set_units(50000);
  ASSERT_EQ(INPURCH.add(), 0);
  const std::int64_t billed[] = {80000, 120000}, on_order_after[] = {250000, 100000};
  for (int k = 0; k < 2; ++k) {
    const klv::rt::ULong invoice = 70 + static_cast<klv::rt::ULong>(k);
    SCOPED_TRACE(invoice);
    POREC.clear();
    POR.DetailID = 90;
    POR.InvoiceID = invoice;
    POR.LinkType = "I";
    POR.QtyReconciled.set_units(billed[k]);
    POR.TotalReconciled.set_units(billed[k] / 50);
    ASSERT_EQ(POREC.add(), 0);
    const int batch = static_cast<int>(invoice);
    AddBatch(batch);
    AddInvoice(batch, {.id = invoice, .lines = {{.amount = billed[k] / 50}}, .poid = 9});
    klv::ui::ScriptDriver s;
    ASSERT_EQ(Post({batch}), 99);
    s.verify_done();
    INMASTER.clear();
    INM.ItemID = "BOLT";
    ASSERT_EQ(INMASTER.get(INMASTER.KeyItemID), 0);
    EXPECT_EQ(INM.QtyOnOrder.units(), on_order_after[k]);
  }
  ExpectBooksAgree();
}

TEST_F(PostInvoicesTest, AttachmentsAndNotesFollowTheInvoice) {
  // Those of several invoices of the batch, each its own; those of an invoice of another
  // batch stay.
  AddBatch(1);
  AddBatch(2);
  for (klv::rt::ULong id : {60u, 61u, 62u}) AddInvoice(1, {.id = id, .vendor = 100, .lines = {{.amount = 900}}});
  AddInvoice(2, {.id = 63, .vendor = 100, .lines = {{.amount = 900}}});
  for (klv::rt::ULong id : {62u, 60u, 63u}) {
    IMAGES.clear();
    IMG.Type = "APInvB";
    IMG.NumericID = id;
    IMG.Caption = "Scan " + std::to_string(id);
    ASSERT_EQ(IMAGES.add(), 0);
    NOTES.clear();
    NOTE.FileName = "APInvB";
    NOTE.EntityID = std::to_string(id);
    NOTE.Note = "Called about " + std::to_string(id);
    ASSERT_EQ(NOTES.add(), 0);
  }
  klv::ui::ScriptDriver s;
  ASSERT_EQ(Post({1}), 99);
  s.verify_done();
  std::map<std::string, std::string> images, notes;  // caption or note: where it is
  IMAGES.clear();
  ASSERT_EQ(IMAGES.set(), 0);
  while (IMAGES.next() == 0) images[IMG.Caption.clipped()] = IMG.Type.clipped() + " " + std::to_string(IMG.NumericID);
  NOTES.clear();
  ASSERT_EQ(NOTES.set(), 0);
  while (NOTES.next() == 0) notes[NOTE.Note.clipped()] = NOTE.FileName.clipped() + " " + NOTE.EntityID.clipped();
  EXPECT_EQ(images, (std::map<std::string, std::string>{
                        {"Scan 60", "APInv 60"}, {"Scan 62", "APInv 62"}, {"Scan 63", "APInvB 63"}}));
  EXPECT_EQ(notes, (std::map<std::string, std::string>{
                       {"Called about 60", "APInv 60"}, {"Called about 62", "APInv 62"}, {"Called about 63", "APInvB 63"}}));
}

// Every refusal: the answer is 0 and every file is as it was.
TEST_F(PostInvoicesTest, RefusalsLeaveEveryFileAsItWas) {
  struct Refusal {
    const char* name;
    std::function<void()> enter;
    const char* caption;
    const char* message;  // empty: no message
  };
  const std::vector<Refusal> refusals = {
      {"invoice dated in a closed period",
       [] {
         AddInvoice(1, {.id = 80, .lines = {{.amount = 100}}});
         AddInvoice(1, {.id = 81, .date = klv::rt::date(1, 15, 2026), .lines = {{.amount = 100}}});
       },
       "&OK", "is dated in fiscal period 01/26, which is not open."},
      {"invoice dated outside every period",
       [] { AddInvoice(1, {.id = 82, .date = klv::rt::date(3, 1, 2027), .lines = {{.amount = 100}}}); },
       "&OK", "lies in no fiscal period"},
      {"invoice already posted",
       [] {
         AddInvoice(1, {.id = 83, .lines = {{.amount = 100}}});
         APINV.clear();
         API.InvoiceID = 83;
         API.VendorID = 100;
         API.InvoiceNo = "INV-83";
         ASSERT_EQ(APINV.add(), 0);
       },
       "&OK", "Invoice INV-83 of vendor 100 in batch 1 has already been posted."},
      {"lines that do not add up",
       [] {
         AddInvoice(1, {.id = 84, .lines = {{.amount = 100}}});
         APINVB.clear();
         APIB.InvoiceID = 84;
         ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
         APIB.ApprovedAmount = 2;
         ASSERT_EQ(APINVB.put(), 0);
       },
       "&OK", "not its approved amount"},
      {"user without the right to post",
       [] {
         AddInvoice(1, {.id = 85, .lines = {{.amount = 100}}});
         USERFILE.clear();
         USR.UserID = "ADM";
         ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
         USR.MayPostAP = 0;
         ASSERT_EQ(USERFILE.put(), 0);
       },
       "&OK", "This user is not allowed to post Accounts Payable invoices."},
      {"card payment without a card account",
       [] { AddInvoice(1, {.id = 87, .lines = {{.amount = 100}}, .prepaid = 2, .check_no = "Card"}); },
       "&OK", "Invoice INV-87 of vendor 100 in batch 1 was paid by card but names no card account."},
      {"nothing tagged", [] { AddInvoice(1, {.id = 86, .lines = {{.amount = 100}}}); }, "", ""},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    TearDown();
    SetUp();
    AddBatch(1);
    r.enter();
    const std::string before = Snapshot();
    klv::ui::ScriptDriver s;
    if (*r.message) s.answer(r.caption, r.message);
    EXPECT_EQ(Post(*r.message ? std::vector<long>{1} : std::vector<long>{}), 0);
    s.verify_done();
    EXPECT_EQ(Snapshot(), before);
  }
}

// The station's sessions ended as the posting reads the user's rights: the read is made
// again on a new connection and the posting goes on whole, with no box (before: "The rights
// of user ADM could not be read: The connection to the database server ... was lost.
// Nothing was posted; try again."; earlier still, that the user may not post).
TEST_F(PostInvoicesTest, RightsWhoseReadMetAnEndedSessionAreReadAgainAndThePostingGoesOn) {
  if (klv_test::test_server().empty()) GTEST_SKIP() << "a lost server needs the test database server";
  AddBatch(1);
  AddInvoice(1, {.id = 87, .lines = {{.amount = 100}}});
  klv_test::ServerCut cut(klvdata::company_database_path(root / "co"), klv_test::CutBy::Termination);
  cut.arm({"the user's rights", "USERFILE", "", "", klv_test::CutAt::Read});
  klv::ui::ScriptDriver s;
  EXPECT_EQ(Post({1}), 99);
  s.verify_done();
  EXPECT_TRUE(cut.cut());
  cut.disarm();
  EXPECT_EQ(APINV.records(), 1);
  EXPECT_EQ(APINVB.records(), 0);
}

// The person is asked before the batches are posted (which batches, how many invoices,
// the total, into which periods) and told afterwards what was posted under which journal;
// Cancel writes nothing and says nothing more.
TEST_F(PostInvoicesTest, TheGuardAsksBeforeThePostingAndSaysWhatWasPosted) {
  for (const bool post : {false, true}) {
    SCOPED_TRACE(post);
    TearDown();
    SetUp();
    AddBatch(1);
    AddBatch(2);
    AddInvoice(1, {.id = 90, .vendor = 100, .lines = {{.amount = 4200}}});
    AddInvoice(2, {.id = 91, .vendor = 200, .date = klv::rt::date(12, 3, 2026), .lines = {{.amount = 100000}}});
    TAGQUE.free();
    ToggleTag(TAGQUE, 2);
    ToggleTag(TAGQUE, 1);
    const std::string before = Snapshot();
    klv::ui::ScriptDriver s;
    s.answer(post ? "&Post" : "Cancel",
             "Post 2 invoice batches (1, 2)?|2 invoices, total $1,042.00|into fiscal periods 11/26, 12/26.");
    if (post) {
      s.answer("&OK", "Posted invoice batches 1, 2:|2 invoices, total $1,042.00|into fiscal periods 11/26, 12/26.|"
                      "Journal " + std::to_string(NextJournal()) + ".");
    }
    EXPECT_EQ(klvap::PostingGuard("posting A/P Invoices", 9, false), post);
    s.verify_done();
    ASSERT_FALSE(s.messages().empty());
    EXPECT_EQ(s.messages().front().title, "Post Invoice Batches");
    EXPECT_EQ(POSTTYPE, 0);
    if (post) {
      EXPECT_EQ(Posted(90).ApprovedAmount.units(), 4200);
      ExpectBooksAgree();
    } else {
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

// Counts in the posting's words carry their thousands separators, as its amounts do.
TEST_F(PostInvoicesTest, TheQuestionGroupsTheDigitsOfItsCounts) {
  AddBatch(1);
  for (klv::rt::ULong id = 1; id <= 1001; ++id) AddInvoice(1, {.id = id, .lines = {{.amount = 100}}});
  TAGQUE.free();
  ToggleTag(TAGQUE, 1);
  klv::ui::ScriptDriver s;
  s.answer("Cancel", "Post 1 invoice batch (1)?|1,001 invoices, total $1,001.00|");
  EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, false));
  s.verify_done();
  EXPECT_EQ(APINV.records(), 0);
}

// ---------------------------------------------------------------- the window of a long posting

// Past its quiet start a posting says what it is doing at every step here (the window's
// pace made that of the posting): the batch being read, which invoice it is at, of how
// many, the batch's rows saved and removed, the posting saved; the window closes before the
// posting's word. A posting done within its quiet start shows nothing.
TEST_F(PostInvoicesTest, ALongPostingSaysWhichInvoiceItIsAtAndClosesBeforeItsWord) {
  constexpr int kInvoices = 120;
  PersonsTiming persons;
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick);
    TearDown();
    SetUp();
    AddBatch(1);
    for (int id = 1; id <= kInvoices; ++id)
      AddInvoice(1, {.id = static_cast<klv::rt::ULong>(id), .vendor = id % 2 ? 100u : 300u,
                     .lines = {{.amount = 1000 + id}}});
    TAGQUE.free();
    ToggleTag(TAGQUE, 1);
    klvmisc::LongWork::set_timing(quick ? 60 : 0, 0);
    WatchingDriver s("Posting");
    s.answer("&Post", "Post 1 invoice batch (1)?");
    s.answer("&OK", "Posted invoice batch 1:");
    EXPECT_TRUE(klvap::PostingGuard("posting A/P Invoices", 9, false));
    s.verify_done();
    EXPECT_EQ(APINV.records(), kInvoices);
    EXPECT_EQ(APINVB.records(), 0);
    ExpectBooksAgree();
    const std::string seen = s.transcript_text();
    if (quick) {
      EXPECT_TRUE(s.shown.empty());
      EXPECT_EQ(seen.find("open \"Posting\""), std::string::npos) << seen;
      continue;
    }
    // The phases in their order, each told once at least (a phase told at each of its rows
    // is one run of the same words): no phase of the posting passes without a word.
    std::vector<std::string> phases;
    std::vector<long> bars;
    for (const auto& shown : s.shown)
      if (phases.empty() || phases.back() != shown.words) {
        phases.push_back(shown.words);
        bars.push_back(shown.bar);
      }
    std::vector<std::string> expected{"Reading the invoices of batch 1", "Reading the 120 invoices of batch 1"};
    for (int n = 1; n <= kInvoices; ++n)
      expected.push_back("Posting invoice " + std::to_string(n) + " of " + std::to_string(kInvoices));
    expected.insert(expected.end(), {"Saving the posted invoices of batch 1", "Removing the posted invoices from batch 1",
                                     "Saving the posting"});
    EXPECT_EQ(phases, expected) << seen;
    // Every invoice's share of the batch on the bar; the reading has none, what follows a full one.
    for (int n = 1; n <= kInvoices && n + 1 < static_cast<int>(bars.size()); ++n) EXPECT_EQ(bars[n + 1], n * 100 / kInvoices);
    EXPECT_EQ(bars.back(), 100);
    const auto opened = seen.find("open \"Posting\""), closed = seen.find("close \"Posting\"");
    ASSERT_NE(closed, std::string::npos) << seen;
    EXPECT_LT(opened, closed) << seen;
    EXPECT_LT(closed, seen.find("Posted invoice batch 1:")) << seen;
  }
}

// The backup before a posting says how much of the company it has copied (a copy inside the
// server, how long it has been at it), and its window closes when the copy is made.
TEST_F(PostInvoicesTest, TheBackupBeforeAPostingSaysHowFarItHasCome) {
  PersonsTiming persons;
  AddBatch(1);
  AddInvoice(1, {.id = 75, .lines = {{.amount = 4200}}});
  klvmisc::LongWork::set_timing(0, 0);
  WatchingDriver s("Backup Data Files");
  EXPECT_EQ(klvmisc::PREPOSTBACKUP(), 0);
  s.verify_done();
  ASSERT_FALSE(s.shown.empty()) << s.transcript_text();
  // A company file's copy against the file's size; a server's copy kept inside its database
  // by the time taken; one the server copies into a file (a user who may make no schemas)
  // by its size alone.
  const bool server = klv::db::is_server_path(klv::db::Database::path());
  const bool inside = !klv::db::server_backups("company").empty();
  const bool as_file = !klv::db::backup_generations(root / "co" / "backups", "company").empty();
  ASSERT_NE(inside, as_file) << "one generation, inside the server or as a file";
  const std::regex words(!server  ? R"(Copied \d+\.\d MB of \d+\.\d MB of the company's data)"
                         : inside ? R"(Copying the company's data on the database server: \d+ seconds so far)"
                                  : R"(Copied \d+\.\d MB of the company's data)");
  long bar = 0;
  for (const auto& shown : s.shown) {
    EXPECT_TRUE(std::regex_match(shown.words, words)) << shown.words;
    EXPECT_GE(shown.bar, server ? -1 : bar) << shown.words;
    if (!server) bar = shown.bar;
  }
  const std::string seen = s.transcript_text();
  EXPECT_NE(seen.find("close \"Backup Data Files\""), std::string::npos) << seen;
}

// ---------------------------------------------------------------- a damaged company file

// The rows of the posting's tables, counted on a connection of the test's own.
std::map<std::string, std::int64_t> RawCounts(const fs::path& db_file) {
  std::map<std::string, std::int64_t> counts;
  sqlite3* h = nullptr;
  EXPECT_EQ(sqlite3_open_v2(db_file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  for (const char* table : {"APBATCH", "APINVB", "APDETB", "APDETAIL", "GLTRANS", "GLBAL", "JCCOST", "POSTLOG"}) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT count(*) FROM ") + table;
    EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    EXPECT_EQ(sqlite3_step(st), SQLITE_ROW) << table << ": " << sqlite3_errmsg(h);
    counts[table] = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return counts;
}

struct ResumeDamageChecks {
  ~ResumeDamageChecks() { klv::db::pause_damage_checks(false); }
};

// A file damaged before it opens: the opening returns before its check has read the file
// (held here, as on a large file), and the posting asked for at once waits for that check
// and is refused before anything is written.
TEST_F(PostInvoicesTest, AFileDamagedBeforeTheOpeningIsNotPostedIntoRightAfterIt) {
  if (klv::db::is_server_path(klv::db::Database::path())) GTEST_SKIP() << "a damaged page is the database file's";
  AddBatch(1);
  AddInvoice(1, {.id = 70, .lines = {{.amount = 4200, .job = "J1", .cost_code = "01-100M"}}});
  close_company();
  const fs::path db = root / "co" / CompanyDatabaseName;
  klv_test::damage_root_page(db, "LBFMT");
  const auto before = RawCounts(db);
  ResumeDamageChecks resume;
  klv::db::pause_damage_checks(true);
  open_company(root / "co");
  USERID = "ADM";
  EXPECT_FALSE(klv::db::Database::damage_finding(false).finished);
  klv::db::pause_damage_checks(false);
  TAGQUE.free();
  ToggleTag(TAGQUE, 1);
  klv::ui::ScriptDriver s;
  s.answer("&OK", "The company's data is damaged and cannot be written safely. Nothing was posted.|");
  EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, false));
  s.verify_done();
  EXPECT_NE(s.messages().at(0).text.find("Nothing was posted."), std::string::npos) << s.messages().at(0).text;
  EXPECT_EQ(RawCounts(db), before);
}

// Damage that arises after the opening's check found the file sound: the posting does not
// wait for another check; its commit has the file checked again behind the work, which
// finds the damage and tells it, and the next posting is refused before it writes.
TEST_F(PostInvoicesTest, DamageAfterTheOpeningIsFoundBehindAPostingAndRefusesTheNext) {
  if (klv::db::is_server_path(klv::db::Database::path())) GTEST_SKIP() << "a damaged page is the database file's";
  AddBatch(1);
  AddBatch(2);
  AddInvoice(1, {.id = 72, .lines = {{.amount = 4200}}});
  AddInvoice(2, {.id = 73, .lines = {{.amount = 1500}}});
  close_company();
  open_company(root / "co");
  USERID = "ADM";
  ASSERT_EQ(klv::db::Database::damage_finding(true).code, 0);
  std::mutex m;
  std::condition_variable cv;
  std::string told;
  when_company_damaged([&](const std::string& words) {
    std::lock_guard<std::mutex> g(m);
    told = words;
    cv.notify_all();
  });
  const fs::path db = root / "co" / CompanyDatabaseName;
  klv_test::damage_root_page(db, "LBFMT");
  EXPECT_EQ(Post({1}), 99);
  {
    std::unique_lock<std::mutex> lk(m);
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::minutes(1), [&] { return !told.empty(); })) << "the check never told";
    EXPECT_EQ(told.find("The company's data is damaged and cannot be written safely."), 0u) << told;
  }
  const auto before = RawCounts(db);
  TAGQUE.free();
  ToggleTag(TAGQUE, 2);
  klv::ui::ScriptDriver s;
  s.answer("&OK", "The company's data is damaged and cannot be written safely. Nothing was posted.|");
  EXPECT_FALSE(klvap::PostingGuard("posting A/P Invoices", 9, false));
  s.verify_done();
  EXPECT_EQ(RawCounts(db), before);
}

// Damage the posting itself meets (the engine finds a damaged page among those it reads)
// after a check found the file sound: the posting is rolled back whole and told as damage.
TEST_F(PostInvoicesTest, DamageThePostingMeetsUndoesItAndIsToldAsDamage) {
  if (klv::db::is_server_path(klv::db::Database::path())) GTEST_SKIP() << "a damaged page is the database file's";
  AddBatch(1);
  AddInvoice(1, {.id = 74, .lines = {{.amount = 4200, .job = "J1", .cost_code = "01-100M"}}});
  close_company();
  open_company(root / "co");
  USERID = "ADM";
  ASSERT_EQ(klv::db::Database::damage_finding(true).code, 0);
  const fs::path db = root / "co" / CompanyDatabaseName;
  // The posted invoices' table, which the posting writes into after the batch's rows.
  klv_test::damage_root_page(db, "APINV");
  const auto before = RawCounts(db);
  klv::ui::ScriptDriver s;
  s.answer("&OK", "The company's data is damaged and cannot be written safely. Nothing was posted.|");
  EXPECT_EQ(Post({1}), 0);
  s.verify_done();
  EXPECT_NE(s.messages().at(0).text.find("Nothing was posted."), std::string::npos) << s.messages().at(0).text;
  EXPECT_EQ(RawCounts(db), before);
}

// Damage that arose after the opening's check found the file sound and that the backup
// before a posting meets: told as the check tells damage (the words, and the newest backup
// to put back), not as the engine's text with its code.
TEST_F(PostInvoicesTest, DamageTheBackupBeforeAPostingMeetsIsToldAsDamage) {
  if (klv::db::is_server_path(klv::db::Database::path())) GTEST_SKIP() << "a damaged page is the database file's";
  AddBatch(1);
  AddInvoice(1, {.id = 75, .lines = {{.amount = 4200}}});
  close_company();
  open_company(root / "co");
  USERID = "ADM";
  ASSERT_EQ(klv::db::Database::damage_finding(true).code, 0);
  klv_test::damage_root_page(root / "co" / CompanyDatabaseName, "APINVB");
  klv::ui::ScriptDriver s;
  s.answer("&OK", "The company's data is damaged and cannot be written safely. Nothing was posted.|");
  EXPECT_NE(klvmisc::PREPOSTBACKUP(), 0);
  s.verify_done();
  const klv::ui::MessageBox& box = s.messages().at(0);
  EXPECT_EQ(box.title, "Backup Data Files");
  EXPECT_EQ(box.text.find("(11)"), std::string::npos) << box.text;
  EXPECT_EQ(box.text.back(), '.') << box.text;
}

}  // namespace
