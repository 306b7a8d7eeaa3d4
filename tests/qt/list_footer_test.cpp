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

}  // namespace
}  // namespace klv::qt::test
