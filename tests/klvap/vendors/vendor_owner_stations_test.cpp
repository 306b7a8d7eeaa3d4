// Two stations (processes with host names of their own) and what the vendor form adds to
// a vendor outside its save: vendor 400 is open on the form here while the other station
// deletes it as the vendor list's Delete does, or holds that delete uncommitted; a file then
// attached or a note then added is not written (no row that no vendor shows, no stored copy), and the clerk is told. Counted
// against the raw rows of every station's view; the ledger's invariants hold. On the
// database server too (klvap_vendor_writes).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/abc/relation_manager.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "../held_attachment_add.hpp"
#include "support/held_station.hpp"
#include "support/orphans.hpp"
#include "support/own_connection.hpp"

namespace vendors_owner_stations_test {
namespace {

using namespace posting_test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

bool read_vendor(klv::rt::ULong id) {
  APVENDOR.clear();
  APV.VendorID = id;
  return APVENDOR.get(APVENDOR.KeyVendorID) == 0;
}

// An active vendor with nothing on the books, which the list may delete.
void add_vendor(klv::rt::ULong id, const char* name) {
  APVENDOR.clear();
  APV.VendorID = id;
  APV.VendorName = name;
  APV.Active = 1;
  APV.Type = "V";
  must(APVENDOR.add(), "vendor");
}

class VendorOwnerStationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvvendorownerXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
    USERFILE.clear();
    USR.UserID = "ADM";
    must(USERFILE.get(USERFILE.KeyUserID), "user");
    USR.MayChangeVendors = 1;
    must(USERFILE.put(), "user");
    add_vendor(400, "Idle Supply");
  }
  void TearDown() override {
    ExpectBooksAgree();
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Reopen() {
    open_company(root / "co");
    USERID = "ADM";
  }
  // Station B: at the test's go (and once `first`, when given, answers true), deletes
  // vendor 400 as the vendor list's Delete does (the vendor form with the delete request),
  // and says 'd' when it is gone.
  klv_test::HeldStation DeletedElsewhere(const std::function<bool()>& first = {}) {
    close_company();
    klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this, first](const klv_test::StationPipes& p) {
      Reopen();
      p.Say('r');
      p.WaitGo();
      bool gone = false;
      if ((!first || first()) && read_vendor(400)) {
        GLOBALREQUEST = DeleteRecord;
        klvap::UpdateAPVendor();
        gone = !read_vendor(400);
      }
      p.Say(gone ? 'd' : 'x');
      close_company();
      return 0;
    });
    Reopen();
    EXPECT_EQ(b.Next(), 'r');
    return b;
  }

  // Station B: at the test's go deletes vendor 400 (the delete's lock taken first, its
  // cascade and the vendor removed), says 'a' and holds its transaction open until the next
  // go; says 'c' once committed.
  klv_test::HeldStation DeleteHeldElsewhere() {
    close_company();
    klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this](const klv_test::StationPipes& p) {
      Reopen();
      p.Say('r');
      p.WaitGo();
      klv::db::Transaction tx;
      if (tx.begin_all(5) != 0 || klvmisc::HoldVendorLock(400) > 0 || !read_vendor(400)) return 2;
      if (klv::abc::relate(APVENDOR).Delete(false) != klv::ui::Level::Benign) return 3;
      p.Say('a');
      p.WaitGo();
      const int rc = tx.commit();
      p.Say(rc == 0 ? 'c' : 'x');
      close_company();
      return rc == 0 ? 0 : 4;
    });
    Reopen();
    return b;
  }

  fs::path root;
};

// Vendor 400 is deleted at another station while its form is open here: a file dropped on
// its Attachments tab and a note added on its Notes tab are refused in words, and nothing
// of them is on file.
TEST_F(VendorOwnerStationsTest, NothingIsAddedToAVendorDeletedMeanwhile) {
  const std::string scan = (root / "w9.pdf").string();
  std::ofstream(scan) << "%PDF-1.4\n";
  klv_test::HeldStation b = DeletedElsewhere();
  const long images = posting_test::RawRowCount("IMAGES"), notes = posting_test::RawRowCount("NOTES");
  ASSERT_TRUE(read_vendor(400));
  ScriptDriver script;
  script
      .then([&b](Window&) {
        b.Go();
        EXPECT_EQ(b.Next(), 'd') << "the vendor was not deleted at the other station";
      })
      .choose("?CURRENTTAB", 9)
      .drop("?IMAGELIST", "~FILE", scan)
      .answer("&Yes", "Would you like to attach this file|to Vendor 400?")
      .answer("&OK", "Vendor 400 was deleted at another station while it was open here.|The file was not attached.  "
                     "Close the vendor.")
      .then([](Window& w) { EXPECT_EQ(w.control("?IMAGELIST").row_count(), 0); })
      .choose("?CURRENTTAB", 10)
      .press("?INSERT:4")
      .type("?NOTE:Note", "Sent the W-9 request again")
      .press("?OK")
      .answer("&OK", "Vendor 400 was deleted at another station while it was open here.|The note was not saved.  "
                     "Close the vendor.")
      .press("?Cancel")
      .press("?Cancel");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
  EXPECT_EQ(b.End(), 0);
  EXPECT_EQ(posting_test::RawRowCount("IMAGES"), images);
  EXPECT_EQ(posting_test::RawRowCount("NOTES"), notes);
  EXPECT_FALSE(read_vendor(400));
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(klv::rt::clip(DATAPATH.str())) / "attachments", ec))
    EXPECT_NE(e.path().filename(), "w9.pdf") << e.path();  // no stored copy
}

// Station B deletes vendor 400 (the delete's lock taken first, its cascade and the vendor
// removed) and holds its transaction open while a file is dropped on the vendor's form here:
// the add waits for B's commit, then finds the vendor gone and writes nothing. (Before, on
// the server, it read the vendor still committed and added a row that no vendor shows.)
TEST_F(VendorOwnerStationsTest, AFileAttachedWhileTheVendorIsBeingDeletedIsNotWritten) {
  const std::string scan = (root / "w9.pdf").string();
  std::ofstream(scan) << "%PDF-1.4\n";
  klv_test::HeldStation b = DeleteHeldElsewhere();
  ASSERT_EQ(b.Next(), 'r');
  const long images = posting_test::RawRowCount("IMAGES");
  // The go given from a thread of its own, joined however the script ends.
  klv_test::LaterGo go;
  ASSERT_TRUE(read_vendor(400));
  ScriptDriver script;
  script
      .then([&](Window&) {
        b.Go();
        ASSERT_EQ(b.Next(), 'a');
        // B commits while the add waits for it.
        go.After(b, 1000);
      })
      .choose("?CURRENTTAB", 9)
      .drop("?IMAGELIST", "~FILE", scan)
      .answer("&Yes", "Would you like to attach this file|to Vendor 400?")
      .answer("&OK", "Vendor 400 was deleted at another station while it was open here.|The file was not attached.  "
                     "Close the vendor.")
      .press("?Cancel");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
  go.Join();
  EXPECT_EQ(b.Next(), 'c');
  EXPECT_EQ(b.End(), 0);
  EXPECT_EQ(posting_test::RawRowCount("IMAGES"), images);
  EXPECT_FALSE(read_vendor(400));
}

// Vendor 400 has a W-9 on file; station B attaches a certificate to it (the vendor read
// again under its lock inside the add's transaction) and holds that transaction while the
// vendor list here deletes the vendor: the delete waits for B's commit and takes both
// attachments with the vendor, rows and stored files; vendor 401's stays. (Before, the list
// read the vendor's attachments before the delete's transaction and left the certificate's
// stored file in the store, kept for no row.)
TEST_F(VendorOwnerStationsTest, AFileAttachedAtAnotherStationAsTheListDeletesTheVendorGoesWithIt) {
  const std::string w9 = (root / "w9.pdf").string(), cert = (root / "cert.pdf").string(),
                    other = (root / "other.pdf").string();
  for (const auto& f : {w9, cert, other}) std::ofstream(f) << "%PDF-1.4\n";
  add_vendor(401, "Other Supply");
  const std::int64_t images = posting_test::RawRowCount("IMAGES");
  ASSERT_NE(klv_test::AddAttachment("APVendor", 400, w9), 0u);
  const unsigned long kept = klv_test::AddAttachment("APVendor", 401, other);
  ASSERT_NE(kept, 0u);
  klv_test::HeldStation b = klv_test::HeldAttachmentAdd(
      "station-b", [this] { Reopen(); }, [] { close_company(); },
      [] { return klvap::vendor_form::VendorStillOnFile(400, true, ""); }, "APVendor", 400, cert);
  ASSERT_EQ(b.Next(), 'r');
  klv_test::LaterGo commit;
  ScriptDriver script;
  script
      .then([&](Window&) {
        // The list is open when B adds; B commits while the delete waits for it.
        klv_test::AddHeldThenCommitted(b, commit, [&] {
          EXPECT_EQ(posting_test::RawRowCount("IMAGES"), images + 2);  // B's row not yet committed
          EXPECT_EQ(klv_test::StoredAttachments().size(), 3u);
        });
      })
      .select_row("?BROWSE:1", "Idle Supply")
      .press("?DELETE:2")
      .answer("&Yes", "Are you sure you want to delete the highlighted vendor?")
      .press("?CLOSE");
  klvap::BrowseAPVendor();
  script.verify_done();
  klv_test::ExpectAddCommitted(b, commit);
  EXPECT_FALSE(read_vendor(400));
  EXPECT_EQ(posting_test::RawRowCount("IMAGES"), images + 1);
  EXPECT_EQ(klv_test::StoredAttachments(), std::set<std::string>{std::to_string(kept)});
}

// Two files dropped on vendor 400's form here, a large scan first; station B watches the
// company's rows on a connection of its own and deletes the vendor, as the list's Delete
// does, the moment it sees them. The delete takes both files with the vendor, rows and
// stored copies: the copies are in the store before the rows are on file. (Before, they were
// copied after the rows had committed, and the delete could come in between: the second
// file's copy then landed in the store for no row.)
TEST_F(VendorOwnerStationsTest, AVendorDeletedTheMomentItsNewFilesAreOnFileTakesTheirStoredCopies) {
  const std::string scan = (root / "scan.pdf").string(), cert = (root / "cert.pdf").string();
  {
    std::ofstream big(scan, std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 96; ++i) big << block;  // a scan long enough to copy for a moment
  }
  std::ofstream(cert) << "%PDF-1.4\n";
  const std::int64_t images = posting_test::RawRowCount("IMAGES");
  // B deletes the vendor the moment its own connection sees a row of the new files.
  klv_test::HeldStation b = DeletedElsewhere([] {
    const std::unique_ptr<klv::db::Connection> own = klv_test::OwnConnection();
    if (!own) return false;
    klv::db::Statement& rows = own->prepare("SELECT COUNT(*) FROM \"IMAGES\" WHERE \"NumericID\" = ?1");
    for (int polls = 0; polls < 60000; ++polls) {
      rows.bind_int(1, 400);
      const std::int64_t n = rows.step() ? rows.column_int(0) : -1;
      rows.reset();
      if (n > 0) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  });
  ASSERT_TRUE(read_vendor(400));
  ScriptDriver script;
  script.then([&b](Window&) { b.Go(); })
      .choose("?CURRENTTAB", 9)
      .drop("?IMAGELIST", "~FILE", scan + "," + cert)
      .answer("&Yes", "Would you like to attach these files|to Vendor 400?")
      .press("?Cancel");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
  EXPECT_EQ(b.Next(), 'd');
  EXPECT_EQ(b.End(), 0);
  EXPECT_FALSE(read_vendor(400));
  EXPECT_EQ(posting_test::RawRowCount("IMAGES"), images);
  EXPECT_EQ(klv_test::StoredAttachments(), std::set<std::string>{});
}

// What describes a vendor, added on its form while another station deletes it: a phone
// number, a contact, an expiration and a remit-to address, each refused in words at its OK
// and none on file; nothing of vendor 400 is left, and a new vendor 400 shows none of
// them. (Before, each was saved under the deleted vendor with no word, and the next new
// vendor taking its number showed the contact and the insurance.)
TEST_F(VendorOwnerStationsTest, NothingDescribingAVendorIsSavedOnceAnotherStationDeletedIt) {
  struct Case {
    int tab;
    const char* add;
    const char* field;
    const char* text;
    const char* table;
    const char* not_saved;
  };
  const Case cases[] = {
      {1, "?INSERT:1", "?PHO:Number", "555-0100", "PHONE", "The phone number was not saved."},
      {1, "?INSERT:2", "?CON:FirstName", "Dana", "CONTACT", "The contact was not saved."},
      {4, "?INSERT:3", "?EXP:Document", "General liability", "EXPIRE", "The expiration was not saved."},
      {8, "?INSERT:5", "?ARS:Name", "Idle Supply Lockbox", "ARSHIPTO", "The remit-to address was not saved."},
  };
  klv_test::HeldStation b = DeletedElsewhere();
  std::vector<std::int64_t> before;
  for (const Case& c : cases) before.push_back(posting_test::RawRowCount(c.table));
  ASSERT_TRUE(read_vendor(400));
  ScriptDriver script;
  script.then([&b](Window&) {
    b.Go();
    EXPECT_EQ(b.Next(), 'd') << "the vendor was not deleted at the other station";
  });
  for (const Case& c : cases)
    script.choose("?CURRENTTAB", c.tab)
        .press(c.add)
        .type(c.field, c.text)
        .press("?OK")
        .answer("&OK", std::string("Vendor 400 was deleted at another station while it was open here.|") +
                           c.not_saved + "  Close the vendor.")
        .press("?Cancel");
  script.press("?Cancel");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
  EXPECT_EQ(b.End(), 0);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(posting_test::RawRowCount(cases[i].table), before[i]) << cases[i].table;
  klv_test::expect_no_orphans("after vendor 400's delete");
  // A new vendor under the same number starts with empty lists.
  add_vendor(400, "New Supply");
  ScriptDriver fresh;
  fresh.then([](Window& w) {
    for (const char* list : {"?LIST:1", "?LIST:2", "?LIST:3", "?LIST:4", "?LIST:5"})
      EXPECT_EQ(w.control(list).row_count(), 0) << list;
  });
  fresh.press("?Cancel");
  ASSERT_TRUE(read_vendor(400));
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  fresh.verify_done();
}

// Station B deletes vendor 400 and holds the delete uncommitted while a contact's OK here
// saves: the save waits for B's commit (the vendor's lock), then finds the vendor gone and
// writes nothing. (Before, on the server, it read the vendor still committed and saved the
// contact under a vendor no longer on file.)
TEST_F(VendorOwnerStationsTest, AContactSavedWhileTheVendorIsBeingDeletedWaitsAndIsNotWritten) {
  klv_test::HeldStation b = DeleteHeldElsewhere();
  ASSERT_EQ(b.Next(), 'r');
  const std::int64_t contacts = posting_test::RawRowCount("CONTACT");
  klv_test::LaterGo go;
  ASSERT_TRUE(read_vendor(400));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 1)
      .press("?INSERT:2")
      .type("?CON:FirstName", "Dana")
      .then([&](Window&) {
        b.Go();
        ASSERT_EQ(b.Next(), 'a');
        go.After(b, 1000);  // B commits while the save waits for it
      })
      .press("?OK")
      .answer("&OK", "Vendor 400 was deleted at another station while it was open here.|The contact was not saved.  "
                     "Close the vendor.")
      .press("?Cancel")
      .press("?Cancel");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
  go.Join();
  EXPECT_EQ(b.Next(), 'c');
  EXPECT_EQ(b.End(), 0);
  EXPECT_EQ(posting_test::RawRowCount("CONTACT"), contacts);
  EXPECT_FALSE(read_vendor(400));
  klv_test::expect_no_orphans("after vendor 400's delete");
}

}  // namespace
}  // namespace vendors_owner_stations_test
