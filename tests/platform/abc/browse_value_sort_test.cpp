// Header sorts by a value computed for each row.
#include "browse_fixture.hpp"

namespace brwtest {

namespace {

namespace Key = klv::ui::Key;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using Rows = std::vector<std::string>;

Rows shown_names(Window& w) {
  Rows out;
  auto& l = w.control("?List");
  for (long r = 1; r <= l.row_count(); ++r) out.push_back(klv::rt::clip(l.cell(r, 2)));
  return out;
}

std::string highlighted(Window& w) {
  auto& l = w.control("?List");
  return l.selected ? std::string(klv::rt::clip(l.cell(l.selected, 2))) : std::string();
}

// Column 4 sorts by twice the amount less the group: a value of no key or field.
// alpha 1/3.00 -> 5, bravo 2/2.00 -> 2, charlie 1/1.50 -> 2, delta 3/3.00 -> 3.
class BrowseValueSortTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    add_item("alpha", 1, 300);
    add_item("bravo", 2, 200);
    add_item("charlie", 1, 150);
    add_item("delta", 3, 300);
  }
  static Value computed() { return Value(TB.Amount + TB.Amount - Decimal<11, 2>(TB.GroupNo)); }
};

TEST_F(BrowseValueSortTest, SortsByTheValueBothWaysWithTiesInTheOrdersOwnSequence) {
  for (const bool paged : {false, true}) {
    SCOPED_TRACE(paged ? "paged" : "whole");
    ItemBrowse p;
    p.setup = [&](ItemBrowse& b) {
      b.brw.PageThroughView = paged;
      b.brw.SetColumnOrder(4, computed);
    };
    ScriptDriver s;
    s.select_row("?List", 3)  // charlie
        .click("?List", Key::MouseLeft, 0, 4)
        .then([&](Window& w) {
          EXPECT_EQ(shown_names(w), (Rows{"bravo", "charlie", "delta", "alpha"}));
          EXPECT_EQ(highlighted(w), "charlie");  // the highlighted record stays highlighted
          EXPECT_FALSE(p.brw.Paged());           // the whole view is read for the sort
          EXPECT_EQ(p.brw.SortColumn(), 4);
        })
        .click("?List", Key::MouseLeft, 0, 4)
        .then([&](Window& w) {
          // Reversed, but bravo and charlie keep the name order between them.
          EXPECT_EQ(shown_names(w), (Rows{"alpha", "delta", "bravo", "charlie"}));
          EXPECT_TRUE(p.brw.SortDescending());
        })
        .click("?List", Key::MouseLeft, 0, 2)  // a field column sorts as before
        .then([&](Window& w) { EXPECT_EQ(shown_names(w), (Rows{"alpha", "bravo", "charlie", "delta"})); })
        .press("?Close");
    p.Run();
    s.verify_done();
  }
}

TEST_F(BrowseValueSortTest, ResetsKeepTheSortAndPositionByTheBuffersValue) {
  ItemBrowse p;
  p.setup = [&](ItemBrowse& b) { b.brw.SetColumnOrder(4, computed); };
  ScriptDriver s;
  s.click("?List", Key::MouseLeft, 0, 4)
      .click("?List", Key::MouseLeft, 0, 4)
      .then([&](Window& w) {
        // A record added with value 4 goes between alpha (5) and delta (3) at the next reset.
        add_item("echo", 2, 300);
        p.brw.ResetFromFile();
        EXPECT_EQ(shown_names(w), (Rows{"alpha", "echo", "delta", "bravo", "charlie"}));
        EXPECT_EQ(highlighted(w), "echo");
        // The first row at or after a value in the sort's direction: 2.5 comes after delta.
        TBITEM.clear();
        TB.GroupNo = 0;
        TB.Amount = std::string_view("1.25");
        p.brw.ResetFromBuffer();
        EXPECT_EQ(highlighted(w), "bravo");
        p.brw.ClearHeaderSort();
        EXPECT_EQ(shown_names(w), (Rows{"alpha", "bravo", "charlie", "delta", "echo"}));
      })
      .press("?Close");
  p.Run();
  s.verify_done();
}

}  // namespace

}  // namespace brwtest
