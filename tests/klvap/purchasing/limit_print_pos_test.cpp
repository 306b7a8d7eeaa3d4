// "Purchase Order Printing Limits": one "Generate POs" record kept with its range cleared
// at every opening, the window's starting choices, the range enabled by its check box, a
// batch printed within the range with the numbering and printed flag chosen, the dummy
// purchase order printed with the window left open, Cancel leaving no range.
#include "klvap/purchasing/LimitPrintPOs.hpp"

#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_limit_print_pos_test {
using namespace ::po_test;

namespace po_test {
namespace {

namespace pm = klvap::purchasing;
using klv::ui::ScriptDriver;
using klv::ui::Window;

class LimitPrintPOsTest : public POTest {
 protected:
  static int generate_records() {
    int n = 0;
    POLIMITS.set();
    while (POLIMITS.next() == 0) n += POL.Report == std::string_view("Generate POs");
    return n;
  }
  static POLIMITS_Record generate_record() {
    POLIMITS.clear();
    POL.Report = "Generate POs";
    POLIMITS.set(POLIMITS.KeyReport, POLIMITS.KeyReport);
    EXPECT_EQ(POLIMITS.next(), 0);
    return POL;
  }
  static void add_generate(const char* title, klv::rt::ULong next, bool range) {
    POLIMITS.clear();
    POL.Report = "Generate POs";
    POL.ReportTitle = title;
    POL.RefFrom = next;
    POL.SelectedPONumbers = range ? 1 : 0;
    POL.POFrom = range ? "A" : "";
    POL.POTo = range ? "Z" : "";
    ASSERT_EQ(POLIMITS.add(), 0);
  }
};

TEST_F(LimitPrintPOsTest, OpensOnOneRecordWithTheRangeClearedAndTheStartingChoices) {
  add_generate("*Standard Report", 700, true);
  add_generate("Second", 1, false);
  add_generate("Third", 2, false);
  pm::PrintCondition = "A";
  pm::AssignPONumber = "N";
  pm::SetPrintedFlag = 0;
  ScriptDriver s;
  s.expect_window("Purchase Order Printing Limits")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?POL:SelectedPONumbers").checked);
        EXPECT_TRUE(w.control("?POL:POFrom").disabled);
        EXPECT_TRUE(w.control("?LookupTo").disabled);
        EXPECT_EQ(w.control("?PrintCondition").shown(), "Unprinted Purchase Orders Only");
        EXPECT_TRUE(w.control("?SetPrintedFlag").checked);
        EXPECT_EQ(w.control("?AssignPONumber").shown(), "Assign Numbers to Purchase Orders with a Blank PO # Field");
        EXPECT_EQ(w.control("?PONumber").shown(), "700");
      })
      .tick("?POL:SelectedPONumbers")
      .then([](Window& w) { EXPECT_FALSE(w.control("?POL:POFrom").disabled); })
      .type("?POL:POFrom", "")
      .press("?Cancel");
  klvap::LimitPrintPOs();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  EXPECT_EQ(generate_records(), 1);
  const auto r = generate_record();
  EXPECT_EQ(clip(r.ReportTitle), "*Standard Report");
  EXPECT_EQ(r.SelectedPONumbers, 0);
  EXPECT_TRUE(r.POFrom.blank() && r.POTo.blank());
}

TEST_F(LimitPrintPOsTest, PrintsTheRangeWithItsNumbersAndFlagsAndKeepsTheNextNumber) {
  po(1, "");
  add_po();
  po(2, "B-2");
  add_po();
  po(3, "C-3");
  POM.PrintFlag = "1";
  add_po();
  po(4, "D-4");
  add_po();
  add_generate("*Standard Report", 900, false);
  ScriptDriver s;
  s.expect_window("Purchase Order Printing Limits")
      .tick("?POL:SelectedPONumbers")
      .type("?POL:POFrom", "B-2")
      .type("?POL:POTo", "C-3")
      .choose("?PrintCondition", "All Purchase Orders")
      .choose("?AssignPONumber", "Assign Numbers to All Purchase Orders (replace previous number)")
      .press("?Print");
  klvap::LimitPrintPOs();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  const auto rows = user_rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(clip(read_po(2).PONumber), "900");
  EXPECT_EQ(clip(read_po(3).PONumber), "901");
  EXPECT_EQ(clip(read_po(2).PrintFlag), "1");
  EXPECT_TRUE(read_po(4).PrintFlag.blank());
  const auto r = generate_record();
  EXPECT_EQ(r.RefFrom, 902u);
  EXPECT_EQ(r.SelectedPONumbers, 1);
  EXPECT_EQ(clip(r.POFrom), "B-2");
  ASSERT_EQ(printer->jobs().size(), 1u);
  const std::string text = squeezed(pdf_text(printer->jobs().back().path));
  EXPECT_NE(text.find("NUMBER: 900"), std::string::npos);
  EXPECT_NE(text.find("NUMBER: 901"), std::string::npos);
  EXPECT_EQ(text.find("D-4"), std::string::npos);
}

TEST_F(LimitPrintPOsTest, TheDummyPurchaseOrderPrintsAndTheWindowStays) {
  ScriptDriver s;
  s.expect_window("Purchase Order Printing Limits")
      .press("?PrintDummy")
      .expect_window("Purchase Order Printing Limits")
      .then([](Window& w) { EXPECT_EQ(w.control("?PONumber").shown(), ""); })
      .press("?Cancel");
  klvap::LimitPrintPOs();
  s.verify_done();
  ASSERT_EQ(printer->jobs().size(), 1u);
  const std::string text = squeezed(pdf_text(printer->jobs().back().path));
  EXPECT_NE(text.find("NUMBER: JG-2991349"), std::string::npos) << text;
  EXPECT_NE(text.find("Fifth Line Item on Purchase Order"), std::string::npos);
  EXPECT_NE(text.find("This is a sample text line."), std::string::npos);
  EXPECT_EQ(user_rows().size(), 1u);
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_limit_print_pos_test
