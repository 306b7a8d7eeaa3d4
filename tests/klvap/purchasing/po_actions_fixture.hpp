#pragma once
// A company for the purchase order browse's actions: budget lines, items with their unit
// conversions and bins, receipt rows, Job and Inventory lines, and a raw read of whole
// tables to compare before and after.
#include <algorithm>
#include <string>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "platform/db/backend.hpp"
#include "po_fixture.hpp"

namespace po_test {

class POActionsTest : public POTest {
 protected:
  void SetUp() override {
    POTest::SetUp();
    GLO::ConfirmCancel = 0;
    GLO::RecordCounts = 0;
    GLO::AudibleBeeps = 0;
    GLO::LogUserActivity = 0;
    PRESERVEWINDOWLOCATIONS = 0;
    INIPATH = root.string();
    TAGQUE.free();
    USERFILE.clear();
    USR.UserID = "TST";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.MayChangePONumber = 1;
    ASSERT_EQ(USERFILE.put(), 0);
  }
  void TearDown() override {
    // Whatever the test did, the ledger's invariants hold on the company it leaves. (Its
    // budget lines carry commitments of orders the fixture does not make, so committed cost
    // is compared with the open lines only by the tests whose orders are all on file.)
    posting_test::ExpectBooksAgree();
    TAGQUE.free();
    GLOBALREQUEST = 0;
    GLO::LogUserActivity = 0;
    POTest::TearDown();
  }

  // Highlights the order's row: the click in the first column tags it, "&Tag" takes the
  // tag back.
  static void highlight(klv::ui::ScriptDriver& s, const char* number) {
    s.select_row("?Browse:1", number).press("?DASTAG");
  }
  // Tags the order's row (a click in the first column).
  static void tag(klv::ui::ScriptDriver& s, const char* number) { s.select_row("?Browse:1", number); }

  static void budget(const char* job, const char* code, const char* committed) {
    JCCOST.clear();
    JCC.RecordID = std::string(job) + "|" + code;
    JCC.JobID = job;
    JCC.EntryMask = code;
    JCC.CommittedCost = std::string_view(committed);
    ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  }
  static double committed(const char* job, const char* code) {
    JCCOST.clear();
    JCC.RecordID = std::string(job) + "|" + code;
    EXPECT_EQ(JCCOST.get(JCCOST.KeyRecordID), 0);
    return JCC.CommittedCost.to_double();
  }
  static void item(const char* id, const char* stock_unit, const char* on_order, const char* on_hand = "0") {
    INMASTER.clear();
    INM.ItemID = id;
    INM.StockUnit = stock_unit;
    INM.UnitName = stock_unit;
    INM.QtyOnOrder = std::string_view(on_order);
    INM.QtyOnHand = std::string_view(on_hand);
    INM.DefaultLocationID = "MAIN";
    INM.DefaultBinID = "A1";
    ASSERT_EQ(INMASTER.add(), 0) << INMASTER.error();
  }
  static INMASTER_Record read_item(const char* id) {
    INMASTER.clear();
    INM.ItemID = id;
    EXPECT_EQ(INMASTER.get(INMASTER.KeyItemID), 0);
    return INM;
  }
  static void conversion(const char* id, const char* unit, double factor) {
    INCNVRT.clear();
    INC.ItemID = id;
    INC.UnitName = unit;
    INC.Factor = factor;
    ASSERT_EQ(INCNVRT.add(), 0) << INCNVRT.error();
  }
  static void bin(const char* id, const char* location, const char* bin_id, const char* on_hand) {
    INITEM.clear();
    INI.ItemID = id;
    INI.LocationID = location;
    INI.BinID = bin_id;
    INI.QtyOnHand = std::string_view(on_hand);
    INI.QtyAvailable = std::string_view(on_hand);
    ASSERT_EQ(INITEM.add(), 0) << INITEM.error();
  }
  static INITEM_Record read_bin(const char* id, const char* location, const char* bin_id) {
    INITEM.clear();
    INI.ItemID = id;
    INI.LocationID = location;
    INI.BinID = bin_id;
    EXPECT_EQ(INITEM.get(INITEM.KeyItemLocBin), 0);
    return INI;
  }
  // A receipt row of the line: the stock (stocking units) receiving brought in.
  static void receipt(klv::rt::Long detail, const char* quantity) {
    INPURCH.clear();
    INPU.PODetailID = detail;
    INPU.Quantity = std::string_view(quantity);
    ASSERT_EQ(INPURCH.add(), 0) << INPURCH.error();
  }
  static bool has_receipt(klv::rt::Long detail) {
    INPURCH.clear();
    INPU.PODetailID = detail;
    return INPURCH.get(INPURCH.KeyPODetailID) == 0;
  }
  // A Job line: ordered and invoiced quantities at the unit price, the total and the
  // amount invoiced as the forms leave them.
  static void job_line(klv::rt::Long detail, klv::rt::Long poid, klv::rt::Long seq, const char* code,
                       const char* ordered, const char* invoiced, double price, const char* total,
                       const char* amount_invoiced, int reconciliation = 0) {
    PODETAIL.clear();
    POD.DetailID = detail;
    POD.POID = poid;
    POD.SequenceNo = seq;
    POD.DetailType = "Job";
    POD.JobID = "J100";
    POD.CostCode = code;
    POD.Description = "Concrete work";
    POD.QtyOrdered = std::string_view(ordered);
    POD.QtyInvoiced = std::string_view(invoiced);
    POD.UnitPrice = price;
    POD.TotalAmount = std::string_view(total);
    POD.AmountInvoiced = std::string_view(amount_invoiced);
    POD.Reconciliation = static_cast<klv::rt::Byte>(reconciliation);
    ASSERT_EQ(PODETAIL.add(), 0) << PODETAIL.error();
  }
  static void inventory_line(klv::rt::Long detail, klv::rt::Long poid, klv::rt::Long seq, const char* item_id,
                             const char* unit, const char* ordered, const char* invoiced, const char* stock_qty,
                             const char* received = "0", int reconciliation = 0) {
    PODETAIL.clear();
    POD.DetailID = detail;
    POD.POID = poid;
    POD.SequenceNo = seq;
    POD.DetailType = "Inventory";
    POD.ItemID = item_id;
    POD.UnitName = unit;
    POD.Description = "Rebar";
    POD.QtyOrdered = std::string_view(ordered);
    POD.QtyInvoiced = std::string_view(invoiced);
    POD.INVQuantity = std::string_view(stock_qty);
    POD.QtyRcvdNotInvoiced = std::string_view(received);
    POD.UnitPrice = 10.0;
    POD.TotalAmount = std::string_view("100.00");
    POD.Reconciliation = static_cast<klv::rt::Byte>(reconciliation);
    ASSERT_EQ(PODETAIL.add(), 0) << PODETAIL.error();
  }
  static PODETAIL_Record read_line(klv::rt::Long detail) {
    PODETAIL.clear();
    POD.DetailID = detail;
    EXPECT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
    return POD;
  }

  // The figures of every budget line and item.
  std::vector<std::string> budgets() { return table("JCCOST", "1=1", "JobID, EntryMask, CommittedCost, ChangeOrderCommitted"); }
  std::vector<std::string> items() { return table("INMASTER", "1=1", "ItemID, QtyOnOrder, QtyOnHand"); }

  // Every row of a table (or the columns given) as text, sorted: a raw read through a
  // connection of its own that no buffer touches, on either backend. Column names in
  // `where` are written quoted ("\"POID\"=5").
  std::vector<std::string> table(const char* name, const std::string& where = "1=1", const char* columns = "*") {
    std::vector<std::string> out;
    std::string list;
    if (std::string_view(columns) == "*") {
      list = "*";
    } else {
      std::string rest = columns;
      for (std::size_t at = 0; at <= rest.size();) {
        std::size_t end = rest.find(',', at);
        if (end == std::string::npos) end = rest.size();
        std::string column = rest.substr(at, end - at);
        column.erase(0, column.find_first_not_of(' '));
        list += (list.empty() ? "\"" : ", \"") + column + "\"";
        at = end + 1;
      }
    }
    const std::string db = klvdata::company_database_path(root / "co");
    klv::db::OpenOptions options;
    options.create = false;
    try {
      auto c = klv::db::make_backend_for(db)->connect(db, options);
      klv::db::Statement& st =
          c->prepare("SELECT " + list + " FROM \"" + name + "\" WHERE " + where + " ORDER BY 1");
      while (st.step()) {
        std::string row;
        for (int k = 0; k < st.column_count(); ++k) {
          row += st.column_text(k);
          row += "|";
        }
        out.push_back(row);
      }
      st.reset();
    } catch (const klv::db::DbError& e) {
      ADD_FAILURE() << e.what();
    }
    std::sort(out.begin(), out.end());  // rows of one first column come in any order on a server
    return out;
  }
  std::size_t count(const char* name, const std::string& where) { return table(name, where.c_str()).size(); }
};

}  // namespace po_test
