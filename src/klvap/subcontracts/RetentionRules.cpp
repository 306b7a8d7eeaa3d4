// The retention payment invoice's spreads and release arithmetic.
#include <algorithm>
#include <numeric>

#include "klvap/subcontracts/Retention.hpp"

namespace klvap::subcontracts {

std::vector<Dec> ApportionByPercent(const Dec& payment, const std::vector<Dec>& outstanding) {
  std::vector<Dec> shares(outstanding.size(), Dec(0));
  // An empty list has to leave here, because shares.back() below needs at least one element.
  if (outstanding.empty()) return shares;
  const Dec total = std::accumulate(outstanding.begin(), outstanding.end(), Dec(0));
  // The factor is a floating-point quotient; a zero total leaves it 0 (no division).
  const double factor = total.is_zero() ? 0.0 : payment.to_double() / total.to_double();
  Dec remaining = payment;
  for (std::size_t i = 0; i + 1 < outstanding.size(); ++i) {
    shares[i] = Dec::from_double(outstanding[i].to_double() * factor).round(2);
    remaining -= shares[i];
  }
  // Rounding differences land on this line: 100.00 over three lines of 50.00 gives 33.33, 33.33
  // and then 33.34.
  shares.back() = remaining;
  return shares;
}

std::vector<Dec> ApportionOldestFirst(const Dec& payment, const std::vector<OutstandingRetention>& lines) {
  std::vector<std::size_t> order(lines.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorts indexes rather than lines, so each share is still stored at its line's own position.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lines[a].date < lines[b].date; });
  std::vector<Dec> shares(lines.size(), Dec(0));
  Dec remaining = payment;
  for (std::size_t i : order) {
    // With 100 to pay on 50, 60 and 80 from oldest to newest, the shares are 50, 50 and 0. A
    // payment above the total leaves its excess in no share.
    if (remaining >= lines[i].outstanding) {
      shares[i] = lines[i].outstanding;
      remaining -= lines[i].outstanding;
    } else {
      shares[i] = remaining;
      remaining = 0;
    }
  }
  return shares;
}

std::string PlainAmount(const Dec& amount) {
  std::string s = amount.round(2).to_string();
  // Without a decimal point the zeros are significant: stripping "1000" would leave "1".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

std::map<klv::rt::ULong, Dec> ReleaseChanges(const std::map<klv::rt::ULong, Dec>& opened,
                                             const std::map<klv::rt::ULong, Dec>& now) {
  std::map<klv::rt::ULong, Dec> change;
  // Opened {7: 100, 8: 50} against now {7: 100, 9: 30} gives {8: -50, 9: 30}; invoice 7 nets to
  // zero and is dropped.
  for (const auto& [id, amount] : opened) change[id] -= amount;
  for (const auto& [id, amount] : now) change[id] += amount;
  for (auto it = change.begin(); it != change.end();) it = it->second.is_zero() ? change.erase(it) : std::next(it);
  return change;
}

// The result is not held at zero, so it goes negative when releases exceed the retention.
Dec RetentionAvailable(const Dec& retention, const Dec& applied, const Dec& toBePosted) {
  return retention - applied - toBePosted;
}

}  // namespace klvap::subcontracts
