// The purchase order line form: a unit typed on a line that is not an Inventory line but
// names an item (the stocking unit clears the catalogue row's minimum; another unit takes
// the vendor's row in that unit, price and minimum, or without one leaves the price and
// asks for no minimum); F7 checking the spelling of the focused entry.
#include <string>
#include <vector>

#include "platform/ui/help.hpp"

#include "po_line_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_line_entry_test {

namespace {

using namespace po_line_test;
using klv::ui::Window;

TEST_F(POLineTest, ATypedUnitOfTheLinesItemTakesTheVendorsRowInThatUnit) {
  struct Case {
    const char* unit;
    const char* price;   // shown after the unit was typed
    const char* total;
    bool asks_minimum;   // a quantity of 4 then asks "Confirm Quantity"
  };
  for (const Case& c : {Case{"BOX", "12.50000", "25.00", true}, Case{"CASE", "3.00000", "6.00", false},
                        Case{"EA", "3.00000", "6.00", false}}) {
    const auto id = add_line([](PODETAIL_Record& l) {
      l.DetailType = "G/L Account";
      l.Account = "5000";
      l.ItemID = "NAIL";
      l.Description = "Framing nails";
      l.UnitName = "LB";
      l.UnitPrice = 3;
      l.QtyOrdered = 2;
      l.PreTaxAmount = 6;
      l.TotalAmount = 6;
    });
    ASSERT_TRUE(read_line(id));
    BoxDriver s;
    s.then([](Window& w) { ASSERT_FALSE(w.control("?POD:UnitName").hidden); })
        .type("?POD:UnitName", c.unit)
        .then([&](Window& w) {
          EXPECT_EQ(trim(w.control("?POD:UnitPrice").shown()), c.price) << c.unit;
          EXPECT_EQ(trim(w.control("?POD:TotalAmount").shown()), c.total) << c.unit;
        })
        .type("?POD:QtyOrdered", "4");
    if (c.asks_minimum)
      s.answer("&Continue",
               "The minimum order quantity from this vendor is 10 BOX.  Do you wish to continue with your ordered "
               "quantity or re-enter the quantity?");
    s.press("?OK");
    EXPECT_EQ(run(ChangeRecord), RequestCompleted) << c.unit;
    s.verify_done();
    EXPECT_EQ(s.boxes.size(), c.asks_minimum ? 1u : 0u) << c.unit;
    ASSERT_TRUE(read_line(id));
    EXPECT_EQ(clip(POD.UnitName.str()), c.unit);
  }
}

TEST_F(POLineTest, F7ChecksTheSpellingOfTheFocusedEntry) {
  std::vector<std::string> checked;
  klv::ui::set_spell_checker([&](Window&, klv::ui::Control& c) { checked.push_back(c.equate()); });
  BoxDriver s;
  s.focus("?POD:Description").key(klv::ui::Key::F7).press("?CANCEL");
  run(InsertRecord);
  klv::ui::set_spell_checker({});
  s.verify_done();
  EXPECT_EQ(checked, std::vector<std::string>{"?POD:Description"});
}

}  // namespace

}  // namespace purchasing_po_line_entry_test
