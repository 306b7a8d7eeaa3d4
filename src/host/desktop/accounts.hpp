#pragma once
// What the desktop needs of companies and users, behind one small interface: the data
// library's company functions in the program, a stand-in in tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace klvdata::demo {
struct DemoOptions;
}

namespace klv::host {

struct AccountResult {
  bool ok = false;
  std::string message;  // for the person when not ok
};

class Accounts {
 public:
  virtual ~Accounts() = default;
  // Whether the folder holds a company.
  virtual bool is_company(const std::string& folder) = 0;
  // Opens the company in the folder (the suite's globals and paths are set).
  virtual AccountResult open(const std::string& folder) = 0;
  // Creates the demo company in the folder (missing or empty) and opens it; both demo
  // users get `password`.
  virtual AccountResult create_demo(const std::string& folder, const std::string& password) = 0;
  // Checks the user's password against the open company's users.
  virtual AccountResult sign_in(const std::string& user, const std::string& password) = 0;
  // The open company's files that do not match their definitions, one line each naming
  // the file, what is wrong and the error code (none for a sound company).
  virtual std::vector<std::string> schema_problems() { return {}; }
  // `tell` gets why the open company's file is damaged and what to do, when the check
  // behind the opening finds it (on the check's thread; at once when it has already).
  // Nothing for a sound company.
  virtual void when_damaged(std::function<void(const std::string& words)> /*tell*/) {}
  // The same words read on the calling thread, with what putting the backup back would undo
  // (the postings since it was made), once the check told damage: a later finding does not
  // take them back. Empty when no company is open.
  virtual std::string damage() { return {}; }
  virtual std::string company_name() = 0;
  virtual std::string user_id() = 0;
  virtual void close() = 0;
};

// The step that posts the demo company's history into the freshly filled demo (the
// library's, klvap::post_demo_history); empty: the base demo alone.
using DemoHistory = std::function<void(const klvdata::demo::DemoOptions&)>;

// The data library's companies and users; create_demo makes the demo with `history`. The
// program's main gives the library's history, so that this part of the host does not link
// the library and its procedures.
std::unique_ptr<Accounts> company_accounts(DemoHistory history);

} // namespace klv::host
