// Two stations (processes with host names of their own) and what the purchase order forms
// add to an order outside their save: order P-300 is open on the form here while the other
// station deletes it as the order list's Delete does; a file then attached or a note then
// added is not written (no row that no order shows, no stored copy), and the clerk is told.
// And the other way round: a file attached at the other station while an order's delete
// here is on its way goes with the order, its row and its stored copy. Counted against the
// raw rows of every station's view; the ledger's invariants hold. On the database server
// too (klvap_purchasing_writes).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "../posting/posting_fixture.hpp"
#include "klvap/purchasing/DeletePOMaster.hpp"
#include "klvap/purchasing/PickPOMaster.hpp"
#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "klvap/purchasing/UpdatePOMasterCommitment.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/abc/relation_manager.hpp"
#include "po_fixture.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "../held_attachment_add.hpp"
#include "support/held_station.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_owner_stations_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;

bool read_order(klv::rt::Long id) {
  POMASTER.clear();
  POM.POID = id;
  return POMASTER.get(POMASTER.KeyPOID) == 0;
}

class OrderOwnerStationsTest : public POTest {
 protected:
  void TearDown() override {
    posting_test::ExpectBooksAgree();
    posting_test::ExpectCommittedIsOpenLines();
    POTest::TearDown();
  }
  void Reopen() {
    klvdata::open_company(root / "co");
    USERID = "TST";
  }
  // Station B: at the test's go, deletes order `id` as the order list's Delete does, and
  // says 'd' when it is gone.
  klv_test::HeldStation DeletedElsewhere(klv::rt::Long id) {
    klvdata::close_company();
    klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this, id](const klv_test::StationPipes& p) {
      Reopen();
      p.Say('r');
      p.WaitGo();
      const bool gone = read_order(id) &&
                        klvap::purchasing::DeleteOrder([] {
                          return klv::abc::relate(POMASTER).Delete(false) == klv::ui::Level::Benign;
                        }).empty() &&
                        !read_order(id);
      p.Say(gone ? 'd' : 'x');
      klvdata::close_company();
      return 0;
    });
    Reopen();
    EXPECT_EQ(b.Next(), 'r');
    return b;
  }
};

// The order is deleted at another station while the purchase order form, or the
// subcontract commitment form, shows it here: a file dropped on its Attachments tab and a
// note added on its Notes tab are refused in words, and nothing of them is on file.
TEST_F(OrderOwnerStationsTest, NothingIsAddedToAnOrderDeletedMeanwhile) {
  const std::string scan = (root / "quote.pdf").string();
  std::ofstream(scan) << "%PDF-1.4\n";
  struct Case {
    const char* form;
    void (*run)();
    klv::rt::Byte commitment;
  } cases[] = {{"purchase order", &klvap::UpdatePOMaster, 0},
               {"subcontract commitment", &klvap::UpdatePOMasterCommitment, 1}};
  klv::rt::Long id = 299;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    ++id;
    const std::string number = "P-" + std::to_string(id);
    po(id, number.c_str());
    POM.SubCommitment = c.commitment;
    add_po();
    klv_test::HeldStation b = DeletedElsewhere(id);
    const long images = posting_test::RawRowCount("IMAGES"), notes = posting_test::RawRowCount("NOTES");
    ASSERT_TRUE(read_order(id));
    const std::string gone = "Purchase order " + number + " was deleted at another station while it was open here.|";
    ScriptDriver script;
    script
        .then([&b](Window&) {
          b.Go();
          EXPECT_EQ(b.Next(), 'd') << "the order was not deleted at the other station";
        })
        .choose("?CurrentTab", "Attachments")
        .drop("?IMAGELIST", "~FILE", scan)
        .answer("&Yes", "Would you like to attach this file|to this Purchase Order?")
        .answer("&OK", gone + "The file was not attached.  Close the purchase order.")
        .then([](Window& w) { EXPECT_EQ(w.control("?IMAGELIST").row_count(), 0); })
        .choose("?CurrentTab", "Notes")
        .press("?INSERT")
        .type("?NOTE:Note", "Asked for the revised quote")
        .press("?OK")
        .answer("&OK", gone + "The note was not saved.  Close the purchase order.")
        .press("?Cancel")
        .press("?Cancel");
    GLOBALREQUEST = ChangeRecord;
    c.run();
    script.verify_done();
    EXPECT_EQ(b.End(), 0);
    EXPECT_EQ(posting_test::RawRowCount("IMAGES"), images);
    EXPECT_EQ(posting_test::RawRowCount("NOTES"), notes);
    EXPECT_FALSE(read_order(id));
  }
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(klv::rt::clip(DATAPATH.str())) / "attachments", ec))
    EXPECT_NE(e.path().filename(), "quote.pdf") << e.path();  // no stored copy
}

// Order P-300 has a quote on file; station B attaches a drawing to it (the order read again
// under its lock inside the add's transaction) and holds that transaction while the order
// is deleted here, by the order list's delete or the pick list's: the delete waits for B's
// commit and takes both attachments with the order, rows and stored files; order P-399's
// stays. (Before, the order list read the order's attachments before its transaction and
// left the drawing's stored file; the pick list took no lock and removed no stored file,
// and on the server B's row then stayed too, for no order.)
TEST_F(OrderOwnerStationsTest, AFileAttachedAtAnotherStationAsTheOrderIsDeletedGoesWithIt) {
  const std::string quote = (root / "quote.pdf").string(), drawing = (root / "drawing.pdf").string(),
                    other = (root / "other.pdf").string();
  for (const auto& f : {quote, drawing, other}) std::ofstream(f) << "%PDF-1.4\n";
  po(399, "P-399");
  add_po();
  const unsigned long kept = klv_test::AddAttachment("POMaster", 399, other);
  ASSERT_NE(kept, 0u);
  // `hold` lets B add and hold its transaction, and B commit a second later.
  using Delete = std::function<void(const std::string& number, const std::function<void()>& hold)>;
  struct Case {
    const char* where;
    Delete remove;
  } cases[] = {
      {"order list",
       [](const std::string&, const std::function<void()>& hold) {
         hold();
         EXPECT_EQ(klvap::purchasing::DeleteOrder(
                       [] { return klv::abc::relate(POMASTER).Delete(false) == klv::ui::Level::Benign; }),
                   "");
       }},
      {"pick list",
       [](const std::string& number, const std::function<void()>& hold) {
         ScriptDriver script;
         script.then([&](Window&) { hold(); })
             .select_row("?Browse:1", number)
             .press("?Delete:3")
             .answer("&Yes", "Are you sure you want to delete the highlighted Purchase Order?")
             .press("?Close");
         GLOBALREQUEST = 0;
         klvap::PickPOMaster();
         script.verify_done();
       }},
  };
  klv::rt::Long id = 299;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    ++id;
    const std::string number = "P-" + std::to_string(id);
    po(id, number.c_str());
    add_po();
    const std::int64_t images = posting_test::RawRowCount("IMAGES");
    ASSERT_NE(klv_test::AddAttachment("POMaster", static_cast<unsigned long>(id), quote), 0u);
    klv_test::HeldStation b = klv_test::HeldAttachmentAdd(
        "station-b", [this] { Reopen(); }, [] { klvdata::close_company(); },
        [id] {
          if (klvmisc::HoldPurchaseOrderLock(static_cast<long>(id)) > 0) return std::string("lock");
          return read_order(id) ? std::string() : std::string("gone");
        },
        "POMaster", static_cast<unsigned long>(id), drawing);
    ASSERT_EQ(b.Next(), 'r');
    klv_test::LaterGo commit;
    ASSERT_TRUE(read_order(id));
    c.remove(number, [&] {
      klv_test::AddHeldThenCommitted(b, commit, [&] {
        EXPECT_EQ(posting_test::RawRowCount("IMAGES"), images + 1);  // B's row not yet committed
        EXPECT_EQ(klv_test::StoredAttachments().size(), 3u);
      });
    });
    klv_test::ExpectAddCommitted(b, commit);
    EXPECT_FALSE(read_order(id));
    EXPECT_EQ(posting_test::RawRowCount("IMAGES"), images);
    EXPECT_EQ(klv_test::StoredAttachments(), std::set<std::string>{std::to_string(kept)});
  }
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_owner_stations_test
