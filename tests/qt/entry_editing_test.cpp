// Editing entries under the Qt driver: a spin box entered by Tab has its whole text
// selected as an entry has, and a list's locator entry takes typing, Ctrl+A and Backspace
// as any entry does while the list follows what it holds. A window opens with the
// keyboard focus where the window model put it.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"
#include "lien_windows.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;

TEST(QtEntryEditing, TabSelectsASpinBoxsWholeText) {
  rt::Text<10> code;
  code = "AB";
  rt::Long copies = 1, days = 30, date = rt::date(6, 15, 2026);
  Procedure p([&] {
    ui::Window w("Spin Over");
    w.add(ControlKind::Prompt, "?CodePrompt", "&Code:");
    w.add(ControlKind::Entry, "?Code").bind(rt::ref(code)).pict("@s10");
    w.add(ControlKind::Prompt, "?CopiesPrompt", "Co&pies:");
    w.add(ControlKind::Spin, "?Copies").bind(rt::ref(copies)).pict("@n3");
    w.add(ControlKind::Prompt, "?DaysPrompt", "&Days:");
    w.add(ControlKind::Spin, "?Days").bind(rt::ref(days)).pict("@n-7b");
    w.add(ControlKind::Prompt, "?DatePrompt", "Da&te:");
    w.add(ControlKind::Spin, "?Date").bind(rt::ref(date)).pict("@d1b");
    w.add(ControlKind::Button, "?OK", "&OK");
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted && w.field() == "?OK") break;
    }
  });
  WindowView* v = view("Spin Over");
  ASSERT_NE(v, nullptr);
  auto* code_entry = qobject_cast<QLineEdit*>(v->widget("?Code"));
  ASSERT_NE(code_entry, nullptr);
  ASSERT_TRUE(take_focus(code_entry));
  const struct {
    const char* equate;
    const char* shown;
    const char* typed;
  } spins[] = {{"?Copies", "1", "12"}, {"?Days", "30", "45"}, {"?Date", "6/15/26", "7/1/26"}};
  for (const auto& sp : spins) {
    SCOPED_TRACE(sp.equate);
    auto* spin = qobject_cast<QAbstractSpinBox*>(v->widget(sp.equate));
    ASSERT_NE(spin, nullptr);
    auto* spin_text = spin->findChild<QLineEdit*>();
    ASSERT_NE(spin_text, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(pump_until([&] { return spin->hasFocus() && spin_text->hasSelectedText(); }, 2000))
        << "focus " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "")
        << ", text " << spin_text->text().toStdString() << ", selected " << spin_text->selectedText().toStdString();
    pump(50);
    EXPECT_EQ(spin_text->selectedText().trimmed(), sp.shown);
    QTest::keyClicks(spin_text, sp.typed);
    EXPECT_EQ(spin_text->text().trimmed(), sp.typed);
  }
  QTest::mouseClick(qobject_cast<QPushButton*>(v->widget("?OK")), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(copies, 12);
  EXPECT_EQ(days, 45);
  EXPECT_EQ(date, rt::date(7, 1, 2026));
}

// The row of the vendor list whose name is highlighted now, and the name column.
int name_column(QTableView* t) {
  for (int c = 0; c < t->model()->columnCount(); ++c)
    if (t->model()->headerData(c, Qt::Horizontal).toString().contains("Name")) return c;
  return -1;
}

TEST(QtEntryEditing, ALocatorEntryTakesTypingCtrlAAndBackspaceAndTheListFollows) {
  DemoDesk desk(40, 2);
  ASSERT_TRUE(desk.signed_in());
  Procedure p([] {
    klvdata::GLOBALREQUEST = klvdata::SelectRecord;
    klvap::BrowseAPVendor();
  });
  WindowView* v = view("Accounts Payable Vendors", 15000);
  ASSERT_NE(v, nullptr);
  auto* locator = qobject_cast<QLineEdit*>(v->widget("?VENDORLOCATOR"));
  auto* table = qobject_cast<QTableView*>(v->widget("?BROWSE:1"));
  ASSERT_TRUE(locator && table);
  // The browse has handled its opening (where it puts the focus) before the clerk clicks.
  ASSERT_TRUE(pump_until([&] { return table->model()->rowCount() > 20 && Gui::instance()->caught_up(); }));
  const int name = name_column(table);
  ASSERT_GE(name, 0);
  const auto highlighted = [&] {
    const QModelIndex at = table->currentIndex();
    return at.isValid() ? table->model()->index(at.row(), name).data().toString().trimmed() : QString();
  };
  const QString wanted = table->model()->index(17, name).data().toString().trimmed();
  const QString start = wanted.left(5);
  ASSERT_EQ(start.size(), 5);

  // Clicked into and typed into, quickly: the entry keeps the focus and shows what was typed.
  QTest::mouseClick(locator, Qt::LeftButton, Qt::NoModifier, QPoint(8, locator->height() / 2));
  QTest::keyClicks(locator, start.toLower());
  ASSERT_TRUE(pump_until([&] { return highlighted().startsWith(start, Qt::CaseInsensitive); }))
      << "highlighted " << highlighted().toStdString() << ", typed " << start.toStdString();
  pump(100);
  EXPECT_TRUE(locator->hasFocus());
  EXPECT_EQ(locator->text(), start.toLower());

  // Ctrl+A and Backspace empty it; what is typed next is the whole locator.
  QTest::keyClick(locator, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(locator, Qt::Key_Backspace);
  pump(100);
  EXPECT_EQ(locator->text(), "");
  const QString first = table->model()->index(0, name).data().toString().trimmed().left(3);
  QTest::keyClicks(locator, first);
  ASSERT_TRUE(pump_until([&] { return highlighted().startsWith(first, Qt::CaseInsensitive); }))
      << "highlighted " << highlighted().toStdString() << ", typed " << first.toStdString();
  pump(100);
  EXPECT_EQ(locator->text(), first);
  EXPECT_TRUE(locator->hasFocus());

  v->close();
  ASSERT_TRUE(p.wait_end());
}

// Characters typed on a long vendor list faster than the window answers are all taken, in
// order (they arrived garbled, "TllllllGGGGG", and highlighted the wrong vendor), and the
// list shows the rows it is scrolled to: the view holds only the rows around those it shows.
TEST(QtEntryEditing, KeysTypedAheadOnALongVendorListAreAllTakenInOrder) {
  DemoDesk desk(1200, 2);
  ASSERT_TRUE(desk.signed_in());
  std::vector<QString> names;
  klvdata::APVENDOR.clear();
  ASSERT_EQ(klvdata::APVENDOR.set(klvdata::APVENDOR.KeyVendorName), 0);
  while (klvdata::APVENDOR.next() == 0) names.push_back(QString::fromStdString(rt::clip(klvdata::APV.VendorName)));
  ASSERT_GT(names.size(), 1000u);
  // A name far down that the names before it do not begin like, typed by its first letters.
  std::size_t wanted = 0;
  QString typed;
  for (std::size_t i = 900; i < names.size() && wanted == 0; ++i) {
    const QString start = names[i].left(6);
    const bool letters = std::all_of(start.begin(), start.end(), [](QChar c) { return c.isLetter() || c == ' '; });
    if (letters && start.size() == 6 && start.compare(names[i - 1].left(6), Qt::CaseInsensitive) != 0) {
      wanted = i;
      typed = start;
    }
  }
  ASSERT_NE(wanted, 0u);
  Procedure p([] {
    klvdata::GLOBALREQUEST = klvdata::SelectRecord;
    klvap::BrowseAPVendor();
  });
  WindowView* v = view("Accounts Payable Vendors", 15000);
  ASSERT_NE(v, nullptr);
  auto* locator = qobject_cast<QLineEdit*>(v->widget("?VENDORLOCATOR"));
  auto* table = qobject_cast<QTableView*>(v->widget("?BROWSE:1"));
  ASSERT_TRUE(locator && table);
  ASSERT_TRUE(pump_until([&] { return table->model()->rowCount() == static_cast<int>(names.size()); }));
  const int name = name_column(table);
  ASSERT_GE(name, 0);
  ASSERT_TRUE(take_focus(table));
  // Typed without letting Qt work in between: the procedure takes the first key and waits
  // for its window to be shown while the others arrive.
  for (const QChar ch : typed) QTest::keyClick(table, ch.toLatin1());
  ASSERT_TRUE(pump_until([&] { return Gui::instance()->caught_up() && locator->text().size() == typed.size(); }))
      << "locator " << locator->text().toStdString() << ", typed " << typed.toStdString();
  EXPECT_EQ(locator->text().compare(typed, Qt::CaseInsensitive), 0) << locator->text().toStdString();
  const QModelIndex at = table->currentIndex();
  EXPECT_EQ(at.row(), static_cast<int>(wanted));
  EXPECT_EQ(table->model()->index(at.row(), name).data().toString().trimmed(), names[wanted]);

  // Scrolled by the scroll bar to the end: the last rows come to be shown.
  table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
  const int last = static_cast<int>(names.size()) - 1;
  EXPECT_TRUE(pump_until([&] { return table->model()->index(last, name).data().toString().trimmed() == names.back(); }))
      << "the last row shows " << table->model()->index(last, name).data().toString().toStdString();
  v->close();
  ASSERT_TRUE(p.wait_end());
}

// The lien waiver window puts the focus in its waiver list as it opens, not on the tabs
// around it: the keyboard focus is there too.
TEST(QtEntryEditing, TheKeyboardFocusOpensWhereTheModelPutIt) {
  DemoDesk desk(6, 2);
  ASSERT_TRUE(desk.signed_in());
  Procedure p([] { lien_windows::limit_lien_waivers(); });
  WindowView* v = view("Print Lien Waiver Forms", 15000);
  ASSERT_NE(v, nullptr);
  QWidget* list = v->widget("?BROWSE:1");
  ASSERT_NE(list, nullptr);
  pump(300);
  const auto focused = [] {
    QWidget* f = QApplication::focusWidget();
    while (f && f->objectName().isEmpty()) f = f->parentWidget();
    return f ? f->objectName().toStdString() : std::string("(none)");
  };
  EXPECT_TRUE(pump_until([&] { return list->hasFocus(); }, 2000)) << "the focus is on " << focused() << ", the model's on "
      << (v->window().focus() ? v->window().focus()->equate() : std::string("(none)"));
  v->close();
  ASSERT_TRUE(p.wait_end(10000));
}

}  // namespace
}  // namespace klv::qt::test
