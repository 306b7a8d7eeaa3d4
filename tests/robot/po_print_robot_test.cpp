// po_print.robot end to end: the robot prints one of the demo company's purchase orders
// through the print dispatcher, from the preview to the file printer, and makes its PDF;
// both read back with pdftotext show the order.
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_po_print_robot_test {

namespace {

using robot_test::first;
using robot_test::Outcome;
using robot_test::pdf_text;

class POPrintRobot : public robot_test::DemoRobotTest {};

TEST_F(POPrintRobot, APurchaseOrderIsPrintedFromThePreviewAndMadeAPdf) {
  const auto db = root / "demo" / "company.db";
  const std::string order = first(db, "SELECT POID FROM POMASTER WHERE PONumber = ?1", "24004");
  ASSERT_FALSE(order.empty());
  const Outcome o = robot({"--run", "PrintPurchaseOrderServer", "--arg", order, "--print-to",
                           (root / "printed").string(), script("po_print.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  const auto job = root / "printed" / "job-1.pdf";
  ASSERT_TRUE(std::filesystem::exists(job)) << o.out;
  const std::string printed = pdf_text(job);
  EXPECT_NE(printed.find("NUMBER: 24004"), std::string::npos) << printed;
  EXPECT_NE(printed.find("PURCHASE ORDER"), std::string::npos);
  EXPECT_NE(printed.find("TOTAL SUM OF"), std::string::npos);
  // The transcript's last line: the response and the PDF, named after the order.
  const auto at = o.out.find("returned \"1 ");
  ASSERT_NE(at, std::string::npos) << o.out;
  const auto name_end = o.out.find(".pdf\"", at);
  ASSERT_NE(name_end, std::string::npos) << o.out;
  const std::string pdf = o.out.substr(at + 12, name_end + 4 - (at + 12));
  EXPECT_NE(pdf.find("Purchase Order 24004 from "), std::string::npos) << pdf;
  EXPECT_NE(pdf_text(pdf).find("NUMBER: 24004"), std::string::npos);
}

}  // namespace

}  // namespace robot_po_print_robot_test
