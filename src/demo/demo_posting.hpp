#pragma once
// What the parts of the demo's posted history share: the ledger accounts they post to, and
// how a part enters what a clerk enters (in one transaction, every other station logged
// out first) and stops when the database refuses, with an error naming the part.
#include <functional>
#include <string>

namespace klvap::demo_posting {

// The demo's chart of accounts, as far as the history posts to it.
inline constexpr const char* kPayable = "2000";
inline constexpr const char* kRetention = "2010";
inline constexpr const char* kChecking = "1010";
inline constexpr const char* kCard = "2100";
inline constexpr const char* kEquity = "3000";  // retained earnings: where opening balances come from
inline constexpr const char* kBackchargeAccount = "5100";  // the cleanup done for the subcontractor
inline constexpr const char* kSurchargeAccount = "6400";   // insurance

// A part of the demo's history; its failures throw std::runtime_error as "<name>: <what>".
struct Part {
  const char* name;

  [[noreturn]] void fail(const std::string& what) const;
  // Fails with `what` and the database's error when `rc` is not 0.
  void must(int rc, const char* what) const;
  // The clerk's entry in one transaction: the other stations logged out (waiting up to ten
  // seconds), `entry` run, and committed; `what` names the entry when either is refused.
  // An entry that throws leaves the transaction to its caller's rollback.
  void transaction(const char* what, const std::function<void()>& entry) const;
};

}  // namespace klvap::demo_posting
