// invoice_po.robot end to end: the robot enters a trade invoice on one of the demo
// company's purchase orders, marks it fully received and saves it; the invoice's lines
// and the order's links are then on file and the order's lines bill nothing any more.
#include <sqlite3.h>

#include <string>

#include "robot_fixture.hpp"

namespace {

using robot_test::Outcome;

// The first column of the first row of the query with the text argument; "" when none.
std::string first(const std::filesystem::path& db, const char* sql, const std::string& arg) {
  std::string out;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, arg.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}

class InvoicePORobot : public robot_test::DemoRobotTest {};

TEST_F(InvoicePORobot, AnInvoiceOnAPurchaseOrderIsSavedWithItsLinesAndLinks) {
  const auto db = root / "demo" / "company.db";
  const std::string order = first(db, "SELECT POID FROM POMASTER WHERE PONumber = ?1", "24004");
  ASSERT_FALSE(order.empty());
  const Outcome o = robot({"--run", "BrowseAPBatch", script("invoice_po.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  EXPECT_NE(o.out.find("open \"Select a Purchase Order\""), std::string::npos) << o.out;

  const std::string invoice = first(db, "SELECT InvoiceID FROM APINVB WHERE InvoiceNo = ?1", "RB-PO1");
  ASSERT_FALSE(invoice.empty()) << o.out;
  EXPECT_EQ(first(db, "SELECT POID FROM APINVB WHERE InvoiceID = ?1", invoice), order);
  EXPECT_EQ(first(db, "SELECT count(*) FROM APDETB WHERE InvoiceID = ?1", invoice), "3");
  // One link per order line, each to a distribution line of the invoice.
  EXPECT_EQ(first(db,
                  "SELECT count(DISTINCT r.DetailID) FROM POREC r JOIN PODETAIL d ON d.DetailID = r.DetailID "
                  "WHERE r.InvoiceID = ?1 AND r.LinkType = 'I'",
                  invoice),
            "3");
  EXPECT_EQ(first(db,
                  "SELECT count(*) FROM PODETAIL WHERE POID = ?1 AND (QtyThisInvoice <> 0 OR PreTaxThisInvoice <> 0 "
                  "OR TotalThisInvoice <> 0)",
                  order),
            "0");
  EXPECT_EQ(first(db, "SELECT printf('%.2f', sum(Amount) / 100.0) FROM APDETB WHERE InvoiceID = ?1", invoice),
            "87454.44");
}

}  // namespace
