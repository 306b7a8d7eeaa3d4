// The batch list opened on the desktop beside another station's write held past the wait
// on the company file (a connection of the test's own holding the write lock, no posting
// announced): the repair waits the company's 10 seconds, as a save does, and asks whether
// to keep waiting; Escape stops waiting, the box "Unposted Invoices Not Repaired" says in
// words that the repair was left for the next opening, the list then opens, and choosing
// another batch says nothing. The 1280x800 desktop is kept as pictures after each box on the
// way: the question (batch_list_held_write_wait.png), the box
// (batch_list_held_write_box.png), the list after it (batch_list_held_write_list.png) and
// the list with the other batch chosen (batch_list_held_write_chosen.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <chrono>
#include <string>

#include "clerk_clicks.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/globals.hpp"
#include "layout_check.hpp"
#include "platform/db/backend.hpp"
#include "platform/db/database.hpp"
#include "qt_helpers.hpp"
#include "support/own_connection.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

constexpr const char* kList = "Accounts Payable Invoices";

// The visible message box, once one shows (nullptr when none came in `ms`).
QMessageBox* shown_box(int ms) {
  QMessageBox* box = nullptr;
  pump_until(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        return box != nullptr;
      },
      ms);
  return box;
}

TEST(BatchListBesideHeldWrite, TheBoxTheListAndAChosenBatchAsTheClerkSeesThem) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  if (screen.width() < 1280 || screen.height() < 800) GTEST_SKIP() << "laid out for 1280x800 and larger";
  DemoDesk desk(5, 20);
  ASSERT_TRUE(desk.signed_in());
  if (klv::db::is_server_path(klv::db::Database::path())) GTEST_SKIP() << "the write lock of a company file";
  using namespace klvdata;
  APBATCH.clear();
  APB.BatchID = 2;
  ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
  const QString second = QString::fromStdString(APB.Description.clipped());
  const auto other = klv_test::OwnConnection();
  ASSERT_TRUE(other);
  other->exec("BEGIN IMMEDIATE");
  struct LetGo {
    klv::db::Connection& c;
    ~LetGo() { c.exec("ROLLBACK"); }
  } let_go{*other};

  const auto opened = std::chrono::steady_clock::now();
  Procedure proc([] { klvap::BrowseAPBatch(); });
  QMessageBox* question = shown_box(60000);
  ASSERT_NE(question, nullptr) << proc.error;
  EXPECT_GE(std::chrono::steady_clock::now() - opened, std::chrono::milliseconds(9500)) << "the company's wait";
  pump(150);
  picture("batch_list_held_write_wait.png");
  EXPECT_EQ(question->windowTitle().toStdString(), "Waiting for Another Station");
  EXPECT_NE(question->text().indexOf("has waited 10 seconds"), -1) << question->text().toStdString();
  const QPointer<QMessageBox> asked = question;
  QTest::keyClick(question, Qt::Key_Escape);
  ASSERT_TRUE(pump_until([&] {
    QMessageBox* b = shown_box(50);
    return b && b != asked.data();
  }));
  QMessageBox* box = shown_box(1000);
  ASSERT_NE(box, nullptr) << proc.error;
  pump(150);
  picture("batch_list_held_write_box.png");
  const std::string said = box->text().toStdString();
  EXPECT_EQ(box->windowTitle().toStdString(), "Unposted Invoices Not Repaired");
  EXPECT_EQ(said.rfind("The unposted invoices were not checked for repair: The company's files are in use:", 0), 0u)
      << said;
  EXPECT_EQ(said.find('('), std::string::npos) << "no code of the data layer's: " << said;
  ASSERT_EQ(box->buttons().size(), 1);
  box->buttons().value(0)->click();

  WindowView* list = view(kList, 60000);
  ASSERT_NE(list, nullptr) << "the list did not open: " << proc.error;
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  EXPECT_EQ(shown_box(500), nullptr) << "a second box at the opening";
  pump(150);
  picture("batch_list_held_write_list.png");
  for (const std::string& f : layout_faults(*list)) ADD_FAILURE() << f;

  // Another batch chosen, the write still held: nothing is written, so nothing is said.
  ASSERT_TRUE(select_row(kList, "?BROWSEAPBATCH", second)) << second.toStdString();
  QMessageBox* after = shown_box(1500);
  EXPECT_EQ(after, nullptr) << (after ? after->windowTitle().toStdString() + ": " + after->text().toStdString() : "");
  if (after) after->buttons().value(0)->click();
  pump(150);
  picture("batch_list_held_write_chosen.png");

  ASSERT_TRUE(press(kList, "?CLOSE"));
  EXPECT_TRUE(proc.wait_end(60000));
  EXPECT_EQ(proc.error, "");
}

}  // namespace
}  // namespace klv::qt::test
