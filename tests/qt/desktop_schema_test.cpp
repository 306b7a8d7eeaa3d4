// The desktop's company accounts: they make the demo company a person asks for with the
// history step the program gives them and open it (a demo without a password is refused
// before anything is made); and the host warns when a company opens with files that do
// not match their definitions, naming each, a sound company opening without a warning; and
// it shows the warning of a damaged company file when the check behind the opening finds it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "host/desktop/accounts.hpp"
#include "host/desktop/desktop.hpp"
#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "platform/db/database.hpp"
#include "qt_helpers.hpp"
#include "support/company_fixture.hpp"

namespace klv::host {
namespace {

// A demo company of two vendors and two invoices in `dir`, made and closed; answers its folder.
std::string small_demo(const QTemporaryDir& dir) {
  const std::string folder = dir.filePath("demo").toStdString();
  klvdata::demo::DemoOptions options;
  options.vendors = 2;
  options.invoices = 2;
  options.admin_password = "correct horse";
  options.clerk_password = "battery staple";
  options.password_iterations = 1000;
  klvdata::demo::create_demo_company(folder, options);
  klvdata::close_company();
  return folder;
}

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
  const std::string folder = small_demo(dir);
  klv_test::damage_root_page(std::filesystem::path(folder) / klvdata::CompanyDatabaseName, "LBFMT");

  struct Resume {
    ~Resume() { db::pause_damage_checks(false); }
  } resume;
  db::pause_damage_checks(true);
  auto accounts = company_accounts({});
  ASSERT_TRUE(accounts->open(folder).ok);
  QObject context;
  warn_when_damaged(*accounts, &context);
  // Whatever box comes up is read, kept as a screenshot and closed.
  QStringList shown;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      if (shown.isEmpty()) {
        EXPECT_TRUE(box->grab().save(qt::test::screenshot_path("desktop_damage_warning.png")));
      }
      shown << box->windowTitle() + ": " + box->text();
      box->accept();
    }
  });
  watch.start(20);
  qt::test::pump(100);
  EXPECT_TRUE(shown.isEmpty()) << "a box before the check has read the file";
  db::pause_damage_checks(false);
  ASSERT_TRUE(qt::test::pump_until([&] { return !shown.isEmpty(); })) << "no warning";
  qt::test::pump(100);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith("Accounts Payable: The company's data is damaged (database disk image is malformed"))
      << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains("postings are refused until it is repaired")) << shown[0].toStdString();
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
