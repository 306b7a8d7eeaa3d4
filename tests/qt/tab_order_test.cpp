// Tab moves the focus in the order the window shows its controls: a total under a list's
// column comes right after the list though the window defines it after the buttons, and at
// given positions the controls are taken line by line from the top, each line from the left.
#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;

// The equates the focus visits from the first control on, pressing Tab `n` times.
std::vector<std::string> tabbing(WindowView* v, const char* first, int n) {
  std::vector<std::string> seen;
  QWidget* w = v->widget(first);
  w->setFocus();
  pump_until([&] { return w->hasFocus(); });
  for (int i = 0; i < n; ++i) {
    QWidget* now = QApplication::focusWidget();
    QTest::keyClick(now, Qt::Key_Tab);
    pump_until([&] { return QApplication::focusWidget() != now; }, 2000);
    QWidget* f = QApplication::focusWidget();
    while (f && f->objectName().isEmpty()) f = f->parentWidget();
    seen.push_back(f ? f->objectName().toStdString() : "");
  }
  return seen;
}

TEST(QtTabOrder, TabFollowsTheLayoutNotTheWindowOrder) {
  rt::Byte totals = 0;
  rt::Text<20> name;
  Procedure p([&] {
    ui::Window w("Tab Order");
    w.add(ControlKind::Prompt, "?NamePrompt", "&Name:");
    w.add(ControlKind::Entry, "?Name").bind(rt::ref(name)).pict("@s20");
    auto rows = std::make_shared<ui::RowsSource>();
    rows->rows.push_back({rt::Value("1001"), rt::Value("195.00")});
    w.add(ControlKind::List, "?List").list_format("60L(2)|M~Invoice #~@s10@70R(2)|M~Amount~@n-15.2@").rows(rows);
    w.add(ControlKind::Button, "?Refresh", "&Refresh");
    w.add(ControlKind::Button, "?Close", "&Close");
    w.add(ControlKind::Check, "?Totals", "Totals:").bind(rt::ref(totals)).under("?List", 1);
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted && w.field() == "?Close") break;
    }
  });
  WindowView* v = view("Tab Order");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(tabbing(v, "?Name", 4), (std::vector<std::string>{"?List", "?Totals", "?Refresh", "?Close"}));
  v->close();
  ASSERT_TRUE(p.wait_end());
}

TEST(QtTabOrder, AtGivenPositionsLineByLineFromTheLeft) {
  rt::Text<10> a, b, c;
  Procedure p([&] {
    ui::Window w("Placed");
    // Defined right column first; shown as two lines of two.
    w.add(ControlKind::Entry, "?B").bind(rt::ref(b)).place(120, 10, 60, 12);
    w.add(ControlKind::Entry, "?C").bind(rt::ref(c)).place(10, 40, 60, 12);
    w.add(ControlKind::Entry, "?A").bind(rt::ref(a)).place(10, 10, 60, 12);
    w.add(ControlKind::Button, "?OK", "OK").place(120, 40, 40, 14);
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted && w.field() == "?OK") break;
    }
  });
  WindowView* v = view("Placed");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(tabbing(v, "?A", 4), (std::vector<std::string>{"?B", "?C", "?OK", "?A"}));
  v->close();
  ASSERT_TRUE(p.wait_end());
}

}  // namespace
}  // namespace klv::qt::test
