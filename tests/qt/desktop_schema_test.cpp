// The desktop host warns when a company opens with files that do not match their
// definitions, naming each; a sound company opens without a warning.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "host/desktop/accounts.hpp"
#include "host/desktop/desktop.hpp"
#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "platform/db/database.hpp"

namespace klv::host {
namespace {

TEST(DesktopSchemaWarning, NamesEachDamagedFileOfTheCompanyOpened) {
  EXPECT_TRUE(schema_problems_warning({}).isEmpty());

  QTemporaryDir dir;
  const std::string folder = dir.filePath("demo").toStdString();
  klvdata::demo::DemoOptions options;
  options.vendors = 2;
  options.invoices = 2;
  options.admin_password = "correct horse";
  options.clerk_password = "battery staple";
  options.password_iterations = 1000;
  klvdata::demo::create_demo_company(folder, options);
  klvdata::close_company();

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

}  // namespace
}  // namespace klv::host
