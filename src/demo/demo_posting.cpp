// The demo history's parts failing with their name, and the clerk's entry in one
// transaction (demo_posting.hpp).
#include "demo/demo_posting.hpp"

#include <stdexcept>
#include <string>

#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"

namespace klvap::demo_posting {

void Part::fail(const std::string& what) const { throw std::runtime_error(std::string(name) + ": " + what); }

namespace {

// The data layer's failure in words for a person: its own sentence where it has one, else
// its text without the codes in brackets ("Record Not Found (35)" reads "Record Not Found").
std::string failure_words() {
  if (std::string sentence = klv::db::error_sentence(); !sentence.empty()) return sentence;
  std::string text = klv::db::error();
  for (std::size_t open = text.find(" ("); open != std::string::npos; open = text.find(" (", open)) {
    const std::size_t close = text.find(')', open);
    if (close == std::string::npos) break;
    const std::string inside = text.substr(open + 2, close - open - 2);
    if (!inside.empty() && inside.find_first_not_of("0123456789") == std::string::npos) text.erase(open, close + 1 - open);
    else open += 2;
  }
  return text;
}

}  // namespace

void Part::must(int rc, const char* what) const {
  if (rc != 0) fail(std::string(what) + ": " + failure_words());
}

void Part::transaction(const char* what, const std::function<void()>& entry) const {
  must(klv::db::logout_all(10), what);
  entry();
  must(klv::db::commit(), what);
}

}  // namespace klvap::demo_posting
