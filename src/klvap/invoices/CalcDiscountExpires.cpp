// An invoice's terms dates by terms type, days and cut-off day, the province's tax percent,
// and the shares of a tax or shipping spread over the lines that qualify (the last line
// taking the rest).
#include "klvap/invoices/CalcDiscountExpires.hpp"

#include <string>

namespace klvap::invoices {

using klv::rt::Date;
using klv::rt::Dec;

Date TermsDate(std::string_view type, int days, int cutoff, Date invoice) {
  if (invoice == 0) return 0;
  if (type == "N") return invoice + days;
  const klv::rt::Long m = klv::rt::month(invoice), y = klv::rt::year(invoice);
  Date due;
  if (days <= 28) {
    due = klv::rt::date(m + 1, days, y);
  } else {
    due = klv::rt::date(m + 2, 0, y);  // the last day of the next month
    if ((days == 29 || days == 30) && klv::rt::day(due) > days) due = klv::rt::date(m + 1, days, y);
  }
  if (cutoff != 0 && klv::rt::day(invoice) > cutoff)
    due = klv::rt::date(klv::rt::month(due) + 1, klv::rt::day(due), klv::rt::year(due));
  return due;
}

std::optional<Dec> ProvincePercent(std::string_view p) {
  static const struct {
    const char* code;
    const char* percent;
  } table[] = {{"AB", "0"},  {"BC", "7"}, {"MB", "8"},     {"NB", "8"},  {"NL", "8"}, {"NT", "0"}, {"NS", "10"},
               {"NU", "0"},  {"ON", "8"}, {"PE", "9"},     {"QC", "9.975"}, {"SK", "10"}, {"YT", "0"}};
  for (const auto& row : table)
    if (p == row.code) return Dec::parse(row.percent);
  return std::nullopt;
}

std::vector<Dec> SpreadShares(const std::vector<Dec>& amounts, const std::vector<bool>& qualifies, const Dec& total) {
  std::vector<Dec> shares(amounts.size(), Dec(0));
  Dec base(0);
  std::size_t last = amounts.size();
  for (std::size_t i = 0; i < amounts.size(); ++i)
    if (qualifies[i]) {
      base += amounts[i];
      last = i;
    }
  if (last == amounts.size()) return shares;
  Dec remainder = total;
  for (std::size_t i = 0; i < amounts.size(); ++i) {
    if (!qualifies[i]) continue;
    if (i == last) {
      shares[i] = remainder;
    } else if (base != Dec(0)) {
      shares[i] = (amounts[i] * total / base).round(2);
    }
    remainder -= shares[i];
  }
  return shares;
}

}  // namespace klvap::invoices
