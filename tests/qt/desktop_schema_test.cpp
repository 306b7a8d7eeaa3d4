// The desktop's company accounts: they make the demo company a person asks for with the
// history step the program gives them and open it (a demo without a password is refused
// before anything is made); and the host warns when a company opens with files that do
// not match their definitions, naming each, a sound company opening without a warning; and
// it shows the warning of a damaged company file when the check behind the opening finds it,
// naming the backup and the postings after it even when a later check found the file sound;
// the sign-in names them too when the users' file cannot be read.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include "host/desktop/accounts.hpp"
#include "host/desktop/desktop.hpp"
#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "platform/db/database.hpp"
#include "platform/rt/date.hpp"
#include "qt_helpers.hpp"
#include "support/company_fixture.hpp"

namespace klv::host {
namespace {

// A demo company of two vendors and two invoices in `dir`, made and closed; answers its folder.
// With `backup`, its newest backup was made at 12/17/2026 10:00 and an instant check was
// posted after it.
std::string small_demo(const QTemporaryDir& dir, bool backup = false) {
  const std::string folder = dir.filePath("demo").toStdString();
  klvdata::demo::DemoOptions options;
  options.vendors = 2;
  options.invoices = 2;
  options.admin_password = "correct horse";
  options.clerk_password = "battery staple";
  options.password_iterations = 1000;
  klvdata::demo::create_demo_company(folder, options);
  if (backup) {
    klvdata::POSTLOG.clear();
    klvdata::PLG.Kind = "P";
    klvdata::PLG.Text = "InstantCheck(AP)  Check#: 10615";
    klvdata::PLG.Date = rt::date(12, 18, 2026);
    klvdata::PLG.Time = rt::make_time(8, 5);
    EXPECT_EQ(klvdata::POSTLOG.add(), 0);
    const std::filesystem::path made = std::filesystem::path(folder) / "backups" / "company-20991231-235959-999.db";
    std::filesystem::create_directories(made.parent_path());
    std::ofstream(made) << "a backup";
    std::tm at{};
    at.tm_year = 2026 - 1900;
    at.tm_mon = 11;
    at.tm_mday = 17;
    at.tm_hour = 10;
    at.tm_isdst = -1;
    std::filesystem::last_write_time(
        made, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&at))));
  }
  klvdata::close_company();
  return folder;
}

// The words that end the warning of a damaged small_demo(dir, true), blanks made single.
const QString kPostedAfterBackup =
    "Putting it back undoes what was posted after it was made (12/17/2026 10:00), which must then be posted "
    "again: 12/18/2026 08:05 InstantCheck(AP) Check#: 10615";

// Shows what box comes up over the test (read, kept as a screenshot under `picture` the
// first time, and closed), from a timer the test starts.
struct BoxWatch {
  explicit BoxWatch(const char* picture) {
    QObject::connect(&timer, &QTimer::timeout, [this, picture] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // Taken once the box is on the screen.
        if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed()) continue;
        if (shown.isEmpty()) {
          EXPECT_TRUE(qt::test::screen_picture().save(qt::test::screenshot_path(picture)));
        }
        // Its words, whatever lines the box broke them into.
        QString text = box->text();
        text.remove(QRegularExpression("<p[^>]*>|</p>")).replace("<br>", " ");
        shown << (box->windowTitle() + ": " + text).simplified();
        box->accept();
      }
    });
    timer.start(20);
  }
  QStringList shown;
  QTimer timer;
};

TEST(DesktopSchemaWarning, NamesEachDamagedFileOfTheCompanyOpened) {
  EXPECT_TRUE(schema_problems_warning({}).isEmpty());

  QTemporaryDir dir;
  const std::string folder = small_demo(dir);

  auto accounts = company_accounts({});
  ASSERT_TRUE(accounts->open(folder).ok);
  EXPECT_TRUE(accounts->schema_problems().empty());
  // The vendor file loses a column behind the data layer's back.
  db::connection().exec("ALTER TABLE APVENDOR RENAME COLUMN VendorName TO Lost");
  accounts->close();

  ASSERT_TRUE(accounts->open(folder).ok);
  const auto problems = accounts->schema_problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("APVENDOR"), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("(error 47)"), std::string::npos) << problems[0];
  const QString warning = schema_problems_warning(problems);
  EXPECT_TRUE(warning.contains(QString::fromStdString(problems[0]))) << warning.toStdString();
  accounts->close();
}

// The check of the file runs behind the opening: the warning box comes when it finds the
// damage, on the GUI thread, over the window that is up (here none; in the program the
// sign-in dialog or the main window), once.
TEST(DesktopDamageWarning, ComesWhenTheCheckFindsTheDamage) {
  QTemporaryDir dir;
  const std::string folder = small_demo(dir, true);
  klv_test::damage_root_page(std::filesystem::path(folder) / klvdata::CompanyDatabaseName, "LBFMT");

  struct Resume {
    ~Resume() { db::pause_damage_checks(false); }
  } resume;
  db::pause_damage_checks(true);
  auto accounts = company_accounts({});
  ASSERT_TRUE(accounts->open(folder).ok);
  QObject context;
  warn_when_damaged(*accounts, &context);
  BoxWatch watch("desktop_damage_warning.png");
  qt::test::pump(100);
  EXPECT_TRUE(watch.shown.isEmpty()) << "a box before the check has read the file";
  db::pause_damage_checks(false);
  ASSERT_TRUE(qt::test::pump_until([&] { return !watch.shown.isEmpty(); })) << "no warning";
  qt::test::pump(100);
  ASSERT_EQ(watch.shown.size(), 1);
  EXPECT_TRUE(watch.shown[0].startsWith("Accounts Payable: The company's data is damaged and cannot be written safely. "
                                        "Postings are refused until it is repaired."))
      << watch.shown[0].toStdString();
  EXPECT_TRUE(watch.shown[0].endsWith(kPostedAfterBackup)) << watch.shown[0].toStdString();
  accounts->close();
}

// The check told the damage, and its next reading found the file sound before the box came
// up (the damaged page written back whole): the box still names the postings that putting
// the backup back undoes.
TEST(DesktopDamageWarning, KeepsThePostingsWhenALaterCheckFindsTheFileSound) {
  QTemporaryDir dir;
  const std::filesystem::path file = std::filesystem::path(small_demo(dir, true)) / klvdata::CompanyDatabaseName;
  const std::filesystem::path pristine = file.string() + ".pristine";
  klv_test::detail::checkpoint(file);
  std::filesystem::copy_file(file, pristine);
  const std::int64_t page = klv_test::damage_root_page(file, "LBFMT");

  auto accounts = company_accounts({});
  ASSERT_TRUE(accounts->open(file.parent_path().string()).ok);
  QObject context;
  warn_when_damaged(*accounts, &context);
  // Its call waits in the queue of the windows' thread, which is not run meanwhile.
  const auto finding = [](bool damaged) {
    for (int i = 0; i < 3000; ++i) {
      const db::Database::DamageFinding f = db::Database::damage_finding(false);
      if (f.finished && (f.code != 0) == damaged) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  ASSERT_TRUE(finding(true)) << "the check did not find the damage";
  {
    std::ifstream in(pristine, std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t size = (static_cast<unsigned char>(whole[16]) << 8) | static_cast<unsigned char>(whole[17]);
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>((page - 1) * size));
    out.write(whole.data() + (page - 1) * size, static_cast<std::streamsize>(size));
  }
  // A write of this station's has the check read the file again.
  db::connection().exec("CREATE TABLE written_after (x)");
  db::Database::check_damage_again();
  ASSERT_TRUE(finding(false)) << "the check did not find the file sound again";

  BoxWatch watch("desktop_damage_warning_after_sound.png");
  ASSERT_TRUE(qt::test::pump_until([&] { return !watch.shown.isEmpty(); })) << "no warning";
  ASSERT_EQ(watch.shown.size(), 1);
  EXPECT_TRUE(watch.shown[0].endsWith(kPostedAfterBackup)) << watch.shown[0].toStdString();
  accounts->close();
}

// A damaged page of the users' file at sign-in: the dialog says so in words, with the
// backup to put back and the postings after it a line each, within the screen.
TEST(DesktopDamageWarning, TheSignInNamesTheBackupAndThePostingsAfterIt) {
  QTemporaryDir dir;
  const std::filesystem::path file = std::filesystem::path(small_demo(dir, true)) / klvdata::CompanyDatabaseName;
  klv_test::damage_root_page(file, "USERFILE");
  auto accounts = company_accounts({});
  ASSERT_TRUE(accounts->open(file.parent_path().string()).ok);
  SignInDialog d(*accounts, "Demo Construction", "ADM");
  d.show();
  d.findChild<QLineEdit*>("password")->setText("correct horse");
  d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  qt::test::pump(100);
  EXPECT_NE(d.result(), QDialog::Accepted);
  const QString said = d.findChild<QLabel*>("error")->text();
  EXPECT_TRUE(said.startsWith("The company's data is damaged and cannot be written safely. Its users (USERFILE) cannot "
                              "be read, so nobody can sign in until it is repaired. Close the program on every "
                              "station, keep a copy of the company folder, and put the newest backup, "))
      << said.toStdString();
  EXPECT_TRUE(said.endsWith("which must then be posted again:\n12/18/2026 08:05  InstantCheck(AP)  Check#: 10615"))
      << said.toStdString();
  // The dialog grew to hold the words whole.
  auto* error = d.findChild<QLabel*>("error");
  EXPECT_GE(error->height(), error->heightForWidth(error->width())) << error->height();
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(d.frameGeometry()));
  EXPECT_TRUE(qt::test::screen_picture().save(qt::test::screenshot_path("desktop_sign_in_damaged_users.png")));
  accounts->close();
}

TEST(CompanyAccounts, MakesTheDemoWithTheHistoryGivenAndOpensIt) {
  QTemporaryDir dir;
  const std::string folder = dir.filePath("demo").toStdString();
  int histories = 0;
  std::string admin_password;
  auto accounts = company_accounts([&](const klvdata::demo::DemoOptions& options) {
    ++histories;
    admin_password = options.admin_password;
  });

  const AccountResult refused = accounts->create_demo(folder, "");
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(refused.message.empty());
  EXPECT_EQ(histories, 0);
  EXPECT_FALSE(accounts->is_company(folder));

  ASSERT_TRUE(accounts->create_demo(folder, "correct horse").ok);
  EXPECT_EQ(histories, 1);
  EXPECT_EQ(admin_password, "correct horse");
  EXPECT_TRUE(accounts->sign_in("CLK", "correct horse").ok);
  EXPECT_FALSE(accounts->company_name().empty());
  accounts->close();
  EXPECT_TRUE(accounts->is_company(folder));
}

}  // namespace
}  // namespace klv::host
