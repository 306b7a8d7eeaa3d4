// Invoices deleted from the batch list in the demo company, each checked against the raw
// rows on a connection of the test's own: what hangs on the invoice goes with it, no row is
// left without its owner, the next opening of the list finds nothing to repair, and the
// batch then posts.
#include <gtest/gtest.h>

#include <string>

#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "support/demo_fixture.hpp"
#include "support/held_station.hpp"
#include "support/orphans.hpp"
#include "support/own_connection.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_InvoiceDeletes_test {

namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace fs = std::filesystem;

class InvoiceDeletesTest : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    root = klv_test::make_temp_folder("klvinvdel");
    klv_test::copy_demo_company(root / "demo");
    klvdata::open_company(root / "demo");
    USERID = "ADM";
    GLO::AudibleBeeps = 0;
    GLO::LogUserActivity = 0;
    GENERIC = 0;
    POSTTYPE = 0;
    TAGQUE.free();
  }
  void TearDown() override {
    TAGQUE.free();
    klvdata::close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The unposted invoice numbered `number`: its id and batch.
  static APINVB_Record unposted(const char* number) {
    APINVB.clear();
    APINVB.set();
    while (APINVB.next() == 0)
      if (clip(APIB.InvoiceNo) == number) return APIB;
    ADD_FAILURE() << number << " is not in a batch";
    return APIB;
  }
  static std::string batch_name(const APINVB_Record& inv) {
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(std::stoul(clip(inv.BatchNo)));
    EXPECT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
    return clip(APB.Description);
  }
  // Rows of `table` whose `column` holds `id`, as another station reads them.
  static std::int64_t rows(const std::string& table, const std::string& column, std::int64_t id) {
    return klv_test::OwnConnectionNumber("SELECT count(*) FROM \"" + table + "\" WHERE \"" + column + "\" = ?1", id);
  }
  void Reopen() {
    klvdata::open_company(root / "demo");
    USERID = "ADM";
  }
  // Deletes the invoice numbered `number` from the batch list, as the clerk does: the one
  // question answered with Enter, its default button. (Before, a second question followed,
  // "You've selected to delete ... Press OK", with Cancel its default: Enter, Enter deleted
  // nothing and said nothing.)
  static void delete_from_list(const std::string& batch, const char* number) {
    ScriptDriver script;
    script.select_row("?BROWSEAPBATCH", batch)
        .select_row("?BROWSEAPINVB", number)
        .press("?DELETE")
        .answer(1, "Are you sure you wish to delete the highlighted record?")
        .press("?CLOSE");
    klvap::BrowseAPBatch();
    script.verify_done();
    ASSERT_EQ(script.messages().size(), 1u) << script.transcript_text();
    EXPECT_EQ(script.messages()[0].default_button, 1) << "Enter answers Yes";
  }
  static std::int64_t shares(std::int64_t invoice) {
    return klv_test::OwnConnectionNumber(
        "SELECT count(*) FROM \"APDETPMB\" s WHERE s.\"DetailID\" IN (SELECT \"DetailID\" FROM \"APDETB\" WHERE "
        "\"InvoiceID\" = ?1)",
        invoice);
  }
};

// The clerk's delete of a trade invoice from the list, both questions answered: its lines,
// their payment shares and a prepaid invoice's payment row go with it in the delete's
// transaction. Before, the trade form deleted the invoice's row alone: the lines and the
// payment stayed, the next opening of the list made a "Recovered Invoice" of the lines and
// the batch's posting was refused.
TEST_F(InvoiceDeletesTest, ATradeInvoiceDeletedFromTheListTakesItsLinesSharesAndPrepaidPayment) {
  struct Case {
    const char* number;
    bool prepaid;
    bool post;  // the batch then posts
  };
  const Case cases[] = {{"LEASE-YARD", false, true}, {"HC-3001", true, false}, {"CC-0412", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const APINVB_Record inv = unposted(c.number);
    const auto id = static_cast<std::int64_t>(inv.InvoiceID);
    const std::string batch = batch_name(inv);
    ASSERT_GT(rows("APDETB", "InvoiceID", id), 0);
    if (c.prepaid) {
      ASSERT_GT(rows("APINVPMB", "InvoiceID", id), 0);
      ASSERT_GT(shares(id), 0);
    }
    delete_from_list(batch, c.number);
    EXPECT_EQ(rows("APINVB", "InvoiceID", id), 0);
    EXPECT_EQ(rows("APDETB", "InvoiceID", id), 0);
    EXPECT_EQ(shares(id), 0);
    EXPECT_EQ(rows("APINVPMB", "InvoiceID", id), 0);
    klv_test::expect_no_orphans("after deleting " + std::string(c.number));
    // The next opening finds nothing to repair: no box at all.
    ScriptDriver again;
    again.select_row("?BROWSEAPBATCH", batch).press("?CLOSE");
    klvap::BrowseAPBatch();
    again.verify_done();
    EXPECT_TRUE(again.messages().empty()) << again.transcript_text();
    if (!c.post) continue;
    // The batch's other invoice posts.
    const auto batch_id = static_cast<klv::rt::Long>(std::stoul(clip(inv.BatchNo)));
    ASSERT_GT(klv_test::OwnConnectionNumber("SELECT count(*) FROM \"APINVB\" WHERE TRIM(\"BatchNo\") = '" +
                                                std::to_string(batch_id) + "'"),
              0);
    TAGQUE.free();
    ToggleTag(TAGQUE, batch_id);
    POSTTYPE = 9;
    ScriptDriver post;
    klvmisc::PostUnasked();
    post.verify_done();
    EXPECT_TRUE(post.messages().empty()) << post.transcript_text();
    EXPECT_EQ(POSTTYPE, 99);
    klv_test::expect_no_orphans("after posting the batch");
  }
}

// A vendor whose one invoice is not posted yet is refused in a clerk's words, naming the
// invoice and its batch (the box named a file: "This record is referenced from the file
// APINVB."); once that invoice is deleted from its batch (the one question answered with
// Enter), the vendor's delete goes through. Each step checked against the raw rows.
TEST_F(InvoiceDeletesTest, AVendorWithAnUnpostedInvoiceIsToldWhichAndWhereAndDeletedOnceItIsGone) {
  const APINVB_Record lease = unposted("LEASE-YARD");
  const std::string batch_no = clip(lease.BatchNo);
  constexpr klv::rt::ULong kVendor = 9901;
  APVENDOR.clear();
  APV.VendorID = kVendor;
  APV.VendorName = "Zenith Scaffold & Hoist";
  APV.Active = 1;
  ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
  APINVB.clear();
  APIB.VendorID = kVendor;
  APIB.InvoiceNo = "ZS-4410";
  APIB.BatchNo = lease.BatchNo;
  APIB.Type = "T";
  APIB.InvoiceDate = lease.InvoiceDate;
  ASSERT_EQ(APINVB.add(), 0) << APINVB.error();
  const auto invoice = static_cast<std::int64_t>(APIB.InvoiceID);
  auto delete_vendor = [](const std::string& refusal) {
    ScriptDriver script;
    script.select_row("?BROWSE:1", "Zenith Scaffold & Hoist")
        .press("?DELETE:2")
        .answer("&Yes", "Are you sure you want to delete the highlighted vendor?");
    if (!refusal.empty()) script.answer("&OK", refusal);
    script.press("?CLOSE");
    klvap::BrowseAPVendor();
    script.verify_done();
    return script.messages();
  };
  const std::string words = "Vendor 9901 (Zenith Scaffold & Hoist) cannot be deleted: invoice ZS-4410 in batch " +
                            batch_no + " is not posted yet.|Post or delete it in Accounts Payable Invoices first.";
  const auto told = delete_vendor(words);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1].title, "Referential Integrity Delete Error");
  EXPECT_EQ(told[1].text, words);
  EXPECT_EQ(rows("APVENDOR", "VendorID", kVendor), 1);
  EXPECT_EQ(rows("APINVB", "InvoiceID", invoice), 1);

  delete_from_list(batch_name(lease), "ZS-4410");
  EXPECT_EQ(rows("APINVB", "InvoiceID", invoice), 0);
  EXPECT_EQ(delete_vendor("").size(), 1u);
  EXPECT_EQ(rows("APVENDOR", "VendorID", kVendor), 0);
  klv_test::expect_no_orphans("after deleting the vendor");
}

// LEASE-YARD is open on the trade form here with a new line on its line form, while
// station B (a process with a host name of its own) deletes the invoice from its batch
// list. The line's OK reads the invoice inside its save, finds it gone, says so under
// "Invoice Deleted" and writes nothing; the form's Cancel then writes nothing either.
// (Before, the line was written under the deleted invoice, and only the invoice's OK was
// told "Record No Longer on File".)
TEST_F(InvoiceDeletesTest, ALineOKdOnAnInvoiceDeletedAtAnotherStationIsToldAndNotWritten) {
  const APINVB_Record inv = unposted("LEASE-YARD");
  const auto id = static_cast<std::int64_t>(inv.InvoiceID);
  const std::string batch = batch_name(inv);
  klvdata::close_company();
  klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this, batch](const klv_test::StationPipes& p) {
    Reopen();
    p.Say('r');
    p.WaitGo();
    delete_from_list(batch, "LEASE-YARD");
    p.Say(::testing::Test::HasFailure() ? 'x' : 'd');
    klvdata::close_company();
    return 0;
  });
  Reopen();
  ASSERT_EQ(b.Next(), 'r');
  const std::int64_t lines = klv_test::OwnConnectionNumber("SELECT count(*) FROM \"APDETB\"");
  ScriptDriver script;
  script.press("?INSERT:3")
      .choose("?APDB:DETAILTYPE", "G/L Account")
      .type("?APDB:ControlAccount", "6100")
      .type("?APDB:AMOUNT", "10")
      .then([&b](Window&) {
        b.Go();
        EXPECT_EQ(b.Next(), 'd') << "the invoice was not deleted at the other station";
      })
      .press("?OK")
      .answer("&OK", "Invoice LEASE-YARD was deleted at another station while it was open here.|The line was not "
                     "saved.  Close the invoice.")
      .then([](Window& w) { EXPECT_EQ(w.title.rfind("Changing a Trade Invoice", 0), 0u) << w.title; })
      .press("?CANCEL");
  APIB = inv;
  klvap::invoices::MOD::InvoiceType = "T";
  klvap::invoices::ReconcilePO = 0;
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPInv();
  script.verify_done();
  bool titled = false;
  for (const auto& m : script.messages()) titled = titled || m.title == "Invoice Deleted";
  EXPECT_TRUE(titled) << script.transcript_text();
  EXPECT_EQ(b.End(), 0);
  EXPECT_EQ(rows("APINVB", "InvoiceID", id), 0);
  EXPECT_EQ(rows("APDETB", "InvoiceID", id), 0);
  EXPECT_EQ(klv_test::OwnConnectionNumber("SELECT count(*) FROM \"APDETB\""), lines - 1);  // the deleted one's line
  klv_test::expect_no_orphans("after the line's OK");
}

}  // namespace

}  // namespace invoices_InvoiceDeletes_test
