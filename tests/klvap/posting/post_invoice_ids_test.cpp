// Invoice ids across posting: one sequence over the posted and unposted invoices, so an
// invoice entered after a posting never takes a posted invoice's id, and a posting never
// moves purchase order links it did not write.
#include <gtest/gtest.h>

#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/reservation.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"

namespace {

using namespace posting_test;

class PostInvoiceIdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvpostidsXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
  }
  void TearDown() override {
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // An order of vendor 100 with one job line, billed in full by invoice `invoice`'s link.
  static void OrderBilledBy(klv::rt::ULong invoice) {
    POMASTER.clear();
    POM.POID = 7;
    POM.VendorID = 100;
    ASSERT_EQ(POMASTER.add(), 0);
    PODETAIL.clear();
    POD.POID = 7;
    POD.DetailID = 70;
    POD.DetailType = "Job";
    POD.JobID = "J1";
    POD.CostCode = "01-100M";
    POD.QtyOrdered.set_units(10000);
    POD.TotalAmount.set_units(30000);
    ASSERT_EQ(PODETAIL.add(), 0);
    POREC.clear();
    POR.DetailID = 70;
    POR.InvoiceID = invoice;
    POR.LinkType = "I";
    POR.QtyReconciled.set_units(10000);
    POR.TotalReconciled.set_units(30000);
    POR.QtyThisInvoice.set_units(10000);
    POR.TotalThisInvoice.set_units(30000);
    ASSERT_EQ(POREC.add(), 0);
  }
  static std::vector<klv::rt::ULong> LinkedInvoices() {
    std::vector<klv::rt::ULong> out;
    POREC.clear();
    if (POREC.set(POREC.KeyRecordID) == 0)
      while (POREC.next() == 0) out.push_back(POR.InvoiceID);
    return out;
  }
  static PODETAIL_Record OrderLine() {
    PODETAIL.clear();
    POD.DetailID = 70;
    EXPECT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
    return POD;
  }
  fs::path root;
};

TEST_F(PostInvoiceIdsTest, AnInvoiceEnteredAfterAPostingNeverTakesAPostedInvoicesId) {
  AddBatch(1);
  for (klv::rt::ULong id : {1u, 2u, 3u}) AddInvoice(1, {.id = id, .lines = {{.amount = 1000}}});
  {
    klv::ui::ScriptDriver s;
    ASSERT_EQ(Post({1}), 99);
    s.verify_done();
  }
  ASSERT_EQ(APINVB.records(), 0);
  // The invoice forms number a new invoice when they prime it (the file manager reserves
  // the number); the batch browse's copies and the generators add with 0.
  klv::abc::FileManager manager(APINVB);
  APINVB.clear();
  ASSERT_EQ(manager.PrimeAutoInc(), klv::abc::Level::Benign);
  EXPECT_EQ(APIB.InvoiceID, 4u);
  const klv::db::Reservation held = manager.Reserved();
  AddBatch(2);
  APINVB.clear();
  APIB.BatchNo = "2";
  APIB.VendorID = 100;
  ASSERT_EQ(APINVB.add(), 0);
  EXPECT_EQ(APIB.InvoiceID, 5u);  // above the posted invoices and the one being entered
  klv::db::Reservation next;
  APINVB.clear();
  ASSERT_EQ(klv::db::reserve_number(APINVB, APINVB.KeyInvoiceID, next), 0);
  EXPECT_EQ(next.number, 6);
  // A posted invoice's id cannot be asked for.
  klv::db::Reservation taken;
  APINVB.clear();
  EXPECT_EQ(klv::db::reserve_number(APINVB, APINVB.KeyInvoiceID, taken, 2), klv::db::DuplicateKey);
  klv::db::release_number(next);
  klv::db::release_number(held);
  ExpectBooksAgree();
}

TEST_F(PostInvoiceIdsTest, APostingLeavesThePurchaseOrderLinksOfAPostedInvoiceWithTheSameIdAlone) {
  // Invoice 5 bills the order and is posted: its link names it.
  OrderBilledBy(5);
  AddBatch(1);
  AddInvoice(1, {.id = 5, .vendor = 100, .lines = {{.amount = 30000, .job = "J1", .cost_code = "01-100M"}}, .poid = 7});
  {
    klv::ui::ScriptDriver s;
    ASSERT_EQ(Post({1}), 99);
    s.verify_done();
  }
  ASSERT_EQ(LinkedInvoices(), std::vector<klv::rt::ULong>{5});
  const PODETAIL_Record billed = OrderLine();
  // An unposted invoice of another vendor with no order that took the same id before ids
  // were one sequence (written here with its id, as older data holds it).
  AddBatch(2);
  AddInvoice(2, {.id = 5, .vendor = 200, .number = "OTHER-300", .lines = {{.amount = 30000}}});
  const std::string before = Snapshot();
  klv::ui::ScriptDriver s;
  s.answer("&OK", "Invoice OTHER-300 of vendor 200 in batch 2 has the id 5 of the posted invoice INV-5 of vendor 100");
  EXPECT_EQ(Post({2}), 0);
  s.verify_done();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(LinkedInvoices(), std::vector<klv::rt::ULong>{5});
  EXPECT_EQ(OrderLine().AmountInvoiced.units(), billed.AmountInvoiced.units());
}

TEST_F(PostInvoiceIdsTest, AnInvoiceWhoseIdAPostedInvoiceTookWithoutLinksIsPostedUnderANewId) {
  AddBatch(1);
  AddInvoice(1, {.id = 5, .vendor = 100, .lines = {{.amount = 1000}}});
  {
    klv::ui::ScriptDriver s;
    ASSERT_EQ(Post({1}), 99);
    s.verify_done();
  }
  AddBatch(2);
  AddInvoice(2, {.id = 5, .vendor = 200, .number = "OTHER-5", .lines = {{.amount = 2000}}});
  klv::ui::ScriptDriver s;
  ASSERT_EQ(Post({2}), 99);
  s.verify_done();
  EXPECT_EQ(APINV.records(), 2);
  APINV.clear();
  API.InvoiceID = 6;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  EXPECT_EQ(API.InvoiceNo.clipped(), "OTHER-5");
  ExpectBooksAgree();
}

}  // namespace
