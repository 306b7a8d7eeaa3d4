// The reprint window as a clerk uses it for individual checks: every printed check moved
// into "Reprint the Following Checks" shows there whole (vendor, name, amount) beside the
// printed list with its check numbers, on both desktops.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTableView>

#include "check_print_windows.hpp"
#include "layout_check.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

TEST(ProcedureSmoke, ReprintWindowShowsTheChecksMovedForReprintWhole) {
  DemoDesk desk(3, 6);
  ASSERT_TRUE(desk.signed_in());
  int moved = -1;
  const WindowProcedure reprint{"APCheckReprintWindow", 0, [] { check_print_windows::reprint(); }};
  const Opening o = open_window_procedure(reprint, false, [&](WindowView& view) {
    auto* individual = qobject_cast<QAbstractButton*>(view.widget("?ReprintType:Radio2"));
    auto* all = qobject_cast<QAbstractButton*>(view.widget("?AddAll"));
    auto* right = qobject_cast<QTableView*>(view.widget("?ReprintList"));
    ASSERT_TRUE(individual && all && right);
    individual->click();
    ASSERT_TRUE(pump_until([&] { return all->isEnabled(); }));
    all->click();
    ASSERT_TRUE(pump_until([&] { return right->model()->rowCount() == 4; }));
    pump(200);
    moved = right->model()->rowCount();
    const QSize s = QGuiApplication::primaryScreen()->size();
    const QString suffix = s == QSize(1280, 800) ? QString() : QString("_%1x%2").arg(s.width()).arg(s.height());
    view.grab().save(screenshot_path(QString("procedure_APCheckReprintWindow_individual%1.png").arg(suffix)));
    for (const std::string& f : layout_faults(view)) ADD_FAILURE() << f;
  });
  EXPECT_TRUE(o.shown && o.ended) << o.error;
  EXPECT_EQ(moved, 4);
}

}  // namespace
}  // namespace klv::qt::test
