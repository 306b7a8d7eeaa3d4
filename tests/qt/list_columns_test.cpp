// A list's columns fit its width: given widths that add up to more than the list shows give
// way down to their texts, so a list whose texts fit shows no horizontal scroll bar; texts
// that really do not fit keep their width and the list scrolls sideways, unless totals stand
// under its columns: then its words are cut so that every figure and total shows; a column
// the person widens stays as wide as they made it.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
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
  bool totals;       // a total stands under the Net Amount column
  bool scrolls;
  const char* picture;
};

TEST(QtListColumns, ColumnsGiveWayToTheListsWidthDownToTheirTexts) {
  const std::string long_name = std::string(40, 'W') + " Construction Holdings";
  const Case cases[] = {
      {"Short Names", "Acme Supply", false, false, "list_columns_short.png"},
      // Far wider than the list: nothing of it is cut, the list scrolls instead.
      {"Long Names", long_name, false, true, "list_columns_long.png"},
      // With a total under its amounts the name is cut instead, so that the amounts and
      // their total show.
      {"Long Names Totalled", long_name, true, false, "list_columns_long_totals.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    rt::Decimal<15, 2> total(3750);
    Procedure p([&] {
      ui::Window w(c.title);
      w.add(ControlKind::List, "?List").list_format(kFormat).rows(rows_with_name(c.name)).place(10, 10, 280, 100);
      if (c.totals) {
        w.add(ControlKind::Prompt, "?TotalsPrompt", "Totals").place(10, 112, 280, 10).under("?List", 1);
        w.add(ControlKind::String, "?Total").bind(rt::ref(total)).pict("@n-15.2").place(10, 112, 280, 10).under("?List", 4);
      }
      w.add(ControlKind::Button, "?Close", "&Close").place(240, 126, 50, 14);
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
    for (const std::string& f : layout_faults(*v)) ADD_FAILURE() << f;  // no heading or figure cut
    v->grab().save(screenshot_path(c.picture));
    if (c.totals) {
      // The name is cut, no further than its heading; the figures beside it keep no more
      // room than their texts (and the total) need, so the name shows as much as it can.
      // The total ends where its column ends.
      const auto* m = table->model();
      const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
      const QFontMetrics fm = table->fontMetrics();
      EXPECT_LT(h->sectionSize(2), fm.horizontalAdvance(QString::fromStdString(c.name))) << "the name is not cut";
      EXPECT_GE(h->sectionSize(2), h->fontMetrics().horizontalAdvance("Name") + 2 * margin);
      auto* shown_total = qobject_cast<QLabel*>(v->widget("?Total"));
      ASSERT_NE(shown_total, nullptr);
      for (int col : {0, 1, 3}) {
        int widest = h->fontMetrics().horizontalAdvance(m->headerData(col, Qt::Horizontal).toString());
        for (int row = 0; row < m->rowCount(); ++row)
          widest = std::max(widest, fm.horizontalAdvance(m->index(row, col).data().toString().trimmed()));
        if (col == 3) widest = std::max(widest, fm.horizontalAdvance(shown_total->text().trimmed()));
        EXPECT_LE(h->sectionSize(col) - widest, 16) << "column " << col + 1 << " keeps idle room beside the cut name";
      }
      const int column_end = h->mapTo(v, QPoint(h->sectionViewportPosition(3) + h->sectionSize(3), 0)).x();
      EXPECT_EQ(shown_total->mapTo(v, QPoint(shown_total->width(), 0)).x(), column_end);
      EXPECT_EQ(shown_total->text(), "3,750.00");
    }

    if (!c.scrolls && !c.totals) {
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

// The last column stretches over what the others leave; its texts still count when they
// grow after it gave way to another column (the person widened one; a list on a page first
// shown does the same): a name that no longer fits makes the list scroll sideways rather
// than be cut. Before, its giving way was taken for the person's sizing, and its texts
// were no longer measured.
TEST(QtListColumns, TheLastColumnsTextsCountWhenTheyGrowLater) {
  auto rows = std::make_shared<ui::RowsSource>();
  const auto fill = [&](const std::string& name) {
    rows->rows.clear();
    for (int i = 1; i <= 3; ++i) rows->rows.push_back({rt::Value("10" + std::to_string(i)), rt::Value(name)});
  };
  fill("Acme Supply");
  const std::string long_name = std::string(28, 'W') + " Construction Holdings";  // the field's 50
  Procedure p([&] {
    ui::Window w("Growing Names");
    w.add(ControlKind::List, "?List").list_format("60L(2)|M~Check #~@s15@130L(2)|M~Name~@s50@").rows(rows).place(10, 10, 280, 100);
    w.add(ControlKind::Button, "?Longer", "&Longer").place(180, 116, 50, 14);
    w.add(ControlKind::Button, "?Close", "&Close").place(240, 116, 50, 14);
    while (w.accept()) {
      if (w.event() != ui::Event::Accepted) continue;
      if (w.field() == "?Close") break;
      if (w.field() == "?Longer") {
        fill(long_name);
        w.display();
      }
    }
  });
  WindowView* v = view("Growing Names");
  ASSERT_NE(v, nullptr);
  auto* table = qobject_cast<QTableView*>(v->widget("?List"));
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(pump_until([&] { return table->model()->rowCount() == 3 && table->isVisible(); }));
  pump(100);
  EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
  // The person widens the first column a little (the last one gives way), then the names
  // grow.
  QHeaderView* h = table->horizontalHeader();
  h->resizeSection(0, h->sectionSize(0) + 20);
  pump(100);
  QTest::mouseClick(v->widget("?Longer"), Qt::LeftButton);
  ASSERT_TRUE(pump_until([&] { return table->model()->index(0, 1).data().toString().trimmed().toStdString() == long_name; }));
  pump(100);
  for (const std::string& f : layout_faults(*v)) ADD_FAILURE() << f;  // the long name is not cut
  EXPECT_TRUE(table->horizontalScrollBar()->isVisible());
  v->close();
  ASSERT_TRUE(p.wait_end());
}


// A group header spans the columns of its group; the headings of the columns outside it
// stand in line with the group's own column headings. In the top row no section line
// parts the group's columns, while one still ends the group; under a group with
// headings of its own, the lower row parts its columns as usual.
TEST(QtListColumns, GroupHeaderSpansTheColumnsOfItsGroup) {
  const struct {
    const char* title;
    const char* format;
    bool own_headings;
  } cases[] = {
      {"Grouped Vendor", "[60R(2)@n_6b@96L(2)@s50@](156)|~Vendor~60R(2)~Amount~@n-15.2@40L(2)~Check #~@s15@", false},
      {"Grouped Headings", "[60R(2)~No.~@n_6b@96L(2)~Name~@s50@](156)|~Vendor~60R(2)~Amount~@n-15.2@40L(2)~Check #~@s15@", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Procedure p([&] {
      ui::Window w(c.title);
      auto rows = std::make_shared<ui::RowsSource>();
      rows->rows.push_back({rt::Value(8L), rt::Value("Blue Ridge Fuel"), rt::Value("168.46"), rt::Value("10603")});
      w.add(ControlKind::List, "?List").list_format(c.format).rows(rows).place(10, 10, 280, 100);
      w.add(ControlKind::Button, "?Close", "&Close").place(240, 116, 50, 14);
      while (w.accept()) {
        if (w.event() == ui::Event::Accepted && w.field() == "?Close") break;
      }
    });
    WindowView* v = view(c.title);
    ASSERT_NE(v, nullptr);
    auto* table = qobject_cast<QTableView*>(v->widget("?List"));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(pump_until([&] { return table->model()->rowCount() == 1 && table->isVisible(); }));
    pump(100);
    QHeaderView* h = table->horizontalHeader();
    const QImage img = h->grab().toImage();
    // Rows of the header well inside its top and bottom rows.
    const int top = img.height() / 4, bottom = img.height() * 3 / 4;
    // Whether a section line stands at the right edge of `section`: its pixel differs from
    // the header's face a few pixels to the left (where no text stands).
    const auto line_at = [&](int section, int y) {
      const int x = h->sectionViewportPosition(section) + h->sectionSize(section) - 1;
      return img.pixel(x, y) != img.pixel(x - 4, y) || img.pixel(x - 1, y) != img.pixel(x - 4, y);
    };
    EXPECT_FALSE(line_at(0, top)) << "the group's heading is parted between its columns";
    EXPECT_TRUE(line_at(1, top)) << "the group's heading runs past its columns";
    EXPECT_EQ(line_at(0, bottom), c.own_headings);
    // The heading outside the group stands in line with the group's column headings (with
    // the group's own heading when its columns have none): its text stands on the same
    // line (these headings have no descenders: their lowest ink is the base line).
    const auto base_line = [&](int section) {
      const int left = h->sectionViewportPosition(section) + 2;
      const int right = h->sectionViewportPosition(section) + h->sectionSize(section) - 3;
      int last = -1;
      for (int y = 1; y < img.height() - 1; ++y)
        for (int x = left; x < right; ++x)
          if (qGray(img.pixel(x, y)) < 100) last = y;
      return last;
    };
    EXPECT_NE(base_line(2), -1);
    EXPECT_EQ(base_line(2), base_line(c.own_headings ? 1 : 0)) << "\"Amount\" out of line with the vendor's heading";
    v->grab().save(screenshot_path(QString("list_group_header_%1.png").arg(c.own_headings ? "headings" : "plain")));
    v->close();
    ASSERT_TRUE(p.wait_end());
  }
}

}  // namespace
}  // namespace klv::qt::test
