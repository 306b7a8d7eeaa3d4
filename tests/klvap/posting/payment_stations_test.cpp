// Pending payments beside another station (a process with a host name of its own): one
// deleted here after the other station changed it since it was read, and one the other
// station deletes while this station lists the payments for a check run. The delete is
// refused and the list not saved, and the clerk reads a titled sentence, never the data
// layer's code. Counted against the payment rows, with the ledger's invariants after. On
// the database server too (klvap_posting_processes).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/payments/UpdateAPInvPmt.hpp"
#include "platform/db/database.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"
#include "support/held_station.hpp"
#include "support/server_cut.hpp"

namespace {

using namespace posting_test;

// Answers "Confirm Delete" with its OK and every other box with its default button,
// keeping those.
struct DeletingDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    if (box.title == "Confirm Delete") return box.answers.front();
    boxes.push_back(box);
    const std::size_t at = static_cast<std::size_t>(box.default_button - 1);
    return at < box.answers.size() ? box.answers[at] : box.closed_answer;
  }
};

class PaymentStationsTest : public ::testing::Test {
 protected:
  // Invoice 1 of vendor 100 posted, with a pending payment of $500.00 not yet printed, as
  // the payment list leaves it for a check run.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakePaymentsCompany(root));
    PrintedPayment(1, "1001", 50000);
    APINVPMT.clear();
    ASSERT_EQ(APINVPMT.set(), 0);
    while (APINVPMT.next() == 0)
      if (APIP.Posted == 2) payment = APIP.RecordID;
    ASSERT_NE(payment, 0);
    // Pending, as the payment list shows it before a check run prints it.
    APINVPMT.clear();
    APIP.RecordID = payment;
    ASSERT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
    APIP.Posted = 0;
    APIP.CheckNo = "";
    ASSERT_EQ(APINVPMT.put(), 0);
    close_company();
  }
  void TearDown() override {
    if (!company_is_open()) Reopen();
    ExpectBooksAgree();
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Reopen() {
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
    USERID = "ADM";
  }
  // The payment's check number as stored ("(gone)" when it is not on file).
  std::string CheckOfPayment() const {
    APINVPMT.clear();
    APIP.RecordID = payment;
    return APINVPMT.get(APINVPMT.KeyRecordID) == 0 ? APIP.CheckNo.clipped() : "(gone)";
  }
  // The payment rows on file.
  static long Payments() {
    long rows = 0;
    APINVPMT.clear();
    EXPECT_EQ(APINVPMT.set(), 0);
    while (APINVPMT.next() == 0) ++rows;
    return rows;
  }

  fs::path root;
  klv::rt::Long payment = 0;
};

// This station has the payment read (as the payment list leaves it) when station B changes
// its check number; the delete here is refused in a titled sentence and deletes nothing.
TEST_F(PaymentStationsTest, ADeleteOfAPaymentChangedAtAnotherStationIsRefusedInASentence) {
  klv_test::AnsweringStation b =
      klv_test::StartAnsweringStation("STATION-B", root, [this](const std::function<void()>& hold) {
        Reopen();
        hold();
        APINVPMT.clear();
        APIP.RecordID = payment;
        if (APINVPMT.get(APINVPMT.KeyRecordID) != 0) return std::string("not read");
        APIP.CheckNo = "1002";
        const int rc = APINVPMT.put();
        close_company();
        return std::to_string(rc);
      });
  b.WaitHeld();
  Reopen();
  APINVPMT.clear();
  APIP.RecordID = payment;
  ASSERT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
  b.Go();
  EXPECT_EQ(b.End(), "0");
  DeletingDriver s;
  GLOBALREQUEST = klvdata::DeleteRecord;
  klvap::UpdateAPInvPmt();
  EXPECT_EQ(GLOBALRESPONSE, klvdata::RequestCancelled);
  ASSERT_EQ(s.boxes.size(), 1u) << klv_test::Boxes(s.boxes);
  const klv::ui::MessageBox& box = s.boxes.front();
  EXPECT_EQ(box.title, "Record Changed at Another Station") << klv_test::Boxes(s.boxes);
  EXPECT_EQ(klv_test::BoxFault(box), "") << klv_test::Boxes(s.boxes);
  EXPECT_EQ(box.text.find('('), std::string::npos) << box.text;
  EXPECT_EQ(CheckOfPayment(), "1002") << "the other station's change is kept, nothing deleted";
  EXPECT_EQ(Payments(), 1);
}

// Station B deletes the pending payment (with what it had added to the invoice's pending
// figures) in its open transaction while this station lists the payments for a check run.
// On the server the list read the payment before B committed, and marking it finds it gone:
// "Check List Not Saved" in a titled sentence. On a company file the list waits for B's
// write and reads no payment: nothing to tell.
TEST_F(PaymentStationsTest, AListingWhosePaymentIsDeletedAtAnotherStationIsToldInASentence) {
  klv_test::AnsweringStation b =
      klv_test::StartAnsweringStation("STATION-B", root, [this](const std::function<void()>& hold) {
        Reopen();
        klv::db::Transaction tx;
        if (tx.begin_all(30) != 0) return std::string("no transaction");
        APINVPMT.clear();
        APIP.RecordID = payment;
        if (APINVPMT.get(APINVPMT.KeyRecordID) != 0 || APINVPMT.remove() != 0) return std::string("not deleted");
        APINV.clear();
        API.InvoiceID = 1;
        if (APINV.get(APINV.KeyInvoiceID) != 0) return std::string("no invoice");
        API.PendingPayments.set_units(API.PendingPayments.units() - 50000);
        if (APINV.put() != 0) return std::string("invoice not saved");
        APDETAIL.clear();
        APD.InvoiceID = 1;
        if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) != 0 || APDETAIL.next() != 0)
          return std::string("no line");
        APD.PendingPayments.set_units(APD.PendingPayments.units() - 50000);
        if (APDETAIL.put() != 0) return std::string("line not saved");
        hold();
        const int rc = tx.commit();
        close_company();
        return std::to_string(rc);
      });
  b.WaitHeld();
  Reopen();
  const bool server = klv::db::is_server_path(klv::db::Database::path());
  // B commits a second after the listing began: on the server the listing waits for the
  // payment's row by then, on a company file for B's write.
  std::thread go([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    b.Go();
  });
  klv_test::KeepBoxes s;
  klvap::checks::BuildCheckRunQueue();
  go.join();
  EXPECT_EQ(b.End(), "0");
  if (server) {
    ASSERT_EQ(s.boxes.size(), 1u) << klv_test::Boxes(s.boxes);
    const klv::ui::MessageBox& box = s.boxes.front();
    EXPECT_EQ(box.title, "Check List Not Saved") << klv_test::Boxes(s.boxes);
    EXPECT_EQ(klv_test::BoxFault(box), "") << klv_test::Boxes(s.boxes);
    EXPECT_EQ(box.text.find('('), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("Another station posted or deleted this record"), std::string::npos) << box.text;
  } else {
    EXPECT_EQ(klv_test::Boxes(s.boxes), "");
    EXPECT_EQ(klvap::checks::AvailableQueue.records(), 0);
  }
  klvap::checks::ReleaseRunMarks();
  EXPECT_EQ(CheckOfPayment(), "(gone)");
  EXPECT_EQ(Payments(), 0);
}

}  // namespace
