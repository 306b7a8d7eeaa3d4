// A list's tag column (a check box drawn as an icon over the tag's 0/1) shows the box alone,
// in a column as narrow as the box; a column whose text goes with its icon (a page's name)
// keeps its text.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QIcon>
#include <QStyle>
#include <QTableView>
#include <memory>
#include <string>

#include "layout_check.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;

struct Case {
  const char* title;
  const char* tag;  // the tag column's format, as the lists give it
};

TEST(QtListIconColumn, ATagColumnShowsItsBoxAloneAndIsAsNarrowAsTheBox) {
  const Case cases[] = {
      {"Tag Indented Out", "12L(33)|*J@n3@"},   // deactivating vendors
      {"Tag Beside Box", "10L(2)|*J@n3b@"},     // the vendor browse
      {"Tag No Colours", "12L(35)|J@n3@"},      // e-mail recipients
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string format = std::string(c.tag) + "80L(2)|J~Page~@s20@100L(2)|M~Name~@s30@";
    const bool colours = std::string(c.tag).find('*') != std::string::npos;
    auto rows = std::make_shared<ui::RowsSource>();
    for (int i = 0; i < 3; ++i) {
      std::vector<rt::Value> r{rt::Value(static_cast<long>(i % 2))};
      if (colours)
        for (int k = 0; k < 4; ++k) r.emplace_back(-1L);
      r.emplace_back(static_cast<long>(i % 2 + 1));                // the tag's box: off, on
      r.emplace_back("Page " + std::to_string(i + 1));             // the page column's text
      r.emplace_back(3L);                                          // and its icon
      r.emplace_back("Vendor " + std::to_string(i + 1));
      rows->rows.push_back(std::move(r));
    }
    Procedure p([&] {
      ui::Window w(c.title);
      auto& list = w.add(ControlKind::List, "?List").list_format(format).rows(rows).place(10, 10, 260, 80);
      list.icons = {"~Checkoff.ico", "~Checkon.ico", "~Full.ico"};
      w.add(ControlKind::Button, "?Close", "&Close").place(220, 96, 50, 14);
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
    const QAbstractItemModel* m = table->model();
    const int icon = table->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, table);
    for (int r = 0; r < 3; ++r) {
      const QModelIndex tag = m->index(r, 0);
      EXPECT_TRUE(m->data(tag, Qt::DisplayRole).toString().isEmpty()) << "row " << r;
      EXPECT_FALSE(m->data(tag, Qt::DecorationRole).value<QIcon>().isNull()) << "row " << r;
      // The page's name stays beside its icon.
      EXPECT_EQ(m->data(m->index(r, 1), Qt::DisplayRole).toString(), QString("Page %1").arg(r + 1));
      EXPECT_FALSE(m->data(m->index(r, 1), Qt::DecorationRole).value<QIcon>().isNull());
    }
    const int width = table->horizontalHeader()->sectionSize(0);
    EXPECT_GE(width, icon);
    EXPECT_LE(width, icon + 12);
    for (const std::string& f : layout_faults(*v)) ADD_FAILURE() << f;
    v->grab().save(screenshot_path(QString("list_icon_column_%1.png").arg(&c - cases)));
    v->close();
    ASSERT_TRUE(p.wait_end());
  }
}

}  // namespace
}  // namespace klv::qt::test
