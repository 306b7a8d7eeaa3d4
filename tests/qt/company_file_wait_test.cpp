// A vendor's change saved on the desktop while another program holds the company file's
// write lock: past 2 seconds the window "Waiting for Another Station" shows over the form
// and says what the save waits for; when the other program lets go the window closes by
// itself and the change is on file once. Held past the company's wait of 10 seconds, the
// window says so and the clerk keeps waiting from the keyboard. The server's words for the
// same wait show whole. The 1280x800 desktop is kept as pictures (company_file_wait.png,
// company_file_wait_past.png, server_wait.png) while the windows show.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/backend.hpp"
#include "layout_check.hpp"
#include "platform/db/server_wait.hpp"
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

// Another program (no station: outside the queue of writers) holding the company file's
// write lock from its making until let_go() (or its end).
class OtherWriter {
 public:
  explicit OtherWriter(const std::string& file) {
    held_ = sqlite3_open_v2(file.c_str(), &h_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(h_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~OtherWriter() { let_go(); }
  OtherWriter(const OtherWriter&) = delete;
  OtherWriter& operator=(const OtherWriter&) = delete;
  bool held() const { return held_; }
  void let_go() {
    if (!h_) return;
    sqlite3_exec(h_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(h_);
    h_ = nullptr;
  }

 private:
  sqlite3* h_ = nullptr;
  bool held_ = false;
};

// The procedure that changes vendor 1 on its form; and the form's name entry once the form
// shows, `typed` typed over the name (null when the form did not show).
void change_vendor_1() {
  klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
  klvdata::APVENDOR.clear();
  klvdata::APV.VendorID = 1;
  (void)klvdata::APVENDOR.get(klvdata::APVENDOR.KeyVendorID);
  klvap::UpdateAPVendor();
}
QLineEdit* name_typed(const char* typed) {
  if (!pump_until([] { return !Gui::instance()->views().empty() && Gui::instance()->views().front()->isVisible(); }))
    return nullptr;
  auto* name = Gui::instance()->views().front()->findChild<QLineEdit*>("?APV:VENDORNAME");
  if (name == nullptr || !take_focus(name)) return nullptr;
  name->selectAll();
  QTest::keyClicks(name, typed);
  return name;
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
    Procedure proc(change_vendor_1);
    QLineEdit* name = name_typed("Saved While Another Wrote");
    ASSERT_NE(name, nullptr);
    auto* ok = qobject_cast<QAbstractButton*>(Gui::instance()->views().front()->widget("?OK"));
    ASSERT_NE(ok, nullptr);
    OtherWriter other(file);
    ASSERT_TRUE(other.held());
    const auto pressed = std::chrono::steady_clock::now();
    QTest::mouseClick(ok, Qt::LeftButton);
    WindowView* wait = view("Waiting for Another Station", 8000);
    shown_after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
    if (wait != nullptr) {
      pump_until([] { return Gui::instance()->caught_up(); }, 5000);
      pump(50);
      EXPECT_TRUE(screen_picture().save(screenshot_path("company_file_wait.png")));
      title = wait->windowTitle().toStdString();
      for (const QLabel* label : wait->findChildren<QLabel*>()) words += label->text().toStdString() + "|";
    }
    other.let_go();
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

// Held past the company's wait: in place of "Company Files in Use ... The changes were not
// saved." the window says the station still waits and asks; Enter keeps waiting (the
// window shows again at once), and the change is saved when the other program lets go.
TEST(CompanyFileWait, ASaveKeptOutPastTheWaitAsksTheClerkToKeepWaiting) {
  DemoDesk desk(2, 2);
  ASSERT_TRUE(desk.signed_in());
  const std::string file = klv::db::Database::path();
  if (klv::db::is_server_path(file)) GTEST_SKIP() << "the company file's write lock";
  klvdata_lib::InstallServerSilenceQuestion(true);
  std::string title, text, buttons;
  std::chrono::milliseconds asked_after{0};
  bool shown_again = false;
  {
    Procedure proc(change_vendor_1);
    QLineEdit* name = name_typed("Saved After Waiting On");
    ASSERT_NE(name, nullptr);
    OtherWriter other(file);
    ASSERT_TRUE(other.held());
    const auto pressed = std::chrono::steady_clock::now();
    QTest::keyClick(name, Qt::Key_F10);
    QMessageBox* box = top_level<QMessageBox>(16000);
    asked_after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
    if (box != nullptr) {
      pump_until([] { return Gui::instance()->caught_up(); }, 5000);
      pump(50);
      EXPECT_TRUE(screen_picture().save(screenshot_path("company_file_wait_past.png")));
      title = box->windowTitle().toStdString();
      text = box->text().toStdString();
      for (const QAbstractButton* b : box->buttons()) buttons += b->text().toStdString() + "|";
      QTest::keyClick(box, Qt::Key_Return);
      shown_again = view("Waiting for Another Station", 3000) != nullptr;
    }
    other.let_go();
    EXPECT_TRUE(pump_until([&] { return proc.finished.load(); }, 15000));
    EXPECT_EQ(proc.error, "");
  }
  klvdata_lib::InstallServerSilenceQuestion(false);
  EXPECT_EQ(title, "Waiting for Another Station");
  EXPECT_GE(asked_after.count(), 9500);
  EXPECT_NE(text.find("this station has waited 10 seconds for it to finish."), std::string::npos) << text;
  EXPECT_NE(buttons.find("Keep Waiting"), std::string::npos) << buttons;
  EXPECT_NE(buttons.find("Stop Waiting"), std::string::npos) << buttons;
  EXPECT_TRUE(shown_again);
  EXPECT_EQ(raw_vendor_names(file), "Saved After Waiting On|");
}

// The server's words for a save waiting for a vendor another station is changing: the
// window shows them whole, its first line within its border.
TEST(CompanyFileWait, TheServersWaitWindowShowsItsWordsWhole) {
  DemoDesk desk(2, 2);
  ASSERT_TRUE(desk.signed_in());
  std::atomic<bool> looked{false};
  std::string words;
  std::vector<std::string> faults;
  {
    Procedure proc([&] {
      klvdata_lib::ShowWaitingForAnotherStation(klv::db::locked_wait_words("APVENDOR"),
                                                "This station goes on by itself when that station has finished.",
                                                [&](int ms) {
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                                                  return looked.load();
                                                });
    });
    WindowView* wait = view("Waiting for Another Station", 8000);
    ASSERT_NE(wait, nullptr);
    pump_until([] { return Gui::instance()->caught_up(); }, 5000);
    pump(50);
    EXPECT_TRUE(screen_picture().save(screenshot_path("server_wait.png")));
    for (const QLabel* label : wait->findChildren<QLabel*>()) words += label->text().toStdString() + "|";
    faults = layout_faults(*wait);
    looked = true;
    EXPECT_TRUE(pump_until([&] { return proc.finished.load(); }, 5000));
    EXPECT_EQ(proc.error, "");
  }
  EXPECT_NE(words.find("Waiting for one of the vendors, which another station is changing."), std::string::npos) << words;
  EXPECT_EQ(words.find("APVENDOR"), std::string::npos) << words;
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace klv::qt::test
