// The desktop's Accounts over the data library: whether a folder is a company, opening one,
// making the demo company with the posted history the program gives, signing a user in,
// the schema's problems, and closing; each failure answered as a result.
#include "host/desktop/accounts.hpp"

#include <exception>
#include <utility>

#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"

namespace klv::host {

namespace {

// Adapts the data library's company functions to the Accounts interface the desktop windows use.
// Those functions take no company handle, so the open company and signed-in user live in the
// library, and the one thing kept here is the demo history step. Opening and creating turn a
// thrown std::exception into a refused result carrying its text, while signing in passes on the
// library's own verdict. A company has to be opened or created before a sign-in can be checked
// against its users.
class CompanyAccounts : public Accounts {
 public:
  explicit CompanyAccounts(DemoHistory history) : history_(std::move(history)) {}

  bool is_company(const std::string& folder) override { return klvdata::is_company_folder(folder); }

  AccountResult open(const std::string& folder) override {
    try {
      klvdata::open_company(folder);
      return {true, {}};
    } catch (const std::exception& e) {
      return {false, e.what()};
    }
  }

  AccountResult create_demo(const std::string& folder, const std::string& password) override {
    // Refused before the folder is touched, so an empty password leaves nothing half made.
    if (password.empty()) return {false, "The demo users need a password."};
    try {
      klvdata::demo::DemoOptions options;
      options.admin_password = password;
      options.clerk_password = password;
      // Copied rather than moved, so a second call still has the history to post.
      options.history = history_;
      klvdata::demo::create_demo_company(folder, options);
      return {true, {}};
    } catch (const std::exception& e) {
      return {false, e.what()};
    }
  }

  AccountResult sign_in(const std::string& user, const std::string& password) override {
    const klvdata::SignInResult r = klvdata::sign_in(user, password);
    return {r.ok, r.message};
  }

  std::vector<std::string> schema_problems() override {
    std::vector<std::string> out;
    // Each line joins the text and the code: a problem with code 47 ends in "(error 47)".
    for (const db::SchemaProblem& p : db::Database::schema_problems())
      out.push_back(p.text + " (error " + std::to_string(p.code) + ")");
    return out;
  }

  std::string damage() override { return klvdata::company_damage_words(); }

  void when_damaged(std::function<void(const std::string& words)> tell) override {
    klvdata::when_company_damaged(std::move(tell));
  }

  std::string company_name() override { return klvdata::COMPANYNAME.str(); }
  std::string user_id() override { return klvdata::USERID.str(); }
  void close() override { klvdata::close_company(); }

 private:
  DemoHistory history_;
};

} // namespace

std::unique_ptr<Accounts> company_accounts(DemoHistory history) {
  return std::make_unique<CompanyAccounts>(std::move(history));
}

} // namespace klv::host
