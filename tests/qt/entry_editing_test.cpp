// Editing entries under the Qt driver: a spin box entered by Tab has its whole text
// selected as an entry has, and a list's locator entry takes typing, Ctrl+A and Backspace
// as any entry does while the list follows what it holds. A window opens with the
// keyboard focus where the window model put it, and finds it there again after a box; a
// refused figure is refused once, and a double-click selects a number entry's whole figure.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QRadioButton>
#include <QTabBar>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window.hpp"
#include "lien_windows.hpp"
#include "clerk_clicks.hpp"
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

// A figure typed wrong and left by a click on the next entry is refused once: whichever way
// the box is answered (Enter, its OK button, Escape), the focus is back on the entry with
// its text selected and no further box follows (the box's own focus change was taken for
// another click away, and each answer raised it again). A double-click in a number entry
// selects the whole figure, not the digits before its point.
TEST(QtEntryEditing, ARefusedFigureIsRefusedOnceAndTheEntryGivenBackSelected) {
  rt::Decimal<15, 5> price;
  rt::Text<10> code;
  Procedure p([&] {
    ui::Window w("Line Item Information");
    w.add(ControlKind::Prompt, "?PricePrompt", "Unit &Price:").place(4, 6, 40, 10);
    w.add(ControlKind::Entry, "?Price").bind(rt::ref(price)).pict("@n-14.5").place(48, 4, 70, 12);
    w.add(ControlKind::Prompt, "?CodePrompt", "Cost &Code:").place(4, 22, 40, 10);
    w.add(ControlKind::Entry, "?Code").bind(rt::ref(code)).pict("@s10").place(48, 20, 70, 12);
    w.add(ControlKind::Button, "?OK", "OK").place(48, 40, 40, 14);
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted && w.field() == "?OK") break;
    }
  });
  WindowView* v = view("Line Item Information");
  ASSERT_NE(v, nullptr);
  auto* entry = qobject_cast<QLineEdit*>(v->widget("?Price"));
  auto* other = qobject_cast<QLineEdit*>(v->widget("?Code"));
  ASSERT_TRUE(entry && other);
  ASSERT_TRUE(pump_until([&] { return entry->hasFocus() && Gui::instance()->caught_up(); }));
  QTest::mouseClick(other, Qt::LeftButton);
  ASSERT_TRUE(pump_until([&] { return other->hasFocus() && Gui::instance()->caught_up(); }));
  // The figure's first digit double-clicked: the whole figure is selected, and typing replaces it.
  QTest::mouseDClick(entry, Qt::LeftButton, {}, QPoint(entry->width() - entry->fontMetrics().horizontalAdvance("0.00000") - 4,
                                                        entry->height() / 2));
  ASSERT_TRUE(pump_until([&] { return entry->hasFocus() && Gui::instance()->caught_up(); }));
  EXPECT_EQ(entry->selectedText().trimmed().toStdString(), entry->text().trimmed().toStdString());
  QTest::keyClicks(entry, "2.37");
  EXPECT_EQ(entry->text().trimmed().toStdString(), "2.37");

  const auto boxes_shown = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) ++n;
    return n;
  };
  enum class Answer { Enter, Click, Escape };
  for (const Answer answer : {Answer::Enter, Answer::Click, Answer::Escape}) {
    SCOPED_TRACE(static_cast<int>(answer));
    QTest::keyClick(entry, Qt::Key_End);
    QTest::keyClicks(entry, ".5");
    const QString wrong = entry->text().trimmed();
    QTest::mouseClick(other, Qt::LeftButton);
    auto* box = top_level<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle().toStdString(), "Invalid Entry");
    EXPECT_NE(box->text().indexOf("is not a number"), -1) << box->text().toStdString();
    if (answer == Answer::Enter) {
      box->grab().save(screenshot_path("entry_refused_figure_box.png"));
      QTest::keyClick(box, Qt::Key_Return);
    } else if (answer == Answer::Click) {
      QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    } else {
      QTest::keyClick(box, Qt::Key_Escape);
    }
    // The desktop gives the window the activation back, Qt the focus to where it was.
    ASSERT_TRUE(pump_until([&] { return boxes_shown() == 0; }));
    v->activateWindow();
    pump(300);
    EXPECT_EQ(boxes_shown(), 0) << "the refusal came back";
    if (auto* again = top_level<QMessageBox>(10)) again->buttons().value(0)->click();
    ASSERT_TRUE(pump_until([&] { return boxes_shown() == 0 && Gui::instance()->caught_up(); }));
    EXPECT_TRUE(entry->hasFocus()) << "the focus is on "
                                   << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                                   : std::string("(none)"))
                                   << ", the model's on "
                                   << (v->window().focus() ? v->window().focus()->equate() : std::string("(none)"));
    EXPECT_EQ(entry->text().trimmed(), wrong);
    EXPECT_EQ(entry->selectedText().trimmed(), wrong);
    if (answer == Answer::Enter) v->QWidget::window()->grab().save(screenshot_path("entry_refused_figure_after.png"));
    // Typed over, the figure is taken.
    QTest::keyClicks(entry, "2.37");
  }
  QTest::mouseClick(other, Qt::LeftButton);
  QTest::keyClicks(other, "0100");
  QTest::mouseClick(qobject_cast<QPushButton*>(v->widget("?OK")), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(price, (rt::Decimal<15, 5>("2.37")));
  EXPECT_EQ(code.clipped(), "0100");
}

// A click on a radio, a check box, a drop list's row or a tab takes what was typed into
// the entry being edited first, as Tab does; the procedure redisplays the window at each
// of those clicks, as the invoice form does. (Before, the typing stayed on the screen
// only, the redisplay put back what the entry held: "GM-7804-B" typed, a click on "Open"
// left "GM-7804".)
TEST(QtEntryEditing, AClickOnAnyChoiceTakesTheTypingFirst) {
  rt::Text<20> number;
  number = "GM-7804";
  rt::Decimal<11, 2> amount;
  rt::Long pay = 0, tab = 1;
  rt::Byte hold = 0;
  rt::Text<10> terms;
  terms = "Net 30";
  Procedure p([&] {
    ui::Window w("Pay Type Over");
    auto& sheet = w.add(ControlKind::Sheet, "?Sheet").bind(rt::ref(tab));
    auto& general = w.add(ControlKind::Tab, "?Tab:1", "&General", &sheet);
    w.add(ControlKind::Prompt, "?NumberPrompt", "Invoice &Number:", &general);
    w.add(ControlKind::Entry, "?Number", "", &general).bind(rt::ref(number)).pict("@s20");
    w.add(ControlKind::Prompt, "?AmountPrompt", "&Amount:", &general);
    w.add(ControlKind::Entry, "?Amount", "", &general).bind(rt::ref(amount)).pict("@n-14.2");
    auto& option = w.add(ControlKind::Option, "?Pay", "Pay Type", &general).bind(rt::ref(pay));
    w.add(ControlKind::Radio, "?Pay:1", "Open", &option).radio_value(0);
    w.add(ControlKind::Radio, "?Pay:2", "Paid by Handcheck", &option).radio_value(1);
    w.add(ControlKind::Check, "?Hold", "Payment &Hold", &general).bind(rt::ref(hold));
    w.add(ControlKind::Prompt, "?TermsPrompt", "&Terms:", &general);
    w.add(ControlKind::DropList, "?Terms", "", &general).bind(rt::ref(terms)).choices("Net 30|Net 10|Due Now");
    auto& more = w.add(ControlKind::Tab, "?Tab:2", "&More", &sheet);
    w.add(ControlKind::String, "?MoreText", "Nothing more", &more);
    w.add(ControlKind::Button, "?OK", "&OK");
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted && w.field() == "?OK") break;
      if (w.event() == ui::Event::Accepted || w.event() == ui::Event::NewSelection) w.display();
    }
  });
  WindowView* v = view("Pay Type Over");
  ASSERT_NE(v, nullptr);
  auto* entry = qobject_cast<QLineEdit*>(v->widget("?Number"));
  auto* figure = qobject_cast<QLineEdit*>(v->widget("?Amount"));
  ASSERT_TRUE(entry && figure);
  ASSERT_TRUE(take_focus(entry));  // the window active, its procedure caught up
  const auto click_terms = [&] {
    auto* c = qobject_cast<QComboBox*>(v->widget("?Terms"));
    QTest::mouseClick(c, Qt::LeftButton);
    pump(100);
    c->view()->setCurrentIndex(c->model()->index(1, 0));
    QTest::keyClick(c->view(), Qt::Key_Return);
  };
  const struct {
    const char* clicked;
    std::function<void()> click;
    std::function<bool()> done;
  } clicks[] = {
      {"a radio",
       [&] {
         QWidget* r = v->widget("?Pay:2");
         QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2));  // on its circle
       },
       [&] { return pay == 1; }},
      {"a check box",
       [&] {
         QWidget* b = v->widget("?Hold");
         QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));  // on its box
       },
       [&] { return hold == 1; }},
      {"a drop list's row", click_terms, [&] { return terms.clipped() == "Net 10"; }},
      {"a tab",
       [&] {
         auto* bar = v->widget("?Sheet")->findChild<QTabBar*>();
         QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
       },
       [&] { return tab == 2; }},
  };
  std::string typed = "GM-7804";
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.clicked);
    if (!entry->isVisible()) {
      auto* bar = v->widget("?Sheet")->findChild<QTabBar*>();
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
      ASSERT_TRUE(pump_until([&] { return entry->isVisible() && Gui::instance()->caught_up(); }));
    }
    // Into the entry from another, so that the window knows where the typing goes.
    QTest::mouseClick(figure, Qt::LeftButton);
    ASSERT_TRUE(pump_until([&] { return figure->hasFocus() && Gui::instance()->caught_up(); }));
    QTest::mouseClick(entry, Qt::LeftButton);
    ASSERT_TRUE(pump_until([&] { return entry->hasFocus() && Gui::instance()->caught_up(); }));
    QTest::keyClick(entry, Qt::Key_End);
    QTest::keyClicks(entry, "-B");
    typed += "-B";
    c.click();
    ASSERT_TRUE(pump_until([&] { return c.done() && Gui::instance()->caught_up(); }, 5000));
    EXPECT_EQ(number.clipped(), typed);
    if (entry->isVisible()) {
      EXPECT_EQ(entry->text().toStdString(), typed);
    }
  }
  if (!entry->isVisible()) {
    auto* bar = v->widget("?Sheet")->findChild<QTabBar*>();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    ASSERT_TRUE(pump_until([&] { return entry->isVisible() && Gui::instance()->caught_up(); }));
  }
  v->QWidget::window()->grab().save(screenshot_path("entry_typing_taken_by_click.png"));

  QTest::mouseClick(figure, Qt::LeftButton);
  ASSERT_TRUE(pump_until([&] { return figure->hasFocus() && Gui::instance()->caught_up(); }));
  QTest::keyClick(figure, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(figure, "12.50");
  QTest::mouseClick(qobject_cast<QPushButton*>(v->widget("?OK")), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(amount, (rt::Decimal<11, 2>("12.50")));
  EXPECT_EQ(number.clipped(), typed);
}

// An entry stops at its field's width and says so under it when a further character is
// typed (a batch description stopped at its 25th character without a word).
TEST(QtEntryEditing, AFullEntrySaysHowManyCharactersItHolds) {
  rt::Text<25> description;
  Procedure p([&] {
    ui::Window w("Adding a Batch");
    w.add(ControlKind::Prompt, "?DescriptionPrompt", "&Description:");
    w.add(ControlKind::Entry, "?Description").bind(rt::ref(description)).pict("@s25");
    w.add(ControlKind::Button, "?OK", "&OK");
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted && w.field() == "?OK") break;
    }
  });
  WindowView* v = view("Adding a Batch");
  ASSERT_NE(v, nullptr);
  auto* entry = qobject_cast<QLineEdit*>(v->widget("?Description"));
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(take_focus(entry));
  QTest::keyClicks(entry, "Weekly invoices of the Main");
  EXPECT_EQ(entry->text().toStdString(), "Weekly invoices of the Ma");
  EXPECT_EQ(QToolTip::text().toStdString(), "This field holds at most 25 characters.");
  pump(100);
  EXPECT_TRUE(screen_picture().save(screenshot_path("entry_full_told.png")));
  QTest::mouseClick(qobject_cast<QPushButton*>(v->widget("?OK")), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(description.clipped(), "Weekly invoices of the Ma");
}

// A button whose press asks a question and then hands the focus and the default to another
// (a file written: Close now answers Enter): the box's answer by Enter gives the window its
// focus back where the procedure put it, and the next Enter presses Close. Qt's own focus
// return to the pressed button, when the box closed, was taken for the person's and
// each Enter pressed the button again.
TEST(QtEntryEditing, AfterABoxTheFocusIsWhereTheProcedurePutItNotWhereQtHadIt) {
  std::vector<std::string> pressed;
  std::mutex m;
  Procedure p([&] {
    ui::Window w("Write the File");
    w.add(ControlKind::Prompt, "?NamePrompt", "&Name:").place(4, 6, 40, 10);
    w.add(ControlKind::Entry, "?Name").place(48, 4, 70, 12);
    w.add(ControlKind::Button, "?Generate", "Generate").make_default().place(48, 24, 40, 14);
    w.add(ControlKind::Button, "?Cancel", "Cancel").place(92, 24, 40, 14);
    while (w.accept()) {
      if (w.event() != ui::Event::Accepted) continue;
      {
        const std::lock_guard<std::mutex> lock(m);
        pressed.emplace_back(w.field());
      }
      if (w.field() == "?Generate") {
        ui::message("The file is written.", "Written");
        w.control("?Generate").is_default = false;
        auto& close = w.control("?Cancel");
        close.text = "Close";
        close.is_default = true;
        w.select("?Cancel");
        w.display();
      } else if (w.field() == "?Cancel") {
        break;
      }
    }
  });
  WindowView* v = view("Write the File");
  ASSERT_NE(v, nullptr);
  auto* generate = qobject_cast<QPushButton*>(v->widget("?Generate"));
  auto* close = qobject_cast<QPushButton*>(v->widget("?Cancel"));
  ASSERT_TRUE(generate && close);
  ASSERT_TRUE(take_focus(generate));
  QTest::keyClick(generate, Qt::Key_Return);
  auto* box = top_level<QMessageBox>();
  ASSERT_NE(box, nullptr);
  QTest::keyClick(box, Qt::Key_Return);
  ASSERT_TRUE(pump_until([&] { return !box->isVisible(); }));
  v->activateWindow();  // as the desktop does when the box closes
  ASSERT_TRUE(pump_until([&] { return close->hasFocus() && close->text() == "Close" && Gui::instance()->caught_up(); }))
      << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
  EXPECT_TRUE(close->isDefault());
  EXPECT_FALSE(generate->isDefault());
  v->QWidget::window()->grab().save(screenshot_path("default_moved_after_box.png"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  if (auto* again = top_level<QMessageBox>(300)) {
    ADD_FAILURE() << "Enter pressed Generate again";
    again->buttons().value(0)->click();
    Gui::instance()->close_down();
  }
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(pressed, (std::vector<std::string>{"?Generate", "?Cancel"}));
}

// A text longer than its entry's box (an invoice number of wide letters, a vendor's whole
// name in the name combo) shows its start when the form opens on it and once the person
// has left the entry, as a form shows any value; inside it, the caret stays where the
// person put it. (Both showed their end: "WWWWWWWWWWWWWW" for the invoice number
// "WMW-2026-12-0001-WWWWWWWWWWWWW", "ntworth-Mahoney Waterproofing & Masonry Works LL"
// beside an order's vendor.)
TEST(QtEntryEditing, ATextLongerThanItsBoxShowsItsStartOutsideIt) {
  rt::Text<30> number, elsewhere;
  number = "WMW-WWWWWWWWWWWWWWWWWWWWWWWW-1";
  rt::Text<50> vendor;
  vendor = "Wentworth-Mahoney WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  Procedure p([&] {
    ui::Window w("Long Values Over");
    w.add(ControlKind::Prompt, "?NumberPrompt", "Inv. &Number:").place(4, 6, 50, 10);
    w.add(ControlKind::Entry, "?Number").bind(rt::ref(number)).pict("@s30").place(60, 4, 90, 12);
    w.add(ControlKind::Prompt, "?VendorPrompt", "&Vendor:").place(4, 22, 50, 10);
    w.add(ControlKind::Combo, "?Vendor").bind(rt::ref(vendor)).pict("@s50").place(60, 20, 150, 12).choices("Wentworth-Mahoney WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    w.add(ControlKind::Prompt, "?OtherPrompt", "&Other:").place(4, 38, 50, 10);
    w.add(ControlKind::Entry, "?Other").bind(rt::ref(elsewhere)).pict("@s30").place(60, 36, 90, 12);
    w.add(ControlKind::Button, "?OK", "&OK").place(170, 52, 40, 14);
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted && w.field() == "?OK") break;
      if (w.event() == ui::Event::Accepted) w.display();
    }
  });
  WindowView* v = view("Long Values Over");
  ASSERT_NE(v, nullptr);
  auto* entry = qobject_cast<QLineEdit*>(v->widget("?Number"));
  auto* combo = qobject_cast<QComboBox*>(v->widget("?Vendor"));
  auto* other = qobject_cast<QLineEdit*>(v->widget("?Other"));
  ASSERT_TRUE(entry && combo && combo->lineEdit() && other);
  ASSERT_TRUE(take_focus(other));
  ASSERT_GT(entry->fontMetrics().horizontalAdvance(entry->text()), entry->width()) << "the number fits its box";
  ASSERT_GT(combo->fontMetrics().horizontalAdvance(combo->currentText()), combo->lineEdit()->width())
      << "the name fits its box";
  EXPECT_EQ(entry->cursorPosition(), 0) << "the number shows its end";
  EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0) << "the name shows its end";

  // In the entry the caret stays at its end; left with Tab, the entry shows the start.
  ASSERT_TRUE(take_focus(entry));
  QTest::keyClick(entry, Qt::Key_End);
  pump_until([] { return Gui::instance()->caught_up(); });
  EXPECT_EQ(entry->cursorPosition(), entry->text().size());
  QTest::keyClick(entry, Qt::Key_Tab);
  ASSERT_TRUE(pump_until([&] { return !entry->hasFocus() && Gui::instance()->caught_up(); }));
  pump(100);
  EXPECT_EQ(entry->cursorPosition(), 0) << "the number left shows its end";
  picture("entry_long_values.png");
  ASSERT_TRUE(press("Long Values Over", "?OK"));
  ASSERT_TRUE(p.wait_end()) << p.error;
}

}  // namespace
}  // namespace klv::qt::test
