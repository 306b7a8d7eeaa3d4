// A trade invoice changed on the desktop as a clerk does it with the mouse: the invoice
// number typed on, then a Pay Type clicked; the description typed on, then another Pay Type
// clicked. Each click takes the typing first, as Tab does (a click on "Open" put back the
// number as it was, "GM-7804-B" typed and "GM-7804" saved). Paid by hand check, the form
// shows "Print Check" clear of the description. With Cancel asking (the user's setting),
// Esc asks before the changes go, and No keeps them; OK saves what was typed. The 1280x800
// desktop is kept after each step: trade_invoice_hand_check.png, trade_invoice_open.png,
// trade_invoice_cancel_question.png.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>

#include <string>

#include "clerk_clicks.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/globals.hpp"
#include "layout_check.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

TEST(TradeInvoiceClicks, APayTypeClickTakesTheTypingAndEscAsksBeforeItGoes) {
  DemoDesk desk(3, 4);
  ASSERT_TRUE(desk.signed_in());
  using namespace klvdata;
  APBATCH.clear();
  APBATCH.set(APBATCH.KeyBatchID);
  ASSERT_EQ(APBATCH.next(), 0);
  APINVB.clear();
  APIB.BatchNo = std::to_string(APB.BatchID);
  APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo);
  while (APINVB.next() == 0 && klv::rt::clip(APIB.Type) != "T") {
  }
  ASSERT_EQ(klv::rt::clip(APIB.Type), "T");
  const klv::rt::ULong id = APIB.InvoiceID;
  const std::string number = klv::rt::clip(APIB.InvoiceNo);
  GLO::ConfirmCancel = 1;
  struct Off {
    ~Off() { GLO::ConfirmCancel = 0; }
  } off;

  Procedure proc([id] {
    APINVB.clear();
    APIB.InvoiceID = id;
    ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPInv();
  });
  WindowView* v = nullptr;
  std::string boxes;
  const bool shown = pump_until([&] {
    if (auto* box = top_level<QMessageBox>(10)) {
      boxes += box->windowTitle().toStdString() + ": " + box->text().toStdString() + "\n";
      (box->escapeButton() ? box->escapeButton() : box->buttons().value(0))->click();
    }
    v = Gui::instance()->views().empty() ? nullptr : Gui::instance()->views().front();
    return v && v->isVisible() && Gui::instance()->caught_up();
  });
  // The vendor's important notes come as the invoice opens.
  while (QMessageBox* box = top_level<QMessageBox>(1500)) {
    boxes += box->windowTitle().toStdString() + ": " + box->text().toStdString() + "\n";
    (box->escapeButton() ? box->escapeButton() : box->buttons().value(0))->click();
    pump_until([] { return Gui::instance()->caught_up(); }, 5000);
  }
  ASSERT_TRUE(shown) << proc.error << " " << boxes << (v ? v->windowTitle().toStdString() : std::string("no view"));
  const std::string title = v->windowTitle().toStdString();
  auto* invoice_no = qobject_cast<QLineEdit*>(v->widget("?APIB:INVOICENO"));
  auto* description = qobject_cast<QLineEdit*>(v->widget("?APIB:DESCRIPTION"));
  auto* open = qobject_cast<QRadioButton*>(v->widget("?APIB:PREPAID:RADIO1"));
  auto* hand = qobject_cast<QRadioButton*>(v->widget("?APIB:PREPAID:RADIO2"));
  QWidget* print = v->widget("?PRINTCHECK");
  ASSERT_TRUE(invoice_no && description && open && hand && print) << title;

  // The number typed on, then "Paid by Handcheck / Debit Card" clicked.
  v->activateWindow();
  ASSERT_TRUE(pump_until([&] { return v->isActiveWindow() && Gui::instance()->caught_up(); }));
  QTest::mouseClick(invoice_no, Qt::LeftButton);
  const bool focused = pump_until([&] { return invoice_no->hasFocus() && Gui::instance()->caught_up(); }, 5000);
  if (!focused) picture("trade_invoice_focus.png");
  ASSERT_TRUE(focused) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "-")
                       << " enabled " << invoice_no->isEnabled() << " caught up " << Gui::instance()->caught_up();
  QTest::keyClick(invoice_no, Qt::Key_End);
  QTest::keyClicks(invoice_no, "-B");
  QTest::mouseClick(hand, Qt::LeftButton, {}, QPoint(8, hand->height() / 2));
  ASSERT_TRUE(pump_until([&] { return print->isVisible() && Gui::instance()->caught_up(); }, 10000));
  while (QMessageBox* box = top_level<QMessageBox>(500)) {  // anything the hand check asks
    ADD_FAILURE() << box->windowTitle().toStdString() << ": " << box->text().toStdString();
    box->buttons().value(0)->click();
    pump_until([] { return Gui::instance()->caught_up(); }, 5000);
  }
  pump(150);
  picture("trade_invoice_hand_check.png");
  EXPECT_EQ(invoice_no->text().toStdString(), number + "-B");
  EXPECT_LE(print->geometry().bottom(), description->geometry().top()) << "Print Check over the description";
  for (const std::string& f : layout_faults(*v)) ADD_FAILURE() << f;

  // The description typed on, then "Open" clicked.
  QTest::mouseClick(description, Qt::LeftButton);
  ASSERT_TRUE(pump_until([&] { return description->hasFocus() && Gui::instance()->caught_up(); }));
  QTest::keyClick(description, Qt::Key_End);
  QTest::keyClicks(description, " and hauling");
  const std::string described = description->text().toStdString();
  QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(8, open->height() / 2));
  ASSERT_TRUE(pump_until([&] { return !print->isVisible() && Gui::instance()->caught_up(); }, 10000));
  pump(150);
  picture("trade_invoice_open.png");
  EXPECT_EQ(description->text().toStdString(), described);
  EXPECT_EQ(invoice_no->text().toStdString(), number + "-B");

  // Esc asks before the changes are thrown away; No keeps them.
  QTest::keyClick(description, Qt::Key_Escape);
  QMessageBox* question = top_level<QMessageBox>(10000);
  ASSERT_NE(question, nullptr) << "Esc closed the changed invoice without a question";
  pump(150);
  picture("trade_invoice_cancel_question.png");
  EXPECT_EQ(question->windowTitle().toStdString(), "Update Cancelled");
  EXPECT_EQ(question->text().toStdString(), "Are you sure you want to cancel?");
  ASSERT_TRUE(answer_box("Are you sure you want to cancel?", "&No"));
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  EXPECT_TRUE(v->isVisible());
  EXPECT_EQ(description->text().toStdString(), described);

  ASSERT_TRUE(press(title.c_str(), "?OK"));
  for (int i = 0; i < 5 && !proc.finished; ++i)
    if (QMessageBox* box = top_level<QMessageBox>(2000)) {
      ADD_FAILURE() << "on OK: " << box->windowTitle().toStdString() << ": " << box->text().toStdString();
      box->buttons().value(0)->click();
    }
  ASSERT_TRUE(proc.wait_end()) << proc.error;
  EXPECT_EQ(proc.error, "");
  APINVB.clear();
  APIB.InvoiceID = id;
  ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
  EXPECT_EQ(klv::rt::clip(APIB.InvoiceNo), number + "-B");
  EXPECT_EQ(klv::rt::clip(APIB.Description), described);
}

}  // namespace
}  // namespace klv::qt::test
