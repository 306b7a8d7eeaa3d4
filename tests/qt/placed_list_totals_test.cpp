// The totals under a list in windows laid out at given positions, on the demo company at
// 1280x800: "Changing a Subcontract Commitment"'s line totals (its "Totals" label under the
// descriptions) and the pending-payment totals of "Selecting an Invoice for Payment" each
// stand under the column they add up, their digits ending where the amounts' digits above
// end, in one row below the list, and move with the column when the person widens the one
// before it. The windows are kept as pictures
// (placed_totals_UpdatePOMasterCommitment.png, placed_totals_UpdateAPPaySelect.png).
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableView>

#include <algorithm>
#include <string>
#include <vector>

#include "layout_check.hpp"
#include "library_windows.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

struct Under {
  const char* equate;
  int column;  // the list's column, from 1
};

struct PlacedTotals {
  const char* procedure;
  const char* list;
  std::vector<Under> totals;
  const char* label;  // the label under the first column ("" when none)
  void (*open)();     // nullptr: as the smoke test opens it
};

// The first open posted invoice with payments pending, as the payment selection hands it
// over: its payments listed above their totals.
void OpenInvoiceWithPendingPayments() {
  using namespace klvdata;
  APINV.clear();
  APINV.set(APINV.KeyInvoiceID);
  while (APINV.next() == 0 && (klv::rt::clip(API.PayStatusFlag) != "O" || API.PendingPayments == 0)) {
  }
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPPaySelect();
}

TEST(PlacedListTotals, EachTotalEndsWhereTheAmountsAboveItEnd) {
  if (QGuiApplication::primaryScreen()->size() != QSize(1280, 800)) GTEST_SKIP() << "laid out for 1280x800";
  DemoDesk desk(5, 20);
  ASSERT_TRUE(desk.signed_in());
  const PlacedTotals cases[] = {
      {"UpdatePOMasterCommitment",
       "?Browse:2",
       {{"?JCC:CurrentBudget:2", 2}, {"?LOC:TotalPrevious:2", 3}, {"?POM:POAmount", 4}},
       "?Totals:Prompt", nullptr},
      {"UpdateAPPaySelect",
       "?PendingList",
       {{"?API:PendingPayments", 1}, {"?API:DiscountToBePosted", 2}, {"?API:RetentionToBePosted", 3}},
       "", OpenInvoiceWithPendingPayments},
  };
  const std::vector<WindowProcedure> all = library_window_procedures();
  for (const PlacedTotals& c : cases) {
    SCOPED_TRACE(c.procedure);
    auto p = std::find_if(all.begin(), all.end(), [&](const WindowProcedure& w) { return std::string(w.name) == c.procedure; });
    ASSERT_NE(p, all.end());
    WindowProcedure procedure = *p;
    if (c.open) procedure.run = c.open;
    const Opening o = open_window_procedure(procedure, true, [&](WindowView& view) {
      ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }, 5000));
      pump(50);
      view.grab().save(screenshot_path(QString("placed_totals_%1.png").arg(c.procedure)));
      for (const std::string& f : layout_faults(view)) ADD_FAILURE() << f;
      auto* list = qobject_cast<QTableView*>(view.widget(c.list));
      ASSERT_NE(list, nullptr);
      EXPECT_GT(list->model()->rowCount(), 0) << "no rows above the totals";
      QHeaderView* h = list->horizontalHeader();
      const auto left_of = [&](int col) { return h->mapTo(&view, QPoint(h->sectionViewportPosition(col - 1), 0)).x(); };
      const auto right_of = [&](int col) { return left_of(col) + h->sectionSize(col - 1); };
      const QRect below(list->mapTo(&view, QPoint(0, list->height())), QSize(list->width(), 0));
      const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        int top = -1;
        for (const Under& t : c.totals) {
          auto* total = qobject_cast<QLabel*>(view.widget(t.equate));
          ASSERT_NE(total, nullptr) << t.equate;
          EXPECT_TRUE(total->isVisible()) << t.equate;
          const QRect box(total->mapTo(&view, QPoint(0, 0)), total->size());
          // Its figure's right end (the text right-aligned in its box) where the amounts'
          // digits above it end.
          EXPECT_TRUE(total->alignment() & Qt::AlignRight) << t.equate;
          EXPECT_EQ(box.right() + 1 - total->contentsMargins().right(), right_of(t.column) - cell_text_margin(list))
              << t.equate << " \"" << total->text().toStdString() << "\" under column " << t.column;
          EXPECT_GE(box.width(), total->fontMetrics().horizontalAdvance(total->text())) << t.equate << " cut";
          EXPECT_GE(box.top(), below.top()) << t.equate << " not below the list";
          if (top >= 0) {
            EXPECT_EQ(box.top(), top) << t.equate << " out of the totals' row";
          }
          top = box.top();
        }
        if (*c.label) {
          QWidget* label = view.widget(c.label);
          ASSERT_NE(label, nullptr);
          EXPECT_EQ(label->mapTo(&view, QPoint(label->contentsMargins().left(), 0)).x(), left_of(1) + cell_text_margin(list))
              << "the label starts where the descriptions above it start";
        }
      };
      check("as opened");
      // The person widens the first column: the totals move with their columns.
      h->resizeSection(0, h->sectionSize(0) + 30);
      pump(50);
      check("the first column widened");
    });
    EXPECT_TRUE(o.shown) << o.error;
    EXPECT_EQ(o.error, "");
  }
}

}  // namespace
}  // namespace klv::qt::test
