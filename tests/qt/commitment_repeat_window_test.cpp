// The subcontract commitment invoice form on the demo company, in a batch that adds one
// invoice after another, as the clerk sees it: while "Changing a Commitment Detail" is open
// over an invoice, the name box beside the subcontractor shows the invoice's subcontractor;
// after OK (F10) saves the invoice, the next one starts with its own proof reference, no
// commitment lines and blank totals under them, its first field focused also when the save
// asked its questions first. Both windows are kept as pictures
// (procedure_UpdateAPSubInvoiceCommitment_detail.png, _repeat.png).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoiceCommitment.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "layout_check.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

// Answers every message box showing with its first button ("&Yes", "&OK").
void answer_boxes() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && !box->buttons().empty())
      box->buttons().value(0)->click();
}

// Lets the procedure answer what was done, answering its questions on the way.
void settle() {
  const auto box_showing = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(w) && w->isVisible()) return true;
    return false;
  };
  pump_until([&] {
    answer_boxes();
    return Gui::instance()->caught_up() && !box_showing();
  });
  pump(100);
  answer_boxes();
}

TEST(CommitmentWindow, TheDetailShowsOverTheInvoicesVendorAndTheNextInvoiceStartsWithoutLines) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  if (screen.width() < 1280 || screen.height() < 800) GTEST_SKIP() << "laid out for 1280x800 and larger";
  DemoDesk desk(12, 40);
  ASSERT_TRUE(desk.signed_in());
  std::string number, vendor, first_by_name;
  std::atomic<bool> ready{false};
  Procedure proc([&] {
    using namespace klvdata;
    APVENDOR.clear();
    if (APVENDOR.set(APVENDOR.KeyVendorName) == 0 && APVENDOR.next() == 0) first_by_name = APV.VendorName.clipped();
    // An open commitment of a subcontractor who is not the first by name.
    POMASTER.clear();
    POMASTER.set(POMASTER.KeyPOID);
    while (number.empty() && POMASTER.next() == 0) {
      if (POM.SubCommitment != 1 || POM.Reconciled == 2) continue;
      APVENDOR.clear();
      APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0 || APV.VendorName.clipped() == first_by_name) continue;
      number = POM.PONumber.clipped();
      vendor = APV.VendorName.clipped();
    }
    APBATCH.clear();
    APBATCH.set(APBATCH.KeyBatchID);
    APBATCH.next();
    APB.Reinsert = 1;
    APBATCH.put();
    klvap::invoices::ReconcilePO = 1;
    ready = true;
    GLOBALREQUEST = InsertRecord;
    klvap::UpdateAPSubInvoiceCommitment();
  });
  ASSERT_TRUE(pump_until(
      [&] { return ready.load() && !Gui::instance()->views().empty() && Gui::instance()->views().front()->isVisible(); }));
  ASSERT_FALSE(number.empty());
  WindowView* form = Gui::instance()->views().front();
  auto* po = form->findChild<QLineEdit*>("?APIB:PURCHASEORDERID");
  auto* name = qobject_cast<QComboBox*>(form->widget("?LOCALVENDORNAME"));
  ASSERT_NE(po, nullptr);
  ASSERT_NE(name, nullptr);
  ASSERT_TRUE(take_focus(po));
  QTest::keyClicks(po, QString::fromStdString(number));
  QTest::keyClick(po, Qt::Key_Tab);
  settle();
  EXPECT_EQ(name->currentText().toStdString(), vendor);

  auto* change = qobject_cast<QAbstractButton*>(form->widget("?CHANGELINE"));
  ASSERT_NE(change, nullptr);
  // As a clerk goes: the invoice number typed, a click into the description and typing
  // there, and at once a click on the line's button.
  auto* invoice_no = form->findChild<QLineEdit*>("?APIB:INVOICENO");
  auto* description = form->findChild<QLineEdit*>("?APIB:DESCRIPTION");
  ASSERT_NE(invoice_no, nullptr);
  ASSERT_NE(description, nullptr);
  QTest::mouseClick(invoice_no, Qt::LeftButton);
  QTest::keyClicks(invoice_no, "QT-CLICKS");
  QTest::mouseClick(description, Qt::LeftButton);
  QTest::keyClicks(description, "Framing draw");
  QTest::mouseClick(change, Qt::LeftButton);
  WindowView* detail = view("Changing a Commitment Detail");
  ASSERT_NE(detail, nullptr);
  settle();
  EXPECT_EQ(name->currentText().toStdString(), vendor) << "first by name: " << first_by_name;
  EXPECT_TRUE(screen_picture().save(screenshot_path("procedure_UpdateAPSubInvoiceCommitment_detail.png")));
  // Billed past the line's budget: the save asks "Confirm OverBilling" below.
  auto* this_invoice = detail->findChild<QLineEdit*>("?POD:TOTALTHISINVOICE");
  ASSERT_NE(this_invoice, nullptr);
  ASSERT_TRUE(take_focus(this_invoice));
  this_invoice->selectAll();
  QTest::keyClicks(this_invoice, "140000.00");
  QTest::keyClick(this_invoice, Qt::Key_F10);
  ASSERT_TRUE(pump_until([] { return Gui::instance()->find_view("Changing a Commitment Detail") == nullptr; }));
  settle();
  EXPECT_EQ(name->currentText().toStdString(), vendor);

  // Saved with F10 from the list's button: the next invoice, in the same window.
  auto* header = qobject_cast<QGroupBox*>(form->widget("?HEADERGROUP"));
  ASSERT_NE(header, nullptr);
  const QString saved_reference = header->title();
  auto* invoice = form->findChild<QLineEdit*>("?APIB:INVOICENO");
  invoice->setFocus();
  QTest::keyClicks(invoice, "QT-REPEAT");
  change->setFocus();
  settle();
  QTest::keyClick(change, Qt::Key_F10);
  // The save's boxes answered ("Confirm OverBilling" among them), the desktop gives the form
  // the activation back, and Qt its focus to the button F10 was pressed on: the next invoice
  // still starts on its first field, where typing goes.
  std::vector<std::string> asked;
  pump_until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && !box->buttons().empty()) {
        asked.push_back(box->windowTitle().toStdString());
        box->buttons().value(0)->click();
        pump(50);
        form->activateWindow();
      }
    return Gui::instance()->caught_up() && !asked.empty() && top_level<QMessageBox>(10) == nullptr;
  });
  settle();
  std::string titles;
  for (const auto& t : asked) titles += t + "; ";
  EXPECT_NE(std::find(asked.begin(), asked.end(), "Confirm OverBilling"), asked.end()) << titles;
  pump_until([&] { return po->hasFocus(); }, 2000);
  EXPECT_TRUE(po->hasFocus()) << "the focus is on "
                              << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                              : std::string("(none)"));
  ASSERT_EQ(Gui::instance()->views().size(), 1u);
  EXPECT_NE(header->title().toStdString(), saved_reference.toStdString());  // the next invoice's own proof reference
  EXPECT_EQ(po->text(), "");
  EXPECT_EQ(name->currentText(), "");
  auto* lines = form->findChild<QAbstractItemView*>("?PODLIST");
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->model()->rowCount(), 0);
  for (const char* equate : {"?TOTALCOMMITMENTORIGINALBUDGET", "?TOTALCOMMITMENT", "?THISINVOICEAMOUNT:2"}) {
    auto* total = qobject_cast<QLabel*>(form->widget(equate));
    ASSERT_NE(total, nullptr) << equate;
    EXPECT_EQ(total->text().trimmed(), "") << equate;
  }
  EXPECT_FALSE(change->hasFocus());
  EXPECT_TRUE(screen_picture().save(screenshot_path("procedure_UpdateAPSubInvoiceCommitment_repeat.png")));
  for (const std::string& f : layout_faults(*form)) ADD_FAILURE() << f;
  Gui::instance()->close_down();
  EXPECT_TRUE(pump_until([&] {
    answer_boxes();
    return proc.finished.load();
  }));
  EXPECT_EQ(proc.error, "");
}

}  // namespace
}  // namespace klv::qt::test
