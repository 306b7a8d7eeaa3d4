// A saved retention payment opened for a change on the desktop while the company refuses
// new distribution lines (a trigger standing in for a disk that is full): the box "Lines
// Cannot Be Changed" shows over the form and says why and what the clerk can still do;
// answered with OK, the form shows the invoice's lines with their saved figures, held:
// "Retention to be Paid", the job, cost code and change order and the apportion buttons
// disabled, the Reconcile button hidden and the apportion buttons in its place, the typing
// going to an entry the clerk may change, nothing cut or on top of another. Closing it
// leaves every line as saved, read on a connection of the test's own. The 1280x800 desktop
// is kept as pictures: the box over the form (ret_lines_refused_box.png) and the form with
// its lines held, its Reconcile tab brought forward (ret_lines_held.png).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/globals.hpp"
#include "layout_check.hpp"
#include "platform/db/backend.hpp"
#include "platform/db/database.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

// The company file through a connection of the test's own: SQL without parameters, and
// every distribution line of the unposted invoices, each column, in the order of their ids.
class OwnConnection {
 public:
  explicit OwnConnection(const std::string& file) {
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &h_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  }
  ~OwnConnection() { sqlite3_close(h_); }
  OwnConnection(const OwnConnection&) = delete;
  OwnConnection& operator=(const OwnConnection&) = delete;

  void exec(const char* sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(h_, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << ": " << sql;
    sqlite3_free(error);
  }
  std::string lines() {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(h_, "SELECT * FROM \"APDETB\" ORDER BY \"DetailID\"", -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(h_);
    std::string out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        out += std::string(t ? reinterpret_cast<const char*>(t) : "") + "|";
      }
      out += "\n";
    }
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* h_ = nullptr;
};

QMessageBox* box_showing() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// What the saved retention payment releases: the posted invoice's number and the line's
// figure as the list shows it.
struct Saved {
  klv::rt::ULong invoice = 0;
  std::string posted_number, released;
};

TEST(RetLinesHeld, TheBoxOverTheFormAndTheFormWithItsLinesHeldAsTheClerkSeesThem) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  if (screen.width() < 1280 || screen.height() < 800) GTEST_SKIP() << "laid out for 1280x800 and larger";
  DemoDesk desk(5, 20);
  ASSERT_TRUE(desk.signed_in());
  const std::string file = klv::db::Database::path();
  if (klv::db::is_server_path(file)) GTEST_SKIP() << "a trigger of the company file";
  OwnConnection own(file);
  // The trigger goes whatever the test comes to.
  struct TakeTriggerAway {
    OwnConnection& c;
    ~TakeTriggerAway() { c.exec("DROP TRIGGER IF EXISTS klv_test_full"); }
  } take_away{own};

  Saved saved;
  std::atomic<bool> written{false}, refusing{false};
  Procedure proc([&] {
    // A retention payment of the demo's first batch releasing half the retention still held
    // on a posted subcontract invoice, saved; then opened for a change, as the batch browse
    // hands it over, once the company refuses new lines.
    using namespace klvdata;
    APBATCH.clear();
    APBATCH.set(APBATCH.KeyBatchID);
    ASSERT_EQ(APBATCH.next(), 0);
    APINV.clear();
    APINV.set(APINV.KeyInvoiceID);
    bool held = false;
    while (!held && APINV.next() == 0)
      held = API.Retention.units() > API.RetentionBillingsApplied.units() && !API.JobID.clipped().empty();
    ASSERT_TRUE(held);
    const klv::rt::Dec half = klv::rt::Dec(API.Retention - API.RetentionBillingsApplied) / 2;
    APINVB.clear();
    APIB.BatchNo = std::to_string(APB.BatchID);
    APIB.Type = "R";
    APIB.VendorID = static_cast<klv::rt::ULong>(API.VendorID);
    APIB.InvoiceNo = "RET-HELD";
    APIB.InvoiceDate = API.InvoiceDate;
    APIB.JobID = API.JobID;
    APIB.CostCode = API.CostCode;
    APIB.PayStatusFlag = "O";
    APIB.BackChargeAccountType = "None";
    APIB.ApprovedAmount = half;
    ASSERT_EQ(APINVB.add(), 0);
    APDETB.clear();
    APDB.InvoiceID = APIB.InvoiceID;
    APDB.RecInvID = static_cast<klv::rt::ULong>(API.InvoiceID);
    APDB.AmtRec = half;
    ASSERT_EQ(APDETB.add(), 0);
    saved.invoice = APIB.InvoiceID;
    saved.posted_number = API.InvoiceNo.clipped();
    saved.released = klv::rt::trim(klv::rt::format(klv::rt::Value(half), "@n-21.2"));
    written = true;
    while (!refusing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPRetInvoice();
  });
  ASSERT_TRUE(pump_until([&] { return written.load() || proc.finished.load(); }));
  ASSERT_TRUE(written.load()) << proc.error;
  const std::string lines_saved = own.lines();
  ASSERT_NE(lines_saved, "");
  own.exec("CREATE TRIGGER klv_test_full BEFORE INSERT ON \"APDETB\" BEGIN SELECT RAISE(ABORT, "
           "'database or disk is full'); END");
  refusing = true;

  // The box, over the form.
  QMessageBox* box = nullptr;
  ASSERT_TRUE(pump_until([&] { return (box = box_showing()) != nullptr; })) << proc.error;
  ASSERT_TRUE(pump_until(
      [] { return !Gui::instance()->views().empty() && Gui::instance()->views().front()->isVisible(); }));
  WindowView* form = Gui::instance()->views().front();
  pump(150);
  EXPECT_TRUE(screen_picture().save(screenshot_path("ret_lines_refused_box.png")));
  EXPECT_EQ(box->windowTitle().toStdString(), "Lines Cannot Be Changed");
  const std::string said = box->text().toStdString();
  EXPECT_EQ(said.rfind("The lines of this invoice could not be set aside for the change.", 0), 0u) << said;
  EXPECT_NE(said.find("\nThe lines cannot be changed in this opening; nothing of them was written.  The rest of the "
                      "invoice may be changed and saved; to change its lines, close it and open it again."),
            std::string::npos)
      << said;
  // The box stands whole on the desktop.
  const QRect desk_area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(desk_area.contains(box->frameGeometry())) << "the box stands off the desktop";
  for (const std::string& f : layout_faults(*form)) ADD_FAILURE() << "under the box: " << f;
  EXPECT_EQ(own.lines(), lines_saved) << "no copy and no line written as the form opened";
  own.exec("DROP TRIGGER klv_test_full");

  // Answered as a clerk answers it: OK.
  ASSERT_EQ(box->buttons().size(), 1);
  QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
  ASSERT_TRUE(pump_until([] { return box_showing() == nullptr && Gui::instance()->caught_up(); }));
  // The clerk's typing goes into an entry he may change, not into one held or only shown.
  QLineEdit* typing = nullptr;
  pump_until([&] { return (typing = qobject_cast<QLineEdit*>(form->focusWidget())) != nullptr; }, 3000);
  ASSERT_NE(typing, nullptr) << "the focus on "
                             << (form->focusWidget() ? form->focusWidget()->metaObject()->className() : "nothing");
  EXPECT_TRUE(typing->isEnabled() && !typing->isReadOnly()) << typing->objectName().toStdString();

  // The clerk looks at the lines: the Reconcile tab brought forward by a click on it.
  auto* sheet = qobject_cast<QTabWidget*>(form->widget("?SHEET1"));
  ASSERT_NE(sheet, nullptr);
  int reconcile = -1;
  for (int i = 0; i < sheet->count(); ++i)
    if (without_access_keys(sheet->tabText(i)) == "Reconcile") reconcile = i;
  ASSERT_GE(reconcile, 0);
  QTest::mouseClick(sheet->tabBar(), Qt::LeftButton, {}, sheet->tabBar()->tabRect(reconcile).center());
  auto* list = form->findChild<QAbstractItemView*>("?RECLIST");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(pump_until([&] {
    return list->isVisible() && list->model()->rowCount() == 1 && Gui::instance()->caught_up();
  })) << list->model()->rowCount() << " rows";
  pump(150);
  EXPECT_TRUE(screen_picture().save(screenshot_path("ret_lines_held.png")));

  // The saved line, with its saved figure, in the list.
  const QAbstractItemModel* m = list->model();
  EXPECT_EQ(m->index(0, 0).data().toString().trimmed().toStdString(), saved.posted_number);
  EXPECT_EQ(m->index(0, 4).data().toString().trimmed().toStdString(), saved.released);
  // What would build or spread the lines: disabled; Reconcile: not shown.
  for (const char* c : {"?APIB:JOBID", "?CALLLOOKUP", "?APIB:COSTCODE", "?CALLLOOKUP:2", "?APIB:CHANGEORDER",
                        "?THISINVOICEAMOUNT", "?APPORTIONPERCENT", "?APPORTIONOLDEST"}) {
    QWidget* w = form->widget(c);
    ASSERT_NE(w, nullptr) << c;
    EXPECT_FALSE(w->isEnabled()) << c;
  }
  QWidget* reconcile_button = form->widget("?RECONCILE");
  ASSERT_NE(reconcile_button, nullptr);
  EXPECT_FALSE(reconcile_button->isVisible());
  // ... and no gap left where it stood: the row under the list starts at the list's edge.
  QWidget* apportion = form->widget("?APPORTIONPERCENT");
  ASSERT_NE(apportion, nullptr);
  EXPECT_EQ(apportion->mapTo(form, QPoint(0, 0)).x(), list->mapTo(form, QPoint(0, 0)).x());
  // What the clerk can still do: the description, the other tabs, OK and Cancel.
  for (const char* c : {"?APIB:DESCRIPTION", "?OK", "?CANCEL"}) {
    QWidget* w = form->widget(c);
    ASSERT_NE(w, nullptr) << c;
    EXPECT_TRUE(w->isEnabled()) << c;
  }
  for (const std::string& f : layout_faults(*form)) ADD_FAILURE() << f;

  // Closed with Cancel: every line as saved.
  auto* cancel = qobject_cast<QAbstractButton*>(form->widget("?CANCEL"));
  ASSERT_NE(cancel, nullptr);
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_TRUE(pump_until([&] {
    if (QMessageBox* again = box_showing(); again && !again->buttons().empty()) again->buttons().value(0)->click();
    return proc.finished.load();
  }));
  EXPECT_EQ(proc.error, "");
  EXPECT_EQ(own.lines(), lines_saved);
}

}  // namespace
}  // namespace klv::qt::test
