// The demo history's parts failing with their name, and the clerk's entry in one
// transaction (demo_posting.hpp).
#include "demo/demo_posting.hpp"

#include <stdexcept>

#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"

namespace klvap::demo_posting {

void Part::fail(const std::string& what) const { throw std::runtime_error(std::string(name) + ": " + what); }

void Part::must(int rc, const char* what) const {
  if (rc != 0) fail(std::string(what) + ": " + klv::db::error());
}

void Part::transaction(const char* what, const std::function<void()>& entry) const {
  must(klv::db::logout_all(10), what);
  entry();
  must(klv::db::commit(), what);
}

}  // namespace klvap::demo_posting
