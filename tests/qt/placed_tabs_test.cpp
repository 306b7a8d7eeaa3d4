// A window laid out at given positions with a sheet whose first tab is hidden: each tab
// shows its own entry and list, at their places in the window, only while it is in front,
// and Tab moves the focus among the controls of the tab in front.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTest>

#include <memory>
#include <string>

#include "layout_check.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;

std::shared_ptr<ui::RowsSource> rows_of(const char* first, const char* second) {
  auto rows = std::make_shared<ui::RowsSource>();
  rows->rows.push_back({rt::Value(first)});
  rows->rows.push_back({rt::Value(second)});
  return rows;
}

TEST(QtPlacedTabs, EachTabShowsItsOwnControlsAtTheirPlaces) {
  rt::Text<20> e1, e2, e3;
  Procedure p([&] {
    ui::Window w("Placed Tabs");
    auto& sheet = w.add(ControlKind::Sheet, "?Sheet").place(4, 4, 200, 120);
    auto& hidden = w.add(ControlKind::Tab, "?HiddenTab", "&Hidden", &sheet).place(4, 4, 200, 120);
    hidden.hidden = true;
    auto& second = w.add(ControlKind::Tab, "?SecondTab", "&Second", &sheet).place(4, 4, 200, 120);
    auto& third = w.add(ControlKind::Tab, "?ThirdTab", "&Third", &sheet).place(4, 4, 200, 120);
    w.add(ControlKind::Entry, "?Entry1", "", &hidden).bind(rt::ref(e1)).pict("@s20").place(10, 24, 80, 12);
    w.add(ControlKind::List, "?List1", "", &hidden).list_format("80L(2)~Hidden~@s20@").rows(rows_of("h1", "h2")).place(10, 40, 180, 70);
    w.add(ControlKind::Entry, "?Entry2", "", &second).bind(rt::ref(e2)).pict("@s20").place(10, 24, 80, 12);
    w.add(ControlKind::List, "?List2", "", &second).list_format("80L(2)~Second~@s20@").rows(rows_of("s1", "s2")).place(10, 40, 180, 70);
    // The third tab's controls stand elsewhere on the page than the second's.
    w.add(ControlKind::Entry, "?Entry3", "", &third).bind(rt::ref(e3)).pict("@s20").place(100, 24, 80, 12);
    w.add(ControlKind::List, "?List3", "", &third).list_format("80L(2)~Third~@s20@").rows(rows_of("t1", "t2")).place(10, 44, 180, 66);
    w.add(ControlKind::Button, "?Close", "&Close").place(150, 130, 50, 14);
    while (w.accept()) {
      if (w.event() == ui::Event::Accepted && w.field() == "?Close") break;
    }
  });
  WindowView* v = view("Placed Tabs");
  ASSERT_NE(v, nullptr);
  auto* sheet = qobject_cast<QTabWidget*>(v->widget("?Sheet"));
  ASSERT_NE(sheet, nullptr);
  const DialogUnits& u = Gui::instance()->units();

  const auto shown = [&](const char* equate) { return v->widget(equate)->isVisible(); };
  // Where a control stands in the window's coordinates.
  const auto at = [&](const char* equate) { return v->widget(equate)->mapTo(v, QPoint(0, 0)); };
  const auto expect_tab = [&](int tab) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    for (int t = 1; t <= 3; ++t) {
      const std::string entry = "?Entry" + std::to_string(t), list = "?List" + std::to_string(t);
      EXPECT_EQ(shown(entry.c_str()), t == tab) << entry;
      EXPECT_EQ(shown(list.c_str()), t == tab) << list;
    }
    for (const std::string& f : layout_faults(*v)) ADD_FAILURE() << f;
    // Nothing of the shown controls is hidden under the sheet or cut by it.
    for (const char* e : {"?Entry2", "?List2", "?Entry3", "?List3"}) {
      QWidget* w = v->widget(e);
      if (!w->isVisible()) continue;
      EXPECT_EQ(w->visibleRegion().boundingRect(), w->rect()) << e << " is partly covered";
      EXPECT_EQ(v->childAt(w->mapTo(v, w->rect().center())) == w || w->isAncestorOf(v->childAt(w->mapTo(v, w->rect().center()))),
                true) << e << " is under another widget";
    }
  };

  // It opens on the first tab that shows, the second.
  ASSERT_TRUE(pump_until([&] { return shown("?Entry2"); })) << "the second tab's entry never shows";
  EXPECT_EQ(sheet->currentIndex(), 1);
  EXPECT_FALSE(sheet->isTabVisible(0));
  expect_tab(2);
  EXPECT_EQ(at("?Entry2"), QPoint(u.x(10), u.y(24)));
  EXPECT_EQ(at("?List2"), QPoint(u.x(10), u.y(40)));

  // Tab goes from the entry to the list of the same tab.
  QWidget* e2w = v->widget("?Entry2");
  ASSERT_TRUE(take_focus(e2w));
  QTest::keyClick(e2w, Qt::Key_Tab);
  ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() != e2w; }));
  EXPECT_TRUE(v->widget("?List2")->isAncestorOf(QApplication::focusWidget()) ||
              QApplication::focusWidget() == v->widget("?List2"));

  // The person brings the third tab forward.
  sheet->tabBar()->setCurrentIndex(2);
  ASSERT_TRUE(pump_until([&] { return shown("?Entry3") && !shown("?Entry2"); }));
  expect_tab(3);
  EXPECT_EQ(at("?Entry3"), QPoint(u.x(100), u.y(24)));
  EXPECT_EQ(at("?List3"), QPoint(u.x(10), u.y(44)));
  QWidget* e3w = v->widget("?Entry3");
  ASSERT_TRUE(take_focus(e3w));
  QTest::keyClick(e3w, Qt::Key_Tab);
  ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() != e3w; }));
  EXPECT_TRUE(v->widget("?List3")->isAncestorOf(QApplication::focusWidget()) ||
              QApplication::focusWidget() == v->widget("?List3"));

  // And back to the second.
  sheet->tabBar()->setCurrentIndex(1);
  ASSERT_TRUE(pump_until([&] { return shown("?Entry2") && !shown("?Entry3"); }));
  expect_tab(2);

  v->close();
  ASSERT_TRUE(p.wait_end());
}

}  // namespace
}  // namespace klv::qt::test
