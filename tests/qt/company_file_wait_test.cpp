// A vendor's change saved on the desktop while another program holds the company file's
// write lock: past 2 seconds the window "Waiting for Another Station" shows over the form
// and says what the save waits for; when the other program lets go the window closes by
// itself and the change is on file once. The 1280x800 desktop is kept as a picture
// (company_file_wait.png) while the window shows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <chrono>
#include <string>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/backend.hpp"
#include "qt_helpers.hpp"
#include "siblings/klvdata/server_silence.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

// The names of vendor 1 on file, read on a connection of the test's own.
std::string raw_vendor_names(const std::string& file) {
  sqlite3* h = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(h, "SELECT \"VendorName\" FROM \"APVENDOR\" WHERE \"VendorID\" = ?", -1, &st, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(h);
  sqlite3_bind_int64(st, 1, 1);
  std::string names;
  while (sqlite3_step(st) == SQLITE_ROW) names += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "|";
  sqlite3_finalize(st);
  sqlite3_close(h);
  return names;
}

TEST(CompanyFileWait, AVendorsSaveWaitingForAnotherWriterShowsTheWindowOverTheForm) {
  DemoDesk desk(2, 2);
  ASSERT_TRUE(desk.signed_in());
  const std::string file = klv::db::Database::path();
  if (klv::db::is_server_path(file)) GTEST_SKIP() << "the company file's write lock";
  klvdata_lib::InstallServerSilenceQuestion(true);
  std::string words, title;
  std::chrono::milliseconds shown_after{0};
  {
    Procedure proc([&] {
      klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
      klvdata::APVENDOR.clear();
      klvdata::APV.VendorID = 1;
      (void)klvdata::APVENDOR.get(klvdata::APVENDOR.KeyVendorID);
      klvap::UpdateAPVendor();
    });
    ASSERT_TRUE(pump_until([] { return !Gui::instance()->views().empty() && Gui::instance()->views().front()->isVisible(); }));
    WindowView* form = Gui::instance()->views().front();
    auto* name = form->findChild<QLineEdit*>("?APV:VENDORNAME");
    auto* ok = qobject_cast<QAbstractButton*>(form->widget("?OK"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(take_focus(name));
    name->selectAll();
    QTest::keyClicks(name, "Saved While Another Wrote");
    // Another program (no station: outside the queue of writers) takes the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto pressed = std::chrono::steady_clock::now();
    QTest::mouseClick(ok, Qt::LeftButton);
    WindowView* wait = view("Waiting for Another Station", 8000);
    shown_after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
    if (wait != nullptr) {
      pump_until([] { return Gui::instance()->caught_up(); }, 5000);
      pump(50);
      EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(screenshot_path("company_file_wait.png")));
      title = wait->windowTitle().toStdString();
      for (const QLabel* label : wait->findChildren<QLabel*>()) words += label->text().toStdString() + "|";
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The window closes by itself, and the saved form with it.
    EXPECT_TRUE(pump_until([&] { return proc.finished.load(); }, 15000));
    EXPECT_EQ(proc.error, "");
  }
  klvdata_lib::InstallServerSilenceQuestion(false);
  EXPECT_EQ(title, "Waiting for Another Station");
  EXPECT_GE(shown_after.count(), 1900);
  EXPECT_NE(words.find("Waiting for another station that is writing to the company's files."), std::string::npos) << words;
  EXPECT_NE(words.find("This station goes on by itself when that station has finished."), std::string::npos) << words;
  EXPECT_EQ(raw_vendor_names(file), "Saved While Another Wrote|");
}

}  // namespace
}  // namespace klv::qt::test
