// Subcontract and retention payment invoices deleted from the batch list, one by one or with
// their batch, in the demo company with its history, each checked against the raw rows on
// a connection of the test's own: the invoice's lines, their payment shares, its prepaid
// payment, notes and attachments go with it; the retention it released goes back on the
// posted invoices; a commitment's billed figures are cleared; no row is left without its
// owner, and the ledger's invariants and the committed costs hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/demo_history_fixture.hpp"
#include "support/orphans.hpp"
#include "support/own_connection.hpp"

namespace subcontracts_invoice_deletes_demo_test {
namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::ScriptDriver;
namespace fs = std::filesystem;

class InvoiceDeletesDemoTest : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    root = klv_test::make_temp_folder("klvinvdeldemo");
    klv_test::copy_demo_history_company(root / "demo");
    klvdata::open_company(root / "demo");
    USERID = "ADM";
    GLO::AudibleBeeps = 0;
    GLO::LogUserActivity = 0;
    GENERIC = 0;
    TAGQUE.free();
  }
  void TearDown() override {
    posting_test::ExpectBooksAgree();
    posting_test::ExpectCommittedIsOpenLines();
    TAGQUE.free();
    klvdata::close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The first unposted invoice that `pick` chooses; fails when there is none.
  template <class Pick>
  static APINVB_Record unposted(Pick pick, const char* what) {
    APINVB.clear();
    APINVB.set();
    while (APINVB.next() == 0)
      if (pick(APIB)) return APIB;
    ADD_FAILURE() << "no unposted " << what;
    return APIB;
  }
  static std::string batch_name(const APINVB_Record& inv) {
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(std::stoul(clip(inv.BatchNo)));
    EXPECT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
    return clip(APB.Description);
  }
  static std::int64_t count(const std::string& sql, std::int64_t id = -1) {
    return klv_test::OwnConnectionNumber(sql, id);
  }
  // Everything that hangs on unposted invoice `id`, as another station reads it.
  static std::int64_t hanging(std::int64_t id) {
    return count("SELECT count(*) FROM \"APDETB\" WHERE \"InvoiceID\" = ?1", id) +
           count("SELECT count(*) FROM \"APINVPMB\" WHERE \"InvoiceID\" = ?1", id) +
           count("SELECT count(*) FROM \"NOTES\" WHERE TRIM(\"FileName\") = 'APInvB' AND TRIM(\"EntityID\") = '" +
                 std::to_string(id) + "'") +
           count("SELECT count(*) FROM \"IMAGES\" WHERE TRIM(\"Type\") = 'APInvB' AND \"NumericID\" = ?1", id);
  }
  // The retention still to be posted on each posted invoice, in cents.
  static std::map<klv::rt::ULong, std::int64_t> to_be_posted() {
    std::map<klv::rt::ULong, std::int64_t> out;
    APINV.clear();
    APINV.set();
    while (APINV.next() == 0)
      if (!API.RetentionToBePosted.is_zero()) out[API.InvoiceID] = API.RetentionToBePosted.units();
    return out;
  }
  // What the retention payment invoice `id` releases, by posted invoice, in cents.
  static std::map<klv::rt::ULong, std::int64_t> releases(klv::rt::ULong id) {
    std::map<klv::rt::ULong, std::int64_t> out;
    APDETB.clear();
    APDB.InvoiceID = id;
    APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID);
    while (APDETB.next() == 0 && APDB.InvoiceID == id)
      if (!APDB.AmtRec.is_zero()) out[APDB.RecInvID] += APDB.AmtRec.units();
    return out;
  }
};

// The clerk's delete of one invoice from the list, both questions answered, for a
// subcontract invoice on a commitment, one with a backcharge, and the retention payment
// invoices (the history's own release and the proof listing's).
TEST_F(InvoiceDeletesDemoTest, ASubcontractOrRetentionInvoiceDeletedFromTheListTakesWhatHangsOnIt) {
  std::vector<APINVB_Record> going;
  going.push_back(unposted([](const APINVB_Record& r) { return clip(r.InvoiceNo) == "SC-0415"; }, "SC-0415"));
  going.push_back(unposted([](const APINVB_Record& r) { return clip(r.InvoiceNo) == "PC-SUB-01"; }, "PC-SUB-01"));
  APINVB.clear();
  APINVB.set();
  while (APINVB.next() == 0)
    if (clip(APIB.Type) == "R") going.push_back(APIB);
  ASSERT_EQ(going.size(), 4u);
  for (const APINVB_Record& inv : going) {
    SCOPED_TRACE(clip(inv.InvoiceNo));
    const auto id = static_cast<std::int64_t>(inv.InvoiceID);
    ASSERT_GT(count("SELECT count(*) FROM \"APDETB\" WHERE \"InvoiceID\" = ?1", id), 0);
    std::map<klv::rt::ULong, std::int64_t> expected = to_be_posted();
    for (const auto& [posted, cents] : releases(inv.InvoiceID))
      if ((expected[posted] -= cents) == 0) expected.erase(posted);
    ScriptDriver script;
    script.select_row("?BROWSEAPBATCH", batch_name(inv))
        .select_row("?BROWSEAPINVB", clip(inv.InvoiceNo))
        .press("?DELETE")
        .answer("Yes", "Are you sure you wish to delete the highlighted record?")
        .press("?CLOSE");
    klvap::BrowseAPBatch();
    script.verify_done();
    EXPECT_EQ(count("SELECT count(*) FROM \"APINVB\" WHERE \"InvoiceID\" = ?1", id), 0);
    EXPECT_EQ(hanging(id), 0);
    EXPECT_EQ(count("SELECT count(*) FROM \"POREC\" WHERE \"InvoiceID\" = ?1 AND TRIM(\"LinkType\") = 'I'", id), 0);
    if (inv.POID != 0) {  // the commitment's lines no longer carry what this invoice billed
      EXPECT_EQ(count("SELECT count(*) FROM \"PODETAIL\" WHERE \"POID\" = ?1 AND \"TotalThisInvoice\" <> 0",
                      static_cast<std::int64_t>(inv.POID)),
                0);
    }
    EXPECT_EQ(to_be_posted(), expected);
    klv_test::expect_no_orphans("after deleting " + clip(inv.InvoiceNo));
  }
}

// The batch that holds trade, subcontract, prepaid and retention payment invoices deleted
// with its invoices: nothing of any of them stays, and the retention released goes back.
TEST_F(InvoiceDeletesDemoTest, ABatchDeletedWithInvoicesOfEveryTypeLeavesNothingBehind) {
  const APINVB_Record ret =
      unposted([](const APINVB_Record& r) { return clip(r.InvoiceNo) == "PC-RET-01"; }, "PC-RET-01");
  const std::string batch_no = clip(ret.BatchNo);
  const std::string batch = batch_name(ret);
  std::vector<std::int64_t> ids;
  std::map<std::string, int> types;
  std::map<klv::rt::ULong, std::int64_t> expected = to_be_posted();
  APINVB.clear();
  APINVB.set();
  while (APINVB.next() == 0)
    if (clip(APIB.BatchNo) == batch_no) {
      ids.push_back(static_cast<std::int64_t>(APIB.InvoiceID));
      ++types[clip(APIB.Type)];
    }
  for (const std::int64_t id : ids)
    for (const auto& [posted, cents] : releases(static_cast<klv::rt::ULong>(id)))
      if ((expected[posted] -= cents) == 0) expected.erase(posted);
  ASSERT_GT(types["T"], 0);
  ASSERT_GT(types["S"], 0);
  ASSERT_GT(types["R"], 0);
  ScriptDriver script;
  script.select_row("?BROWSEAPBATCH", batch)
      .press("?DELETE:3")
      .answer("&Batch", "Do you wish to delete just the invoices, or |both the invoices and the batch?")
      .press("?CLOSE");
  klvap::BrowseAPBatch();
  script.verify_done();
  EXPECT_EQ(count("SELECT count(*) FROM \"APBATCH\" WHERE \"BatchID\" = ?1", std::stoll(batch_no)), 0);
  EXPECT_EQ(count("SELECT count(*) FROM \"APINVB\" WHERE TRIM(\"BatchNo\") = '" + batch_no + "'"), 0);
  for (const std::int64_t id : ids) EXPECT_EQ(hanging(id), 0) << id;
  EXPECT_EQ(to_be_posted(), expected);
  klv_test::expect_no_orphans("after deleting batch " + batch);
}

}  // namespace
}  // namespace subcontracts_invoice_deletes_demo_test
