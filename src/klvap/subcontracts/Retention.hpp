#pragma once
// The rules of a retention payment invoice that need no window: spreading the payment over
// the released invoices, the release that a saved payment records on each posted invoice,
// and the texts the form shows for them.
#include <map>
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::subcontracts {

using Dec = klv::rt::Dec;

// The payment spread by percent over outstanding amounts (in line order): each line but
// the last gets its outstanding amount times payment / total outstanding, rounded half a
// cent away from zero; the last line takes what is left, so the shares add up to the
// payment. A total of zero spreads nothing but the last line's remainder.
std::vector<Dec> ApportionByPercent(const Dec& payment, const std::vector<Dec>& outstanding);

// One released invoice as the oldest-first spread sees it.
struct OutstandingRetention {
  klv::rt::Long date = 0;  // the posted invoice's date
  Dec outstanding;
};
// The payment spread oldest first (answers the shares in line order): the oldest
// invoices are released in full, the first the payment does not cover gets what is left,
// the later ones nothing; invoices of one date keep their line order.
std::vector<Dec> ApportionOldestFirst(const Dec& payment, const std::vector<OutstandingRetention>& lines);

// The amounts of M9 ("1000", "999.99"): no separators, no trailing zeros.
std::string PlainAmount(const Dec& amount);

// The release a retention payment invoice records on its posted invoices: for each posted
// invoice, the new lines' amounts less the amounts it had when the form opened.
std::map<klv::rt::ULong, Dec> ReleaseChanges(const std::map<klv::rt::ULong, Dec>& opened,
                                             const std::map<klv::rt::ULong, Dec>& now);

// The retention still open on a posted invoice for further releases: retained less
// applied less what unposted payments release already.
Dec RetentionAvailable(const Dec& retention, const Dec& applied, const Dec& toBePosted);

}  // namespace klvap::subcontracts
