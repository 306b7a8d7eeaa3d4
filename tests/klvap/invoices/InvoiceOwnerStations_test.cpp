// Two stations (processes with host names of their own) and what the invoice form adds to
// an invoice outside its save: the invoice A-17 is open on the form here while the other
// station posts its batch or deletes it; a file then attached or a note then added is not
// written (no row that no invoice shows, no stored copy), and the clerk is told; closing
// the form then puts back no lines. Counted
// against the raw rows of every station's view; the ledger's invariants hold. On the
// database server too (klvap_invoices_processes).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../posting/posting_fixture.hpp"
#include "invoice_form_fixture.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"
#include "siblings/klvmisc/write_locks.hpp"
#include "support/held_station.hpp"

namespace invoices_owner_stations_test {
namespace {

using namespace invtest;
using klv::ui::Window;

enum class Meanwhile { Posted, Deleted };

class InvoiceOwnerStationsTest : public InvoiceFormTest {
 protected:
  klv::rt::ULong id = 0;
  void SetUp() override {
    InvoiceFormTest::SetUp();
    USERFILE.clear();
    USR.UserID = "ADM";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.MayPostAP = 1;
    ASSERT_EQ(USERFILE.put(), 0);
    GLFISCAL.clear();
    GLF.FiscalPeriod = 1;
    GLF.Label = "2025";
    GLF.Status = "O";
    GLF.StartDate = klv::rt::date(1, 1, 2025);
    GLF.EndDate = klv::rt::date(12, 31, 2025);
    ASSERT_EQ(GLFISCAL.add(), 0);
    id = add_invoice(7, "A-17", {{"120.00"}});
  }
  void TearDown() override {
    posting_test::ExpectBooksAgree();
    InvoiceFormTest::TearDown();
  }
  void Reopen() const {
    klvdata::open_company(root / "co");
    Settings();
  }
  // Station B: at the test's go, posts batch 3 or deletes invoice A-17 (its lines and the
  // row, under the batch's lock, as the batch browse's delete does), and says 'd'.
  klv_test::HeldStation Other(Meanwhile what) {
    klvdata::close_company();
    const klv::rt::ULong invoice = id;
    klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this, what, invoice](const klv_test::StationPipes& p) {
      Reopen();
      p.Say('r');
      p.WaitGo();
      bool done = false;
      if (what == Meanwhile::Posted) {
        TAGQUE.free();
        ToggleTag(TAGQUE, 3);
        POSTTYPE = 9;
        klvmisc::PostUnasked();
        done = POSTTYPE == 99;
      } else {
        klv::db::Transaction tx;
        done = tx.begin_all(5) == 0 && klvmisc::HoldInvoiceBatchLock(3) <= 0;
        for (const auto& l : lines_of(invoice)) {
          APDETB.clear();
          APDB.DetailID = l.DetailID;
          done = done && APDETB.get(APDETB.KeyDetailID) == 0 && APDETB.remove() == 0;
        }
        done = done && read_invoice(invoice) && APINVB.remove() == 0 && tx.commit() == 0;
      }
      p.Say(done ? 'd' : 'x');
      klvdata::close_company();
      return 0;
    });
    Reopen();
    EXPECT_EQ(b.Next(), 'r');
    return b;
  }
  std::string file(const std::string& name) const {
    const auto p = (root / name).string();
    std::ofstream(p) << "scan";
    return p;
  }
};

// The invoice's batch is posted at another station while the invoice is open here: a file
// dropped on its Attachments tab and a note added on its Notes tab are refused in words,
// and nothing of them is on file; the posted invoice keeps what it had.
TEST_F(InvoiceOwnerStationsTest, NothingIsAddedToAnInvoicePostedMeanwhile) {
  const std::string scan = file("scan.pdf");
  klv_test::HeldStation b = Other(Meanwhile::Posted);
  const long images = posting_test::RawRowCount("IMAGES"), notes = posting_test::RawRowCount("NOTES");
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id));
  BoxDriver script;
  script
      .then([&b](Window&) {
        b.Go();
        EXPECT_EQ(b.Next(), 'd') << "the batch was not posted at the other station";
      })
      .choose("?SHEET1", "Attachments")
      .drop("?IMAGELIST", "~FILE", scan)
      .answer("&Yes", "Would you like to attach this file|to this invoice?")
      .answer("&OK", "Invoice A-17 was posted at another station while it was open here.|The file was not "
                     "attached.  Close the invoice: the posted invoice keeps the attachments and notes it had when "
                     "it was posted.")
      .then([](Window& w) { EXPECT_EQ(w.control("?IMAGELIST").row_count(), 0); })
      .choose("?SHEET1", "Notes")
      .press("?INSERT")
      .expect_window("Update Note")
      .type("?NOTE:Note", "Called about the freight")
      .press("?OK")
      .answer("&OK", "Invoice A-17 was posted at another station while it was open here.|The note was not saved.  "
                     "Close the invoice: the posted invoice keeps the attachments and notes it had when it was posted.")
      .press("?Cancel")
      .press("?CANCEL");
  run_form(ChangeRecord);
  script.verify_done();
  EXPECT_EQ(b.End(), 0);
  EXPECT_EQ(posting_test::RawRowCount("IMAGES"), images);
  EXPECT_EQ(posting_test::RawRowCount("NOTES"), notes);
  EXPECT_FALSE(read_invoice(id));
  APINV.clear();
  API.InvoiceID = static_cast<klv::rt::Long>(id);
  EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0);  // posted
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(klv::rt::clip(DATAPATH.str())) / "attachments", ec))
    EXPECT_NE(e.path().filename(), "scan.pdf") << e.path();  // no stored copy
}

// The invoice is deleted at another station while it is open here: a file attached is
// refused in words and nothing of it is on file.
TEST_F(InvoiceOwnerStationsTest, NothingIsAttachedToAnInvoiceDeletedMeanwhile) {
  const std::string scan = file("scan.pdf");
  klv_test::HeldStation b = Other(Meanwhile::Deleted);
  const long images = posting_test::RawRowCount("IMAGES");
  batch_in_buffer();
  ASSERT_TRUE(read_invoice(id));
  BoxDriver script;
  script
      .then([&b](Window&) {
        b.Go();
        EXPECT_EQ(b.Next(), 'd') << "the invoice was not deleted at the other station";
      })
      .choose("?SHEET1", "Attachments")
      .drop("?IMAGELIST", "~FILE", scan)
      .answer("&Yes", "Would you like to attach this file|to this invoice?")
      .answer("&OK", "Invoice A-17 was deleted at another station while it was open here.|The file was not "
                     "attached.  Close the invoice.")
      .press("?CANCEL");
  run_form(ChangeRecord);
  script.verify_done();
  EXPECT_EQ(b.End(), 0);
  EXPECT_EQ(posting_test::RawRowCount("IMAGES"), images);
  EXPECT_FALSE(read_invoice(id));
}

}  // namespace
}  // namespace invoices_owner_stations_test
