// "Invoice Payment Selection" on a 1280x800 desktop with more open invoices than fit: the
// list takes the window's height and shows a good screenful of invoices, nothing cut or on
// top of anything else.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>

#include "klvap/payments/APPaySelect.hpp"
#include "layout_check.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

TEST(PaySelectLayout, TheListTakesTheWindowsHeightAt1280x800) {
  if (QGuiApplication::primaryScreen()->size() != QSize(1280, 800)) GTEST_SKIP() << "laid out for 1280x800";
  DemoDesk desk(10, 300);
  ASSERT_TRUE(desk.signed_in());
  const WindowProcedure select{"APPaySelect", 0, [] { klvap::APPaySelect(); }};
  int shown = 0, listed = 0;
  const Opening o = open_window_procedure(select, false, [&](WindowView& view) {
    ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }, 5000));
    pump(100);
    view.grab().save(screenshot_path("pay_select_1280x800.png"));
    for (const std::string& f : layout_faults(view)) ADD_FAILURE() << f;
    auto* list = qobject_cast<QTableView*>(view.widget("?Browse:1"));
    ASSERT_NE(list, nullptr);
    listed = list->model()->rowCount();
    const int row = list->verticalHeader()->defaultSectionSize();
    ASSERT_GT(row, 0);
    shown = list->viewport()->height() / row;
  });
  EXPECT_TRUE(o.shown);
  EXPECT_EQ(o.error, "");
  ASSERT_GT(listed, 30) << "the demo's open invoices";
  EXPECT_GE(shown, 16) << "rows the list shows of " << listed;
}

}  // namespace
}  // namespace klv::qt::test
