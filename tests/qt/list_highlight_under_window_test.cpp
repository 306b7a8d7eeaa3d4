// The highlighted rows of a window's lists stay shown while a window opened from it stands
// over it: Add on the batch list's invoices asks "Invoice Type", Add on its batches opens
// "Adding a Batch", and behind either the clerk still sees which batch and which invoice
// were highlighted, and sees them again when it is closed with Esc. (A column the clerk
// sized had the list's rows read anew as the window opened, Qt's selection dropped with
// them, and with the click still on its way nothing put it back until the window closed.) The 1280x800 desktop is kept with each
// window up: list_highlight_invoice_type.png, list_highlight_adding_a_batch.png.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

#include <string>

#include "clerk_clicks.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

constexpr const char* kBatchesAndInvoices = "Accounts Payable Invoices";

// The row a list shows highlighted, -1 for none.
int highlighted(QTableView* list) {
  QItemSelectionModel* sel = list->selectionModel();
  return sel->hasSelection() && sel->isRowSelected(sel->currentIndex().row(), {}) ? sel->currentIndex().row() : -1;
}

bool click_row(QTableView* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 1)).center());
  return pump_until([&] { return Gui::instance()->caught_up() && highlighted(list) == row; }, 10000);
}

TEST(ListHighlight, StaysOnTheListsWhileAWindowOpenedFromThemIsUp) {
  DemoDesk desk(5, 20);
  ASSERT_TRUE(desk.signed_in());
  Procedure proc([] { klvap::BrowseAPBatch(); });
  WindowView* v = view(kBatchesAndInvoices);
  ASSERT_NE(v, nullptr) << proc.error;
  auto* batches = qobject_cast<QTableView*>(v->widget("?BROWSEAPBATCH"));
  auto* invoices = qobject_cast<QTableView*>(v->widget("?BROWSEAPINVB"));
  ASSERT_TRUE(batches && invoices);
  ASSERT_TRUE(pump_until([&] { return Gui::instance()->caught_up() && batches->model()->rowCount() > 1; }));

  struct Case {
    const char* button;
    const char* title;
    const char* picture;
  };
  for (const Case& c : {Case{"?INSERT", "Invoice Type", "list_highlight_invoice_type.png"},
                        Case{"?INSERT:3", "Adding a Batch", "list_highlight_adding_a_batch.png"}}) {
    SCOPED_TRACE(c.title);
    // Not the first rows, which a list falls back to by itself.
    ASSERT_TRUE(click_row(batches, 1));
    ASSERT_TRUE(pump_until([&] { return invoices->model()->rowCount() > 2; }));
    ASSERT_TRUE(click_row(invoices, 2));
    // The clerk widens a column of each list to read it: the columns then differ from the
    // model's and the rows are read anew at the next redisplay, the one the window's opening brings.
    for (QTableView* list : {batches, invoices}) {
      QHeaderView* heading = list->horizontalHeader();
      heading->resizeSection(1, heading->sectionSize(1) + 30);
    }
    ASSERT_TRUE(press(kBatchesAndInvoices, c.button));
    WindowView* over = view(c.title);
    ASSERT_NE(over, nullptr) << proc.error;
    ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
    pump(150);
    picture(c.picture);
    EXPECT_EQ(highlighted(batches), 1) << "the batch's row under the window";
    EXPECT_EQ(highlighted(invoices), 2) << "the invoice's row under the window";

    QTest::keyClick(over, Qt::Key_Escape);
    ASSERT_TRUE(pump_until([&] { return Gui::instance()->find_view(c.title) == nullptr && Gui::instance()->caught_up(); }))
        << c.title << " did not close on Esc";
    EXPECT_EQ(highlighted(batches), 1) << "the batch's row after the window";
    EXPECT_EQ(highlighted(invoices), 2) << "the invoice's row after the window";
  }
  ASSERT_TRUE(press(kBatchesAndInvoices, "?CLOSE"));
  EXPECT_TRUE(proc.wait_end());
  EXPECT_EQ(proc.error, "");
}

}  // namespace
}  // namespace klv::qt::test
