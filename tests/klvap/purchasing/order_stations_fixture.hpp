#pragma once
// A company for two stations' work on one purchase order and one subcontract commitment:
// the postings' books (vendor 100, subcontractor 200, job J1 with 01-100M and 02-200S), item
// LUMBER; order P-10 of a Job line (10 at 100.00 on 01-100M) and a line of 100 EA of lumber;
// commitment C-20 of 5,000.00 on 02-200S; each booked as its lines say. What another station
// does to them (receives, bills and posts, saves as another buyer), the forms opened on
// them, and a station of the test's own (a process with a host name of its own).
#include <filesystem>
#include <functional>
#include <string>

#include "../posting/posting_fixture.hpp"
#include "klvap/purchasing/POCommitments.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/Receiving.hpp"
#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "klvap/purchasing/UpdatePOMasterCommitment.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "support/held_station.hpp"
#include "support/open_lines.hpp"

namespace order_stations_test {

using namespace klvdata;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace fs = std::filesystem;

constexpr klv::rt::Long kOrder = 10, kCommitment = 20;
constexpr klv::rt::Long kFormsLine = 101, kLumberLine = 102, kContractLine = 201;

inline PODETAIL_Record read_line(klv::rt::Long detail) {
  PODETAIL.clear();
  POD.DetailID = detail;
  EXPECT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0) << "line " << detail;
  return POD;
}


class OrderStationsCompany : public ::testing::Test {
 protected:
  fs::path root;
  int next_batch = 30;

  void SetUp() override {
    char tmpl[] = "/tmp/klvpoformXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    Reset();
  }
  void TearDown() override {
    klvdata::close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static void Settings() {
    USERID = "ADM";
    GENERIC = 0;
    GLO::ConfirmCancel = 0;
    GLO::LogUserActivity = 0;
    GLO::AudibleBeeps = 0;
    GLO::RecordCounts = 0;
    COSTCODELEN = 6;
    klvap::purchasing::ResetPurchasingModule();
  }
  void Reopen() {
    klvdata::open_company(root / "co");
    Settings();
  }
  // A fresh company: the postings' books (vendor 100, subcontractor 200, job J1 with
  // 01-100M and 02-200S), item LUMBER; order P-10 of a Job line (10 at 100.00 on 01-100M)
  // and a line of 100 EA of lumber; commitment C-20 of 5,000.00 on 02-200S; each booked as
  // its lines say.
  void Reset() {
    klvdata::close_company();
    std::error_code ec;
    fs::remove_all(root / "co", ec);
    posting_test::MakeCompany(root);
    Settings();
    klvap::InstallReportFrameServices();
    for (klv::rt::ULong v : {100u, 200u}) {
      APVENDOR.clear();
      APV.VendorID = v;
      ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
      APV.Active = 1;
      ASSERT_EQ(APVENDOR.put(), 0);
    }
    INMASTER.clear();
    INM.ItemID = "LUMBER";
    INM.Description = "Lumber 2x4";
    INM.StockUnit = "EA";
    INM.UnitName = "EA";
    INM.QtyOnOrder = 100;
    INM.DefaultLocationID = "MAIN";
    INM.DefaultBinID = "A1";
    ASSERT_EQ(INMASTER.add(), 0);
    INITEM.clear();
    INI.ItemID = "LUMBER";
    INI.LocationID = "MAIN";
    INI.BinID = "A1";
    ASSERT_EQ(INITEM.add(), 0);
    Order(kOrder, "P-10", 100, 0, "");
    Line(kFormsLine, kOrder, 1, "Job", "", "Forms", "01-100M", 10, 100, 1000);
    Line(kLumberLine, kOrder, 2, "Inventory", "LUMBER", "Lumber 2x4", "", 100, 5, 500);
    Order(kCommitment, "C-20", 200, 1, "02-200S");
    Line(kContractLine, kCommitment, 1, "Job", "", "Contract", "02-200S", 1, 5000, 5000);
    for (const auto& [code, cents] : {std::pair{"01-100M", 100000}, {"02-200S", 500000}}) {
      JCCOST.clear();
      JCC.RecordID = std::string("J1") + code;
      ASSERT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
      JCC.CommittedCost.set_units(cents);
      ASSERT_EQ(JCCOST.put(), 0);
    }
    ASSERT_EQ(Disagreements(), "");
  }
  static void Order(klv::rt::Long id, const char* number, klv::rt::Long vendor, klv::rt::Byte commitment,
                    const char* code) {
    POMASTER.clear();
    POM.POID = id;
    POM.PONumber = number;
    POM.SortPONumber = number;
    POM.VendorID = vendor;
    POM.SortVendorID = vendor;
    POM.IssueDate = klv::rt::date(11, 2, 2026);
    POM.DefaultJob = "J1";
    POM.SubCommitment = commitment;
    POM.InvoiceNumber = code;
    POM.Active = 1;
    ASSERT_EQ(POMASTER.add(), 0);
  }
  static void Line(klv::rt::Long detail, klv::rt::Long poid, klv::rt::Long seq, const char* type, const char* item,
                   const char* description, const char* code, long qty, double price, long total) {
    PODETAIL.clear();
    POD.DetailID = detail;
    POD.POID = poid;
    POD.SequenceNo = seq;
    POD.DetailType = type;
    POD.ItemID = item;
    POD.Description = description;
    POD.JobID = std::string(type) == "Job" ? "J1" : "";
    POD.CostCode = code;
    POD.QtyOrdered = qty;
    POD.UnitPrice = price;
    POD.UnitName = std::string(type) == "Job" && poid == kCommitment ? "LS" : "EA";
    POD.PreTaxAmount = total;
    POD.TotalAmount = total;
    if (std::string(type) == "Inventory") POD.INVQuantity = qty;
    ASSERT_EQ(PODETAIL.add(), 0);
  }
  static std::string Disagreements() { return posting_test::OpenLinesDisagreements(); }

  // ---- what the other station does -------------------------------------------------------

  // 40 EA of lumber received on this packing slip, as the slip's line form saves it.
  static bool Receive() {
    return klvap::purchasing::InTransaction(30, []() -> std::string {
             PODETAIL.clear();
             POD.DetailID = kLumberLine;
             if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) return "line not read";
             POD.QtyThisPackSlip = klv::rt::Dec(POD.QtyThisPackSlip) + klv::rt::Dec(40);
             if (std::string e = klvap::purchasing::receiving::ReceiveLine(POD, klv::rt::Dec(40), false, ""); !e.empty())
               return e;
             return PODETAIL.put() == 0 ? std::string() : "Saving PODetail";
           }) == "";
  }
  // An invoice billing `cents` (and `units` of quantity) of the line `detail`, entered in a
  // batch of its own and posted.
  bool BillAndPost(klv::rt::Long poid, klv::rt::Long detail, std::int64_t cents, std::int64_t units) {
    const bool commitment = poid == kCommitment;
    const int batch = next_batch++;
    const klv::rt::ULong invoice = static_cast<klv::rt::ULong>(500 + batch);
    POREC.clear();
    POR.DetailID = static_cast<klv::rt::ULong>(detail);
    POR.InvoiceID = invoice;
    POR.LinkType = "I";
    if (commitment) {
      POR.TotalThisInvoice.set_units(cents);
    } else {
      POR.QtyReconciled.set_units(units);
      POR.PriceReconciled = static_cast<double>(cents) / 100 / (static_cast<double>(units) / 10000);
      POR.PreTaxReconciled.set_units(cents);
      POR.TotalReconciled.set_units(cents);
    }
    if (POREC.add() != 0) return false;
    posting_test::AddBatch(batch);
    const PODETAIL_Record line = read_line(detail);
    posting_test::AddInvoice(batch, {.id = invoice, .vendor = commitment ? 200u : 100u, .type = commitment ? 'S' : 'T',
                                     .lines = {{.amount = cents, .job = "J1", .cost_code = line.CostCode.clipped()}},
                                     .poid = poid});
    ScriptDriver quiet;
    return posting_test::Post({batch}) == 99;
  }
  // Another buyer changes the order's Job line to 12 at 100.00 (or its lumber line, the
  // list's row 2, to 12 EA), or the commitment's line to 6,000.00, through the forms, and saves.
  static bool OtherBuyer(klv::rt::Long poid, long row = 1) {
    ScriptDriver script;
    script.select_row("?Browse:2", row).press("?Change:2");
    if (poid == kOrder) script.type("?POD:QtyOrdered", "12");
    else script.type("?POD:TotalAmount", "6000.00");
    script.press("?OK").press("?OK");
    Open(poid);
    script.verify_done();
    return GLOBALRESPONSE == klv::ui::RequestCompleted;
  }
  static void Open(klv::rt::Long poid) {
    POMASTER.clear();
    POM.POID = poid;
    ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
    GLOBALREQUEST = klv::ui::ChangeRecord;
    if (poid == kOrder) klvap::UpdatePOMaster();
    else klvap::UpdatePOMasterCommitment();
  }

  // Station B: at the test's go does `work` and says 'd' (done) or 'x'.
  klv_test::HeldStation Elsewhere(std::function<bool()> work) {
    klvdata::close_company();
    klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this, work](const klv_test::StationPipes& p) {
      Reopen();
      p.Say('r');
      p.WaitGo();
      const bool done = work();
      p.Say(done ? 'd' : 'x');
      klvdata::close_company();
      return 0;
    });
    Reopen();
    EXPECT_EQ(b.Next(), 'r');
    return b;
  }
};

}  // namespace order_stations_test
