// A window laid out for itself keeps its layout while the person works in it: the invoice
// batch browse's buttons stay where they are as another batch is highlighted (its invoices
// more or fewer, or hidden from this user), and a list takes the window's spare height
// when the window is made taller.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "klvap/invoices/BrowseAPBatch.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;

TEST(QtSteadyLayout, BatchBrowseButtonsStayAsAnotherBatchIsHighlighted) {
  DemoDesk desk(5, 20);
  ASSERT_TRUE(desk.signed_in());
  const WindowProcedure browse{"BrowseAPBatch", 0, [] { klvap::BrowseAPBatch(); }};
  (void)open_window_procedure(browse, false, [&](WindowView& view) {
    ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }, 5000));
    pump(100);
    const char* const buttons[] = {"?POST", "?DASTAG", "?INSERT:3", "?INSERT", "?SENDTO", "?CLOSE", "?HELP"};
    const auto places = [&] {
      std::map<std::string, QRect> at;
      for (const char* b : buttons)
        if (QWidget* w = view.widget(b)) at[b] = QRect(w->mapTo(&view, QPoint(0, 0)), w->size());
      return at;
    };
    const std::map<std::string, QRect> first = places();
    ASSERT_EQ(first.size(), std::size(buttons));
    auto* batches = qobject_cast<QTableView*>(view.widget("?BROWSEAPBATCH"));
    auto* invoices = qobject_cast<QTableView*>(view.widget("?BROWSEAPINVB"));
    ASSERT_TRUE(batches && invoices);
    const int count = batches->model()->rowCount();
    ASSERT_GE(count, 3);
    std::set<int> invoice_rows{invoices->model()->rowCount()};
    batches->setFocus();
    for (int i = 1; i < count; ++i) {
      QTest::keyClick(batches, Qt::Key_Down);
      const ui::Control* list = view.window().find("?BROWSEAPBATCH");
      pump_until([&] { return list->selected == i + 1 && Gui::instance()->caught_up(); }, 5000);
      pump(100);
      invoice_rows.insert(invoices->isHidden() ? -1 : invoices->model()->rowCount());
      EXPECT_EQ(places(), first) << "batch row " << i + 1;
    }
    // The batches differ in what they show of their invoices.
    EXPECT_GE(invoice_rows.size(), 2U);
  });
}

TEST(QtSteadyLayout, AListTakesTheWindowsSpareHeight) {
  Procedure p([&] {
    ui::Window w("Spare Height");
    auto& g = w.add(ControlKind::Group, "?Group", "Invoices");
    auto rows = std::make_shared<ui::RowsSource>();
    for (int i = 0; i < 3; ++i) rows->rows.push_back({rt::Value(std::to_string(1001 + i))});
    w.add(ControlKind::List, "?List", "", &g).list_format("60L(2)|M~Invoice #~@s10@").rows(rows);
    w.add(ControlKind::Button, "?Add", "&Add", &g);
    w.add(ControlKind::Button, "?Close", "&Close");
    while (w.accept()) {
    }
  });
  WindowView* v = view("Spare Height");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }, 5000));
  QWidget* list = v->widget("?List");
  QWidget* close = v->widget("?Close");
  const int list_height = list->height();
  const int below = v->height() - close->mapTo(v, QPoint(0, 0)).y();
  v->resize(v->width(), v->height() + 200);
  ASSERT_TRUE(pump_until([&] { return list->height() > list_height + 150; }, 3000))
      << "the list is " << list->height() << " high, was " << list_height;
  // The buttons stay at the window's foot.
  EXPECT_EQ(v->height() - close->mapTo(v, QPoint(0, 0)).y(), below);
  v->close();
  ASSERT_TRUE(p.wait_end());
}

}  // namespace
}  // namespace klv::qt::test
