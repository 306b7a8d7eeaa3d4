// Receiving against packing slips, the shared rules: the order's status from its lines
// (returns included), the checks of a line's OK, the stock, bin and receipt rows one
// receipt moves by the factor, the serial rows kept when a slip drops to one unit, Fully
// Reconcile All and the close step.
#include "klvap/purchasing/Receiving.hpp"

#include "receiving_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_receiving_rules_test {
using namespace ::po_test;

namespace po_test {
namespace {

namespace receiving = klvap::purchasing::receiving;

PODETAIL_Record line_of(const char* ordered, const char* prior, const char* thisSlip) {
  PODETAIL_Record l{};
  l.QtyOrdered = std::string_view(ordered);
  l.QtyRcvdNotInvoiced = std::string_view(prior);
  l.QtyThisPackSlip = std::string_view(thisSlip);
  return l;
}

TEST(ReceivingStatus, FromPositiveAndNegativeSums) {
  struct Case {
    const char* what;
    int current;
    bool commitment;
    std::vector<PODETAIL_Record> lines;
    int expected;
  };
  const Case cases[] = {
      {"nothing received keeps the status", 0, false, {line_of("10", "0", "0")}, 0},
      {"10 ordered, 4 prior, 6 now", 0, false, {line_of("10", "4", "6")}, 4},
      {"10 ordered, 4 prior, 5 now", 0, false, {line_of("10", "4", "5")}, 3},
      {"partly received moves on to full", 3, false, {line_of("10", "4", "6")}, 4},
      {"reconciled by invoice stays", 1, false, {line_of("10", "4", "6")}, 1},
      {"fully reconciled stays", 2, false, {line_of("10", "0", "10")}, 2},
      {"a commitment stays", 0, true, {line_of("10", "0", "10")}, 0},
      {"return -5, -3 received", 0, false, {line_of("4", "4", "0"), line_of("-5", "0", "-3")}, 3},
      {"return -5, -5 received", 0, false, {line_of("4", "4", "0"), line_of("-5", "-2", "-3")}, 4},
      {"only a return received", 0, false, {line_of("4", "0", "0"), line_of("-5", "0", "-5")}, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(receiving::PackSlipStatus(c.current, c.commitment, c.lines), c.expected) << c.what;
}

TEST(ReceivingChecks, QuantitiesAndSerialNumbers) {
  struct Case {
    const char* what;
    PODETAIL_Record line;
    bool serialized;
    long rows;
    const char* single;
    const char* title;  // "" when taken
    const char* text;
  };
  const Case cases[] = {
      {"10 ordered, 4 prior: 7 refused", line_of("10", "4", "7"), false, 0, "", "PO Over Reconciled",
       "The total reconciled quantity is more than the ordered quantity."},
      {"10 ordered, 4 prior: 6 taken", line_of("10", "4", "6"), false, 0, "", "", ""},
      {"a return within its quantity", line_of("-5", "-2", "-3"), false, 0, "", "", ""},
      {"a return beyond its quantity", line_of("-5", "-2", "-4"), false, 0, "", "PO Over Reconciled",
       "The total reconciled quantity is more than the ordered quantity."},
      {"3 units against 2 rows", line_of("5", "0", "3"), true, 2, "", "Not Enough Serial Numbers",
       "You must supply one serial number for each of the 3 units received."},
      {"3 units against 4 rows", line_of("5", "0", "3"), true, 4, "", "Too Many Serial Numbers",
       "You must supply only one serial number for each of the 3 units received."},
      {"3 units against 3 rows", line_of("5", "0", "3"), true, 3, "", "", ""},
      {"1 earlier and 2 now count 3", line_of("5", "1", "2"), true, 2, "", "Not Enough Serial Numbers",
       "You must supply one serial number for each of the 3 units received."},
      {"one unit without its number", line_of("5", "0", "1"), true, 0, "  ", "No Serial Number",
       "You must supply a serial number for serialized inventory."},
      {"one unit with its number", line_of("5", "0", "1"), true, 0, "SN-1", "", ""},
  };
  for (const auto& c : cases) {
    receiving::Refusal r;
    const bool taken = receiving::CheckReceipt(c.line, c.serialized, c.rows, c.single, r);
    EXPECT_EQ(taken, *c.title == 0) << c.what;
    EXPECT_EQ(taken ? "" : r.title, c.title) << c.what;
    EXPECT_EQ(taken ? "" : r.text, c.text) << c.what;
  }
}

class ReceiveLineTest : public ReceivingTest {};

TEST_F(ReceiveLineTest, TwoDozenIntoANewBinMoveTwentyFour) {
  po(10, "P-10");
  add_po();
  add_stock_line(11, 10, "BOLT", "DZ", "5", "0", "2");
  auto line = read_line(11);
  ASSERT_EQ(receiving::ReceiveLine(line, Dec(2), false, ""), "");
  EXPECT_EQ(bin("BOLT", "MAIN", "B9"), "24/24");
  const auto i = item("BOLT");
  EXPECT_EQ(i.QtyOnHand.to_string(), "24");
  EXPECT_EQ(i.QtyReceivedToDate.to_string(), "24");
  EXPECT_EQ(i.QtyOnOrder.to_string(), "76");
  const auto r = receipts(11);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Quantity.to_string(), "24");
  EXPECT_EQ(r[0].TotalCost.to_string(), "60");
  EXPECT_EQ(clip(r[0].BinID), "B9");
}

TEST_F(ReceiveLineTest, FiveLoweredToThreeGivesTwoDozenBack) {
  po(10, "P-10");
  add_po();
  add_stock_line(11, 10, "BOLT", "DZ", "5", "0", "5");
  auto line = read_line(11);
  ASSERT_EQ(receiving::ReceiveLine(line, Dec(5), false, ""), "");
  line.QtyThisPackSlip = 3;
  ASSERT_EQ(receiving::ReceiveLine(line, Dec(-2), false, ""), "");
  EXPECT_EQ(bin("BOLT", "MAIN", "B9"), "36/36");
  const auto i = item("BOLT");
  EXPECT_EQ(i.QtyOnHand.to_string(), "36");
  EXPECT_EQ(i.QtyOnOrder.to_string(), "64");
  const auto r = receipts(11);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Quantity.to_string(), "36");
  EXPECT_EQ(r[0].TotalCost.to_string(), "90");
}

TEST_F(ReceiveLineTest, AReceivedTotalOfNothingLowersTheBinAndKeepsIt) {
  po(10, "P-10");
  add_po();
  add_bin("BOLT", "MAIN", "B9", "50");
  add_stock_line(11, 10, "BOLT", "EA", "5", "0", "2");
  auto line = read_line(11);
  ASSERT_EQ(receiving::ReceiveLine(line, Dec(2), false, ""), "");
  EXPECT_EQ(bin("BOLT", "MAIN", "B9"), "52/52");
  line.QtyThisPackSlip = 0;
  ASSERT_EQ(receiving::ReceiveLine(line, Dec(-2), false, ""), "");
  EXPECT_EQ(bin("BOLT", "MAIN", "B9"), "50/50");  // the other stock of the row stays
  EXPECT_TRUE(receipts(11).empty());
  EXPECT_EQ(item("BOLT").QtyOnOrder.to_string(), "100");
}

TEST_F(ReceiveLineTest, AReturnLineTakesStockOut) {
  po(10, "P-10");
  add_po();
  add_bin("BOLT", "MAIN", "B9", "10");
  add_stock_line(11, 10, "BOLT", "EA", "-5", "0", "-3");
  auto line = read_line(11);
  ASSERT_EQ(receiving::ReceiveLine(line, Dec(-3), false, ""), "");
  EXPECT_EQ(bin("BOLT", "MAIN", "B9"), "7/7");
  EXPECT_EQ(item("BOLT").QtyOnHand.to_string(), "-3");
  ASSERT_EQ(receipts(11).size(), 1u);
  EXPECT_EQ(receipts(11)[0].Quantity.to_string(), "-3");
}

TEST_F(ReceiveLineTest, SerialUnitsOfAJobLineGetOneReceiptRowEach) {
  po(10, "P-10");
  add_po();
  add_stock_line(11, 10, "PUMP", "EA", "3", "0", "3", "Job");
  for (const char* n : {"P-1", "P-2", "P-3"}) add_serial_row(11, n);
  auto line = read_line(11);
  ASSERT_EQ(receiving::ReceiveLine(line, Dec(3), true, ""), "");
  const auto rows = klv::db::rows(PODETSER, PODETSER.KeyDetailID, klv::rt::Long(11));
  const auto r = receipts(11);
  ASSERT_EQ(r.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NE(rows[k].SerialID, 0);
    EXPECT_EQ(r[k].SerialID, rows[k].SerialID);
    EXPECT_EQ(r[k].Quantity.to_string(), "1");
  }
  EXPECT_EQ(bin("PUMP", "MAIN", "B9"), "none");
  EXPECT_EQ(item("PUMP").QtyOnHand.to_string(), "0");
}

TEST_F(ReceiveLineTest, OneUnitLinksToTheNumberOnFile) {
  po(10, "P-10");
  add_po();
  INSERIAL.clear();
  INS.SerialNo = "SN-7";
  ASSERT_EQ(INSERIAL.add(), 0);
  const auto known = INS.SerialID;
  add_stock_line(11, 10, "PUMP", "EA", "2", "0", "1");
  auto line = read_line(11);
  ASSERT_EQ(receiving::ReceiveLine(line, Dec(1), true, "SN-7"), "");
  EXPECT_EQ(line.SerialID, known);
  EXPECT_EQ(klv::db::rows(INSERIAL, INSERIAL.KeySerialNo, std::string("SN-7")).size(), 1u);
}

TEST_F(ReceiveLineTest, OneUnitOnThisSlipKeepsTheRowsOfEarlierSlips) {
  po(10, "P-10");
  add_po();
  add_stock_line(11, 10, "PUMP", "EA", "5", "2", "1");
  for (const char* n : {"E-1", "E-2", "N-3"}) add_serial_row(11, n);
  klv::rt::Long link = -1;
  ASSERT_EQ(receiving::KeepEarlierSerials(read_line(11), link), "");
  EXPECT_EQ(link, 0);
  std::vector<std::string> left;
  for (const auto& r : klv::db::rows(PODETSER, PODETSER.KeyDetailID, klv::rt::Long(11))) left.push_back(clip(r.SerialNo));
  EXPECT_EQ(left, (std::vector<std::string>{"E-1", "E-2"}));
}

TEST_F(ReceiveLineTest, FullyReconcileAllAndTheCloseStep) {
  po(10, "P-10");
  add_po();
  add_stock_line(11, 10, "BOLT", "EA", "10", "4");
  add_stock_line(12, 10, "BOLT", "EA", "8", "10");
  add_stock_line(13, 10, "BOLT", "EA", "-5", "-1");
  add_text_line(14, 10, 4, "Deliver to gate 2");
  EXPECT_TRUE(receiving::ReceiveAllLines(10).empty());
  EXPECT_EQ(read_line(11).QtyThisPackSlip.to_string(), "6");
  EXPECT_EQ(read_line(12).QtyThisPackSlip.to_string(), "0");  // never a negative slip quantity
  EXPECT_EQ(read_line(13).QtyThisPackSlip.to_string(), "-4");
  EXPECT_EQ(item("BOLT").QtyOnHand.to_string(), "0");  // no stock moves
  ASSERT_EQ(receiving::ClosePackSlip(10), "");
  for (auto [id, prior] : {std::pair{11, "10"}, {12, "10"}, {13, "-5"}}) {
    const auto l = read_line(id);
    EXPECT_EQ(l.QtyRcvdNotInvoiced.to_string(), prior) << id;
    EXPECT_TRUE(l.QtyThisPackSlip.is_zero()) << id;
  }
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_receiving_rules_test
