// invoice_po.robot end to end: the robot enters a trade invoice on one of the demo
// company's purchase orders, marks it fully received and saves it; the invoice's lines
// and the order's links are then on file and the order's lines bill nothing any more.
#include <sqlite3.h>

#include <string>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_invoice_po_robot_test {

namespace {

using robot_test::first;
using robot_test::Outcome;

class InvoicePORobot : public robot_test::DemoRobotTest {};

TEST_F(InvoicePORobot, AnInvoiceOnAPurchaseOrderIsSavedWithItsLinesAndLinks) {
  const auto db = root / "demo" / "company.db";
  const std::string order = first(db, "SELECT POID FROM POMASTER WHERE PONumber = ?1", "24004");
  ASSERT_FALSE(order.empty());
  const Outcome o = robot({"--run", "BrowseAPBatch", script("invoice_po.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  EXPECT_NE(o.out.find("open \"Purchase Orders\""), std::string::npos) << o.out;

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

}  // namespace robot_invoice_po_robot_test
