// The reprint window as a clerk uses it for individual checks: every printed check moved
// into "Reprint the Following Checks" shows there whole (vendor, name, amount) beside the
// printed list with its check numbers, on both desktops; and for a range, one Tab from the
// chosen radio reaches the first number to type.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTest>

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

// The window opens on its chosen radio, "Range of Check Numbers": one Tab reaches the last
// good check's entry, the number typed there is kept, and "Individual Checks" stays unchosen
// (Tab stopped on it and the number typed was lost); Shift+Tab goes back to the chosen radio.
TEST(ReprintWindow, OneTabFromTheChosenRadioReachesTheLastGoodCheck) {
  DemoDesk desk(3, 6);
  ASSERT_TRUE(desk.signed_in());
  const WindowProcedure reprint{"APCheckReprintWindow", 0, [] { check_print_windows::reprint(); }};
  const Opening o = open_window_procedure(reprint, false, [&](WindowView& view) {
    auto* range = qobject_cast<QAbstractButton*>(view.widget("?ReprintType:Radio1"));
    auto* individual = qobject_cast<QAbstractButton*>(view.widget("?ReprintType:Radio2"));
    auto* last_good = qobject_cast<QLineEdit*>(view.widget("?LastGoodCheck"));
    ASSERT_TRUE(range && individual && last_good);
    ASSERT_TRUE(pump_until([&] { return range->hasFocus() && range->isChecked(); }));
    QTest::keyClick(range, Qt::Key_Tab);
    ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() != range; }));
    EXPECT_EQ(QApplication::focusWidget(), last_good);
    QTest::keyClicks(QApplication::focusWidget(), "10607");
    pump(200);
    EXPECT_EQ(last_good->text().trimmed().toStdString(), "10607");
    EXPECT_TRUE(range->isChecked());
    EXPECT_FALSE(individual->isChecked());
    view.grab().save(screenshot_path("procedure_APCheckReprintWindow_tab.png"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(pump_until([&] { return range->hasFocus(); }));
  });
  EXPECT_TRUE(o.shown && o.ended) << o.error;
}

}  // namespace
}  // namespace klv::qt::test
