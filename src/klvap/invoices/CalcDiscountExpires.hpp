#pragma once
// Terms dates of an invoice, and the share arithmetic of the tax and shipping spreads.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/rt/date.hpp"
#include "platform/rt/decimal.hpp"

namespace klvap::invoices {

// The date that terms give an invoice dated `invoice`: `type` 'N' counts `days` from the
// invoice date; any other type is a day of the month after the invoice's month (29 and 30
// fall back to that month's last day when it is shorter, 31 and more are its last day),
// moved on one more month (its day kept, carried over when the month is shorter) when the
// invoice's day is after a non-zero `cutoff`. Day 0 is the last day of the invoice's month.
klv::rt::Date TermsDate(std::string_view type, int days, int cutoff, klv::rt::Date invoice);

// The PST percent of a province code; nothing for a code outside the table.
std::optional<klv::rt::Dec> ProvincePercent(std::string_view province);

// Shares of `total` over lines of `amounts`: the lines that `qualifies` get amount x total /
// base rounded half away from zero to the cent (base: the sum of their amounts; 0 when the
// base is 0), the last qualifying line what remains. Lines that do not qualify get 0.
std::vector<klv::rt::Dec> SpreadShares(const std::vector<klv::rt::Dec>& amounts, const std::vector<bool>& qualifies,
                                       const klv::rt::Dec& total);

}  // namespace klvap::invoices
