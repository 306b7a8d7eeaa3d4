// The commitment's lines and their totals on the subcontract invoice form at 1280x800, on
// an invoice billing the whole of the demo's largest commitment (three totals past
// 100,000.00) and on the demo's invoice billing SC-CASE-01 ("Footings and grade beams", too
// long for its column beside three amounts): each total shows whole in its box and ends
// inside the billing tab, where before a large one pushed the next across the tab's
// border; the list shows its four columns without scrolling, its figures whole (a long
// description is cut instead), and each total ends where the amounts above it end. The
// windows are kept as pictures (procedure_UpdateAPSubInvoiceCommitment_largest.png,
// _footings.png).
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

#include <string>

#include "klvap/subcontracts/SubFormCommon.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoiceCommitment.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "layout_check.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

// The demo's subcontract invoice billing a commitment, as the batch browse hands it over,
// shown on the commitment whose lines add up to the most.
void OpenOnLargestCommitment() {
  using namespace klvdata;
  long largest = 0;
  klvap::subcontracts::Money most = 0;
  POMASTER.clear();
  POMASTER.set(POMASTER.KeyPOID);
  while (POMASTER.next() == 0) {
    if (POM.SubCommitment != 1) continue;
    klvap::subcontracts::Money total = 0;
    for (const auto& l : klvap::subcontracts::CommitmentLines(static_cast<long>(POM.POID), 0))
      total = total + l.Original;
    if (total > most) {
      most = total;
      largest = static_cast<long>(POM.POID);
    }
  }
  APINVB.clear();
  APINVB.set(APINVB.KeyBatchNo);
  while (APINVB.next() == 0 && (klv::rt::clip(APIB.Type) != "S" || APIB.POID == 0)) {
  }
  // Its row bills the whole of that commitment, line by line (the company is the test's own).
  APIB.POID = static_cast<klv::rt::ULong>(largest);
  if (APINVB.put() != 0) return;
  for (const auto& l : klvap::subcontracts::CommitmentLines(largest, 0)) {
    POREC.clear();
    POR.DetailID = static_cast<klv::rt::ULong>(l.DetailID);
    POR.InvoiceID = APIB.InvoiceID;
    POR.TotalThisInvoice = l.ThisCommitment;
    POR.PreTaxThisInvoice = l.ThisCommitment;
    if (POREC.add() != 0) return;
  }
  APBATCH.clear();
  APB.BatchID = static_cast<klv::rt::UShort>(std::stoi(APIB.BatchNo.clipped()));
  APBATCH.get(APBATCH.KeyBatchID);
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPSubInvoiceCommitment();
}

// The demo's own subcontract invoice billing a commitment (SC-0415 on SC-CASE-01), as the
// batch browse hands it over.
void OpenDemoInvoice() {
  using namespace klvdata;
  APINVB.clear();
  APINVB.set(APINVB.KeyBatchNo);
  while (APINVB.next() == 0 && (klv::rt::clip(APIB.Type) != "S" || APIB.POID == 0)) {
  }
  APBATCH.clear();
  APB.BatchID = static_cast<klv::rt::UShort>(std::stoi(APIB.BatchNo.clipped()));
  APBATCH.get(APBATCH.KeyBatchID);
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPSubInvoiceCommitment();
}

TEST(CommitmentWindow, TheLinesShowTheirFiguresWholeAndEachTotalUnderItsColumn) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  if (screen.width() < 1280 || screen.height() < 800) GTEST_SKIP() << "laid out for 1280x800 and larger";
  DemoDesk desk(5, 20);
  ASSERT_TRUE(desk.signed_in());
  const struct {
    const char* name;
    void (*open)();
    const char* picture;
    const char* first_line;  // its description, "" when any
    const char* least_total;  // "" when any
  } cases[] = {
      // (first: the next one makes the demo's invoice bill the largest commitment)
      {"SC-CASE-01", OpenDemoInvoice, "procedure_UpdateAPSubInvoiceCommitment_footings.png", "Footings and grade beams",
       ""},
      {"the largest commitment", OpenOnLargestCommitment, "procedure_UpdateAPSubInvoiceCommitment_largest.png", "",
       "100,000.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowProcedure p{"UpdateAPSubInvoiceCommitment", klvdata::ChangeRecord, c.open};
    const Opening o = open_window_procedure(p, true, [&](WindowView& view) {
      pump_until([] { return Gui::instance()->caught_up(); }, 5000);
      pump(50);
      view.grab().save(screenshot_path(c.picture));
      auto* sheet = qobject_cast<QTabWidget*>(view.widget("?SHEET1"));
      ASSERT_NE(sheet, nullptr);
      const QWidget* page = sheet->currentWidget();
      ASSERT_NE(page, nullptr);
      const QRect tab(page->mapTo(&view, QPoint(0, 0)), page->size());
      // The list shows its four columns without scrolling, each total ending where the
      // amounts of the column it adds up end.
      auto* list = qobject_cast<QTableView*>(view.widget("?PODLIST"));
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "the list scrolls sideways";
      QHeaderView* h = list->horizontalHeader();
      const QRect seen(list->viewport()->mapTo(&view, QPoint(0, 0)), list->viewport()->size());
      for (int col = 0; col < 4; ++col) {
        const int right = h->mapTo(&view, QPoint(h->sectionViewportPosition(col) + h->sectionSize(col), 0)).x();
        EXPECT_LE(right, seen.right() + 1) << "column " << col + 1 << " out of sight";
      }
      int column = 1;
      for (const char* equate : {"?TOTALCOMMITMENTORIGINALBUDGET", "?TOTALCOMMITMENT", "?THISINVOICEAMOUNT:2"}) {
        auto* total = qobject_cast<QLabel*>(view.widget(equate));
        ASSERT_NE(total, nullptr) << equate;
        const int column_end = h->mapTo(&view, QPoint(h->sectionViewportPosition(column) + h->sectionSize(column), 0)).x();
        const int total_end = total->mapTo(&view, QPoint(total->contentsRect().right() + 1, 0)).x();
        EXPECT_TRUE(total->isVisible()) << equate;
        EXPECT_NEAR(total_end, column_end - cell_text_margin(list), 1)
            << equate << " does not end where the amounts of column " << column + 1 << " end";
        EXPECT_LE(total_end, seen.right() + 1) << equate << " out of sight";
        ++column;
      }
      for (const char* equate : {"?TOTALCOMMITMENTORIGINALBUDGET", "?TOTALCOMMITMENT", "?THISINVOICEAMOUNT:2"}) {
        auto* total = qobject_cast<QLabel*>(view.widget(equate));
        ASSERT_NE(total, nullptr) << equate;
        const QString text = total->text();
        const QRect box(total->mapTo(&view, QPoint(0, 0)), total->size());
        const int ends = box.left() + total->margin() + total->fontMetrics().horizontalAdvance(text);
        EXPECT_LE(ends, box.right() + 1) << equate << " \"" << text.toStdString() << "\" cut";
        EXPECT_LE(ends, tab.right()) << equate << " \"" << text.toStdString() << "\" past the tab's border";
        if (*c.least_total) {
          EXPECT_GE(text.trimmed().size(), std::string(c.least_total).size())
              << equate << ", a total past " << c.least_total << ": \"" << text.toStdString() << "\"";
        }
      }
      if (*c.first_line) {
        // The description too long for its column beside the amounts is cut (its column no
        // narrower than its heading), while its figures show whole (layout_faults below).
        const QAbstractItemModel* m = list->model();
        ASSERT_GT(m->rowCount(), 0);
        const QString description = m->index(0, 0).data().toString().trimmed();
        EXPECT_EQ(description.toStdString(), c.first_line);
        EXPECT_LT(h->sectionSize(0), list->fontMetrics().horizontalAdvance(description)) << "not cut";
        EXPECT_GE(h->sectionSize(0), h->fontMetrics().horizontalAdvance("Description"));
      }
      for (const std::string& f : layout_faults(view)) ADD_FAILURE() << f;
    });
    EXPECT_TRUE(o.shown) << o.error;
    EXPECT_EQ(o.error, "");
  }
}

}  // namespace
}  // namespace klv::qt::test
