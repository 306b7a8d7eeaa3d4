// Forms laid out for themselves under the Qt driver: widths that follow the pictures, the
// focus where the model sends it (across tabs, never the tab bar), the focus frame, paging
// by the rows a list shows, and windows over others opening as dialogs.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>
#include <span>

#include "klvap/invoices/SelectTradeSub.hpp"
#include "klvap/purchasing/SelectPOType.hpp"
#include "layout_check.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;
using ui::Event;
namespace Key = ui::Key;

#define EXPECT_LOGGED(lg, want) \
  EXPECT_TRUE(pump_until([&] { return (lg).has(want); })) << "missing \"" << (want) << "\" in\n" << (lg).text()

TEST(QtFormLayout, EntriesAreAsWideAsTheirPicturesBesideRightAlignedPrompts) {
  rt::Text<40> name, state, amount, date;
  Procedure p([&] {
    ui::Window w("Widths");
    w.add(ControlKind::Prompt, "?Name:Prompt", "&Name:");
    w.add(ControlKind::Entry, "?Name").bind(rt::ref(name)).pict("@s40");
    w.add(ControlKind::Prompt, "?State:Prompt", "&State:");
    w.add(ControlKind::Entry, "?State").bind(rt::ref(state)).pict("@s2");
    w.add(ControlKind::Prompt, "?Amount:Prompt", "&Amount:");
    w.add(ControlKind::Entry, "?Amount").bind(rt::ref(amount)).pict("@n-15.2");
    w.add(ControlKind::Prompt, "?Date:Prompt", "&Date:");
    w.add(ControlKind::Entry, "?Date").bind(rt::ref(date)).pict("@d2");
    w.add(ControlKind::Button, "?Calendar").icon = "calendar.ico";
    w.add(ControlKind::Prompt, "?State2:Prompt", "S&tate:");
    w.add(ControlKind::Entry, "?State2").bind(rt::ref(state)).pict("@s2");
    w.add(ControlKind::Button, "?LookupState", "...");
    w.add(ControlKind::Button, "?OK", "&OK").make_default();
    while (w.accept()) {
    }
  });
  WindowView* v = view("Widths");
  ASSERT_NE(v, nullptr);
  const QFontMetrics fm = v->fontMetrics();
  const auto width = [&](const char* equate) { return v->widget(equate)->width(); };
  const int digit = fm.horizontalAdvance('0');
  // A State holds two characters, not the window's width; an amount its fifteen digits, a
  // date its ten characters; a name of 40 is the widest.
  EXPECT_GE(width("?State"), 2 * digit);
  EXPECT_LE(width("?State"), 6 * fm.averageCharWidth() + 24);
  EXPECT_GE(width("?Amount"), 15 * digit);
  EXPECT_LE(width("?Amount"), 18 * digit + 24);
  EXPECT_GE(width("?Date"), 10 * digit);
  EXPECT_LT(width("?Date"), width("?Amount"));
  EXPECT_GT(width("?Name"), width("?Amount"));
  EXPECT_TRUE(static_cast<QLabel*>(v->widget("?State:Prompt"))->alignment() & Qt::AlignRight);
  // A lookup or calendar button, "..." or a picture, stands at the end of its entry, on its
  // line, not in a row of buttons of its own.
  for (const auto& [entry, button] : {std::pair{"?Date", "?Calendar"}, {"?State2", "?LookupState"}}) {
    const QRect e(v->widget(entry)->mapTo(v, QPoint(0, 0)), v->widget(entry)->size());
    const QRect b(v->widget(button)->mapTo(v, QPoint(0, 0)), v->widget(button)->size());
    EXPECT_GE(b.left(), e.right()) << button;
    EXPECT_LE(b.left(), e.right() + 16) << button;
    EXPECT_TRUE(b.top() <= e.center().y() && e.center().y() <= b.bottom()) << button;
  }
  // A wider window leaves the entries as they are: the room is spare, right of them.
  const int state_was = width("?State");
  v->resize(v->width() + 400, v->height());
  pump(50);
  EXPECT_EQ(width("?State"), state_was);
  for (const std::string& f : layout_faults(*v)) ADD_FAILURE() << f;
  v->close();
  ASSERT_TRUE(p.wait_end());
}

TEST(QtFormLayout, TheFocusGoesWhereTheModelSendsItAcrossTabsAndShowsAFrame) {
  rt::Text<20> id, name, federal;
  Log log;
  Procedure p([&] {
    ui::Window w("Vendor");
    auto& sheet = w.add(ControlKind::Sheet, "?Sheet");
    auto& general = w.add(ControlKind::Tab, "?Tab:1", "&General", &sheet);
    w.add(ControlKind::Prompt, "?ID:Prompt", "ID:", &general);
    w.add(ControlKind::Entry, "?ID", "", &general).bind(rt::ref(id)).pict("@s10").read_only = true;
    w.add(ControlKind::Prompt, "?Name:Prompt", "&Name:", &general);
    w.add(ControlKind::Entry, "?Name", "", &general).bind(rt::ref(name)).pict("@s20");
    auto& misc = w.add(ControlKind::Tab, "?Tab:2", "&Miscellaneous", &sheet);
    w.add(ControlKind::Prompt, "?Federal:Prompt", "&Federal ID:", &misc);
    w.add(ControlKind::Entry, "?Federal", "", &misc).bind(rt::ref(federal)).pict("@s15");
    w.add(ControlKind::Button, "?OK", "&OK");
    w.add(ControlKind::Button, "?Done", "Done");
    while (w.accept()) {
      if (w.event() == Event::OpenWindow) w.select("?Tab:1");
      if (w.event() != Event::Accepted) continue;
      // OK finds the Federal ID missing and sends the person there, as a form's answer to
      // its message box does.
      if (w.field() == "?OK") w.select("?Federal");
      if (w.field() == "?Done") log.add("name " + rt::clip(name) + ", federal " + rt::clip(federal));
    }
  });
  WindowView* v = view("Vendor");
  ASSERT_NE(v, nullptr);
  auto* sheet = v->findChild<QTabWidget*>("?Sheet");
  ASSERT_NE(sheet, nullptr);
  // Opening on its first tab, the first entry that takes typing has the focus, not the tab
  // bar nor the read-only ID.
  EXPECT_TRUE(pump_until([&] { return QApplication::focusWidget() == v->widget("?Name"); }))
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
  QTest::keyClicks(QApplication::focusWidget(), "Acme");

  auto* ok = static_cast<QPushButton*>(v->widget("?OK"));
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_TRUE(pump_until([&] { return sheet->currentIndex() == 1 && QApplication::focusWidget() == v->widget("?Federal"); }))
      << "tab " << sheet->currentIndex();
  QTest::keyClicks(QApplication::focusWidget(), "93-1234567");

  // The focus frame rings the control that has the focus, a button as much as an entry.
  ok->setFocus();
  QWidget* frame = v->findChild<QWidget*>("focusFrame");
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(pump_until([&] { return frame->isVisible() && frame->geometry().contains(QRect(ok->mapTo(v, QPoint(0, 0)), ok->size())); }))
      << "frame " << frame->geometry().x() << "," << frame->geometry().y() << " " << frame->width() << "x" << frame->height();

  QTest::mouseClick(v->widget("?Done"), Qt::LeftButton);
  EXPECT_LOGGED(log, "name Acme, federal 93-1234567");
  v->close();
  ASSERT_TRUE(p.wait_end());
}

TEST(QtFormLayout, PgDnMovesAListByTheRowsItShows) {
  auto rows = std::make_shared<ui::RowsSource>();
  for (int i = 1; i <= 300; ++i) rows->rows.push_back({rt::Value(i), rt::Value("Vendor " + std::to_string(i))});
  Log log;
  Procedure p([&] {
    ui::Window w("Paging");
    w.add(ControlKind::List, "?Rows").list_format("30R(2)|~ID~@n6@80L(2)|~Name~@s30@").rows(rows);
    w.add(ControlKind::Button, "?Close", "Close");
    while (w.accept()) {
      if (w.event() == Event::OpenWindow) w.select("?Rows", 1);
      if (w.event() == Event::NewSelection) log.add("row " + std::to_string(w.control("?Rows").selected));
      if (w.event() == Event::Accepted) break;
    }
  });
  WindowView* v = view("Paging");
  ASSERT_NE(v, nullptr);
  auto* table = static_cast<QTableView*>(v->widget("?Rows"));
  pump(100);
  const int shown = table->viewport()->height() / table->verticalHeader()->defaultSectionSize();
  // A list of many rows opens showing a good many of them, not a handful.
  EXPECT_GE(shown, 20);
  table->setFocus();
  QTest::keyClick(table, Qt::Key_PageDown);
  EXPECT_LOGGED(log, "row " + std::to_string(1 + shown));
  QTest::keyClick(table, Qt::Key_PageUp);
  EXPECT_LOGGED(log, "row 1");
  QTest::mouseClick(v->widget("?Close"), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
}

TEST(QtFormLayout, AWindowOverAnotherOpensAsADialogWithoutMinimiseOrMaximise) {
  Procedure p([&] {
    ui::Window outer("Batches");
    outer.add(ControlKind::Button, "?Change", "&Change");
    while (outer.accept()) {
      if (outer.event() != Event::Accepted) continue;
      ui::Window inner("Invoice");
      inner.add(ControlKind::Button, "?OK", "&OK");
      while (inner.accept())
        if (inner.event() == Event::Accepted) inner.post(Event::CloseWindow);
    }
  });
  WindowView* outer = view("Batches");
  ASSERT_NE(outer, nullptr);
  EXPECT_TRUE(outer->windowFlags() & Qt::WindowMinimizeButtonHint);
  QTest::mouseClick(outer->widget("?Change"), Qt::LeftButton);
  WindowView* inner = view("Invoice");
  ASSERT_NE(inner, nullptr);
  EXPECT_FALSE(inner->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(inner->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(inner->windowFlags() & Qt::WindowCloseButtonHint);
  // Centred over its caller.
  EXPECT_LE((inner->geometry().center() - outer->geometry().center()).manhattanLength(), 4);
  QTest::mouseClick(inner->widget("?OK"), Qt::LeftButton);
  EXPECT_TRUE(pump_until([] { return Gui::instance()->find_view("Invoice") == nullptr; }));
  outer->close();
  ASSERT_TRUE(p.wait_end());
}

// A window of buttons alone, one of a few choices ("Invoice Type", "Commitment Type"), is
// fixed at the size of its buttons as a message box is, laid out for itself or at given
// positions: a window manager reads a window it may size (a least size and no largest) and
// draws its sizing handle, a strip of grips, below the buttons. A form with a field
// stays sizable.
TEST(QtFormLayout, AWindowOfButtonsAloneIsFixedAtItsButtonsSize) {
  struct Case {
    const char* title;
    std::function<void()> run;
    bool fixed;
  };
  rt::Text<20> name;
  const Case cases[] = {
      {"Invoice Type", [] { klvap::SelectTradeSub(); }, true},
      {"Commitment Type", [] { klvap::SelectPOType(); }, true},
      {"One Field",
       [&] {
         ui::Window w("One Field");
         w.add(ControlKind::Entry, "?Name").bind(rt::ref(name)).pict("@s20");
         w.add(ControlKind::Button, "?OK", "&OK");
         while (w.accept())
           if (w.event() == Event::Accepted && w.field() == "?OK") w.post(Event::CloseWindow);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Procedure p(c.run);
    WindowView* v = view(c.title);
    ASSERT_NE(v, nullptr) << p.error;
    ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
    pump(50);
    if (!c.fixed) {
      EXPECT_GT(v->maximumHeight(), v->height());
      EXPECT_GT(v->maximumWidth(), v->width());
    } else {
      EXPECT_EQ(v->minimumSize(), v->size());
      EXPECT_EQ(v->maximumSize(), v->size());
      // No room beyond the buttons but a margin, and every button whole.
      QRect buttons;
      for (auto* b : v->findChildren<QPushButton*>()) buttons |= QRect(b->mapTo(v, QPoint(0, 0)), b->size());
      EXPECT_TRUE(v->rect().contains(buttons));
      EXPECT_LE(v->height() - buttons.bottom(), 24) << "below the buttons";
    }
    QTest::keyClick(v, Qt::Key_Escape);
    if (!c.fixed) QTest::mouseClick(v->widget("?OK"), Qt::LeftButton);
    ASSERT_TRUE(p.wait_end());
  }
}

// The figure strings `figures` stand right-aligned, each ending where the figure of the entry
// `entry_equate` ends, within two pixels.
void expect_figures_end_with_the_entry(WindowView* v, const char* entry_equate, std::initializer_list<const char*> figures) {
  auto* entry = qobject_cast<QLineEdit*>(v->widget(entry_equate));
  ASSERT_NE(entry, nullptr);
  // Where the entry's figure ends, in the window.
  const int entry_end = entry->mapTo(v, entry->rect().topRight()).x() -
                        entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, entry) - 2;
  for (const char* equate : figures) {
    SCOPED_TRACE(equate);
    auto* l = qobject_cast<QLabel*>(v->widget(equate));
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->alignment() & Qt::AlignRight);
    const int end = l->mapTo(v, l->contentsRect().topRight()).x();
    EXPECT_LE(std::abs(end - entry_end), 2) << end << " against " << entry_end;
  }
}

// At given positions a figure shown as text stands at the right of its box, where an
// entry's figure stands: figures in boxes of one width line up above each other
// ("Record Will Be Changed" showed its contract amount and previous commitments
// left-aligned over a right-aligned amount to commit). Words stay at the left.
TEST(FormLayout, FiguresInBoxesLineUpOnTheRightWithTheEntrysFigure) {
  rt::Decimal<15, 2> contract("12345.67"), committed("5.00"), amount("250.00");
  rt::Text<30> words;
  words = "Phase 1";
  Procedure p([&] {
    ui::Window w("Figures Over");
    w.add(ControlKind::String, "?Words").bind(rt::ref(words)).pict("@s30").place(92, 8, 86, 10);
    w.add(ControlKind::String, "?Contract").bind(rt::ref(contract)).pict("@n-14.2").place(92, 22, 86, 10);
    w.add(ControlKind::String, "?Committed").bind(rt::ref(committed)).pict("@n-14.2").place(92, 36, 86, 10);
    w.add(ControlKind::Entry, "?Amount").bind(rt::ref(amount)).pict("@n-21.2").place(92, 50, 86, 12);
    w.add(ControlKind::Button, "?OK", "OK").place(92, 70, 42, 14);
    while (w.accept()) {
      if (w.event() == Event::Accepted && w.field() == "?OK") break;
    }
  });
  WindowView* v = view("Figures Over");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  expect_figures_end_with_the_entry(v, "?Amount", {"?Contract", "?Committed"});
  EXPECT_TRUE(qobject_cast<QLabel*>(v->widget("?Words"))->alignment() & Qt::AlignLeft);
  QTest::mouseClick(qobject_cast<QPushButton*>(v->widget("?OK")), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
}

// In a form laid out for itself a figure shown as text beside its prompt stands where an
// entry of its picture would end, as the amount entry above it does: the invoice line's
// "Sales Tax", "Shipping" and "Total Amount" stood at the left of their column, "0.00" over
// "1,255.00" with the points apart.
TEST(FormLayout, FiguresBesidePromptsLineUpWithTheAmountEntryAbove) {
  rt::Decimal<15, 2> amount("1255.00"), tax("0.00"), total("1255.00");
  Procedure p([&] {
    ui::Window w("Line Figures");
    w.add(ControlKind::Prompt, "?Amount:Prompt", "Amount");
    w.add(ControlKind::Entry, "?Amount").bind(rt::ref(amount)).pict("@n-15.2");
    w.add(ControlKind::Prompt, "?Tax:Prompt", "Sales Tax");
    w.add(ControlKind::String, "?Tax").bind(rt::ref(tax)).pict("@n-15.2");
    w.add(ControlKind::Prompt, "?Total:Prompt", "Total Amount");
    w.add(ControlKind::String, "?Total").bind(rt::ref(total)).pict("@n-15.2");
    w.add(ControlKind::Button, "?OK", "OK").make_default();
    while (w.accept()) {
      if (w.event() == Event::Accepted && w.field() == "?OK") break;
    }
  });
  WindowView* v = view("Line Figures");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  expect_figures_end_with_the_entry(v, "?Amount", {"?Tax", "?Total"});
  QTest::mouseClick(qobject_cast<QPushButton*>(v->widget("?OK")), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
}

// Amounts one under another in boxes of one left edge (the over-budget warning's budget,
// costs and total; the payment selection's invoice amounts in their wide boxes) end at one
// edge, their digits lined up as a clerk reads money, whatever their digits, pictures and
// boxes' widths; the edge stands where the widest picture's figure ends, not at the far end
// of a wide box. The column's texts and dates start at its left.
TEST(FormLayout, AmountsInAColumnEndAtOneEdge) {
  rt::Decimal<15, 2> budget("16000.00"), cost("0.00"), committed("1234567.89"), total("1250567.89");
  rt::Decimal<15, 2> gross("49100.00"), discount("0.00"), remaining("2455.00");
  rt::Text<30> job, invoice;
  rt::Long due = 82000;
  job = "240003";
  invoice = "PB-01001";
  struct Value {
    const char* equate;
    rt::Ref value;
    const char* picture;
  };
  const Value narrow[] = {{"?Job", rt::ref(job), "@s20"},
                          {"?Budget", rt::ref(budget), "@n-14.2"},
                          {"?Cost", rt::ref(cost), "@n-14.2"},
                          {"?Committed", rt::ref(committed), "@n-14.2"},
                          {"?Total", rt::ref(total), "@n-15.2"}};
  const Value wide[] = {{"?Invoice", rt::ref(invoice), "@s30"},
                        {"?Due", rt::ref(due), "@d1b"},
                        {"?Gross", rt::ref(gross), "@n-14.2"},
                        {"?Discount", rt::ref(discount), "@n-14.2"},
                        {"?Remaining", rt::ref(remaining), "@n-14.2"}};
  Procedure p([&] {
    ui::Window w("Amounts Down");
    int y = 8;
    for (const Value& s : narrow) {
      w.add(ControlKind::String, s.equate).bind(s.value).pict(s.picture).place(40, y, 80, 10);
      y += 12;
    }
    y = 8;
    for (const Value& s : wide) {
      w.add(ControlKind::String, s.equate).bind(s.value).pict(s.picture).place(140, y, 174, 10);
      y += 12;
    }
    w.add(ControlKind::Button, "?OK", "OK").place(140, 70, 42, 14);
    while (w.accept()) {
      if (w.event() == Event::Accepted && w.field() == "?OK") break;
    }
  });
  WindowView* v = view("Amounts Down");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  // Where a label's text, its blanks left out, starts and ends in the window.
  const auto span = [&](const char* equate) {
    auto* l = qobject_cast<QLabel*>(v->widget(equate));
    if (l == nullptr) return std::pair{-1, -1};
    const QFontMetrics m(l->font());
    const QString text = l->text(), shown = text.trimmed();
    const qsizetype lead = text.indexOf(shown);
    const QRect r = l->contentsRect();
    int left = r.left() + m.horizontalAdvance(text.left(lead));
    if (l->alignment() & Qt::AlignRight)
      left = r.right() + 1 - m.horizontalAdvance(text.mid(lead + shown.size())) - m.horizontalAdvance(shown);
    const int x = l->mapTo(v, QPoint(left, 0)).x();
    return std::pair{x, x + m.horizontalAdvance(shown)};
  };
  const int figure = v->fontMetrics().horizontalAdvance(QString(15, QLatin1Char('0')));
  for (const auto& column : {std::span<const Value>(narrow), std::span<const Value>(wide)}) {
    SCOPED_TRACE(column[0].equate);
    const int box = v->widget(column[0].equate)->mapTo(v, QPoint(0, 0)).x();
    EXPECT_LE(std::abs(span(column[0].equate).first - box), 1) << "the text at the column's left";
    int lowest = 1 << 20, highest = -1;
    for (const Value& s : column.subspan(1)) {
      const auto [left, right] = span(s.equate);
      if (std::string_view(s.picture).starts_with("@n")) {
        lowest = std::min(lowest, right);
        highest = std::max(highest, right);
        EXPECT_LE(right - box, figure + 8) << s.equate << " ends past its figure's room";
      } else {
        EXPECT_LE(std::abs(left - box), 1) << s.equate << " starts off the column's left";
      }
    }
    EXPECT_LE(highest - lowest, 2) << "the amounts' right ends from " << lowest << " to " << highest;
  }
  QTest::mouseClick(qobject_cast<QPushButton*>(v->widget("?OK")), Qt::LeftButton);
  ASSERT_TRUE(p.wait_end());
}

}  // namespace
}  // namespace klv::qt::test
