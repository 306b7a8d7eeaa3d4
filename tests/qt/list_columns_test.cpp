// A list's columns fit its width: given widths that add up to more than the list shows give
// way down to their texts, so a list whose texts fit shows no horizontal scroll bar; texts
// that really do not fit keep their width and the list scrolls sideways; a column the
// person widens stays as wide as they made it.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <memory>
#include <string>

#include "layout_check.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;

// The widths of the columns of a placed list 280 dialog units wide: 60 + 36 + 130 + 60 =
// 286 units given, more than the list has.
constexpr const char* kFormat =
    "60L(2)|M~Check #~@s15@36R(2)|M~Vend ID~L(2)@n_8@130L(2)|M~Name~@s50@60R(2)|M~Net Amount~L(2)@n-15.2@";

std::shared_ptr<ui::RowsSource> rows_with_name(const std::string& name) {
  auto rows = std::make_shared<ui::RowsSource>();
  for (int i = 1; i <= 3; ++i)
    rows->rows.push_back({rt::Value("10" + std::to_string(i)), rt::Value(static_cast<long>(i)), rt::Value(name),
                          rt::Value("1,250.00")});
  return rows;
}

struct Case {
  const char* title;
  std::string name;  // the Name column's text
  bool scrolls;
};

TEST(QtListColumns, ColumnsGiveWayToTheListsWidthDownToTheirTexts) {
  const Case cases[] = {
      {"Short Names", "Acme Supply", false},
      // Far wider than the list: nothing of it is cut, the list scrolls instead.
      {"Long Names", std::string(40, 'W') + " Construction Holdings", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Procedure p([&] {
      ui::Window w(c.title);
      w.add(ControlKind::List, "?List").list_format(kFormat).rows(rows_with_name(c.name)).place(10, 10, 280, 100);
      w.add(ControlKind::Button, "?Close", "&Close").place(240, 116, 50, 14);
      while (w.accept()) {
        if (w.event() == ui::Event::Accepted && w.field() == "?Close") break;
      }
    });
    WindowView* v = view(c.title);
    ASSERT_NE(v, nullptr);
    auto* table = qobject_cast<QTableView*>(v->widget("?List"));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(pump_until([&] { return table->model()->rowCount() == 3 && table->isVisible(); }));
    pump(100);
    QHeaderView* h = table->horizontalHeader();
    EXPECT_EQ(table->horizontalScrollBar()->isVisible(), c.scrolls);
    EXPECT_EQ(h->length() > table->viewport()->width(), c.scrolls);
    for (const std::string& f : layout_faults(*v)) ADD_FAILURE() << f;  // no heading or text cut
    v->grab().save(screenshot_path(QString("list_columns_%1.png").arg(c.scrolls ? "long" : "short")));

    if (!c.scrolls) {
      // The person widens the name: it stays as wide (the others give way to it down to
      // their texts).
      const int widened = h->sectionSize(2) + 80;
      h->resizeSection(2, widened);
      pump(100);
      table->resize(table->width() + 1, table->height());  // the list fitted again
      pump(100);
      EXPECT_EQ(h->sectionSize(2), widened);
      for (const std::string& f : layout_faults(*v)) ADD_FAILURE() << f;
    }
    v->close();
    ASSERT_TRUE(p.wait_end());
  }
}

}  // namespace
}  // namespace klv::qt::test
