// Two stations (processes with host names of their own) and the deactivation of vendors:
// one station's clerk has tagged the vendors, the other posts an invoice of one of them
// before the clerk presses "Deactivate Tagged Vendors", or adds a vendor while the clerk
// is at the notes question, or both deactivate the same vendors at once. A vendor with
// activity by now is named and nothing is deactivated; the other station's write is not held up by
// the question; each vendor gets one note. Counted against the vendor
// and note rows afterwards; the ledger's invariants hold. On the database server too
// (klvap_vendor_writes).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "../posting/posting_fixture.hpp"
#include "klvap/vendors/DeactivateVendors.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/held_station.hpp"

namespace vendors_deactivate_stations_test {
namespace {

using namespace posting_test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

class DeactivateStationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvdeactivateXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
    for (klv::rt::ULong v : {100u, 200u, 300u}) {
      APVENDOR.clear();
      APV.VendorID = v;
      must(APVENDOR.get(APVENDOR.KeyVendorID), "vendor");
      APV.Active = 1;
      must(APVENDOR.put(), "vendor");
    }
  }
  void TearDown() override {
    ExpectBooksAgree();
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  static void Notes(int how) {
    SYSTEMS.clear();
    must(SYSTEMS.set(), "systems");
    must(SYSTEMS.next(), "systems");
    SYS.VendorChangeNotes = static_cast<klv::rt::Byte>(how);
    must(SYSTEMS.put(), "systems");
  }

  // Starts the station `name`: it opens the company and runs `work`, which calls `hold`
  // where it is to wait for the word; `End` answers what `work` answered.
  klv_test::AnsweringStation Start(const std::string& name, const klv_test::AnsweringWork& work) {
    return klv_test::StartAnsweringStation(name, root, [&](const std::function<void()>& hold) {
      Reopen();
      std::string said = work(hold);
      close_company();
      return said;
    });
  }
  // Station B posts batch 7 while station `a` holds at its window; then `a` goes on to its
  // end, and the company is open again here.
  void PostWhileHeld(klv_test::AnsweringStation& a) {
    a.WaitHeld();
    klv_test::AnsweringStation b = Start("STATION-B", [](const std::function<void()>& hold) {
      hold();
      return std::to_string(Post({7}));
    });
    b.WaitHeld();
    b.Go();
    EXPECT_EQ(b.End(), "99");  // posted
    a.Go();
    EXPECT_EQ(a.End(), "done");
    Reopen();
  }
  // Batch 7 with the unposted invoice `id` of `vendor` for `amount`.
  static void InvoiceInBatch(klv::rt::ULong id, klv::rt::ULong vendor, Cents amount) {
    AddBatch(7);
    Invoice inv;
    inv.id = id;
    inv.vendor = vendor;
    inv.lines = {Line{.amount = amount}};
    AddInvoice(7, inv);
  }
  void Reopen() {
    open_company(root / "co");
    klv::rt::fix_clock(kToday, 1);
    USERID = "ADM";
  }

  static bool Active(klv::rt::ULong id) {
    APVENDOR.clear();
    APV.VendorID = id;
    return APVENDOR.get(APVENDOR.KeyVendorID) == 0 && APV.Active != 0;
  }
  // The vendors the notes name, in file order.
  static std::multiset<klv::rt::ULong> NotedVendors() {
    std::multiset<klv::rt::ULong> noted;
    NOTES.clear();
    EXPECT_EQ(NOTES.set(), 0);
    while (NOTES.next() == 0) noted.insert(NOTE.VendorID);
    return noted;
  }

  fs::path root;
};

// The clerk tags every vendor listed (three counted); before "Deactivate Tagged Vendors"
// another station posts an invoice of vendor 100. Nothing is deactivated and no note
// written: the clerk is told which vendor has activity by now, and the window stays open on
// the list made again, without it and without tags.
TEST_F(DeactivateStationsTest, AVendorWithActivityPostedMeanwhileDeactivatesNothingAndIsNamed) {
  Notes(1);
  InvoiceInBatch(5001, 100, 4200);
  close_company();
  klv_test::AnsweringStation a = Start("STATION-A", [](const std::function<void()>& hold) {
    ScriptDriver script;
    script.then([](Window& w) { EXPECT_EQ(w.control("?List").row_count(), 3); })
        .press("?TagAllButton")
        .then([&](Window&) { hold(); })
        .press("?DeactivateButton")
        .answer("OK", "You tagged 3 vendors to deactivate, and 1 of them has had invoice activity since the list "
                      "was made:|(100) Vendor 100|Nothing was deactivated.  The list now shows the vendors as they "
                      "are: tag them again to deactivate them.")
        .then([](Window& w) { EXPECT_EQ(w.control("?List").row_count(), 2); })
        .press("?DeactivateButton")
        .answer("OK", "No vendors have been tagged.")
        .press("?Close");
    klvap::DeactivateVendors();
    script.verify_done();
    return std::string("done");
  });
  PostWhileHeld(a);
  for (klv::rt::ULong v : {100u, 200u, 300u}) EXPECT_TRUE(Active(v)) << v;
  EXPECT_TRUE(NotedVendors().empty());
  APINV.clear();
  API.InvoiceID = 5001;
  EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0);  // the invoice is posted
}

// The one vendor tagged has an invoice posted at another station meanwhile: nothing is
// deactivated, the clerk is told, and the window stays open on the list made again.
TEST_F(DeactivateStationsTest, WhenEveryTaggedVendorHasActivityNothingIsDeactivated) {
  Notes(1);
  InvoiceInBatch(5002, 300, 1500);
  close_company();
  klv_test::AnsweringStation a = Start("STATION-A", [](const std::function<void()>& hold) {
    ScriptDriver script;
    script.click("?List", klv::ui::Key::MouseLeft, 3, 1)  // Vendor 300's tag
        .then([&](Window&) { hold(); })
        .press("?DeactivateButton")
        .answer("OK", "You tagged 1 vendor to deactivate, and it has had invoice activity since the list was made:|"
                      "(300) Vendor 300|Nothing was deactivated.  The list now shows the vendors as they are: tag "
                      "them again to deactivate them.")
        .then([](Window& w) {
          ASSERT_EQ(w.control("?List").row_count(), 2);
          EXPECT_EQ(klv::rt::clip(w.control("?List").cell(2, 3)), "Vendor 200");
        })
        .press("?Close");
    klvap::DeactivateVendors();
    script.verify_done();
    return std::string("done");
  });
  PostWhileHeld(a);
  for (klv::rt::ULong v : {100u, 200u, 300u}) EXPECT_TRUE(Active(v)) << v;
  EXPECT_TRUE(NotedVendors().empty());
}

// Two clerks tag every vendor and press "Deactivate Tagged Vendors" at the same moment:
// each vendor is deactivated once, with one note.
TEST_F(DeactivateStationsTest, TwoStationsDeactivatingTheSameVendorsWriteOneNoteEach) {
  Notes(1);
  close_company();
  const auto deactivate_all = [](const std::function<void()>& hold) {
    ScriptDriver script;
    script.press("?TagAllButton")
        .then([&](Window&) { hold(); })
        .press("?DeactivateButton")
        .answer("OK", "Vendors have been deactivated.");
    klvap::DeactivateVendors();
    script.verify_done();
    return std::string("done");
  };
  klv_test::AnsweringStation a = Start("STATION-A", deactivate_all);
  klv_test::AnsweringStation b = Start("STATION-B", deactivate_all);
  klv_test::GoTogether(a, b);
  EXPECT_EQ(a.End(), "done");
  EXPECT_EQ(b.End(), "done");
  Reopen();
  for (klv::rt::ULong v : {100u, 200u, 300u}) EXPECT_FALSE(Active(v)) << v;
  EXPECT_EQ(NotedVendors(), (std::multiset<klv::rt::ULong>{100, 200, 300}));
}

// The clerk is at the notes question while another station adds a vendor: the vendor is
// saved at once, and the deactivation follows the answer.
TEST_F(DeactivateStationsTest, AnotherStationSavesWhileTheClerkIsAtTheNotesQuestion) {
  Notes(2);
  close_company();
  klv_test::AnsweringStation a = Start("STATION-A", [](const std::function<void()>& hold) {
    ScriptDriver script;
    script.click("?List", klv::ui::Key::MouseLeft, 3, 1)  // Vendor 300's tag
        .press("?DeactivateButton")
        .then([&](Window&) { hold(); })
        .answer("&Yes", "Add a note describing the change to this Vendor?")
        .answer("OK", "Vendor has been deactivated.");
    klvap::DeactivateVendors();
    script.verify_done();
    return std::string("done");
  });
  a.WaitHeld();  // at the question
  klv_test::AnsweringStation b = Start("STATION-B", [](const std::function<void()>& hold) {
    hold();
    klv::db::Transaction tx;
    if (const int rc = tx.begin(5, {&APVENDOR}); rc != 0) return "not had " + std::to_string(rc);
    APVENDOR.clear();
    APV.VendorID = 400;
    APV.VendorName = "Vendor 400";
    APV.Active = 1;
    if (APVENDOR.add() != 0 || tx.commit() != 0) return std::string("not saved");
    return std::string("saved");
  });
  b.WaitHeld();
  b.Go();
  EXPECT_EQ(b.End(), "saved");
  a.Go();
  EXPECT_EQ(a.End(), "done");
  Reopen();
  EXPECT_TRUE(Active(400));
  EXPECT_TRUE(Active(100));
  EXPECT_FALSE(Active(300));
  EXPECT_EQ(NotedVendors(), (std::multiset<klv::rt::ULong>{300}));
}

}  // namespace
}  // namespace vendors_deactivate_stations_test
