// The previewer under the Qt driver: the window opens on the screen, its tools in one row
// above the page, and the page scrolls inside its box at any zoom.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>

#include "platform/report/list_report.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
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

}  // namespace
}  // namespace klv::qt::test
