// The desktop's company accounts make the demo company a person asks for with the history
// step the program gives them, and open it for signing in; a demo without a password is
// refused before anything is made.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "host/desktop/accounts.hpp"
#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"

namespace klv::host {
namespace {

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
