// Every delete a clerk starts on the purchasing side, on an order and a commitment that carry
// what a working day leaves on them (a packing slip's receipt, a posted invoice's link, a
// serial number, a note and an attachment): the order from the order list (highlighted or
// tagged) and from the pick list, an order line (received in part, billed in part,
// untouched) from the order form, a packing slip's line taken back to nothing and a slip
// cancelled after its line received more, the commitment and its line. After each, no row of the company has lost its owner
// (support/orphans.hpp) and stock on order and committed cost are what the open lines say
// (support/open_lines.hpp). And the order deleted at another station (a process with a host
// name of its own) while its form is open here, closed with OK or Cancel. On the database
// server too (klvap_purchasing_writes).
#include <filesystem>
#include <fstream>
#include <string>

#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvap/purchasing/DeletePOMaster.hpp"
#include "klvap/purchasing/PickPOMaster.hpp"
#include "klvap/purchasing/ReconcilePODetail1.hpp"
#include "klvap/purchasing/UpdatePOReconcile.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "order_stations_fixture.hpp"
#include "platform/abc/relation_manager.hpp"
#include "support/orphans.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_delete_sweep_test {
namespace {

using namespace order_stations_test;

class DeleteSweepTest : public OrderStationsCompany {
 protected:
  // What a day leaves on the order and the commitment: 40 EA of lumber received, 4 of the
  // Job line's 10 billed and posted, a serial number on the lumber line, an untouched third
  // line; 2,000.00 of the commitment billed and posted; a note and an attachment on each.
  void Worked() {
    Line(kUntouchedLine, kOrder, 3, "Job", "", "Shoring", "01-100M", 2, 50, 100);
    JCCOST.clear();
    JCC.RecordID = "J101-100M";
    ASSERT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
    JCC.CommittedCost.set_units(JCC.CommittedCost.units() + 10000);
    ASSERT_EQ(JCCOST.put(), 0);
    ASSERT_TRUE(Receive());
    ASSERT_TRUE(BillAndPost(kOrder, kFormsLine, 40000, 40000));
    ASSERT_TRUE(BillAndPost(kCommitment, kContractLine, 200000, 0));
    PODETSER.clear();
    PODS.DetailID = kLumberLine;
    PODS.SerialNo = "SN-1";
    ASSERT_EQ(PODETSER.add(), 0);
    for (const klv::rt::Long poid : {kOrder, kCommitment}) {
      NOTES.clear();
      NOTE.FileName = "POMaster";
      NOTE.EntityID = std::to_string(poid);
      NOTE.Note = "Call before delivery";
      ASSERT_EQ(NOTES.add(), 0);
      IMAGES.clear();
      IMG.Type = "POMaster";
      IMG.NumericID = static_cast<klv::rt::ULong>(poid);
      IMG.Caption = "Quote";
      ASSERT_EQ(IMAGES.add(), 0);
    }
    ASSERT_EQ(Disagreements(), "");
    klv_test::expect_no_orphans("before the delete");
  }
  static constexpr klv::rt::Long kUntouchedLine = 103;

  // The order list's delete of `number`, highlighted or tagged.
  static void FromOrderList(const char* number, bool tagged) {
    ScriptDriver s;
    s.expect_window("Purchase Orders").select_row("?Browse:1", number);  // the click tags the row
    if (tagged) {
      s.press("?Delete:3")
          .answer("&Tagged", "or the Tagged Purchase Orders?")
          .answer("&Yes", "delete the tagged Purchase Order(s)?");
    } else {
      s.press("?DASTAG").press("?Delete:3").answer("&Yes", "delete the highlighted Purchase Order?");
    }
    s.expect_window("Purchase Orders").press("?Close");
    klvap::BrowsePOMaster();
    s.verify_done();
    TAGQUE.free();
  }
  static void FromPickList(const char* number) {
    ScriptDriver s;
    s.expect_window("Purchase Orders")
        .select_row("?Browse:1", number)
        .press("?Delete:3")
        .answer("&Yes", "delete the highlighted Purchase Order?")
        .press("?Close");
    GLOBALREQUEST = 0;
    klvap::PickPOMaster();
    s.verify_done();
  }
  // The order form's (or the commitment form's) delete of the line in row `row`, then Cancel.
  static void LineFromForm(klv::rt::Long poid, long row) {
    ScriptDriver s;
    s.select_row("?Browse:2", row).press("?Delete:2");
    if (poid == kOrder) s.answer("&Yes", "delete the highlighted record?");
    else s.answer("&OK", "Press OK to confirm deletion of this record.");
    s.press("?Cancel");
    Open(poid);
    s.verify_done();
  }
  // The packing slip's line form takes the lumber received back to nothing.
  static void ReceivedBackToNothing() {
    ScriptDriver s;
    s.type("?POD:QTYTHISPACKSLIP", "0").press("?OK");
    (void)read_line(kLumberLine);
    GLOBALREQUEST = klv::ui::ChangeRecord;
    klvap::ReconcilePODetail1();
    s.verify_done();
  }
  // A packing slip receives 10 EA more of lumber on its line form, then the slip's Cancel
  // (which keeps what its lines received, as every close of a slip does).
  static void SlipCancelled() {
    ScriptDriver s;
    s.expect_window("Reconciling a PO with a Packing Slip")
        .select_row("?List", 2)
        .press("?Change")
        .type("?POD:QTYTHISPACKSLIP", "50")
        .press("?OK")
        .expect_window("Reconciling a PO with a Packing Slip")
        .press("?Cancel");
    POMASTER.clear();
    POM.POID = kOrder;
    ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
    GLOBALREQUEST = klv::ui::ChangeRecord;
    klvap::UpdatePOReconcile();
    s.verify_done();
  }
  static bool OnFile(const char* file, klv::rt::Long id) {
    if (std::string(file) == "POMASTER") {
      POMASTER.clear();
      POM.POID = id;
      return POMASTER.get(POMASTER.KeyPOID) == 0;
    }
    PODETAIL.clear();
    POD.DetailID = id;
    return PODETAIL.get(PODETAIL.KeyDetailID) == 0;
  }
};

TEST_F(DeleteSweepTest, EachDeleteLeavesNoRowWithoutItsOwnerAndBooksWhatTheRowsSay) {
  struct Case {
    const char* what;
    void (*run)();
    const char* file;  // what is gone after it: the order or the line
    klv::rt::Long id;
  } cases[] = {
      {"order from the order list, highlighted", [] { FromOrderList("P-10", false); }, "POMASTER", kOrder},
      {"order from the order list, tagged", [] { FromOrderList("P-10", true); }, "POMASTER", kOrder},
      {"order from the pick list", [] { FromPickList("P-10"); }, "POMASTER", kOrder},
      {"order line billed in part", [] { LineFromForm(kOrder, 1); }, "PODETAIL", kFormsLine},
      {"order line received in part, with a serial number", [] { LineFromForm(kOrder, 2); }, "PODETAIL",
       kLumberLine},
      {"order line untouched", [] { LineFromForm(kOrder, 3); }, "PODETAIL", kUntouchedLine},
      {"commitment from the order list", [] { FromOrderList("C-20", false); }, "POMASTER", kCommitment},
      {"commitment from the pick list", [] { FromPickList("C-20"); }, "POMASTER", kCommitment},
      {"commitment line billed in part", [] { LineFromForm(kCommitment, 1); }, "PODETAIL", kContractLine},
      {"packing slip line received back to nothing", &ReceivedBackToNothing, nullptr, 0},
      {"packing slip cancelled after a line received more", &SlipCancelled, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Worked();
    c.run();
    if (c.file) {
      EXPECT_FALSE(OnFile(c.file, c.id)) << "not deleted";
    }
    EXPECT_EQ(Disagreements(), "");
    klv_test::expect_no_orphans(std::string("after the delete of the ") + c.what);
  }
}

// The order is deleted at another station while its form is open here, a line of it open
// on the line form or not; then the line's OK, the order's OK or Cancel. Nothing of the
// order is written again: no line without its order, nothing booked for lines not on file.
TEST_F(DeleteSweepTest, AnOrderDeletedAtAnotherStationWhileItsFormIsOpenHereStaysDeleted) {
  enum class Here { LineOK, OK, Cancel };
  for (const Here h : {Here::LineOK, Here::OK, Here::Cancel}) {
    SCOPED_TRACE(h == Here::LineOK ? "line changed" : h == Here::OK ? "OK" : "Cancel");
    Reset();
    Worked();
    klv_test::HeldStation b = Elsewhere([] {
      POMASTER.clear();
      POM.POID = kOrder;
      return POMASTER.get(POMASTER.KeyPOID) == 0 &&
             klvap::purchasing::DeleteOrder(
                 [] { return klv::abc::relate(POMASTER).Delete(false) == klv::ui::Level::Benign; })
                 .empty();
    });
    ScriptDriver script;
    if (h == Here::LineOK) script.select_row("?Browse:2", 1).press("?Change:2");
    script.then([&b](Window&) {
      b.Go();
      EXPECT_EQ(b.Next(), 'd') << "the other station did not delete the order";
    });
    if (h == Here::LineOK) {
      script.type("?POD:QtyOrdered", "14")
          .press("?OK")
          .answer("&OK", "Another station posted or deleted this record while it was open here.")
          .press("?Cancel");
    }
    script.press(h == Here::OK ? "?OK" : "?Cancel");
    Open(kOrder);
    script.verify_done();
    EXPECT_EQ(b.End(), 0);
    EXPECT_FALSE(OnFile("POMASTER", kOrder));
    EXPECT_EQ(Disagreements(), "");
    klv_test::expect_no_orphans("after the order's form closed");
  }
}

}  // namespace
}  // namespace purchasing_po_delete_sweep_test
