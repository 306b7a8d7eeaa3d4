// The boxes of a clerk's deletes on the 1280x800 desktop, on the demo company: a vendor
// whose invoice is not posted yet is refused in a clerk's words (what holds it and where to
// look, not a file's name), and that invoice's delete from its batch asks one question,
// which Enter answers Yes (a second question, with Cancel its default, made Enter, Enter
// delete nothing). Each box is looked at whole over its window; the pictures are kept:
// delete_vendor_refused.png, delete_invoice_question.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <string>

#include "clerk_clicks.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

// The visible box whose title is `title`, once it shows; nullptr when none came.
QMessageBox* box_titled(const QString& title, int ms = kWaitMs) {
  QMessageBox* found = nullptr;
  pump_until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->windowTitle() == title) found = b;
    return found != nullptr;
  }, ms);
  return found;
}

// Any box showing now.
bool a_box_shows() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) return true;
  return false;
}

// The box stands whole on the desktop and is pictured as `name`.
void look_at(QMessageBox* box, const char* name) {
  pump(150);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(box->frameGeometry()))
      << "the box stands off the desktop";
  picture(name);
}

// Closes the list with its close button and waits for its procedure to end.
void close_list(const char* title, Procedure& proc) {
  ASSERT_TRUE(press(title, "?CLOSE"));
  EXPECT_TRUE(pump_until([&] { return proc.finished.load(); }));
  EXPECT_EQ(proc.error, "");
}

TEST(DeleteBoxes, AVendorsRefusalSaysWhatHoldsItAndTheInvoiceDeleteAsksOnce) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  if (screen.width() < 1280 || screen.height() < 800) GTEST_SKIP() << "laid out for 1280x800 and larger";
  DemoDesk desk(3, 4);
  ASSERT_TRUE(desk.signed_in());
  using namespace klvdata;
  // A new vendor with one invoice, not posted, in the demo's first batch.
  APBATCH.clear();
  ASSERT_EQ(APBATCH.set(APBATCH.KeyBatchID), 0);
  ASSERT_EQ(APBATCH.next(), 0);
  const std::string batch_no = std::to_string(static_cast<unsigned>(APB.BatchID));
  const QString batch = QString::fromStdString(klv::rt::clip(APB.Description));
  constexpr klv::rt::ULong kVendor = 9901;
  APVENDOR.clear();
  APV.VendorID = kVendor;
  APV.VendorName = "Abbott Scaffold & Hoist";
  APV.Active = 1;
  ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
  APINVB.clear();
  APIB.VendorID = kVendor;
  APIB.InvoiceNo = "ZS-4410";
  APIB.BatchNo = batch_no;
  APIB.Type = "T";
  APIB.InvoiceDate = klv::rt::today();
  ASSERT_EQ(APINVB.add(), 0) << APINVB.error();
  const klv::rt::ULong invoice = APIB.InvoiceID;

  {
    Procedure proc([] { klvap::BrowseAPVendor(); });
    const char* title = "Accounts Payable Vendors";
    ASSERT_TRUE(select_row(title, "?BROWSE:1", "Abbott Scaffold & Hoist")) << proc.error;
    ASSERT_TRUE(press(title, "?DELETE:2"));
    ASSERT_TRUE(answer_box("delete the highlighted vendor", "&Yes"));
    QMessageBox* box = box_titled("Referential Integrity Delete Error");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->text().toStdString(), "Vendor 9901 (Abbott Scaffold & Hoist) cannot be deleted: invoice ZS-4410 in "
                                         "batch " + batch_no + " is not posted yet.\nPost or delete it in Accounts "
                                         "Payable Invoices first.");
    look_at(box, "delete_vendor_refused.png");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(pump_until([] { return !a_box_shows() && Gui::instance()->caught_up(); }));
    close_list(title, proc);
  }
  APVENDOR.clear();
  APV.VendorID = kVendor;
  EXPECT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0) << "the vendor was deleted";

  {
    Procedure proc([] { klvap::BrowseAPBatch(); });
    const char* title = "Accounts Payable Invoices";
    ASSERT_TRUE(select_row(title, "?BROWSEAPBATCH", batch)) << proc.error;
    ASSERT_TRUE(select_row(title, "?BROWSEAPINVB", "ZS-4410"));
    ASSERT_TRUE(press(title, "?DELETE"));
    QMessageBox* box = box_titled("Confirm Delete");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "Are you sure you wish to delete the highlighted record?");
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text().remove('&'), "Yes");
    look_at(box, "delete_invoice_question.png");
    // Enter, and Enter again: the first deletes, the second meets no box.
    QTest::keyClick(box, Qt::Key_Return);
    pump(1500);
    EXPECT_FALSE(a_box_shows()) << "a second question";
    if (QMessageBox* more = top_level<QMessageBox>(10)) QTest::keyClick(more, Qt::Key_Return);
    ASSERT_TRUE(pump_until([] { return !a_box_shows() && Gui::instance()->caught_up(); }));
    close_list(title, proc);
  }
  APINVB.clear();
  APIB.InvoiceID = invoice;
  EXPECT_NE(APINVB.get(APINVB.KeyInvoiceID), 0) << "the invoice is still on file";
}

}  // namespace
}  // namespace klv::qt::test
