// The boxes a clerk meets when the record a child form belongs to was deleted at another
// station while the form was open: a distribution line OK'd on a trade invoice deleted
// meanwhile ("Invoice Deleted"), and a contact OK'd on a vendor deleted meanwhile. The
// other station's delete is made on a connection of the test's own to the company file.
// Each box shows whole over its form on the 1280x800 desktop with its title and warning
// sign (the contact's was a plain box, like a file's error), and its words are checked;
// the pictures are kept: owner_deleted_invoice_line.png, owner_deleted_vendor_contact.png.
// The line form closes after its box; the contact form stays, for the clerk's Cancel.
// Nothing of the line or the contact is on file afterwards.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <string>

#include "clerk_clicks.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "layout_check.hpp"
#include "platform/db/backend.hpp"
#include "platform/db/database.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

// The other station: SQL on a connection of its own to the company file.
class OtherStation {
 public:
  explicit OtherStation(const std::string& file) {
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &h_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(h_, 5000);
  }
  ~OtherStation() { sqlite3_close(h_); }
  OtherStation(const OtherStation&) = delete;
  OtherStation& operator=(const OtherStation&) = delete;
  void exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(h_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << ": " << sql;
    sqlite3_free(error);
  }
  long long number(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(h_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
  }

 private:
  sqlite3* h_ = nullptr;
};

// The newest window on the desktop once it shows and has caught up, the boxes on its way
// answered with their escape button (a vendor's important notes).
WindowView* newest_view(std::size_t more_than) {
  WindowView* v = nullptr;
  pump_until([&] {
    if (auto* box = top_level<QMessageBox>(10))
      (box->escapeButton() ? box->escapeButton() : box->buttons().value(0))->click();
    const auto& views = Gui::instance()->views();
    v = views.size() > more_than ? views.back() : nullptr;
    return v && v->isVisible() && Gui::instance()->caught_up();
  });
  return v;
}

// The box now showing, pictured whole over its form as `picture_name`; answers its
// title and text. Its warning sign shows: the clerk's entry was not saved.
std::pair<std::string, std::string> look_at_box(WindowView& form, const char* picture_name) {
  QMessageBox* box = top_level<QMessageBox>();
  if (box == nullptr) {
    ADD_FAILURE() << "no box";
    return {};
  }
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  pump(150);
  picture(picture_name);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(box->frameGeometry()))
      << "the box stands off the desktop";
  for (const std::string& f : layout_faults(form)) ADD_FAILURE() << "under the box: " << f;
  return {box->windowTitle().toStdString(), box->text().toStdString()};
}

TEST(OwnerDeletedBoxes, ALineOnADeletedInvoiceAndAContactOnADeletedVendorAreToldOverTheirForms) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  if (screen.width() < 1280 || screen.height() < 800) GTEST_SKIP() << "laid out for 1280x800 and larger";
  DemoDesk desk(3, 4);
  ASSERT_TRUE(desk.signed_in());
  const std::string file = klv::db::Database::path();
  if (klv::db::is_server_path(file)) GTEST_SKIP() << "the other station writes the company file";
  OtherStation other(file);
  using namespace klvdata;

  // A trade invoice with a line, open on its form; its line opened for a change.
  APINVB.clear();
  APINVB.set();
  klv::rt::ULong id = 0;
  while (id == 0 && APINVB.next() == 0)
    if (klv::rt::clip(APIB.Type) == "T") {
      APDETB.clear();
      APDB.InvoiceID = APIB.InvoiceID;
      if (APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID) == 0 && APDETB.next() == 0 &&
          APDB.InvoiceID == APIB.InvoiceID)
        id = APIB.InvoiceID;
    }
  ASSERT_NE(id, 0u);
  const std::string number = klv::rt::clip(APIB.InvoiceNo);
  const std::string where = " WHERE \"InvoiceID\" = " + std::to_string(id);
  const long long lines = other.number("SELECT count(*) FROM \"APDETB\"" + where);
  {
    Procedure proc([id] {
      APINVB.clear();
      APIB.InvoiceID = id;
      ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
      klvap::invoices::MOD::InvoiceType = "T";
      klvap::invoices::ReconcilePO = 0;
      GLOBALREQUEST = ChangeRecord;
      klvap::UpdateAPInv();
    });
    WindowView* invoice = newest_view(0);
    ASSERT_NE(invoice, nullptr) << proc.error;
    const std::string title = invoice->windowTitle().toStdString();
    auto* list = qobject_cast<QTableView*>(invoice->widget("?BROWSE:2"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(pump_until([&] { return list->model()->rowCount() > 0; }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(press(title.c_str(), "?CHANGE:3"));
    WindowView* line = newest_view(1);
    ASSERT_NE(line, nullptr) << proc.error;
    // Another station deletes the invoice with its lines.
    other.exec("DELETE FROM \"APDETB\"" + where + "; DELETE FROM \"APINVB\"" + where);
    ASSERT_TRUE(press(line->windowTitle().toStdString().c_str(), "?OK"));
    const auto [box_title, text] = look_at_box(*line, "owner_deleted_invoice_line.png");
    EXPECT_EQ(box_title, "Invoice Deleted");
    EXPECT_EQ(text, "Invoice " + number + " was deleted at another station while it was open here.\nThe line was "
                    "not saved.  Close the invoice.");
    // Answered, the line form closes; the invoice is closed with Cancel.
    ASSERT_TRUE(answer_box("was deleted at another station", "&OK"));
    ASSERT_TRUE(pump_until([&] { return !line->isVisible() || Gui::instance()->views().size() == 1; }));
    QTest::keyClick(invoice, Qt::Key_Escape);
    EXPECT_TRUE(pump_until([&] {
      if (auto* box = top_level<QMessageBox>(10)) box->buttons().value(0)->click();
      return proc.finished.load();
    }));
  }
  EXPECT_GT(lines, 0);
  EXPECT_EQ(other.number("SELECT count(*) FROM \"APDETB\"" + where), 0);
  EXPECT_EQ(other.number("SELECT count(*) FROM \"APINVB\"" + where), 0);

  // A vendor open on its form; a contact added after another station deleted the vendor.
  APVENDOR.clear();
  APVENDOR.set(APVENDOR.KeyVendorID);
  ASSERT_EQ(APVENDOR.next(), 0);
  const klv::rt::ULong vendor = APV.VendorID;
  const long long contacts = other.number("SELECT count(*) FROM \"CONTACT\"");
  {
    Procedure proc([vendor] {
      APVENDOR.clear();
      APV.VendorID = vendor;
      ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
      GLOBALREQUEST = ChangeRecord;
      klvap::UpdateAPVendor();
    });
    WindowView* form = newest_view(0);
    ASSERT_NE(form, nullptr) << proc.error;
    const std::string title = form->windowTitle().toStdString();
    other.exec("DELETE FROM \"APVENDOR\" WHERE \"VendorID\" = " + std::to_string(vendor));
    ASSERT_TRUE(press(title.c_str(), "?INSERT:2"));
    WindowView* contact = newest_view(1);
    ASSERT_NE(contact, nullptr) << proc.error;
    QWidget* first = contact->widget("?CON:FirstName");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(take_focus(first));
    QTest::keyClicks(first, "Ann");
    ASSERT_TRUE(press(contact->windowTitle().toStdString().c_str(), "?OK"));
    const auto [box_title, text] = look_at_box(*contact, "owner_deleted_vendor_contact.png");
    EXPECT_EQ(box_title, "Not Saved");
    EXPECT_EQ(text, "Vendor " + std::to_string(vendor) +
                        " was deleted at another station while it was open here.\nThe contact was not saved.  Close "
                        "the vendor.");
    // Answered, the contact form stays with what was typed; Cancel closes it, then the vendor.
    ASSERT_TRUE(answer_box("was deleted at another station", "&OK"));
    ASSERT_TRUE(press("Update Contact", "?Cancel"));
    ASSERT_TRUE(pump_until([&] { return Gui::instance()->views().size() == 1 && Gui::instance()->caught_up(); }));
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(pump_until([&] {
      if (auto* box = top_level<QMessageBox>(10)) box->buttons().value(0)->click();
      return proc.finished.load();
    }));
  }
  EXPECT_EQ(other.number("SELECT count(*) FROM \"CONTACT\""), contacts);
}

}  // namespace
}  // namespace klv::qt::test
