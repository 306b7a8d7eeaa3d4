// The vendor form's data integrity: OK writes everything in one transaction, a new
// vendor's id is held for it while it is added, and a vendor with history is not deleted.
#include "klvap/vendors/UpdateAPVendor.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvdata/files/CMMASTER.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/PHONE.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/database.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_Integrity_test {

namespace {

using namespace v2test;
using klv::abc::Level;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using Rows = std::vector<std::string>;

class UpdateAPVendorIntegrityTest : public FormTest {};

int run(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPVendor();
  return GLOBALRESPONSE;
}

int phones_of(unsigned long vendor) {
  int n = 0;
  PHONE.set();
  while (PHONE.next() == 0)
    if (PHO.VendorID == vendor) ++n;
  return n;
}

TEST_F(UpdateAPVendorIntegrityTest, ASaveThatFailsAtTheVendorsWriteLeavesNothingWritten) {
  edit_systems([](auto& s) { s.VendorChangeNotes = 1; });
  add_vendor(7, "Acme");
  add_invoice(1, 7, "O");
  CMMASTER.clear();
  CMM.EntityType = "V";
  CMM.EntityID = 7;
  CMM.Name = "Acme";
  ASSERT_EQ(CMMASTER.add(), 0);
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 2)
      .tick("?APV:HoldPayment")
      .choose("?CURRENTTAB", 1)
      .type("?APV:City", "Boise")
      .then([](Window&) {
        // Another station changes the vendor meanwhile: the form's write (the save's last)
        // is refused after the hold, the note and the contact-manager row were written.
        APVENDORALIAS.clear();
        APVA.VendorID = 7;
        ASSERT_EQ(APVENDORALIAS.get(APVENDORALIAS.KeyVendorID), 0);
        APVA.Phone = "555-0100";
        ASSERT_EQ(APVENDORALIAS.put(), 0);
      })
      .press("?OK")
      .then([](Window&) { EXPECT_FALSE(klv::db::in_transaction()) << "no message while the save holds the lock"; })
      .answer("&OK", "This record was changed by another station.")
      .press("?Cancel");
  EXPECT_EQ(run(ChangeRecord), RequestCancelled);
  script.verify_done();
  APINV.clear();
  API.InvoiceID = 1;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  EXPECT_EQ(API.HoldPayment, 0);
  EXPECT_TRUE(notes_of(7).empty());
  CMMASTER.clear();
  CMM.EntityType = "V";
  CMM.EntityID = 7;
  ASSERT_EQ(CMMASTER.get(CMMASTER.KeyEntityID), 0);
  EXPECT_EQ(klv::rt::clip(CMM.City), "");
  ASSERT_TRUE(read_vendor(7));
  EXPECT_EQ(klv::rt::clip(APV.Phone), "555-0100");
  EXPECT_EQ(APV.HoldPayment, 0);
  EXPECT_EQ(klv::rt::clip(APV.City), "");
}

// Another station adding a vendor, step by step, on a connection of its own.
class Station {
 public:
  Station() : t_([this] { work(); }) {}
  ~Station() {
    step(Step::End);
    t_.join();
  }
  // Primes a new vendor (its id is held for it) and adds a phone under it.
  unsigned long prime() {
    step(Step::Prime);
    return id_;
  }
  // Saves the vendor under its id.
  bool save() {
    step(Step::Save);
    return saved_;
  }

 private:
  enum class Step { None, Prime, Save, End };
  void step(Step s) {
    std::unique_lock lock(m_);
    todo_ = s;
    cv_.notify_all();
    cv_.wait(lock, [&] { return todo_ == Step::None || s == Step::End; });
  }
  void work() {
    for (;;) {
      std::unique_lock lock(m_);
      cv_.wait(lock, [&] { return todo_ != Step::None; });
      const Step s = todo_;
      if (s == Step::End) break;
      auto& m = klv::abc::access(APVENDOR);
      if (s == Step::Prime) {
        APVENDOR.clear();
        if (m.TryPrimeRecord() == Level::Benign) {
          id_ = APV.VendorID;
          APV.VendorName = "Station A's vendor";
          PHONE.clear();
          PHO.VendorID = APV.VendorID;
          PHO.Number = "555-0199";
          EXPECT_EQ(PHONE.add(), 0);
        }
      } else {
        saved_ = m.TryInsert() == Level::Benign;
      }
      todo_ = Step::None;
      cv_.notify_all();
    }
    klv::db::release_thread();
  }
  std::mutex m_;
  std::condition_variable cv_;
  Step todo_ = Step::None;
  unsigned long id_ = 0;
  bool saved_ = false;
  std::thread t_;
};

TEST_F(UpdateAPVendorIntegrityTest, TwoStationsAddingVendorsKeepTheirNumbersAndRowsApart) {
  add_vendor(1, "One");
  add_vendor(3, "Three");
  Station a;
  const unsigned long a_id = a.prime();
  EXPECT_EQ(a_id, 4u);
  // Station A's number is neither primed here nor offered; the free id 2 is held for this
  // form as soon as it is chosen, and the phone list shows nothing of station A's.
  ScriptDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(pick_rows(w), (Rows{"2", "5", "Higher"}));
        EXPECT_EQ(w.control("?LIST:1").row_count(), 0);
      })
      .then([](Window&) {
        // The next station to prime is given neither A's number nor the one chosen here.
        std::thread t([] {
          Station c;
          EXPECT_EQ(c.prime(), 5u);
        });
        t.join();
      })
      .type("?APV:VENDORNAME", "Bolt")
      .press("?OK")
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  ASSERT_TRUE(a.save());
  ASSERT_TRUE(read_vendor(2));
  EXPECT_EQ(klv::rt::clip(APV.VendorName), "Bolt");
  ASSERT_TRUE(read_vendor(a_id));
  EXPECT_EQ(klv::rt::clip(APV.VendorName), "Station A's vendor");
  EXPECT_EQ(phones_of(a_id), 1);
  EXPECT_EQ(phones_of(2), 0);
  // Saved and cancelled, nothing stays held but the number of the station that neither
  // saved nor cancelled (5, until its process is gone).
  std::vector<std::int64_t> held;
  for (const auto& r : klv::db::reservations()) held.push_back(r.reservation.number);
  EXPECT_EQ(held, (std::vector<std::int64_t>{5}));
}

TEST_F(UpdateAPVendorIntegrityTest, AnIdHeldElsewhereCannotBeChosen) {
  add_vendor(1, "One");
  add_vendor(4, "Four");
  Station a;
  ScriptDriver script;
  script.then([](Window& w) { EXPECT_EQ(pick_rows(w), (Rows{"2", "3", "5", "Higher"})); })
      .then([&a](Window&) { EXPECT_EQ(a.prime(), 5u); })  // after the list was shown
      .choose("?VENDORPICKLIST", "5")
      .answer("&OK", "Vendor ID 5 is already on file or being added at another station.")
      .type("?APV:VENDORNAME", "Bolt")
      .press("?OK")
      .press("?Cancel");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  script.verify_done();
  EXPECT_TRUE(read_vendor(2));
  EXPECT_FALSE(read_vendor(5));
}

TEST_F(UpdateAPVendorIntegrityTest, DeletingAVendorWithInvoicesIsRefused) {
  add_vendor(7, "Acme");
  add_invoice(1, 7, "P");
  PHONE.clear();
  PHO.VendorID = 7;
  ASSERT_EQ(PHONE.add(), 0);
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.answer("&OK", "Vendor 7 (Acme) cannot be deleted: it has a posted invoice.|A vendor with history is kept for "
                       "it; clear the vendor's Active box to stop using it.");
  EXPECT_NE(run(DeleteRecord), RequestCompleted);
  script.verify_done();
  EXPECT_EQ(script.messages().at(0).title, "Referential Integrity Delete Error");
  EXPECT_TRUE(read_vendor(7));
  EXPECT_EQ(phones_of(7), 1);
}

TEST_F(UpdateAPVendorIntegrityTest, ADeletedVendorTakesItsAttachmentsAndTheirFilesAlong) {
  add_vendor(7, "Acme");
  add_vendor(8, "Bolt");
  std::vector<std::string> folders;
  for (klv::rt::ULong owner : {7u, 8u}) {
    IMAGES.clear();
    IMG.Type = "APVendor";
    IMG.NumericID = owner;
    ASSERT_EQ(IMAGES.add(), 0);
    folders.push_back(klvmisc::AttachmentFolder(IMG.RecordID));
    std::filesystem::create_directories(folders.back());
    std::ofstream(folders.back() + "/scan.pdf") << "%PDF";
  }
  ScriptDriver script;
  script.select_row("?BROWSE:1", "Acme")
      .press("?DELETE:2")
      .answer("&Yes", "Are you sure you want to delete the highlighted vendor?")
      .press("?CLOSE");
  klvap::BrowseAPVendor();
  script.verify_done();
  EXPECT_FALSE(read_vendor(7));
  EXPECT_EQ(IMAGES.records(), 1);
  EXPECT_FALSE(std::filesystem::exists(folders[0]));
  EXPECT_TRUE(std::filesystem::exists(folders[1]));
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_Integrity_test
