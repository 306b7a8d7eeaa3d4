// The batch browse: the repair and backup at open, the lists, the security of the
// highlighted batch, and the manual order.
#include "klvap/invoices/BrowseAPBatch.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include <sqlite3.h>

#include "batch_fixture.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/errors.hpp"
#include "siblings/klvmisc/posting_claim.hpp"
#include "support/server_cut.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_BrowseAPBatch_test {
using namespace ::batch_test;

namespace batch_test {
namespace {

class BrowseAPBatchTest : public BatchTest {};

TEST_F(BrowseAPBatchTest, ALoneIdZeroInvoiceIsJoinedWithTheOneOrphanedSetOfLines) {
  add_batch(1, "Weekly");
  invoice(5, 1, 2, "250.00");
  APIB.Description = "Steel";
  ASSERT_EQ(APINVB.add(), 0);
  lose_id(5);
  add_line(1, 77, "250.00");
  add_line(2, 77);
  add_line(3, 0);  // a line of no invoice
  ScriptDriver script;
  script.answer("OK", "The unposted invoices were repaired:|Invoice 77 was joined with its distribution lines.|1 "
                      "distribution line without an invoice was deleted.")
      .then([](Window& w) {
        auto& list = w.control("?BROWSEAPINVB");
        ASSERT_EQ(list.row_count(), 1);
        EXPECT_EQ(trim(list.cell(1, 7)), "77");
        EXPECT_EQ(trim(list.cell(1, 3)), "Baker Steel");
        EXPECT_EQ(trim(list.cell(1, 5)), "Steel");
      })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_TRUE(invoice_on_file(77));
  EXPECT_FALSE(invoice_on_file(0));
  EXPECT_EQ(APDETB.records(), 2);
  // The backup was taken before the repair: it holds the invoice with id 0.
  // (On a server the generations are kept inside it.)
  const std::size_t backups =
      klv_test::test_server().empty()
          ? klv::db::backup_generations(std::filesystem::path(DATAPATH.c_str()) / "backups", "APInvBBak").size()
          : klv::db::server_backups("APInvBBak").size();
  EXPECT_EQ(backups, 1u);
}

// The browse opened while another station posts (its connection holds the company's write
// lock): the repair the opening needs is left for the next opening and the clerk is told
// why in a sentence; the browse opens all the same, with the line still there.
TEST_F(BrowseAPBatchTest, ARepairRefusedByAnotherStationsPostingIsToldAndTheBrowseOpens) {
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "the write lock of a company file";
  add_batch(1, "Weekly");
  add_line(3, 0);  // a line of no invoice: the opening's repair deletes it
  add_user("CAS", "Casey", "Lee", true);
  sign_in_row("CAS", "posting A/P Invoices");
  klvmisc::InstallLockNotice();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2((root / "co" / "company.db").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The repair alone (as a posting's tests call it, on a thread with no windows) says why it
  // did nothing and shows no message: the browse's opening tells the clerk.
  const klvap::invoices::RepairReport alone = klvap::invoices::RepairUnpostedInvoices();
  EXPECT_TRUE(alone.empty());
  EXPECT_NE(alone.refused.find("Casey L. is posting A/P Invoices"), std::string::npos) << alone.refused;
  ScriptDriver script;
  script
      .answer("&Stop Waiting", "this station has waited 10 seconds for it to finish.")
      .answer("&OK",
              "The unposted invoices were not checked for repair: The company's files are in use: Casey L. is "
              "posting A/P Invoices.|Please try again when they are finished.|They are checked again the next time "
              "this window opens.")
      .then([&](Window& w) {
        EXPECT_EQ(w.title, "Accounts Payable Invoices");
        EXPECT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
      })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  klv::db::set_lock_explainer({});
  sqlite3_close(other);
  script.verify_done();
  ASSERT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(script.messages().front().title, "Waiting for Another Station");
  EXPECT_EQ(script.messages().back().title, "Unposted Invoices Not Repaired");
  EXPECT_EQ(APDETB.records(), 1);
}

// The browse opened beside another station's write held past the wait, no posting
// announced (the company does not know whose it is): the repair is left for the next
// opening and told in words, the browse opens all the same, and choosing another batch
// (which writes nothing) says nothing. The clerk read "File Is Locked (32)" and the browse
// did not open, then "Company Files in Use ... The change was not saved" on choosing a batch.
// The question to keep waiting, answered: Stop Waiting (or Escape) by `stop`, else Keep
// Waiting after `meanwhile` ran (the other station letting go); when it was asked and how
// many times.
struct WaitQuestion : klv_test::KeepBoxes {
  bool stop = true;
  std::function<void()> meanwhile;
  std::chrono::steady_clock::time_point from = std::chrono::steady_clock::now();
  std::vector<double> asked_at;
  int message(const klv::ui::MessageBox& box) override {
    if (box.title != "Waiting for Another Station") return KeepBoxes::message(box);
    asked_at.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
    if (stop) return box.closed_answer;
    if (meanwhile) meanwhile();
    return 1;
  }
};

// The repair waits for another station's write as a save does, the company's 10 seconds,
// and then asks; Keep Waiting goes on once the other station lets go, and repairs. (It gave
// up at 5 seconds, while its wait window said it would go on by itself.)
TEST_F(BrowseAPBatchTest, TheRepairWaitsAsASaveDoesAndKeepWaitingRepairs) {
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "the write lock of a company file";
  add_batch(1, "Weekly");
  add_line(3, 0);  // a line of no invoice: the opening's repair deletes it
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2((root / "co" / "company.db").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  WaitQuestion script;
  script.stop = false;
  script.meanwhile = [&] { EXPECT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK); };
  script.press("?CLOSE");
  klvap::BrowseAPBatch();
  sqlite3_close(other);
  ASSERT_EQ(script.asked_at.size(), 1u);
  EXPECT_GE(script.asked_at.front(), 9.5);
  ASSERT_EQ(script.boxes.size(), 1u) << klv_test::Boxes(script.boxes);
  EXPECT_EQ(script.boxes.front().title, "Unposted Invoices Repaired");
  EXPECT_EQ(APDETB.records(), 0);
}

TEST_F(BrowseAPBatchTest, ABrowseOpenedBesideAWriteHeldPastTheWaitSaysSoInWordsAndOpens) {
  if (!klv_test::test_server().empty()) GTEST_SKIP() << "the write lock of a company file";
  add_batch(1, "Weekly");
  add_batch(2, "Monthly");
  add_line(3, 0);  // a line of no invoice: the opening's repair deletes it
  klvmisc::InstallLockNotice();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2((root / "co" / "company.db").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  WaitQuestion script;
  bool opened = false;
  script
      .then([&](Window& w) {
        opened = w.title == "Accounts Payable Invoices";
        EXPECT_EQ(script.asked_at.size(), 1u) << "Stop Waiting answered the question to keep waiting";
        ASSERT_EQ(script.boxes.size(), 1u) << klv_test::Boxes(script.boxes);
        const auto& box = script.boxes.front();
        EXPECT_EQ(box.title, "Unposted Invoices Not Repaired");
        EXPECT_EQ(klv_test::BoxFault(box), "") << klv_test::Boxes(script.boxes);
        EXPECT_EQ(box.text,
                  "The unposted invoices were not checked for repair: The company's files are in use: another "
                  "station is writing to them and kept them longer than this station waits.|They are checked again "
                  "the next time this window opens.");
        script.boxes.clear();
      })
      .click("?BROWSEAPBATCH", klv::ui::Key::MouseLeft, 2, 2)
      .then([&](Window&) {
        EXPECT_EQ(klv_test::Boxes(script.boxes), "");
        EXPECT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
      })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  klv::db::set_lock_explainer({});
  sqlite3_close(other);
  EXPECT_TRUE(opened);
  EXPECT_EQ(klv_test::Boxes(script.boxes), "");
  EXPECT_EQ(APDETB.records(), 1);
}

TEST_F(BrowseAPBatchTest, TwoOfAKindAreDeletedAndEachOrphanGetsAPlaceholderInTheFirstBatch) {
  add_batch(4, "First in file");
  add_batch(2, "Second");
  add_invoice(5, 2);
  lose_id(5);
  add_line(1, 50);
  add_line(2, 60);
  APDETPMB.clear();
  APDPB.DetailID = 999;  // a payment share of no line
  ASSERT_EQ(APDETPMB.add(), 0);
  ScriptDriver script;
  script
      .answer("OK", "The unposted invoices were repaired:|Invoice 50 was recreated for its distribution lines in "
                    "batch 4; please provide its header information.|Invoice 60 was recreated for its distribution "
                    "lines in batch 4; please provide its header information.|1 invoice without an id was "
                    "deleted.|1 payment share without its distribution line was deleted.")
      .click("?BROWSEAPBATCH", klv::ui::Key::MouseLeft, 2, 2)  // batch 4 (SortID 4) is second
      .then([](Window& w) {
        auto& list = w.control("?BROWSEAPINVB");
        ASSERT_EQ(list.row_count(), 2);
        EXPECT_EQ(trim(list.cell(1, 3)), "**Recovered Invoice");
        EXPECT_EQ(trim(list.cell(1, 5)), "Please provide invoice header information");
        EXPECT_EQ(trim(list.cell(2, 7)), "60");
      })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  ASSERT_TRUE(invoice_on_file(50));
  EXPECT_EQ(clip(APIB.Type), "T");
  EXPECT_EQ(clip(APIB.PayStatusFlag), "O");
  EXPECT_EQ(APIB.InvoiceDate, klv::rt::today());
  EXPECT_EQ(APDETPMB.records(), 0);
  // The recovered invoice's text is shown only: the file keeps a blank description.
  EXPECT_EQ(clip(APIB.Description), "");
}

TEST_F(BrowseAPBatchTest, FiveBackupGenerationsAreKeptAndTheVendorListIsFilled) {
  add_batch(1, "Weekly");
  klvap::VendorQueue.free();
  for (int i = 0; i < 7; ++i) {
    ScriptDriver script;
    script.press("?CLOSE");
    klvap::BrowseAPBatch();
    script.verify_done();
  }
  EXPECT_EQ(klv::db::backup_generations(std::filesystem::path(DATAPATH.c_str()) / "backups", "APInvBBak").size(), 5u);
  ASSERT_EQ(klvap::VendorQueue.records(), 3);  // two vendors and the blank row
  EXPECT_EQ(clip(klvap::VendorQueue.at(1).VQVendorName), "Able Concrete");
}

TEST_F(BrowseAPBatchTest, TheSecurityOfTheHighlightedBatchSetsCaptionListAndButtons) {
  add_batch(1, "Mine", "ADM", 2);
  add_batch(2, "Locked", "CLK", 1);
  add_batch(3, "Hidden", "CLK", 2);
  add_batch(4, "Open", "CLK", 0);
  for (unsigned b : {1u, 2u, 3u, 4u}) add_invoice(b * 10, b, 1, "12.50");
  GLO::RecordCounts = 1;
  ScriptDriver script;
  script
      .then([](Window& w) {
        EXPECT_EQ(w.control("?INVOICEGROUP").text, "Invoices in Highlighted Batch");
        EXPECT_FALSE(w.control("?DELETE:3").disabled);
        EXPECT_EQ(clip(w.control("?LOC:RECORDCOUNTDISPLAY").shown()), "4 Records");
        EXPECT_EQ(clip(w.control("?LOC:RECORDCOUNTDISPLAY2").shown()), "1 Record");
        EXPECT_EQ(trim(w.control("?DISPLAYTOTAL").shown()), "12.50");
        EXPECT_EQ(w.control("?BROWSEAPBATCH").cell_style(1, 2), 2);  // holds an invoice: bold
      })
      .click("?BROWSEAPBATCH", klv::ui::Key::MouseLeft, 2, 2)
      .then([](Window& w) {
        EXPECT_EQ(w.control("?INVOICEGROUP").text,
                  "Invoices in Highlighted Batch can only be modified by user CLK       ");
        EXPECT_FALSE(w.control("?INVOICEGROUP").enabled());
        EXPECT_TRUE(w.control("?BROWSEAPINVB").visible());
        EXPECT_EQ(w.control("?BROWSEAPINVB").row_count(), 1);
        EXPECT_TRUE(w.control("?CHANGE:3").disabled);
        EXPECT_TRUE(w.control("?DELETE:3").disabled);
      })
      .click("?BROWSEAPBATCH", klv::ui::Key::MouseLeft, 3, 2)
      .then([](Window& w) {
        EXPECT_EQ(w.control("?INVOICEGROUP").text,
                  "Invoices in Highlighted Batch can only be viewed by user CLK       ");
        EXPECT_FALSE(w.control("?BROWSEAPINVB").visible());
        EXPECT_EQ(w.control("?BROWSEAPINVB").row_count(), 0);
        EXPECT_EQ(trim(w.control("?DISPLAYTOTAL").shown()), "");
      })
      .click("?BROWSEAPBATCH", klv::ui::Key::MouseLeft, 4, 2)
      .then([](Window& w) {
        EXPECT_EQ(w.control("?INVOICEGROUP").text, "Invoices in Highlighted Batch");
        EXPECT_TRUE(w.control("?BROWSEAPINVB").visible());
        EXPECT_FALSE(w.control("?CHANGE:3").disabled);
      })
      // Tagging checks the security itself.
      .click("?BROWSEAPBATCH", klv::ui::Key::MouseLeft, 2, 2)
      .press("?DASTAG")
      .answer("OK", "This batch can only be tagged by user CLK.")
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(TAGQUE.records(), 0);
  ASSERT_TRUE(read_batch(2));
  EXPECT_EQ(clip(APB.InUseBy), "");
}

TEST_F(BrowseAPBatchTest, MovesAtTheEndsChangeNothingAndMovesInsideShiftTheBatches) {
  add_batch(1, "One");
  add_batch(2, "Two");
  add_batch(3, "Three");
  add_batch(4, "Four");
  using V = std::vector<std::string>;
  ScriptDriver script;
  script.click("?BROWSEAPBATCH", klv::ui::Key::MouseLeft, 1, 2)
      .press("?MOVEUP")
      .press("?MOVEBEGIN")
      .then([](Window& w) { EXPECT_EQ(batch_column(w), (V{"1", "2", "3", "4"})); })
      .click("?BROWSEAPBATCH", klv::ui::Key::MouseLeft, 4, 2)
      .press("?MOVEDOWN")
      .press("?MOVEEND")
      .then([](Window& w) { EXPECT_EQ(batch_column(w), (V{"1", "2", "3", "4"})); })
      .press("?MOVEBEGIN")
      .then([](Window& w) {
        EXPECT_EQ(batch_column(w), (V{"4", "1", "2", "3"}));
        EXPECT_EQ(w.control("?BROWSEAPBATCH").selected, 1);  // the moved batch stays highlighted
      })
      .press("?MOVEDOWN")
      .then([](Window& w) { EXPECT_EQ(batch_column(w), (V{"1", "4", "2", "3"})); })
      .click("?BROWSEAPBATCH", klv::ui::Key::MouseLeft, 1, 2)
      .press("?MOVEEND")
      .then([](Window& w) { EXPECT_EQ(batch_column(w), (V{"4", "2", "3", "1"})); })
      // Dragged onto a row above: it stands right after that row's batch.
      .drag("?BROWSEAPBATCH", 4, "?BROWSEAPBATCH", 1)
      .then([](Window& w) { EXPECT_EQ(batch_column(w), (V{"4", "1", "2", "3"})); })
      // Dropped on the row directly above it: unchanged.
      .drag("?BROWSEAPBATCH", 2, "?BROWSEAPBATCH", 1)
      .then([](Window& w) { EXPECT_EQ(batch_column(w), (V{"4", "1", "2", "3"})); })
      // Dragged downwards: after the row it is dropped on.
      .drag("?BROWSEAPBATCH", 1, "?BROWSEAPBATCH", 3)
      .then([](Window& w) { EXPECT_EQ(batch_column(w), (V{"1", "2", "4", "3"})); })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_TRUE(script.messages().empty());
  // Every batch keeps a SortID of its own, and no parking place is left behind.
  std::vector<klv::rt::ULong> sorts;
  APBATCH.clear();
  APBATCH.set(APBATCH.KeySortID);
  while (APBATCH.next() == 0) sorts.push_back(APB.SortID);
  EXPECT_EQ(sorts, (std::vector<klv::rt::ULong>{1, 2, 3, 4}));
}

TEST_F(BrowseAPBatchTest, AMoveWhileAnotherStationHoldsTheBatchesIsRefusedWholeAndSaysWhy) {
  add_batch(1, "One");
  add_batch(2, "Two");
  add_batch(3, "Three");
  using V = std::vector<std::string>;
  // Another station writing: a connection of its own holds the company's write lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2((root / "co" / "company.db").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ScriptDriver script;
  script.click("?BROWSEAPBATCH", klv::ui::Key::MouseLeft, 3, 2)
      .then([&](Window&) { ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK); })
      .press("?MOVEBEGIN")
      .answer("OK", "Section = Start Transaction")
      .then([&](Window& w) {
        EXPECT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(batch_column(w), (V{"1", "2", "3"}));
      })
      .press("?MOVEBEGIN")
      .then([](Window& w) { EXPECT_EQ(batch_column(w), (V{"3", "1", "2"})); })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  sqlite3_close(other);
  script.verify_done();
  std::vector<klv::rt::ULong> sorts;
  APBATCH.clear();
  APBATCH.set(APBATCH.KeySortID);
  while (APBATCH.next() == 0) sorts.push_back(APB.SortID);
  EXPECT_EQ(sorts, (std::vector<klv::rt::ULong>{1, 2, 3}));
}

TEST_F(BrowseAPBatchTest, TheInvoiceMenuMarksInvoicesAndTheListKeepsItsFormatPerUser) {
  add_batch(1, "Weekly");
  for (klv::rt::ULong id : {10ul, 11ul, 12ul}) add_invoice(id, 1);
  PRESERVEWINDOWLOCATIONS = 1;
  auto marked = [](Window& w, long row) { return w.control("?BROWSEAPINVB").cell_colour(row, 3, 1) == 0x696969; };
  std::string changed;
  ScriptDriver script;
  script.click("?BROWSEAPINVB", klv::ui::Key::MouseRight, 2, 3)
      .menu("Select")
      .then([&](Window& w) {
        EXPECT_TRUE(marked(w, 2));
        EXPECT_FALSE(marked(w, 1));
      })
      .click("?BROWSEAPINVB", klv::ui::Key::MouseRight, 2, 3)
      .menu("Invert")
      .then([&](Window& w) {
        EXPECT_TRUE(marked(w, 1));
        EXPECT_FALSE(marked(w, 2));
        EXPECT_TRUE(marked(w, 3));
        // The person narrows a column; the format is kept for the next opening.
        auto& list = w.control("?BROWSEAPINVB");
        list.format.columns[4].width = 33;
        changed = list.format_text();
      })
      .click("?BROWSEAPINVB", klv::ui::Key::MouseRight, 1, 3)
      .menu("Deselct All")
      .then([&](Window& w) { EXPECT_FALSE(marked(w, 1) || marked(w, 3)); })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  ScriptDriver again;
  again.then([&](Window& w) { EXPECT_EQ(w.control("?BROWSEAPINVB").format_text(), changed); })
      .press("?RESETINVOICELIST")
      .then([&](Window& w) { EXPECT_NE(w.control("?BROWSEAPINVB").format_text(), changed); })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  again.verify_done();
  PRESERVEWINDOWLOCATIONS = 0;
}

TEST_F(BrowseAPBatchTest, TheInvoiceListKeepsItsSendChoiceOnceUnderTheUsersFolder) {
  add_batch(1, "Weekly");
  add_invoice(10, 1, 1, "12.50");
  const std::filesystem::path appdata = root / "appdata";
  APPDATAFOLDER = appdata.string();
  ScriptDriver script;
  script.press("?SENDTO")
      .expect_window("Send List Contents To...")
      .choose("?SendTo:Target", 3)
      .press("?SendTo:Send")
      .then([&](Window&) { EXPECT_FALSE(script.clipboard.empty()); })
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  APPDATAFOLDER = "";
  EXPECT_TRUE(std::filesystem::exists(appdata / "Brintacor" / "AP Invoice Batch" / "SendTo.ini"));
  // Nothing else under the folder: the choice is not kept a second time under a doubled path.
  std::vector<std::string> top;
  for (const auto& e : std::filesystem::directory_iterator(appdata)) top.push_back(e.path().filename().string());
  EXPECT_EQ(top, std::vector<std::string>{"Brintacor"});
}

}  // namespace
}  // namespace batch_test

}  // namespace invoices_BrowseAPBatch_test
