// Totals set under a list's columns: each stands under its column (a total at the right end
// of its amounts, its label at the left of a text column), follows the columns when the
// person sizes them, and the row hides with its controls.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <atomic>

#include "layout_check.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;

TEST(QtListFooter, TotalsStandUnderTheirColumnsAndFollowThem) {
  rt::Decimal<15, 2> amount(195303.73), paid(1200);
  rt::Byte totals = 1;
  std::atomic<bool> hide{false};
  Procedure p([&] {
    ui::Window w("Invoices");
    auto rows = std::make_shared<ui::RowsSource>();
    rows->rows.push_back({rt::Value("1001"), rt::Value("Concrete"), rt::Value("195,303.73"), rt::Value("1,200.00")});
    w.add(ControlKind::List, "?List")
        .list_format("60L(2)|M~Invoice #~@s10@100L(2)|M~Description~@s30@70R(2)|M~Amount~@n-15.2@"
                     "70R(2)|M~Amt. Paid~@n-15.2@")
        .rows(rows);
    w.add(ControlKind::Button, "?Refresh", "&Refresh");
    w.add(ControlKind::Check, "?Totals", "Totals:").bind(rt::ref(totals)).under("?List", 2);
    w.add(ControlKind::String, "?Amount").bind(rt::ref(amount)).pict("@n-15.2").under("?List", 3);
    w.add(ControlKind::String, "?Paid").bind(rt::ref(paid)).pict("@n-15.2").under("?List", 4);
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted && w.field() == "?Refresh")
        for (const char* c : {"?Totals", "?Amount", "?Paid"}) w.control(c).hidden = hide.load();
    }
  });
  WindowView* v = view("Invoices");
  ASSERT_NE(v, nullptr);
  auto* table = qobject_cast<QTableView*>(v->widget("?List"));
  ASSERT_NE(table, nullptr);
  QHeaderView* h = table->horizontalHeader();
  // Where a column's edges are, in the window.
  const auto left_of = [&](int section) { return h->mapTo(v, QPoint(h->sectionViewportPosition(section), 0)).x(); };
  const auto right_of = [&](int section) { return left_of(section) + h->sectionSize(section); };
  const auto box = [&](const char* equate) {
    QWidget* w = v->widget(equate);
    return QRect(w->mapTo(v, QPoint(0, 0)), w->size());
  };
  ASSERT_TRUE(pump_until([&] { return static_cast<QLabel*>(v->widget("?Amount"))->text().trimmed() == "195,303.73"; }));
  pump(50);
  const auto check_places = [&] {
    EXPECT_EQ(box("?Amount").right() + 1, right_of(2));
    EXPECT_EQ(box("?Paid").right() + 1, right_of(3));
    EXPECT_EQ(box("?Totals").left(), left_of(1));
    EXPECT_TRUE(static_cast<QLabel*>(v->widget("?Amount"))->alignment() & Qt::AlignRight);
    // One row, right below the list (the button row comes before them in the model).
    const QRect list(table->mapTo(v, QPoint(0, 0)), table->size());
    EXPECT_EQ(box("?Amount").top(), box("?Totals").top());
    EXPECT_GE(box("?Amount").top(), list.bottom());
    EXPECT_LT(box("?Amount").top(), list.bottom() + 20);
    EXPECT_LT(box("?Amount").bottom(), box("?Refresh").top());
  };
  check_places();
  for (const std::string& f : layout_faults(*v)) ADD_FAILURE() << f;
  v->grab().save(screenshot_path("list_footer.png"));

  // The person widens the description: the totals move with their columns.
  h->resizeSection(1, h->sectionSize(1) + 60);
  pump(50);
  check_places();

  // With all its controls hidden, the row is hidden too.
  hide = true;
  QTest::mouseClick(v->widget("?Refresh"), Qt::LeftButton);
  ASSERT_TRUE(pump_until([&] { return v->widget("?Amount")->isHidden(); }));
  EXPECT_TRUE(v->widget("?Amount")->parentWidget()->isHidden());
  v->close();
  ASSERT_TRUE(p.wait_end());
}

// A big company's totals are wider than the amounts of one invoice in the columns above
// them: each still shows whole and keeps a gap to its neighbours ("339,158,126.12" and
// "42,647,943.50" side by side never read as one figure), also when the person narrows a
// column again.
TEST(QtListFooter, WideTotalsNeverTouch) {
  rt::Decimal<15, 2> open(339158126.12), ret(42647943.50), discount(-1234567.89), selected(99999999.99);
  Procedure p([&] {
    ui::Window w("Totals");
    auto rows = std::make_shared<ui::RowsSource>();
    rows->rows.push_back({rt::Value("Acme"), rt::Value("1.00"), rt::Value("2.00"), rt::Value("3.00"), rt::Value("4.00")});
    w.add(ControlKind::List, "?List")
        .list_format("80L(2)|M~Vendor~@s20@48R(2)|M~Open Amt.~@n-14.2b@48R(2)|M~Open Ret.~@n-14.2b@"
                     "44R(2)|M~Discount~@n-14.2b@48R(2)|~Selected~@n-14.2b@")
        .rows(rows);
    w.add(ControlKind::Prompt, "?TotalsPrompt", "Totals:").under("?List", 1);
    w.add(ControlKind::String, "?Open").bind(rt::ref(open)).pict("@n-14.2").under("?List", 2);
    w.add(ControlKind::String, "?Ret").bind(rt::ref(ret)).pict("@n-14.2").under("?List", 3);
    w.add(ControlKind::String, "?Discount").bind(rt::ref(discount)).pict("@n-14.2").under("?List", 4);
    w.add(ControlKind::String, "?Selected").bind(rt::ref(selected)).pict("@n-14.2").under("?List", 5);
    w.add(ControlKind::Button, "?Close", "Close");
    while (w.accept())
      if (w.event() == ui::Event::Accepted && w.field() == "?Close") break;
  });
  WindowView* v = view("Totals");
  ASSERT_NE(v, nullptr);
  auto* table = qobject_cast<QTableView*>(v->widget("?List"));
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(pump_until([&] { return static_cast<QLabel*>(v->widget("?Open"))->text().trimmed() == "339,158,126.12"; }));
  pump(50);
  const char* const totals[] = {"?TotalsPrompt", "?Open", "?Ret", "?Discount", "?Selected"};
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    QRect before;
    for (const char* equate : totals) {
      auto* label = static_cast<QLabel*>(v->widget(equate));
      const QRect box(label->mapTo(v, QPoint(0, 0)), label->size());
      const int text = label->fontMetrics().horizontalAdvance(label->text());
      EXPECT_GE(box.width(), text) << equate << " is cut";
      // Where the text stands in its box: right-aligned totals at its right end.
      const int text_left = label->alignment() & Qt::AlignRight ? box.right() + 1 - text : box.left();
      if (!before.isNull()) {
        EXPECT_GE(text_left - before.right(), 6) << equate << " touches the total before it";
      }
      before = label->alignment() & Qt::AlignRight ? box : QRect(box.left(), box.top(), text, box.height());
    }
  };
  check("as opened");
  v->grab().save(screenshot_path("list_footer_wide.png"));
  QHeaderView* h = table->horizontalHeader();
  h->resizeSection(2, 20);
  pump(50);
  check("a column narrowed by the person");
  v->close();
  ASSERT_TRUE(p.wait_end());
}

}  // namespace
}  // namespace klv::qt::test
