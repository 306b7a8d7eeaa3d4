// An order or a subcontract commitment open on its form here while another station (a
// process with a host name of its own) receives on it, bills and posts it, or saves a change
// to it; then the form here closes with OK after a change of its own, OK with nothing
// changed, or Cancel. What the other station moved is booked once: after every case the
// items' quantity on order and the budget lines' committed cost are what the open lines
// say (support/open_lines.hpp, by the rules the recalculation counts with). And a station
// killed while it changes an order or commitment leaves its changed lines booked, and one
// killed in a new order with an attachment leaves neither the attachment's row nor its
// stored copy after the next opening. On the database server too (klvap_purchasing_writes).
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../posting/posting_fixture.hpp"
#include "klvap/purchasing/POCommitments.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/ReconcilePODetail1.hpp"
#include "klvap/purchasing/Receiving.hpp"
#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "klvap/purchasing/UpdatePOMasterCommitment.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/relations.hpp"
#include "support/ended_station.hpp"
#include "support/held_station.hpp"
#include "order_stations_fixture.hpp"
#include "support/open_lines.hpp"
#include "support/orphans.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_form_stations_test {
namespace {

using namespace klvdata;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace fs = std::filesystem;

using namespace order_stations_test;

enum class Meanwhile { Receive, BillAndPost, OtherBuyer };
enum class Close { OKChanged, OKUnchanged, Cancel, OKAgain };

const char* name(Meanwhile m) {
  return m == Meanwhile::Receive ? "received meanwhile" : m == Meanwhile::BillAndPost ? "billed and posted meanwhile"
                                                                                       : "another buyer's save meanwhile";
}
const char* name(Close c) {
  return c == Close::OKChanged     ? "OK changed"
         : c == Close::OKUnchanged ? "OK unchanged"
         : c == Close::Cancel      ? "Cancel"
                                   : "OK refused, typed again and OK";
}

class OrderFormStationsTest : public OrderStationsCompany {};

// The form here changes the order's Job line from 10 to 14 (or the commitment's line to
// 5,500.00) through its line form, after the other station's work.
void ChangeHere(ScriptDriver& script, klv::rt::Long poid) {
  script.select_row("?Browse:2", 1).press("?Change:2");
  if (poid == kOrder) script.type("?POD:QtyOrdered", "14");
  else script.type("?POD:TotalAmount", "5500.00");
  script.press("?OK");
}

TEST_F(OrderFormStationsTest, AFormClosedAfterAnotherStationsWorkBooksOnlyItsOwnChange) {
  struct Case {
    klv::rt::Long poid;
    Meanwhile meanwhile;
    Close close;
  };
  std::vector<Case> cases;
  for (const Meanwhile m : {Meanwhile::Receive, Meanwhile::BillAndPost, Meanwhile::OtherBuyer})
    for (const Close c : {Close::OKChanged, Close::OKUnchanged, Close::Cancel}) {
      cases.push_back({kOrder, m, c});
      if (m != Meanwhile::Receive) cases.push_back({kCommitment, m, c});  // a commitment is billed, not received
    }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.poid == kOrder ? "order, " : "commitment, ") + name(c.meanwhile) + ", " + name(c.close));
    Reset();
    klv_test::HeldStation b = Elsewhere([this, c] {
      switch (c.meanwhile) {
        case Meanwhile::Receive: return Receive();
        case Meanwhile::BillAndPost:
          return c.poid == kOrder ? BillAndPost(kOrder, kFormsLine, 40000, 40000)
                                  : BillAndPost(kCommitment, kContractLine, 200000, 0);
        case Meanwhile::OtherBuyer: return OtherBuyer(c.poid);
      }
      return false;
    });
    // Another station's save of the order's header (its totals, or what the posting billed)
    // meets the header this form read: told, the form shows the order as it is now, and
    // the next OK saves.
    const bool header_moved = c.meanwhile != Meanwhile::Receive && c.close != Close::Cancel;
    ScriptDriver script;
    script.then([&b](Window&) {
      b.Go();
      EXPECT_EQ(b.Next(), 'd') << "the other station did not finish its work";
    });
    if (c.close == Close::OKChanged) ChangeHere(script, c.poid);
    script.press(c.close == Close::Cancel ? "?Cancel" : "?OK");
    if (header_moved) script.answer("&OK", "This record was changed by another station.").press("?OK");
    Open(c.poid);
    script.verify_done();
    EXPECT_EQ(b.End(), 0);
    EXPECT_EQ(Disagreements(), "");
    if (c.close == Close::OKChanged) {
      const PODETAIL_Record line = read_line(c.poid == kOrder ? kFormsLine : kContractLine);
      if (c.poid == kOrder) EXPECT_EQ(line.QtyOrdered.units(), 140000);
      else EXPECT_EQ(line.TotalAmount.units(), 550000);
    }
  }
}

// The line form open here on a line of the order (or the commitment) while the other
// station receives on that line, bills and posts it, saves a change to it or deletes it;
// then the line form closes with OK after a change, OK unchanged or Cancel, and the order's
// form with Cancel. Nothing the form saw when it opened is booked: a changed line's save is
// refused ("changed by another station") and books nothing, an unchanged OK writes and books
// nothing, and a line deleted meanwhile is not booked again. The raw rows have no orphan.
TEST_F(OrderFormStationsTest, ALineFormClosedAfterAnotherStationsWorkOnItsLineBooksNothingTwice) {
  enum class There { Receive, BillAndPost, OtherBuyer, Delete };
  const char* names[] = {"received meanwhile", "billed and posted meanwhile", "another buyer's save meanwhile",
                         "line deleted meanwhile"};
  for (const klv::rt::Long poid : {kOrder, kCommitment})
    for (const There t : {There::Receive, There::BillAndPost, There::OtherBuyer, There::Delete})
      for (const Close c : {Close::OKChanged, Close::OKUnchanged, Close::Cancel}) {
        if (poid == kCommitment && t == There::Receive) continue;  // a commitment is billed, not received
        SCOPED_TRACE(std::string(poid == kOrder ? "order, " : "commitment, ") + names[static_cast<int>(t)] + ", " +
                     name(c));
        Reset();
        // The lumber line is the one received; the Job line (the commitment's one line) the other.
        const klv::rt::Long detail = t == There::Receive ? kLumberLine : poid == kOrder ? kFormsLine : kContractLine;
        const PODETAIL_Record opened = read_line(detail);
        klv_test::HeldStation b = Elsewhere([this, t, poid, detail] {
          switch (t) {
            case There::Receive: return Receive();
            case There::BillAndPost:
              return poid == kOrder ? BillAndPost(kOrder, kFormsLine, 40000, 40000)
                                    : BillAndPost(kCommitment, kContractLine, 200000, 0);
            case There::OtherBuyer: return OtherBuyer(poid);
            case There::Delete:
              return klvap::purchasing::InTransaction(
                         30, [detail] { return klvap::purchasing::DeleteOrderLine(detail); }) == "";
          }
          return false;
        });
        ScriptDriver script;
        script.select_row("?Browse:2", detail == kLumberLine ? 2 : 1).press("?Change:2").then([&b](Window&) {
          b.Go();
          EXPECT_EQ(b.Next(), 'd') << "the other station did not finish its work";
        });
        if (c == Close::OKChanged) {
          if (poid == kCommitment) script.type("?POD:TotalAmount", "5500.00");
          else script.type("?POD:QtyOrdered", detail == kLumberLine ? "120" : "14");
        }
        if (c == Close::Cancel) {
          script.press("?Cancel");
        } else {
          script.press("?OK");
          if (c == Close::OKChanged) {
            // Told; the form stays open (on the line as it is now, or with what was typed).
            script.answer("&OK", t == There::Delete ? "Another station posted or deleted this record while it was open here."
                                                    : "This record was changed by another station.")
                .press("?Cancel");
            if (t == There::Delete && poid == kCommitment) script.answer("&Yes", "Are you sure you want to cancel?");
          }
        }
        script.press("?Cancel");
        Open(poid);
        script.verify_done();
        EXPECT_EQ(b.End(), 0);
        EXPECT_EQ(Disagreements(), "");
        klv_test::expect_no_orphans("after the line form closed");
        // The line is as the other station left it (or gone): nothing of this form's.
        PODETAIL.clear();
        POD.DetailID = detail;
        if (t == There::Delete) {
          EXPECT_NE(PODETAIL.get(PODETAIL.KeyDetailID), 0) << "the deleted line is on file again";
        } else {
          ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
          if (t != There::OtherBuyer) {
            EXPECT_EQ(POD.QtyOrdered.units(), opened.QtyOrdered.units());
            EXPECT_EQ(POD.TotalAmount.units(), opened.TotalAmount.units());
          }
        }
      }
}

// The line form's save refused because the other station received on the lumber line, the
// clerk types the change again over the line as it is now and OKs it, then OKs the order:
// the order is saved, its total what its lines now say. The refused save's rollback left
// the order's own record to the form (it forgot it: "Record No Longer on File ... The
// changes to purchase order P-10 were not saved", the order's total left at the old lines').
TEST_F(OrderFormStationsTest, TheOrdersOKAfterALineRefusedAndTypedAgainSavesTheOrder) {
  Reset();
  klv_test::HeldStation b = Elsewhere([] { return Receive(); });
  ScriptDriver script;
  script.select_row("?Browse:2", 2).press("?Change:2").then([&b](Window&) {
    b.Go();
    EXPECT_EQ(b.Next(), 'd') << "the other station did not finish its work";
  });
  script.type("?POD:QtyOrdered", "120")
      .press("?OK")
      .answer("&OK", "This record was changed by another station.")
      .type("?POD:QtyOrdered", "120")
      .press("?OK")
      .press("?OK");
  Open(kOrder);
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, klv::ui::RequestCompleted);
  EXPECT_EQ(b.End(), 0);
  EXPECT_EQ(Disagreements(), "");
  klv_test::expect_no_orphans("after the order's OK");
  const PODETAIL_Record lumber = read_line(kLumberLine);
  EXPECT_EQ(lumber.QtyOrdered.units(), 1200000);
  POMASTER.clear();
  POM.POID = kOrder;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  EXPECT_EQ(POM.PreTaxAmount.units(), read_line(kFormsLine).TotalAmount.units() + lumber.TotalAmount.units())
      << "the order's total is its lines'";
}

// The packing slip's line form open here on the lumber line (100 EA, nothing received)
// while the other station receives 40 EA on it, bills and posts 10 EA of it, changes it to
// 12 EA or deletes it; then the line form closes with OK after receiving 30 EA here (refused
// and told), OK with nothing typed, or Cancel; or, after the other station's receipt, the
// refused clerk types 30 EA again over the line as it is now and OKs. Nothing the form
// saw when it opened is booked: stock, receipt rows and on order are what the line as stored
// says.
TEST_F(OrderFormStationsTest, AReceivingLineFormClosedAfterAnotherStationsWorkOnItsLineBooksNothingTwice) {
  enum class There { Receive, BillAndPost, OtherBuyer, Delete };
  const char* names[] = {"received meanwhile", "billed and posted meanwhile", "another buyer's save meanwhile",
                         "line deleted meanwhile"};
  for (const There t : {There::Receive, There::BillAndPost, There::OtherBuyer, There::Delete})
    for (const Close c : {Close::OKChanged, Close::OKUnchanged, Close::Cancel, Close::OKAgain}) {
      if (c == Close::OKAgain && t != There::Receive) continue;
      SCOPED_TRACE(std::string(names[static_cast<int>(t)]) + ", " + name(c));
      Reset();
      // The line names its location and bin, so that the form's OK with nothing typed
      // changes nothing.
      (void)read_line(kLumberLine);
      POD.LocationID = "MAIN";
      POD.BinID = "A1";
      ASSERT_EQ(PODETAIL.put(), 0);
      klv_test::HeldStation b = Elsewhere([this, t] {
        switch (t) {
          case There::Receive: return Receive();
          case There::BillAndPost: return BillAndPost(kOrder, kLumberLine, 5000, 100000);
          case There::OtherBuyer: return OtherBuyer(kOrder, 2);
          case There::Delete:
            return klvap::purchasing::InTransaction(
                       30, [] { return klvap::purchasing::DeleteOrderLine(kLumberLine); }) == "";
        }
        return false;
      });
      ScriptDriver script;
      script.then([&b](Window&) {
        b.Go();
        EXPECT_EQ(b.Next(), 'd') << "the other station did not finish its work";
      });
      if (c == Close::OKChanged || c == Close::OKAgain) {
        // Refused and told, nothing written; the form then shows the line as it is now.
        script.type("?POD:QTYTHISPACKSLIP", "30")
            .press("?OK")
            .answer("&OK", t == There::Delete ? "Another station posted or deleted this record while it was open here."
                                              : "This record was changed by another station.");
        // Typed again over the other station's 40 EA: this slip received 30 EA in all.
        if (c == Close::OKAgain) script.type("?POD:QTYTHISPACKSLIP", "30").press("?OK");
        else script.press("?Cancel");
      } else {
        script.press(c == Close::Cancel ? "?Cancel" : "?OK");
      }
      (void)read_line(kLumberLine);
      GLOBALREQUEST = klv::ui::ChangeRecord;
      klvap::ReconcilePODetail1();
      script.verify_done();
      EXPECT_EQ(b.End(), 0);
      EXPECT_EQ(Disagreements(), "");
      klv_test::expect_no_orphans("after the receiving line form closed");
      // Stock and receipt rows are what the line as stored received (none once it is gone).
      std::int64_t receipts = 0;
      for (const auto& r : klv::db::rows(INPURCH, INPURCH.KeyPODetailID, kLumberLine))
        receipts += r.Quantity.units();
      PODETAIL.clear();
      POD.DetailID = kLumberLine;
      const bool on_file = PODETAIL.get(PODETAIL.KeyDetailID) == 0;
      EXPECT_EQ(on_file, t != There::Delete);
      const std::int64_t received = on_file ? POD.QtyRcvdNotInvoiced.units() + POD.QtyThisPackSlip.units() : 0;
      EXPECT_EQ(receipts, received) << "the receipt rows hold what the line received";
      if (c == Close::OKAgain) {
        EXPECT_EQ(POD.QtyThisPackSlip.units(), 300000) << "the slip holds what was typed again";
      }
      INMASTER.clear();
      INM.ItemID = "LUMBER";
      ASSERT_EQ(INMASTER.get(INMASTER.KeyItemID), 0);
      EXPECT_EQ(INM.QtyOnHand.units(), receipts) << "the stock is what the receipts brought in";
    }
}

// A station killed (SIGKILL) after its line form saved a changed line, before the order's
// or commitment's OK: the line stands as changed and booked as it stands.
TEST_F(OrderFormStationsTest, AStationKilledWhileChangingAnOrderLeavesItsLinesBooked) {
  for (const klv::rt::Long poid : {kOrder, kCommitment}) {
    SCOPED_TRACE(poid == kOrder ? "order" : "commitment");
    Reset();
    klvdata::close_company();
    klv_test::HeldStation a = klv_test::StartHeldStation("station-a", [this, poid](const klv_test::StationPipes& p) {
      Reopen();
      ScriptDriver script;
      ChangeHere(script, poid);
      script.then([&p](Window&) {
        p.Say('l');
        p.WaitGo();  // held here, the form open, until killed
      });
      Open(poid);
      return 0;
    });
    ASSERT_EQ(a.Next(), 'l') << "the station did not save its line";
    ASSERT_EQ(::kill(a.pid(), SIGKILL), 0);
    EXPECT_EQ(a.End(), -1);
    Reopen();
    const PODETAIL_Record line = read_line(poid == kOrder ? kFormsLine : kContractLine);
    if (poid == kOrder) EXPECT_EQ(line.QtyOrdered.units(), 140000);
    else EXPECT_EQ(line.TotalAmount.units(), 550000);
    EXPECT_EQ(Disagreements(), "");
  }
}

// A station killed (SIGKILL) in a new order after a file was attached on its Attachments
// tab: the next opening gives the order's id back with its rows, the attachment's stored
// copy with its row, so the next attachment given that row's id starts an empty folder.
TEST_F(OrderFormStationsTest, AKilledNewOrdersAttachmentLeavesNoStoredCopy) {
  const std::string scan = (root / "quote.pdf").string();
  std::ofstream(scan) << "%PDF-1.4\n";
  // The station signs in, as a clerk does: its signed-in row names its process.
  constexpr const char* kPassword = "station pass";
  ASSERT_EQ(klvdata::set_password("ADM", kPassword, klvdata::MinPasswordIterations), 0);
  klvdata::close_company();
  klv_test::HeldStation a = klv_test::StartHeldStation("station-a", [this, scan](const klv_test::StationPipes& p) {
    Reopen();
    if (!klvdata::sign_in("ADM", kPassword).ok) return 5;
    ScriptDriver script;
    script.type("?EnteredVendor", "100")
        .choose("?CurrentTab", "Attachments")
        .drop("?IMAGELIST", "~FILE", scan)
        .answer("&Yes", "Would you like to attach this file|to this Purchase Order?")
        .then([&p](Window&) {
          std::int64_t id = 0;
          for (const auto& img :
               klv::db::rows(IMAGES, IMAGES.KeyTypeNumericID, std::string("POMaster"), static_cast<klv::rt::ULong>(POM.POID)))
            id = static_cast<std::int64_t>(img.RecordID);
          p.SayLine(std::to_string(id));
          p.WaitGo();  // held here, the new order open, until killed
        });
    GLOBALREQUEST = klv::ui::InsertRecord;
    klvap::UpdatePOMaster();
    return 0;
  });
  const std::string said = a.Line();
  ASSERT_FALSE(said.empty() || said == "0") << "the station attached nothing";
  const fs::path folder = root / "co" / "attachments" / said;
  ASSERT_TRUE(fs::exists(folder)) << "the attachment was not stored";
  ASSERT_EQ(::kill(a.pid(), SIGKILL), 0);
  EXPECT_EQ(a.End(), -1);
  Reopen();
  klv_test::WaitTillStationEnded("station-a");
  (void)klvdata::drop_orphaned_reservations();
  IMAGES.clear();
  IMG.RecordID = static_cast<klv::rt::ULong>(std::stoll(said));
  EXPECT_NE(IMAGES.get(IMAGES.KeyRecordID), 0) << "the attachment's row stayed";
  EXPECT_FALSE(fs::exists(folder)) << "the attachment's stored copy stayed";
}

}  // namespace
}  // namespace purchasing_po_form_stations_test
