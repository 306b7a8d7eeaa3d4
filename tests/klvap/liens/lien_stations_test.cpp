// Lien waivers beside another station (processes with host names of their own): the bulk
// delete held at its question while another station signs a waiver it counted, and a
// waiver from a previous payment chosen from a list read before another station made one
// for the same check. Counted against the stored waiver rows, with the ledger's invariants
// after each. On the database server too (klvap_lien_writes).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../posting/posting_fixture.hpp"
#include "klvap/liens/LimitLienDelete.hpp"
#include "klvap/liens/LookupAPLien.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "liens_fixture.hpp"
#include "support/held_box.hpp"
#include "support/held_station.hpp"

namespace lientest {
namespace {

using klv::rt::date;
using klv::ui::Window;

class LienStationsTest : public LienTest {
 protected:
  void TearDown() override {
    if (!company_is_open()) Reopen();
    posting_test::ExpectBooksAgree();
    LienTest::TearDown();
  }
  void Reopen() {
    open_company(root / "co");
    USERID = "ADM";
  }
  // The station `name`: it opens the company and runs `work`, which calls `hold` where it
  // is to wait for the test's go.
  klv_test::AnsweringStation Start(const std::string& name, const klv_test::AnsweringWork& work) {
    return klv_test::StartAnsweringStation(name, root, [this, work](const std::function<void()>& hold) {
      Reopen();
      std::string said = work(hold);
      close_company();
      return said;
    });
  }
  // The waivers on file, counted from the rows: all of them, and those of check `check`.
  static long Waivers(const std::string& check = {}) {
    long n = 0;
    APLIEN.clear();
    EXPECT_EQ(APLIEN.set(), 0);
    while (APLIEN.next() == 0)
      if (check.empty() || clip(APLW.CheckNumber) == check) ++n;
    return n;
  }
};

// The clerk is asked about 2 waivers of earlier runs, 1 of them signed; before the answer
// another station records the other one signed. Nothing is deleted and the clerk is told
// what changed; asked again, the clerk sees the new count and deletes both.
TEST_F(LienStationsTest, ABulkDeleteHeldAtItsQuestionDeletesNothingOnceAWaiverWasSignedMeanwhile) {
  waiver({.vendor = 1, .check = "0801", .signed_on = date(2, 10, 2026), .run = 0});
  const klv::rt::ULong unsigned_one = waiver({.vendor = 2, .check = "0802", .run = 0});
  waiver({.vendor = 1, .check = "1001", .run = 1});  // the latest run's: never among them
  close_company();
  klv_test::AnsweringStation a = Start("STATION-A", [](const std::function<void()>& hold) {
    klv_test::HeldAtBox script("Are you sure you want to delete lien waiver records", hold);
    script.expect_window("Delete Lien Waivers")
        .press("?Proceed")
        .answer("&Yes", "Are you sure you want to delete lien waiver records from previous check runs?|"
                        "2 waivers will be deleted, 1 of them signed.")
        .answer("OK", "The lien waivers to delete changed at another station since you were asked: you were asked "
                      "to delete 2 waivers, 1 of them signed, and there are now 2 waivers, 2 of them signed. Nothing "
                      "was deleted.|Delete again to delete them as they are now.")
        .then([](Window&) { EXPECT_EQ(Waivers(), 3); })
        .press("?Proceed")
        .answer("&Yes", "|2 waivers will be deleted, 2 of them signed.")
        .answer("OK", "The program has deleted 2 Lien Waivers.");
    klvap::LimitLienDelete();
    script.verify_done();
    return std::string("done");
  });
  a.WaitHeld();
  klv_test::AnsweringStation b = Start("STATION-B", [unsigned_one](const std::function<void()>& hold) {
    hold();
    if (!read(unsigned_one)) return std::string("not found");
    APLW.DateSigned = date(3, 1, 2026);
    return std::string(APLIEN.put() == 0 ? "signed" : "not signed");
  });
  b.WaitHeld();
  b.Go();
  EXPECT_EQ(b.End(), "signed");
  a.Go();
  EXPECT_EQ(a.End(), "done");
  Reopen();
  EXPECT_EQ(Waivers(), 1);
  EXPECT_EQ(Waivers("1001"), 1);
}

// Both stations list the previous payments (check 2001 without a waiver); station B makes
// the waiver of check 2001 while station A's list is open. A's choice of the same row makes
// no second waiver and says so; the check has one waiver.
TEST_F(LienStationsTest, AWaiverFromAPreviousPaymentIsNotMadeTwiceForOneCheck) {
  klv::rt::fix_clock(date(6, 15, 2026), 0);
  APINV.clear();
  API.InvoiceID = 1;
  API.VendorID = 1;
  API.InvoiceNo = "INV1";
  API.InvoiceDate = date(11, 10, 2025);
  API.JobID = "J100";
  API.Posted = 1;  // paid in full by check 2001 last year
  API.ApprovedAmount = std::string_view("500.00");
  API.Payments = std::string_view("500.00");
  API.PayStatusFlag = "P";
  ASSERT_EQ(APINV.add(), 0) << APINV.error();
  APINVPMT.clear();
  APIP.VendorID = 1;
  APIP.InvoiceID = 1;
  APIP.PaidDate = date(12, 20, 2025);
  APIP.CheckNo = "2001";
  APIP.JobID = "J100";
  APIP.Posted = 1;
  APIP.AmountPaid = std::string_view("500.00");
  ASSERT_EQ(APINVPMT.add(), 0) << APINVPMT.error();
  close_company();
  const auto choose = [](const std::function<void()>& hold, const std::string& told) {
    klv::rt::fix_clock(date(6, 15, 2026), 0);
    BoxDriver script;
    script.expect_window("Create a Lien Waiver from a Previous Payment")
        .then([&](Window& w) {
          EXPECT_EQ(w.control("?PaymentList").row_count(), 1);
          hold();
        })
        .double_click("?PaymentList", 1);
    if (!told.empty())
      script.answer("OK", told).expect_window("Create a Lien Waiver from a Previous Payment").press("?Close");
    klvap::LookupAPLien();
    script.verify_done();
    return std::to_string(script.boxes.size());
  };
  klv_test::AnsweringStation a = Start("STATION-A", [&](const std::function<void()>& hold) {
    return choose(hold, "A lien waiver for check 2001 was made at another station since the list was read.|"
                        "No second waiver was made.");
  });
  a.WaitHeld();
  klv_test::AnsweringStation b = Start("STATION-B", [&](const std::function<void()>& hold) { return choose(hold, ""); });
  b.WaitHeld();
  b.Go();
  EXPECT_EQ(b.End(), "0");
  a.Go();
  EXPECT_EQ(a.End(), "1");
  Reopen();
  klv::rt::release_clock();
  EXPECT_EQ(Waivers("2001"), 1);
  EXPECT_EQ(Waivers(), 1);
}

}  // namespace
}  // namespace lientest
