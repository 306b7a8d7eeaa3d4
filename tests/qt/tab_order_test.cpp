// Tab moves the focus in the order the window shows its controls: a total under a list's
// column comes right after the list though the window defines it after the buttons, and at
// given positions the controls are read column by column inside each group; in none of the
// library's windows does Tab leave a group and come back into it later.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "library_windows.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;

// The equates the focus visits from the first control on, pressing Tab `n` times.
std::vector<std::string> tabbing(WindowView* v, const char* first, int n) {
  std::vector<std::string> seen;
  QWidget* w = v->widget(first);
  take_focus(w);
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

TEST(QtTabOrder, AtGivenPositionsColumnByColumn) {
  rt::Text<10> a, b, c;
  Procedure p([&] {
    ui::Window w("Placed");
    // Defined right column first; shown as two columns of two.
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
  EXPECT_EQ(tabbing(v, "?A", 4), (std::vector<std::string>{"?C", "?B", "?OK", "?A"}));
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
  ASSERT_TRUE(take_focus(code_entry));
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

// The entry a dialog opens on has its whole text selected, so digits typed replace "0.00"
// (they used to be added to it, "0.00120", and rounded away); Tab passes the lookup button
// beside the entry; digits typed after a figure, past its places, are refused with
// "Invalid Entry", never rounded.
TEST(QtTabOrder, ADialogOpensOnItsEntrySelectedAndTabPassesTheLookupBesideIt) {
  rt::Decimal<15, 4> quantity;
  rt::Decimal<15, 2> amount = rt::Decimal<15, 2>(200);
  Procedure p([&] {
    ui::Window w("Change Quantity");
    w.add(ControlKind::Prompt, "?QtyPrompt", "&Quantity:").place(4, 6, 40, 10);
    w.add(ControlKind::Entry, "?Qty").bind(rt::ref(quantity)).pict("@n-14.2").place(48, 4, 60, 12);
    w.add(ControlKind::Button, "?Lookup", "...").place(110, 4, 14, 12);
    w.add(ControlKind::Prompt, "?AmountPrompt", "&Amount:").place(4, 22, 40, 10);
    w.add(ControlKind::Entry, "?Amount").bind(rt::ref(amount)).pict("@n-15.2").place(48, 20, 60, 12);
    w.add(ControlKind::Button, "?OK", "OK").place(48, 40, 40, 14);
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted && w.field() == "?OK") break;
    }
  });
  WindowView* v = view("Change Quantity");
  ASSERT_NE(v, nullptr);
  auto* qty = qobject_cast<QLineEdit*>(v->widget("?Qty"));
  auto* amt = qobject_cast<QLineEdit*>(v->widget("?Amount"));
  ASSERT_TRUE(qty && amt);
  ASSERT_TRUE(pump_until([&] { return qty->hasFocus() && qty->hasSelectedText(); }));
  QTest::keyClicks(qty, "120");
  QTest::keyClick(qty, Qt::Key_Tab);
  ASSERT_TRUE(pump_until([&] { return amt->hasFocus() && amt->hasSelectedText(); }));
  QTest::keyClick(amt, Qt::Key_End);
  QTest::keyClicks(amt, "120");
  QTest::mouseClick(qobject_cast<QPushButton*>(v->widget("?OK")), Qt::LeftButton);
  auto* box = top_level<QMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle().toStdString(), "Invalid Entry");
  EXPECT_NE(box->text().toStdString().find("has more than 2 decimal places"), std::string::npos)
      << box->text().toStdString();
  box->buttons().value(0)->click();
  // (the click's focus move and its press may each show the refusal)
  pump_until([] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) b->buttons().value(0)->click();
    return Gui::instance()->caught_up();
  });
  Gui::instance()->close_down();
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(quantity.to_string(), "120");
  EXPECT_EQ(amount.to_string(), "200");  // refused, not rounded, not stored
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
  ASSERT_TRUE(take_focus(name));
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

// Alt and a tab's letter bring the tab forward with the focus on its first entry (it used to
// land on the tab bar).
TEST(QtTabOrder, ATabsLetterPutsTheFocusOnItsFirstEntry) {
  Procedure p([&] {
    ui::Window w("Tab Letters");
    auto& sheet = w.add(ControlKind::Sheet, "?Sheet");
    auto& general = w.add(ControlKind::Tab, "?General", "&General", &sheet);
    w.add(ControlKind::Entry, "?City", "", &general);
    auto& other = w.add(ControlKind::Tab, "?Other", "&Other", &sheet);
    w.add(ControlKind::Prompt, "?PhonePrompt", "Phone:", &other);
    w.add(ControlKind::Entry, "?Phone", "", &other);
    w.add(ControlKind::Button, "?Close", "&Close");
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted && w.field() == "?Close") break;
    }
  });
  WindowView* v = view("Tab Letters");
  ASSERT_NE(v, nullptr);
  QWidget* city = v->widget("?City");
  ASSERT_TRUE(take_focus(city));
  QTest::keyClick(city, Qt::Key_O, Qt::AltModifier);
  QWidget* phone = v->widget("?Phone");
  EXPECT_TRUE(pump_until([&] { return phone->hasFocus(); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
  ASSERT_TRUE(p.wait_end());
}

// The groups, panels, options and tabs holding each control of the window, by equate.
using Holders = std::map<std::string, std::vector<std::string>>;
Holders holders_of(const ui::Window& w) {
  Holders out;
  for (const auto& c : w.controls()) {
    std::vector<std::string>& h = out[c->equate()];
    for (const ui::Control* p = c->parent(); p; p = p->parent())
      if (p->kind() != ui::ControlKind::Sheet) h.push_back(p->equate());
  }
  return out;
}

// The equate of the control holding the keyboard focus in the view ("" for none).
std::string focused_in(const QWidget* view, const Holders& controls) {
  QWidget* f = QApplication::focusWidget();
  while (f && f != view && (f->objectName().isEmpty() || !controls.count(f->objectName().toStdString())))
    f = f->parentWidget();
  return f && f != view ? f->objectName().toStdString() : std::string();
}

// Puts away the message boxes shown (a form's word as it opens, a field's as the focus
// passes it), as the person would; true when there was one.
bool put_away_boxes() {
  bool any = false;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
      QAbstractButton* b = box->escapeButton() ? box->escapeButton() : box->buttons().value(0);
      if (b) b->click();
      any = true;
    }
  return any;
}

// Walks Tab round the window from the control with the focus until the focus comes back to
// a control it visited; answers the round (each control once, in the order visited). A
// window its procedure closes on the way (a form that closes when a field it needs is
// passed empty) ends the walk.
std::vector<std::string> tab_round(WindowView& v, const Holders& controls) {
  QPointer<WindowView> view(&v);
  std::vector<std::string> seen;
  // (the window is active again once a box its opening showed has gone)
  v.activateWindow();
  pump_until([&] { return !focused_in(view, controls).empty(); }, 2000);
  std::string now = focused_in(view, controls);
  for (int step = 0; step < 400 && !now.empty(); ++step) {
    if (std::find(seen.begin(), seen.end(), now) != seen.end()) {
      seen.erase(seen.begin(), std::find(seen.begin(), seen.end(), now));
      return seen;
    }
    seen.push_back(now);
    QWidget* was = QApplication::focusWidget();
    if (!was) break;
    QTest::keyClick(was, Qt::Key_Tab);
    pump_until([&] { return !put_away_boxes() && (!view || (QApplication::focusWidget() != was && Gui::instance()->caught_up())); }, 3000);
    if (!view || !view->isVisible()) break;
    now = focused_in(view, controls);
  }
  return seen;
}

// An option group is one Tab stop, its chosen radio; the arrows move the choice (and the
// focus with it) inside the group, round its ends, and the option's variable follows.
TEST(QtTabOrder, AnOptionGroupIsOneStopAndTheArrowsChooseInsideIt) {
  rt::Text<10> before, after;
  rt::Text<1> kind;
  kind = "B";
  Procedure p([&] {
    ui::Window w("Option Group");
    w.add(ControlKind::Entry, "?Before").bind(rt::ref(before)).pict("@s10");
    auto& option = w.add(ControlKind::Option, "?Kind", "Kind").bind(rt::ref(kind));
    w.add(ControlKind::Radio, "?A", "A", &option).radio_value("A");
    w.add(ControlKind::Radio, "?B", "B", &option).radio_value("B");
    w.add(ControlKind::Radio, "?C", "C", &option).radio_value("C");
    w.add(ControlKind::Entry, "?After").bind(rt::ref(after)).pict("@s10");
    w.add(ControlKind::Button, "?OK", "OK");
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted && w.field() == "?OK") break;
    }
  });
  WindowView* v = view("Option Group");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(tabbing(v, "?Before", 2), (std::vector<std::string>{"?B", "?After"}));
  auto* c = qobject_cast<QAbstractButton*>(v->widget("?C"));
  auto* a = qobject_cast<QAbstractButton*>(v->widget("?A"));
  ASSERT_TRUE(a && c);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(pump_until([&] { return v->widget("?B")->hasFocus(); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_TRUE(pump_until([&] { return c->hasFocus() && c->isChecked(); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_TRUE(pump_until([&] { return a->hasFocus() && a->isChecked(); }));
  EXPECT_EQ(tabbing(v, "?A", 1), (std::vector<std::string>{"?After"}));
  QTest::mouseClick(qobject_cast<QPushButton*>(v->widget("?OK")), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(kind, "A");
}

// Tab reads every window of the library in its layout's order: a round of Tab enters each
// group (option, tab) once, reads what it holds and leaves it, never coming back into it
// from a control outside (a right column read before the left one is finished, a group
// whose first line is read with the line of the group beside it).
TEST(QtTabOrder, NoLibraryWindowTabsBackIntoAGroupItLeft) {
  DemoDesk desk(5, 20);
  ASSERT_TRUE(desk.signed_in());
  for (const auto& p : library_window_procedures()) {
    const bool load_vendor = p.request == klvdata::ChangeRecord || p.request == klvdata::ViewRecord;
    (void)open_window_procedure(p, load_vendor, [&](WindowView& view) {
      pump_until([] { return !put_away_boxes() && Gui::instance()->caught_up(); }, 5000);
      const Holders holders = holders_of(view.window());
      const std::vector<std::string> round = tab_round(view, holders);
      std::string visits;
      for (const std::string& e : round) visits += " " + e;
      std::map<std::string, int> entered;
      for (std::size_t i = 0; i < round.size(); ++i) {
        const std::vector<std::string>& was = holders.at(round[(i + round.size() - 1) % round.size()]);
        for (const std::string& g : holders.at(round[i]))
          if (std::find(was.begin(), was.end(), g) == was.end() && ++entered[g] == 2)
            ADD_FAILURE() << p.name << ": Tab comes back into " << g << " at " << round[i] << "; the round:" << visits;
      }
    });
  }
}

}  // namespace
}  // namespace klv::qt::test
