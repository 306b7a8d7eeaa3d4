// "Invoice Payment Selection" beside another station (a process with a host name of its
// own): the clerk here chose an invoice and is answering its question when the other
// station selects the same invoice by hand check. The selection here writes nothing of
// its own, keeps the other station's payment and tells the clerk in a titled sentence;
// the raw payment rows and the ledger's invariants after. On the database server too
// (klvap_posting_processes).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "klvap/payments/APPaySelect.hpp"
#include "klvap/payments/PaySelectList.hpp"
#include "klvap/shared/PaySelectModule.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"
#include "support/held_station.hpp"
#include "support/server_cut.hpp"

namespace {

using namespace posting_test;

// The window's script; at the box titled `at` the hook runs before the box is answered.
struct HookedDriver : klv::ui::ScriptDriver {
  std::string at;
  std::function<void()> hook;
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    if (box.title == at && hook) std::exchange(hook, {})();
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

class PaySelectStationsTest : public ::testing::Test {
 protected:
  // Invoice 1 of vendor 100 posted, $1,000.00 open with $50.00 of it disputed, so that
  // selecting it asks "Select Despite Disputed Amount?".
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakePaymentsCompany(root));
    Prepare();
    APINV.clear();
    API.InvoiceID = 1;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    API.NotApproved.set_units(5000);
    ASSERT_EQ(APINV.put(), 0);
    close_company();
  }
  void TearDown() override {
    if (klv::db::in_transaction()) klv::db::rollback();
    if (!company_is_open()) Reopen();
    ExpectBooksAgree();
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The values the selection reads, set in each process.
  static void Prepare() {
    klvap::ClearPaySelectModule();
    GLO::LogUserActivity = 0;
    GLO::AudibleBeeps = 0;
    GENERIC = 0;
    DECIMALVARIABLE = 0;
  }
  void Reopen() {
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
    USERID = "ADM";
    Prepare();
  }
  // The unposted payment rows of invoice 1 as stored: "check number/hand flag/amount" each.
  static std::string PendingRows() {
    std::string out;
    APINVPMT.clear();
    EXPECT_EQ(APINVPMT.set(APINVPMT.KeyRecordID), 0);
    while (APINVPMT.next() == 0)
      if (APIP.InvoiceID == 1 && APIP.Posted != 1)
        out += (out.empty() ? "" : " ") + APIP.CheckNo.clipped() + "/" + std::to_string(APIP.HandCheck) + "/" +
               std::to_string(APIP.AmountPaid.units());
    return out;
  }

  // Invoice 1 without its disputed amount (Select All leaves a disputed invoice out).
  static void Undisputed() {
    APINV.clear();
    API.InvoiceID = 1;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    API.NotApproved.set_units(0);
    ASSERT_EQ(APINV.put(), 0);
  }
  // Invoice 1 selected for hand check 5001 in the thread's transaction, as another
  // station's "Record Hand Payment" writes it.
  static void SelectByHandCheck() {
    auto& m = klvap::PaySelectModule();
    m.PaymentMethod = 1;
    m.HandCheckNumber = "5001";
    m.HandCheckDate = kToday;
    m.HandCheckAccount = "1000";
    APINV.clear();
    API.InvoiceID = 1;
    if (APINV.get(APINV.KeyInvoiceID) != 0) return;
    klvap::PaySelection s;
    klvap::SelectInvoiceForPayment(s);
  }
  // What stays of B's hand check: its one payment row and the invoice naming it.
  static void ExpectHandCheckAsBMadeIt() {
    EXPECT_EQ(PendingRows(), "5001/1/100000") << "B's hand check stays; nothing of this station's run";
    APINV.clear();
    API.InvoiceID = 1;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    EXPECT_EQ(API.PendingHandCheck.clipped(), "5001");
    EXPECT_EQ(API.PendingPayments.units(), 100000);
  }
  // The one box telling that the run left invoice 1 as the other station made it.
  static void ExpectToldByName(const std::vector<klv::ui::MessageBox>& boxes, const std::string& run) {
    ASSERT_EQ(boxes.size(), 1u) << klv_test::Boxes(boxes);
    EXPECT_EQ(boxes[0].title, "Invoices Changed at Another Station");
    EXPECT_NE(boxes[0].text.find("so " + run + " left them as that station made them"), std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Invoice INV-1 of vendor 100"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(klv_test::BoxFault(boxes[0]), "") << boxes[0].text;
  }
  // Station B selects invoice 1 by hand check in its transaction and holds before its
  // commit; the run here reads the invoice as listed and comes to write it while B holds
  // (on the server it has read the invoice before B's commit; on a company file it waits
  // for B's write), B committing a second after the run began.
  void RunBesideAHeldHandCheck(const std::function<void(klvap::PaySelection&)>& run, const std::string& name) {
    klvap::PaySelection s;
    klvap::LoadPaySelectList(s);
    ASSERT_EQ(s.Rows.records(), 1);
    close_company();
    klv_test::AnsweringStation b =
        klv_test::StartAnsweringStation("STATION-B", root, [this](const std::function<void()>& hold) {
          Reopen();
          klv::db::Transaction tx;
          if (tx.begin_all(30) != 0) return std::string("no transaction");
          SelectByHandCheck();
          hold();
          const int rc = tx.commit();
          close_company();
          return std::to_string(rc);
        });
    b.WaitHeld();
    Reopen();
    std::thread go([&] {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      b.Go();
    });
    klv_test::KeepBoxes boxes;
    run(s);
    go.join();
    EXPECT_EQ(b.End(), "0");
    ExpectToldByName(boxes.boxes, name);
    ExpectHandCheckAsBMadeIt();
  }

  // Vendor 100 requires co-payees and invoice 1 is undisputed. Station B, a process with a
  // host name of its own, records hand check 5001 on invoice 1 once let go; `s` lets it go
  // at the "Co-Payee?" question (which must not be asked inside a write) and waits for its
  // commit before the answer. `steps` gives the window's script; the window then runs.
  void RunWithAHandCheckAtTheCoPayeeQuestion(HookedDriver& s, const std::function<void()>& steps) {
    Reopen();
    Undisputed();
    APVENDOR.clear();
    APV.VendorID = 100;
    ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    APV.CoPayeeRequired = 1;
    ASSERT_EQ(APVENDOR.put(), 0);
    close_company();
    klv_test::AnsweringStation b =
        klv_test::StartAnsweringStation("STATION-B", root, [this](const std::function<void()>& hold) {
          Reopen();
          hold();
          klv::db::Transaction tx;
          if (tx.begin_all(30) != 0) return std::string("no transaction");
          SelectByHandCheck();
          const int rc = tx.commit();
          close_company();
          return std::to_string(rc);
        });
    b.WaitHeld();
    Reopen();
    s.at = "Co-Payee?";
    s.hook = [&] {
      EXPECT_FALSE(klv::db::in_transaction()) << "asked inside a write";
      b.Go();
      EXPECT_EQ(b.End(), "0");
    };
    steps();
    klvap::APPaySelect();
    s.verify_done();
  }

  fs::path root;
};

// Station B selects invoice 1 for hand check 5001 while the clerk here answers the disputed
// amount's question. The selection here then finds the invoice changed: nothing of it is
// written (before, its write of the invoice was refused with the data layer's code and its
// printed check's row took the place of B's hand check, the invoice still naming 5001).
TEST_F(PaySelectStationsTest, AnInvoiceSelectedAtAnotherStationWhileTheClerkAnswersIsLeftAsThatStationSelectedIt) {
  klv_test::AnsweringStation b =
      klv_test::StartAnsweringStation("STATION-B", root, [this](const std::function<void()>& hold) {
        Reopen();
        hold();
        auto& m = klvap::PaySelectModule();
        m.PaymentMethod = 1;
        m.HandCheckNumber = "5001";
        m.HandCheckDate = kToday;
        m.HandCheckAccount = "1000";
        klv::db::Transaction tx;
        if (tx.begin_all(30) != 0) return std::string("no transaction");
        APINV.clear();
        API.InvoiceID = 1;
        if (APINV.get(APINV.KeyInvoiceID) != 0) return std::string("no invoice");
        klvap::PaySelection s;
        klvap::SelectInvoiceForPayment(s);
        const int rc = tx.commit();
        close_company();
        return std::to_string(rc);
      });
  b.WaitHeld();
  Reopen();
  HookedDriver s;
  s.at = "Select Despite Disputed Amount?";
  s.hook = [&] {
    b.Go();
    EXPECT_EQ(b.End(), "0");
  };
  s.select_row("?Browse:1", "INV-1")
      .press("?PayInFullButton")
      .answer("&Yes", "select the invoice|for payment in full?")
      .answer("&OK", "was changed at another station since you chose it here")
      .press("?Close")
      .answer("&OK", "This process is not complete until this payment is posted.");
  klvap::APPaySelect();
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 3u);
  EXPECT_EQ(s.boxes[1].title, "Invoice Changed at Another Station");
  EXPECT_EQ(s.boxes[1].text.find("(89)"), std::string::npos) << s.boxes[1].text;
  EXPECT_EQ(s.boxes[1].text.find("APInv"), std::string::npos) << s.boxes[1].text;
  EXPECT_EQ(PendingRows(), "5001/1/100000") << "B's hand check stays; nothing of this station's selection";
  APINV.clear();
  API.InvoiceID = 1;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  EXPECT_EQ(API.PendingHandCheck.clipped(), "5001");
  EXPECT_EQ(API.PendingPayments.units(), 100000);
}

// Select All asks its co-payee question for vendor 100; meanwhile station B records hand
// check 5001 on invoice 1. The run asks before it writes, finds the invoice changed since
// its list showed it, leaves B's hand check and tells the invoice by name (before: the
// question was asked inside the run's transaction; on the server B's payment row was deleted
// and the run's printed check written beside the invoice still naming 5001, the box saying
// nothing was written; on a company file B waited on the run's write lock and gave up).
TEST_F(PaySelectStationsTest, SelectAllAsksBeforeItWritesAndLeavesAnInvoicePaidAtAnotherStationMeanwhile) {
  HookedDriver s;
  RunWithAHandCheckAtTheCoPayeeQuestion(s, [&] {
    s.press("?PayAllButton")
        .answer("&No", "is currently set up to require co-payees on checks.")
        .answer("&OK", "left them as that station made them")
        .press("?Close")
        .answer("&OK", "This process is not complete until this payment is posted.");
  });
  ASSERT_EQ(s.boxes.size(), 3u);
  EXPECT_EQ(s.boxes[1].title, "Invoices Changed at Another Station");
  EXPECT_NE(s.boxes[1].text.find("Invoice INV-1 of vendor 100"), std::string::npos) << s.boxes[1].text;
  ExpectHandCheckAsBMadeIt();
}

// The single Select of invoice 1 asks its co-payee question for vendor 100; meanwhile
// station B records hand check 5001 on the invoice. The question is asked before the
// Select's write, so B writes at once; the Select then finds the invoice changed, writes
// nothing of its own and tells it by name (before: the question was asked inside the
// Select's transaction; on a company file B waited on its write lock and gave up, on the
// server the Select told "Record Changed at Another Station").
TEST_F(PaySelectStationsTest, TheSingleSelectAsksItsCoPayeeQuestionBeforeItWritesAndLeavesAnInvoicePaidMeanwhile) {
  HookedDriver s;
  RunWithAHandCheckAtTheCoPayeeQuestion(s, [&] {
    s.select_row("?Browse:1", "INV-1")
        .press("?PayInFullButton")
        .answer("&No", "in the amount of $1,000.00?")
        .answer("&OK", "was changed at another station since you chose it here")
        .press("?Close")
        .answer("&OK", "This process is not complete until this payment is posted.");
  });
  ASSERT_EQ(s.boxes.size(), 3u) << klv_test::Boxes(s.boxes);
  EXPECT_EQ(s.boxes[1].title, "Invoice Changed at Another Station");
  EXPECT_NE(s.boxes[1].text.find("Invoice INV-1 of vendor 100"), std::string::npos) << s.boxes[1].text;
  EXPECT_EQ(klv_test::BoxFault(s.boxes[1]), "") << s.boxes[1].text;
  ExpectHandCheckAsBMadeIt();
}

// The instant between a run's read of an invoice and its write, for each run: B's hand
// check written meanwhile stays whole and the invoice is told by name (before: Deselect All
// deleted B's payment row and left the invoice showing B's 1,000.00 pending with no row
// behind it; Select All wrote its printed check beside B's hand check).
TEST_F(PaySelectStationsTest, DeselectAllLeavesAnInvoiceAnotherStationWroteBetweenItsReadAndItsWrite) {
  Reopen();
  Undisputed();
  {
    // Selected here first by printed check: Deselect All has something to take back.
    klv::db::Transaction tx;
    ASSERT_EQ(tx.begin_all(5), 0);
    APINV.clear();
    API.InvoiceID = 1;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    klvap::PaySelection s;
    klvap::SelectInvoiceForPayment(s);
    ASSERT_EQ(tx.commit(), 0);
  }
  ASSERT_EQ(PendingRows(), "/0/100000");
  RunBesideAHeldHandCheck([](klvap::PaySelection& s) { klvap::PayDeselectAll(s); }, "Deselect All");
}

TEST_F(PaySelectStationsTest, SelectAllLeavesAnInvoiceAnotherStationWroteBetweenItsReadAndItsWrite) {
  Reopen();
  Undisputed();
  RunBesideAHeldHandCheck(
      [](klvap::PaySelection& s) {
        std::vector<std::string> skipped, warned;
        klvap::PaySelectAll(s, 0, 0, skipped, warned);
      },
      "Select All");
}

}  // namespace
