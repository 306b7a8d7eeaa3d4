// A batch posted from the batch list on the desktop while the company file refuses the
// posted invoices (a trigger standing in for a disk that is full): over the list the box
// "Posting" says the posting could not be written and nothing was posted, with the file's
// reason, and no code or form's words; answered with OK, the list shows the batch still
// there with its invoices, and the rows read on a connection of the test's own are as they
// were. The 1280x800 desktop is kept as pictures: the box over the list
// (posting_refused_box.png) and the list after it (posting_refused_list.png).
//
// On a company whose file is damaged (a table's root page overwritten as a failing disk
// leaves it; the clerk backs up before each posting), the posting's "Backup Data Files" box
// says in a clerk's words that the data is damaged and nothing was posted, and names the
// backup to put back, not the engine's finding; answered, the list shows the batch still
// there, and nothing was posted nor the damaged file copied as the posting's backup. The
// desktop is kept with each box up, numbered as they come (posting_damaged_1.png, ...: a
// question would be answered "Post"; the damage is told first), and after them
// (posting_damaged_list.png).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "clerk_clicks.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "layout_check.hpp"
#include "platform/db/backend.hpp"
#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "qt_helpers.hpp"
#include "support/company_fixture.hpp"
#include "support/own_connection.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

constexpr const char* kList = "Accounts Payable Invoices";

std::int64_t rows(const char* table) {
  return klv_test::OwnConnectionNumber(std::string("SELECT COUNT(*) FROM \"") + table + "\"");
}

// The description of the first batch, the user ADM set to back up before each posting or not.
QString first_batch(bool backup_before_posting) {
  using namespace klvdata;
  USERFILE.clear();
  USR.UserID = "ADM";
  EXPECT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.BackupBeforePosting = backup_before_posting ? 1 : 0;
  EXPECT_EQ(USERFILE.put(), 0);
  APBATCH.clear();
  APB.BatchID = 1;
  EXPECT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
  return QString::fromStdString(APB.Description.clipped());
}

TEST(PostingRefused, TheBoxOverTheBatchListAndTheListAfterItAsTheClerkSeesThem) {
  const QSize screen = QGuiApplication::primaryScreen()->size();
  if (screen.width() < 1280 || screen.height() < 800) GTEST_SKIP() << "laid out for 1280x800 and larger";
  DemoDesk desk(5, 20);
  ASSERT_TRUE(desk.signed_in());
  if (klv::db::is_server_path(klv::db::Database::path())) GTEST_SKIP() << "a trigger of the company file";
  const QString batch = first_batch(false);
  const std::int64_t unposted = rows("APINVB"), posted = rows("APINV"), ledger = rows("GLTRANS");
  ASSERT_GT(unposted, 0);
  {
    const auto own = klv_test::OwnConnection();
    ASSERT_TRUE(own);
    own->exec("CREATE TRIGGER klv_test_full BEFORE INSERT ON \"APINV\" BEGIN SELECT RAISE(ABORT, "
              "'database or disk is full'); END");
  }
  // The trigger goes whatever the test comes to.
  struct TakeTriggerAway {
    ~TakeTriggerAway() {
      if (const auto own = klv_test::OwnConnection()) own->exec("DROP TRIGGER IF EXISTS klv_test_full");
    }
  } take_away;

  Procedure proc([] { klvap::BrowseAPBatch(); });
  WindowView* list = view(kList);
  ASSERT_NE(list, nullptr) << proc.error;
  ASSERT_TRUE(select_row(kList, "?BROWSEAPBATCH", batch)) << batch.toStdString();
  ASSERT_TRUE(press(kList, "?POST"));

  // The boxes on the way, each answered once as a clerk answers it: the question with
  // "Post"; then the posting's own box.
  std::set<QMessageBox*> answered;
  std::string met;
  QMessageBox* refused = nullptr;
  ASSERT_TRUE(pump_until([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible() || answered.count(box)) continue;
      if (box->windowTitle() == "Posting") {
        refused = box;
        return true;
      }
      met += box->windowTitle().toStdString() + ": " + box->text().toStdString() + "\n";
      for (QAbstractButton* b : box->buttons())
        if (b->text() == "&Post") {
          answered.insert(box);
          b->click();
        }
    }
    return proc.finished.load();
  })) << met;
  ASSERT_NE(refused, nullptr) << met << proc.error;
  pump(150);
  picture("posting_refused_box.png");
  const std::string said = refused->text().toStdString();
  EXPECT_EQ(said.rfind("The posting could not be written to the company's files. Nothing was posted.", 0), 0u) << said;
  EXPECT_NE(said.find("\nPlease try again; if the posting is refused again, have the company's files looked at."),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("The change was not saved"), std::string::npos) << said;
  EXPECT_EQ(said.find('('), std::string::npos) << "no code of the data layer's: " << said;
  const QRect desk_area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(desk_area.contains(refused->frameGeometry())) << "the box stands off the desktop";
  for (const std::string& f : layout_faults(*list)) ADD_FAILURE() << "under the box: " << f;
  EXPECT_EQ(rows("APINVB"), unposted);
  EXPECT_EQ(rows("APINV"), posted);
  EXPECT_EQ(rows("GLTRANS"), ledger);

  // Answered with OK: the list as the clerk then sees it, the batch still there.
  ASSERT_EQ(refused->buttons().size(), 1);
  refused->buttons().value(0)->click();
  ASSERT_TRUE(pump_until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(w) && w->isVisible()) return false;
    return Gui::instance()->caught_up();
  })) << proc.error;
  pump(150);
  picture("posting_refused_list.png");
  EXPECT_TRUE(select_row(kList, "?BROWSEAPBATCH", batch)) << "the batch is no longer listed";
  for (const std::string& f : layout_faults(*list)) ADD_FAILURE() << f;
  EXPECT_EQ(rows("APINVB"), unposted);
  EXPECT_EQ(rows("APINV"), posted);

  ASSERT_TRUE(press(kList, "?CLOSE"));
  EXPECT_TRUE(proc.wait_end());
  EXPECT_EQ(proc.error, "");
}

TEST(PostingDamaged, TheBackupBoxOverTheBatchListTellsTheDamageAndTheBackupToPutBack) {
  namespace fs = std::filesystem;
  fs::path backups;
  // The sound file kept as last night's backup, then a table the batch list does not read
  // damaged.
  DemoDesk desk(5, 20, [&backups](const std::string& folder) {
    const fs::path file = fs::path(folder) / klvdata::CompanyDatabaseName;
    klv_test::detail::checkpoint(file);
    backups = fs::path(folder) / "backups";
    fs::create_directories(backups);
    fs::copy_file(file, backups / "company-20261217-190000-000.db");
    klv_test::damage_root_page(file, "LBFMT");
  });
  ASSERT_TRUE(desk.signed_in());
  if (db::is_server_path(db::Database::path())) GTEST_SKIP() << "a page of the company file";
  const QString batch = first_batch(true);
  const std::int64_t unposted = rows("APINVB"), posted = rows("APINV");
  ASSERT_GT(unposted, 0);

  Procedure proc([] { klvap::BrowseAPBatch(); });
  ASSERT_NE(view(kList), nullptr) << proc.error;
  ASSERT_TRUE(select_row(kList, "?BROWSEAPBATCH", batch)) << batch.toStdString();
  ASSERT_TRUE(press(kList, "?POST"));

  // Each box as the clerk meets it, kept and answered once: the question with "Post", any
  // other with its first button.
  std::set<QMessageBox*> answered;
  std::string met;
  QMessageBox* damaged = nullptr;
  int shown = 0;
  ASSERT_TRUE(pump_until([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible() || answered.count(box)) continue;
      answered.insert(box);
      pump(150);
      picture(("posting_damaged_" + std::to_string(++shown) + ".png").c_str());
      met += box->windowTitle().toStdString() + ": " + box->text().toStdString() + "\n";
      if (box->windowTitle() == "Backup Data Files") {
        damaged = box;
        return true;
      }
      QAbstractButton* answer = box->buttons().value(0);
      for (QAbstractButton* b : box->buttons())
        if (b->text() == "&Post") answer = b;
      answer->click();
    }
    return proc.finished.load();
  })) << met;
  ASSERT_NE(damaged, nullptr) << met << proc.error;
  // The words whatever lines the box broke them into.
  QString text = damaged->text();
  text.remove(QRegularExpression("<p[^>]*>|</p>")).replace("<br>", " ");
  const std::string said = text.simplified().toStdString();
  EXPECT_EQ(said.rfind(std::string(db::DamagedDataWords) + " Nothing was posted.", 0), 0u) << said;
  EXPECT_NE(said.find("put the newest backup, " + (backups / "company-20261217-190000-000.db").string()),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("malformed"), std::string::npos) << "the engine's finding: " << said;
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(damaged->frameGeometry()))
      << "the box stands off the desktop";

  damaged->buttons().value(0)->click();
  ASSERT_TRUE(pump_until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        if (answered.count(box)) return false;
        ADD_FAILURE() << "after the damage: " << box->windowTitle().toStdString() << ": " << box->text().toStdString();
        answered.insert(box);
        box->buttons().value(0)->click();
        return false;
      }
    return Gui::instance()->caught_up();
  })) << proc.error;
  pump(150);
  picture("posting_damaged_list.png");
  EXPECT_TRUE(select_row(kList, "?BROWSEAPBATCH", batch)) << "the batch is no longer listed";
  EXPECT_EQ(rows("APINVB"), unposted);
  EXPECT_EQ(rows("APINV"), posted);
  // (The batch list keeps copies of its own of the unposted invoices.)
  std::string kept;
  for (const auto& f : fs::directory_iterator(backups))
    if (f.path().filename().string().rfind(klvdata::PostingBackupStem, 0) == 0) kept += f.path().filename().string() + " ";
  EXPECT_EQ(kept, "company-20261217-190000-000.db ") << "a damaged file was copied as the posting's backup";

  ASSERT_TRUE(press(kList, "?CLOSE"));
  EXPECT_TRUE(proc.wait_end());
  EXPECT_EQ(proc.error, "");
}

}  // namespace
}  // namespace klv::qt::test
