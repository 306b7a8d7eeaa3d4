// Tab moves the focus in the order the window shows its controls: a total under a list's
// column comes right after the list though the window defines it after the buttons, and at
// given positions the controls are taken line by line from the top, each line from the left.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <mutex>
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"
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

// Tab and Shift+Tab select the whole text of the entry they enter, so typing replaces it;
// a click places the caret, so typing goes in there.
TEST(QtTabOrder, TabSelectsAnEntrysTextAndAClickPlacesTheCaret) {
  rt::Decimal<9, 2> amount = rt::Decimal<9, 2>("0.00");
  rt::Text<10> code;
  code = "AB";
  Procedure p([&] {
    ui::Window w("Typing Over");
    w.add(ControlKind::Prompt, "?AmountPrompt", "&Amount:");
    w.add(ControlKind::Entry, "?Amount").bind(rt::ref(amount)).pict("@n-12.2");
    w.add(ControlKind::Prompt, "?CodePrompt", "&Code:");
    w.add(ControlKind::Entry, "?Code").bind(rt::ref(code)).pict("@s10");
    w.add(ControlKind::Button, "?OK", "&OK");
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted && w.field() == "?OK") break;
    }
  });
  WindowView* v = view("Typing Over");
  ASSERT_NE(v, nullptr);
  auto* amount_entry = qobject_cast<QLineEdit*>(v->widget("?Amount"));
  auto* code_entry = qobject_cast<QLineEdit*>(v->widget("?Code"));
  ASSERT_TRUE(amount_entry && code_entry);
  code_entry->setFocus();
  ASSERT_TRUE(pump_until([&] { return code_entry->hasFocus(); }));
  QTest::keyClick(code_entry, Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(pump_until([&] { return amount_entry->hasFocus() && amount_entry->hasSelectedText(); }));
  EXPECT_EQ(amount_entry->selectedText().trimmed(), "0.00");
  QTest::keyClicks(amount_entry, "85.40");
  QTest::keyClick(amount_entry, Qt::Key_Tab);
  ASSERT_TRUE(pump_until([&] { return code_entry->hasFocus() && code_entry->hasSelectedText(); }));
  QTest::mouseClick(code_entry, Qt::LeftButton, Qt::NoModifier, QPoint(code_entry->width() - 4, code_entry->height() / 2));
  EXPECT_FALSE(code_entry->hasSelectedText());
  QTest::keyClick(code_entry, Qt::Key_End);
  QTest::keyClicks(code_entry, "9");
  QTest::mouseClick(qobject_cast<QPushButton*>(v->widget("?OK")), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(amount, (rt::Decimal<9, 2>("85.40")));
  EXPECT_EQ(code, "AB9");
}

// An access letter two buttons share ("&Add", "Tag &All") moves the focus to each in turn
// as it is pressed again; a letter only one button has presses it.
TEST(QtTabOrder, ARepeatedAccessLetterCyclesThroughItsButtons) {
  std::vector<std::string> pressed;
  std::mutex m;
  Procedure p([&] {
    ui::Window w("Letters");
    w.add(ControlKind::Prompt, "?NamePrompt", "&Name:");
    w.add(ControlKind::Entry, "?Name");
    w.add(ControlKind::Button, "?Add", "&Add");
    w.add(ControlKind::Button, "?TagAll", "Tag &All");
    w.add(ControlKind::Button, "?Close", "&Close");
    while (w.accept()) {
      if (w.event() != ui::Event::Accepted) continue;
      const std::lock_guard<std::mutex> lock(m);
      pressed.emplace_back(w.field());
      if (w.field() == "?Close") break;
    }
  });
  WindowView* v = view("Letters");
  ASSERT_NE(v, nullptr);
  QWidget* name = v->widget("?Name");
  name->setFocus();
  ASSERT_TRUE(pump_until([&] { return name->hasFocus(); }));
  const auto focused = [] {
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName().toStdString() : std::string();
  };
  std::vector<std::string> visits;
  for (int i = 0; i < 3; ++i) {
    QWidget* was = QApplication::focusWidget();
    QTest::keyClick(was, Qt::Key_A, Qt::AltModifier);
    pump_until([&] { return QApplication::focusWidget() != was; }, 2000);
    pump(30);
    visits.push_back(focused());
  }
  EXPECT_EQ(visits, (std::vector<std::string>{"?Add", "?TagAll", "?Add"}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(pressed, (std::vector<std::string>{"?Close"}));
}

}  // namespace
}  // namespace klv::qt::test
