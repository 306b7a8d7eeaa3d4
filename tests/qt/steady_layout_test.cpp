// A window laid out for itself keeps its layout while the person works in it: the invoice
// batch browse's buttons stay where they are as another batch is highlighted (its invoices
// more or fewer, or hidden from this user), on a company of many batches it still shows
// the highlighted batch's invoices, and a list takes the window's spare height when the
// window is made taller.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINVB.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/window.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

using ui::ControlKind;

TEST(QtSteadyLayout, BatchBrowseButtonsStayAsAnotherBatchIsHighlighted) {
  DemoDesk desk(5, 20);
  ASSERT_TRUE(desk.signed_in());
  const WindowProcedure browse{"BrowseAPBatch", 0, [] { klvap::BrowseAPBatch(); }};
  (void)open_window_procedure(browse, false, [&](WindowView& view) {
    ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }, 5000));
    pump(100);
    const char* const buttons[] = {"?POST", "?DASTAG", "?INSERT:3", "?INSERT", "?SENDTO", "?CLOSE", "?HELP"};
    const auto places = [&] {
      std::map<std::string, QRect> at;
      for (const char* b : buttons)
        if (QWidget* w = view.widget(b)) at[b] = QRect(w->mapTo(&view, QPoint(0, 0)), w->size());
      return at;
    };
    const std::map<std::string, QRect> first = places();
    ASSERT_EQ(first.size(), std::size(buttons));
    auto* batches = qobject_cast<QTableView*>(view.widget("?BROWSEAPBATCH"));
    auto* invoices = qobject_cast<QTableView*>(view.widget("?BROWSEAPINVB"));
    ASSERT_TRUE(batches && invoices);
    const int count = batches->model()->rowCount();
    ASSERT_GE(count, 3);
    std::set<int> invoice_rows{invoices->model()->rowCount()};
    batches->setFocus();
    for (int i = 1; i < count; ++i) {
      QTest::keyClick(batches, Qt::Key_Down);
      const ui::Control* list = view.window().find("?BROWSEAPBATCH");
      pump_until([&] { return list->selected == i + 1 && Gui::instance()->caught_up(); }, 5000);
      pump(100);
      invoice_rows.insert(invoices->isHidden() ? -1 : invoices->model()->rowCount());
      EXPECT_EQ(places(), first) << "batch row " << i + 1;
    }
    // The batches differ in what they show of their invoices.
    EXPECT_GE(invoice_rows.size(), 2U);
  });
}

// The rows a list shows whole.
int whole_rows(const QTableView* list) {
  int n = 0;
  const QRect room = list->viewport()->rect();
  for (int r = 0; r < list->model()->rowCount(); ++r)
    if (room.contains(list->visualRect(list->model()->index(r, 1)))) ++n;
  return n;
}

// Sixty more batches after the demo's (a company's year of weekly batches), and when
// `first_invoices` is set, a batch of that many invoices ahead of them all.
void add_many_batches(int first_invoices) {
  using namespace klvdata;
  const auto batch = [](unsigned id, rt::ULong sort, const std::string& description) {
    APBATCH.clear();
    APB.BatchID = static_cast<rt::UShort>(id);
    APB.SortID = sort;
    APB.UserID = "ADM";
    APB.Description = description;
    APB.DEFAULTINVOICETYPE = "T";
    return APBATCH.add() == 0;
  };
  for (unsigned id = 500; id < 560; ++id)
    if (!batch(id, 1000 + id, "Invoices week " + std::to_string(id - 499))) return;
  if (first_invoices == 0) return;
  // The demo's first batch makes room at the top.
  APBATCH.clear();
  APB.BatchID = 1;
  if (APBATCH.get(APBATCH.KeyBatchID) != 0) return;
  APB.SortID = 999;
  if (APBATCH.put() != 0 || !batch(490, 1, "Short batch")) return;
  for (int i = 0; i < first_invoices; ++i) {
    APINVB.clear();
    APIB.InvoiceID = static_cast<rt::ULong>(900001 + i);
    APIB.BatchNo = "490";
    APIB.VendorID = static_cast<rt::ULong>(1 + i % 5);
    APIB.Type = "T";
    APIB.InvoiceNo = "SB-" + std::to_string(101 + i);
    APIB.Description = "Short batch invoice";
    APIB.InvoiceDate = rt::date(12, 1, 2026);
    APIB.PayStatusFlag = "O";
    APIB.ApprovedAmount = rt::Dec(1250 + 100 * i);
    if (APINVB.add() != 0) return;
  }
}

// A company with more batches than the batch list shows at once still shows the
// highlighted batch's invoices at 1280x800: a short batch all its invoices, a long one as
// many as the batch list shows of the batches, which scroll (the lists lost the same height
// each, and the invoices of a short batch dropped to two or three rows).
TEST(QtSteadyLayout, BatchBrowseOnManyBatchesShowsTheHighlightedBatchsInvoices) {
  for (const int first_invoices : {6, 0}) {
    SCOPED_TRACE(first_invoices == 0 ? "the demo's first batch" : "a short batch first");
    DemoDesk desk(5, 20);
    ASSERT_TRUE(desk.signed_in());
    const WindowProcedure browse{"BrowseAPBatch", 0, [first_invoices] {
                                   add_many_batches(first_invoices);
                                   klvap::BrowseAPBatch();
                                 }};
    (void)open_window_procedure(browse, false, [&](WindowView& view) {
      // Its title bar on the desktop from the moment it shows (until its first wait it may
      // be wider than the desktop: its batch group's buttons and columns ask for more).
      const QRect frame = view.frameGeometry(), desk = QGuiApplication::primaryScreen()->availableGeometry();
      EXPECT_TRUE(desk.contains(QRect(frame.topLeft(), QSize(100, 30))))
          << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
      ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }, 5000));
      pump(300);
      auto* batches = qobject_cast<QTableView*>(view.widget("?BROWSEAPBATCH"));
      auto* invoices = qobject_cast<QTableView*>(view.widget("?BROWSEAPINVB"));
      ASSERT_TRUE(batches && invoices);
      ASSERT_GE(batches->model()->rowCount(), 60);
      const int held = invoices->model()->rowCount();
      if (first_invoices > 0) {
        ASSERT_EQ(held, first_invoices);
      } else {
        ASSERT_GE(held, 10);  // with 25 rows of batches, more than the desktop holds
      }
      view.grab().save(screenshot_path(
          QString("procedure_BrowseAPBatch_many_batches%1.png").arg(first_invoices == 0 ? "" : "_short")));
      const int shown = whole_rows(invoices);
      EXPECT_GE(shown, std::min(held, whole_rows(batches))) << "of " << held << " invoices";
      EXPECT_GE(shown, std::min(held, 10));  // at 1280x800, ten rows at least
      // Within the desktop, title bar and all.
      EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(view.frameGeometry()));
    });
  }
}

TEST(QtSteadyLayout, AListTakesTheWindowsSpareHeight) {
  Procedure p([&] {
    ui::Window w("Spare Height");
    auto& g = w.add(ControlKind::Group, "?Group", "Invoices");
    auto rows = std::make_shared<ui::RowsSource>();
    for (int i = 0; i < 3; ++i) rows->rows.push_back({rt::Value(std::to_string(1001 + i))});
    w.add(ControlKind::List, "?List", "", &g).list_format("60L(2)|M~Invoice #~@s10@").rows(rows);
    w.add(ControlKind::Button, "?Add", "&Add", &g);
    w.add(ControlKind::Button, "?Close", "&Close");
    while (w.accept()) {
    }
  });
  WindowView* v = view("Spare Height");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }, 5000));
  QWidget* list = v->widget("?List");
  QWidget* close = v->widget("?Close");
  const int list_height = list->height();
  const int below = v->height() - close->mapTo(v, QPoint(0, 0)).y();
  v->resize(v->width(), v->height() + 200);
  ASSERT_TRUE(pump_until([&] { return list->height() > list_height + 150; }, 3000))
      << "the list is " << list->height() << " high, was " << list_height;
  // The buttons stay at the window's foot.
  EXPECT_EQ(v->height() - close->mapTo(v, QPoint(0, 0)).y(), below);
  v->close();
  ASSERT_TRUE(p.wait_end());
}

}  // namespace
}  // namespace klv::qt::test
