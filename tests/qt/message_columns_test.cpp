// A message's labels and values that the message lines up by blanks stand in two columns
// in its box, each value at one left edge, the words as the message has them: blanks line
// values up only in a font of one width, and in the desktop's font "Payment Amount:" and
// "Vendor:" put their values far apart. The outstanding lien waiver reminder is brought up
// as a clerk meets it, by selecting an invoice of a vendor with a waiver sent and not signed
// for payment (lien_waiver_reminder.png); other messages keep their lines as they were.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <string>
#include <vector>

#include "clerk_clicks.hpp"
#include "klvap/payments/APPaySelect.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/decimal.hpp"
#include "qt/path_lines.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

// Where each of `values` starts in the box's text, laid out as its label lays it out (plain
// or rich, in its font): pixels from the text's left edge, -1 for a value not shown.
std::vector<double> value_edges(const QLabel& label, const QStringList& values) {
  QTextDocument doc;
  doc.setDefaultFont(label.font());
  doc.setDocumentMargin(0);
  if (label.textFormat() == Qt::RichText) {
    doc.setHtml(label.text());
  } else {
    doc.setPlainText(label.text());
  }
  doc.setTextWidth(label.contentsRect().width());
  doc.documentLayout()->documentSize();
  std::vector<double> edges;
  for (const QString& value : values) {
    const QTextCursor found = doc.find(value);
    if (found.isNull()) {
      edges.push_back(-1);
      continue;
    }
    const int at = found.selectionStart();
    const QTextBlock block = doc.findBlock(at);
    const QTextLine line = block.layout()->lineForTextPosition(at - block.position());
    edges.push_back(doc.documentLayout()->blockBoundingRect(block).left() + line.cursorToX(at - block.position()));
  }
  return edges;
}

// The text without its blanks and line breaks: the same for the same words.
QString message_words(QString text) {
  text.remove(QRegularExpression("<[^>]*>"));
  text.replace("&amp;", "&");
  return text.remove(QRegularExpression("\\s+"));
}

TEST(MessageColumns, TheLienWaiverReminderShowsItsValuesInOneColumn) {
  DemoDesk desk(3, 12);
  ASSERT_TRUE(desk.signed_in());
  using namespace klvdata;
  // Each vendor has a waiver sent and not signed, so whichever invoice is highlighted
  // first brings the reminder.
  for (klv::rt::ULong vendor = 1; vendor <= 3; ++vendor) {
    APLIEN.clear();
    APLW.VendorID = vendor;
    APLW.CheckNumber = "10615";
    APLW.Amount = *klv::rt::Dec::parse("11920.72");
    APLW.CheckDate = klv::rt::date(12, 1, 2026);
    APLW.DateSent = klv::rt::date(12, 3, 2026);
    ASSERT_EQ(APLIEN.add(), 0);
  }

  Procedure proc([] { klvap::APPaySelect(); });
  WindowView* v = nullptr;
  ASSERT_TRUE(pump_until([&] {
    v = Gui::instance()->views().empty() ? nullptr : Gui::instance()->views().front();
    return v && v->isVisible() && Gui::instance()->caught_up();
  })) << proc.error;
  auto* select = qobject_cast<QAbstractButton*>(v->widget("?PayInFullButton"));
  ASSERT_NE(select, nullptr);
  QTest::mouseClick(select, Qt::LeftButton);
  QMessageBox* box = nullptr;
  ASSERT_TRUE(pump_until([&] {
    box = top_level<QMessageBox>(10);
    return box && box->windowTitle() == "Outstanding Lien Waiver Reminder";
  })) << (box ? box->windowTitle().toStdString() + ": " + box->text().toStdString() : "no box");
  pump(150);
  picture("lien_waiver_reminder.png");
  const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(message_words(label->text()).startsWith(
      "ALienWaiverhasbeensenttothisvendorwhichhasnotyetbeensignedandreturned.Vendor:"))
      << label->text().toStdString();
  const QStringList values = {"10615", "11,920.72", "12/01/26", "12/03/26"};
  const std::vector<double> edges = value_edges(*label, values);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    EXPECT_GE(edges[i], 0) << values[static_cast<qsizetype>(i)].toStdString() << " not shown: "
                           << label->text().toStdString();
    EXPECT_LT(std::abs(edges[i] - edges[0]), 1.0)
        << values[static_cast<qsizetype>(i)].toStdString() << " starts at " << edges[i] << ", "
        << values[0].toStdString() << " at " << edges[0];
  }
  // The vendor's id and name stand in the same column.
  const QRegularExpression vendor("Vendor:\\s*(<[^>]*>\\s*)*(\\d+ [^<\\n]+)");
  const QString vendor_value = vendor.match(label->text()).captured(2).trimmed();
  ASSERT_FALSE(vendor_value.isEmpty()) << label->text().toStdString();
  EXPECT_LT(std::abs(value_edges(*label, {vendor_value})[0] - edges[0]), 1.0) << vendor_value.toStdString();

  box->buttons().value(0)->click();
  // Whatever the selection asks next is answered as it stands; the window closes with the test.
  while (QMessageBox* next = top_level<QMessageBox>(1500)) {
    (next->escapeButton() ? next->escapeButton() : next->buttons().value(0))->click();
    pump_until([] { return Gui::instance()->caught_up(); }, 5000);
  }
}

// Lines put in columns only where a message lines two labelled values or more up by blanks;
// each text's words stay as they were.
TEST(MessageColumns, OnlyLabelledValuesLinedUpByBlanksStandInColumns) {
  struct Case {
    QString text;
    QStringList values;  // lined up in one column, or none
  };
  const Case cases[] = {
      {"Acme Supply\n12 Main St\n\nPhone: 555-0100\nFax:      555-0101", {"555-0100", "555-0101"}},
      {"Vendor:          12 Acme\nCheck Number:  10615\nThen more words.", {"12 Acme", "10615"}},
      // One label alone, labels with one blank only, a sentence that holds a colon.
      {"Check Number:      10615", {}},
      {"Phone: 555-0100\nFax: 555-0101", {}},
      {"Putting it back undoes what was posted after it: 12/18/2026 08:05 InstantCheck(AP)  Check#: 10615\n"
       "Copy it back:  then post again.",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    QMessageBox box;
    set_message_text(box, c.text);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(message_words(label->text()).toStdString(), message_words(c.text).toStdString());
    EXPECT_EQ(label->textFormat() == Qt::RichText, !c.values.isEmpty()) << label->text().toStdString();
    const std::vector<double> edges = value_edges(*label, c.values);
    for (double edge : edges) EXPECT_LT(std::abs(edge - edges[0]), 1.0) << label->text().toStdString();
  }
}

}  // namespace
}  // namespace klv::qt::test
