// po_printing.robot end to end on a demo company: the unprinted purchase orders
// printed as a batch from the printing limits window to one PDF (read back with
// pdftotext), which shows every order's number and total; afterwards the orders
// are flagged printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_po_printing_robot_test {

namespace {

namespace fs = std::filesystem;
using robot_test::Outcome;
using robot_test::pdf_text;
using robot_test::rows;

// The unprinted orders, "number|total" (the total kept in cents, written
// "1234.56").
constexpr const char *kUnprinted =
    "SELECT trim(PONumber), printf('%.2f', POAmount / 100.0) FROM POMASTER "
    "WHERE CAST(PrintFlag AS INTEGER) = 0 "
    "ORDER BY PONumber";

// "1234.56" written with thousands separators: "1,234.56".
std::string with_commas(const std::string &plain) {
  std::string out = plain;
  const auto dot = out.find('.');
  const std::size_t start = out.front() == '-' ? 1 : 0;
  for (auto i = dot == std::string::npos ? out.size() : dot; i > start + 3;
       i -= 3)
    out.insert(i - 3, ",");
  return out;
}

class POPrintingRobot : public robot_test::DemoRobotTest {};

TEST_F(POPrintingRobot, TheUnprintedOrdersPrintedToAPdfAndFlaggedPrinted) {
  const auto db = root / "demo" / "company.db";
  const std::vector<std::string> unprinted = rows(db, kUnprinted);
  ASSERT_GE(unprinted.size(), 2u) << "the demo keeps unprinted purchase orders";

  const Outcome o =
      robot({"--run", "LimitPrintPOs", script("po_printing.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  const fs::path pdf = root / "demo" / "pdf" / "Purchase Orders.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << o.out;
  const std::string text = pdf_text(pdf);
  EXPECT_NE(text.find("PURCHASE ORDER"), std::string::npos) << text;
  for (const std::string &order : unprinted) {
    const auto bar = order.find('|');
    const std::string number = order.substr(0, bar),
                      total = with_commas(order.substr(bar + 1));
    const auto at = text.find("NUMBER: " + number);
    ASSERT_NE(at, std::string::npos) << number << '\n' << text;
    // The first total after the order's number is its own.
    const auto sum = text.find("TOTAL SUM OF", at);
    ASSERT_NE(sum, std::string::npos) << number;
    const auto line_end = text.find('\n', sum);
    EXPECT_NE(text.substr(sum, line_end - sum).find(total), std::string::npos)
        << number << ' ' << total << '\n'
        << text.substr(sum, line_end - sum);
  }

  EXPECT_TRUE(rows(db, kUnprinted).empty())
      << "every printed order is flagged printed";
}

} // namespace

}  // namespace robot_po_printing_robot_test
