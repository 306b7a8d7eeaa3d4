// The previewer under the Qt driver: the window opens on the screen, its tools in one row
// above the page, and the page scrolls inside its box at any zoom.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "platform/report/list_report.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/ui/dialogs.hpp"
#include "qt_helpers.hpp"

namespace klv::qt::test {
namespace {

TEST(PreviewerView, OpensOnTheScreenWithOneRowOfToolsAndTheVendorListPage) {
  QTemporaryDir dir;
  report::PageFiles pages([&](report::Long n) { return dir.filePath(QString("p%1").arg(n)).toStdString(); });
  report::ListPrintout list;
  list.title = "Accounts Payable Vendors";
  list.columns = {{"ID", "N_6", 'R'}, {"Vendor Name", "s50", 'L'}, {"Balance", "n-21.2b", 'R'}};
  for (int i = 0; i < 80; ++i) list.rows.push_back({std::to_string(i + 1), "Vendor " + std::to_string(i), "195,303.73"});
  ASSERT_EQ(report::print_list(list, pages), 80);

  Procedure proc([&] {
    report::PreviewOptions o;
    o.title = "Vendor List Preview";
    report::preview(pages.files(), o);
  });
  WindowView* v = view("Vendor List Preview");
  ASSERT_NE(v, nullptr);
  pump(100);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(v->frameGeometry().topLeft())) << "opens off the screen";
  EXPECT_LE(v->height(), screen.height());
  EXPECT_LE(v->width(), screen.width());
  int top = -1;
  for (QAbstractButton* b : v->findChildren<QAbstractButton*>()) {
    if (!b->isVisible()) continue;
    if (top < 0) top = b->geometry().top();
    EXPECT_EQ(b->geometry().top(), top) << b->text().toStdString();
    EXPECT_LE(b->geometry().right(), v->width()) << b->text().toStdString();
  }
  auto* page = v->findChild<QScrollArea*>();
  ASSERT_NE(page, nullptr);
  EXPECT_GT(page->geometry().top(), top);
  EXPECT_LE(page->geometry().bottom(), v->height());
  // The page shows at its size; what is larger than the box scrolls.
  auto* image = qobject_cast<QLabel*>(page->widget());
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(pump_until([&] { return !image->pixmap().isNull(); }));
  EXPECT_GT(image->height(), page->viewport()->height());
  v->grab().save(screenshot_path("previewer_vendor_list.png"));
  Gui::instance()->close_down();
  EXPECT_TRUE(proc.wait_end());
}

// The page box has the focus as the preview opens: letters typed there are refused as
// keys, without a message, digits go to their page, and Esc closes the preview whatever
// the box holds.
TEST(PreviewerView, ThePageBoxTakesDigitsOnlyAndEscCloses) {
  QTemporaryDir dir;
  report::PageFiles pages([&](report::Long n) { return dir.filePath(QString("p%1").arg(n)).toStdString(); });
  report::ListPrintout list;
  list.title = "Accounts Payable Vendors";
  list.columns = {{"ID", "N_6", 'R'}, {"Vendor Name", "s50", 'L'}};
  for (int i = 0; i < 120; ++i) list.rows.push_back({std::to_string(i + 1), "Vendor " + std::to_string(i)});
  ASSERT_GE(report::print_list(list, pages), 2);
  Procedure proc([&] {
    report::PreviewOptions o;
    o.title = "Page Box Preview";
    report::preview(pages.files(), o);
  });
  WindowView* v = view("Page Box Preview");
  ASSERT_NE(v, nullptr);
  auto* box = qobject_cast<QLineEdit*>(v->widget(report::preview_equates::GO_TO));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(pump_until([&] { return box->hasFocus() && Gui::instance()->caught_up(); }));
  QTest::keyClicks(box, "ab2");
  pump_until([] { return Gui::instance()->caught_up(); });
  EXPECT_EQ(box->text().trimmed().toStdString(), "2");
  QTest::keyClicks(box, "x");
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_TRUE(proc.wait_end());
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QMessageBox*>(w) && w->isVisible()) << "a message shown";
}

// A one-page preview opened right after a box (as the check run's continuation sheets
// are): the keyboard is in the page box, never on a zoom button, so an Enter changes no zoom.
TEST(PreviewerView, AOnePagePreviewAfterABoxOpensWithThePageBoxFocused) {
  QTemporaryDir dir;
  report::PageFiles pages([&](report::Long n) { return dir.filePath(QString("p%1").arg(n)).toStdString(); });
  report::ListPrintout list;
  list.title = "Check Continuation Sheets";
  list.columns = {{"ID", "N_6", 'R'}, {"Vendor Name", "s50", 'L'}};
  for (int i = 0; i < 5; ++i) list.rows.push_back({std::to_string(i + 1), "Vendor " + std::to_string(i)});
  ASSERT_EQ(report::print_list(list, pages), 5);  // its rows, all on one page
  ASSERT_EQ(pages.files().size(), 1u);
  std::string zoom;
  Procedure proc([&] {
    ui::message("The checks printed.", "Check Printing", ui::MessageIcon::Information);
    report::PreviewOptions o;
    o.title = "Check Continuation Sheets";
    o.zoom = 100;
    report::preview(pages.files(), o);
    zoom = std::to_string(o.zoom);
  });
  ASSERT_TRUE(pump_until([] {
    auto* b = top_level<QMessageBox>(50);
    return b && b->isVisible();
  }));
  QTest::keyClick(top_level<QMessageBox>(), Qt::Key_Return);
  WindowView* v = view("Check Continuation Sheets");
  ASSERT_NE(v, nullptr);
  auto* box = qobject_cast<QLineEdit*>(v->widget(report::preview_equates::GO_TO));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(pump_until([&] { return Gui::instance()->caught_up() && v->isActiveWindow(); }));
  pump(200);
  EXPECT_EQ(v->focusWidget(), box) << (v->focusWidget() ? v->focusWidget()->objectName().toStdString() : "none");
  // Enter after Enter, each taken before the next as a person's are: the focus stays in the
  // page box (the next-page buttons of one page are disabled; it moved on to "Zoom Out",
  // and the next Enters zoomed out).
  auto* zoom_text = qobject_cast<QLabel*>(v->widget(report::preview_equates::ZOOM_TEXT));
  ASSERT_NE(zoom_text, nullptr);
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(v->focusWidget() ? v->focusWidget() : box, Qt::Key_Return);
    pump_until([] { return Gui::instance()->caught_up(); });
    pump(50);
    EXPECT_EQ(v->focusWidget(), box) << i << " " << (v->focusWidget() ? v->focusWidget()->objectName().toStdString() : "none");
    EXPECT_EQ(zoom_text->text().toStdString(), "100%") << i;
  }
  v->grab().save(screenshot_path("previewer_one_page_after_enters.png"));
  QTest::keyClick(v->focusWidget() ? v->focusWidget() : box, Qt::Key_Escape);
  EXPECT_TRUE(proc.wait_end());
  EXPECT_EQ(zoom, "100");
}

// The page-width view fills its box's width when shown, and again whenever the person
// sizes the window: the box follows the window's edges and the page is fitted to it.
TEST(PreviewerView, PageWidthIsFittedAgainWhenTheWindowIsSized) {
  QTemporaryDir dir;
  report::PageFiles pages([&](report::Long n) { return dir.filePath(QString("p%1").arg(n)).toStdString(); });
  report::ListPrintout list;
  list.title = "Accounts Payable Vendors";
  list.columns = {{"ID", "N_6", 'R'}, {"Vendor Name", "s50", 'L'}};
  for (int i = 0; i < 5; ++i) list.rows.push_back({std::to_string(i + 1), "Vendor " + std::to_string(i)});
  ASSERT_EQ(report::print_list(list, pages), 5);

  Procedure proc([&] {
    report::PreviewOptions o;
    o.title = "Page Width Preview";
    o.page_width = true;
    report::preview(pages.files(), o);
  });
  WindowView* v = view("Page Width Preview");
  ASSERT_NE(v, nullptr);
  auto* page = v->findChild<QScrollArea*>();
  ASSERT_NE(page, nullptr);
  auto* image = qobject_cast<QLabel*>(page->widget());
  ASSERT_NE(image, nullptr);
  // The page takes the box's whole width beside the vertical scroll bar, and never
  // scrolls sideways.
  const auto fitted = [&] {
    return !image->pixmap().isNull() && image->pixmap().width() == page->viewport()->width() &&
           page->verticalScrollBar()->isVisible() && !page->horizontalScrollBar()->isVisible() &&
           page->viewport()->width() == page->width() - 2 * page->frameWidth() - page->verticalScrollBar()->width();
  };
  ASSERT_TRUE(pump_until(fitted)) << "not fitted when shown";
  const QSize opened = v->size();
  const int right = opened.width() - page->geometry().right();
  const int bottom = opened.height() - page->geometry().bottom();
  for (const QSize delta : {QSize(-150, -80), QSize(120, 40)}) {
    const int was = image->pixmap().width();
    v->resize(opened + delta);
    EXPECT_TRUE(pump_until(fitted)) << "not fitted again at " << delta.width();
    EXPECT_NE(image->pixmap().width(), was);
    EXPECT_EQ(v->width() - page->geometry().right(), right);
    EXPECT_EQ(v->height() - page->geometry().bottom(), bottom);
  }
  v->grab().save(screenshot_path("previewer_page_width.png"));
  Gui::instance()->close_down();
  EXPECT_TRUE(proc.wait_end());
}

// A preview put back at the larger place it had last time (the check preview's) gives the
// page that whole window, not the box of its first size.
TEST(PreviewerView, APreviewKeptLargerGivesThePageTheWholeWindow) {
  QTemporaryDir dir;
  report::PageFiles pages([&](report::Long n) { return dir.filePath(QString("p%1").arg(n)).toStdString(); });
  report::ListPrintout list;
  list.title = "Accounts Payable Vendors";
  list.columns = {{"ID", "N_6", 'R'}, {"Vendor Name", "s50", 'L'}};
  for (int i = 0; i < 5; ++i) list.rows.push_back({std::to_string(i + 1), "Vendor " + std::to_string(i)});
  ASSERT_EQ(report::print_list(list, pages), 5);

  Procedure proc([&] {
    report::PreviewOptions o;
    o.title = "Kept Preview";
    o.page_width = true;
    o.place = {0, 0, 560, 400, false};
    report::preview(pages.files(), o);
  });
  WindowView* v = view("Kept Preview");
  ASSERT_NE(v, nullptr);
  auto* page = v->findChild<QScrollArea*>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(pump_until([&] { return Gui::instance()->caught_up(); }));
  const DialogUnits& u = Gui::instance()->units();
  EXPECT_LE(v->width() - page->geometry().right(), u.x(8)) << "page box " << page->width() << " of " << v->width();
  EXPECT_LE(v->height() - page->geometry().bottom(), u.y(10)) << "page box " << page->height() << " of " << v->height();
  Gui::instance()->close_down();
  EXPECT_TRUE(proc.wait_end());
}

// PgDn and PgUp turn the pages wherever the focus is: in the page number, or on the page
// itself after a click on it.
TEST(PreviewerView, PgDnAndPgUpTurnThePages) {
  QTemporaryDir dir;
  report::PageFiles pages([&](report::Long n) { return dir.filePath(QString("p%1").arg(n)).toStdString(); });
  report::ListPrintout list;
  list.title = "Accounts Payable Vendors";
  list.columns = {{"ID", "N_6", 'R'}, {"Vendor Name", "s50", 'L'}};
  for (int i = 0; i < 150; ++i) list.rows.push_back({std::to_string(i + 1), "Vendor " + std::to_string(i)});
  ASSERT_EQ(report::print_list(list, pages), 150);
  const auto count = static_cast<long>(pages.files().size());
  ASSERT_GE(count, 3);

  Procedure proc([&] {
    report::PreviewOptions o;
    o.title = "Paging Preview";
    report::preview(pages.files(), o);
  });
  WindowView* v = view("Paging Preview");
  ASSERT_NE(v, nullptr);
  const auto showing = [&](int n) {
    for (QLabel* l : v->findChildren<QLabel*>())
      if (l->text() == QString("Page %1 of %2").arg(n).arg(count)) return true;
    return false;
  };
  ASSERT_TRUE(pump_until([&] { return showing(1) && Gui::instance()->caught_up(); }));
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_PageDown);
  EXPECT_TRUE(pump_until([&] { return showing(2); })) << "PgDn in " << focus->objectName().toStdString();
  auto* page = v->findChild<QScrollArea*>();
  ASSERT_NE(page, nullptr);
  QTest::mouseClick(page->viewport(), Qt::LeftButton);
  pump(50);
  QWidget* now = QApplication::focusWidget() ? QApplication::focusWidget() : page->viewport();
  QTest::keyClick(now, Qt::Key_PageDown);
  EXPECT_TRUE(pump_until([&] { return showing(3); })) << "PgDn on the page";
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page->viewport(), Qt::Key_PageUp);
  EXPECT_TRUE(pump_until([&] { return showing(2); })) << "PgUp";
  Gui::instance()->close_down();
  EXPECT_TRUE(proc.wait_end());
}

}  // namespace
}  // namespace klv::qt::test
