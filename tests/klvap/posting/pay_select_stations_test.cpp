// "Invoice Payment Selection" beside another station (a process with a host name of its
// own): the clerk here chose an invoice and is answering its question when the other
// station selects the same invoice by hand check. The selection here writes nothing of
// its own, keeps the other station's payment and tells the clerk in a titled sentence;
// the raw payment rows and the ledger's invariants after. On the database server too
// (klvap_posting_processes).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "klvap/payments/APPaySelect.hpp"
#include "klvap/payments/PaySelectList.hpp"
#include "klvap/shared/PaySelectModule.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"
#include "support/held_station.hpp"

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

}  // namespace
