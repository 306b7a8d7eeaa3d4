// The invoice import's rules for completing what a file leaves out: terms' due and discount
// dates with their cutoffs and the date function's carrying, the terms' discount, the card
// payment test and the account chains' first account, tax shares with the remainder on the
// last line, and the account text of a line.
#include "klvap/interchange/InvoiceImportRules.hpp"

#include <cctype>

#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"

namespace klvap::interchange {

namespace {

using klv::rt::Date;
using klv::rt::Dec;
using klv::rt::clip;

}  // namespace

// With DueType "N" this adds plain days; otherwise the due day falls in the month after the
// invoice's, or one later when the invoice's day is past a nonzero cutoff. No invoice date gives
// no due date.
Date TermsDueDate(Date invoice_date, const VendorTerms& terms) {
  if (invoice_date == 0) return 0;
  if (clip(terms.DueType) == "N") return invoice_date + static_cast<Date>(terms.DueDays);
  const long m = klv::rt::month(invoice_date) + 1, y = klv::rt::year(invoice_date);
  // Only the month-length lookup needs a real month and year. The final date call still gets month
  // 13 or 14 with the invoice's own year and relies on the date function to carry it.
  const long next_month = m > 12 ? 1 : m, next_year = m > 12 ? y + 1 : y;
  const long month_days = klv::rt::days_in_month(next_month, next_year);
  long day = terms.DueDays;
  // Day 31 or more means the month's last day, and 29 or 30 is cut to a shorter month: day 30 for
  // a January invoice gives 28 in a common year.
  if (day > 28) day = (day < 31 && month_days > day) ? day : month_days;
  long month = m;
  if (terms.DueCutoff != 0 && klv::rt::day(invoice_date) > terms.DueCutoff) ++month;
  return klv::rt::date(static_cast<klv::rt::Long>(month), static_cast<klv::rt::Long>(day), static_cast<klv::rt::Long>(y));
}

Date TermsDiscountDate(Date invoice_date, const VendorTerms& terms) {
  if (invoice_date == 0) return 0;
  if (clip(terms.DiscountType) == "N") return invoice_date + static_cast<Date>(terms.DiscountDays);
  long month = klv::rt::month(invoice_date) + 1;
  if (terms.DiscountCutoff != 0 && klv::rt::day(invoice_date) > terms.DiscountCutoff) ++month;
  // Unlike the due day, the discount day is not fitted to the month: day 31 for a March invoice is
  // April 31, carried to May 1.
  return klv::rt::date(static_cast<klv::rt::Long>(month), static_cast<klv::rt::Long>(terms.DiscountDays),
                       klv::rt::year(invoice_date));
}

Dec TermsDiscount(const Dec& pre_tax, const VendorTerms& terms) {
  // Rounded once, at the end: 2 percent of 1234.56 is 24.6912, so 24.69.
  return (terms.DiscountRate / Dec(100) * pre_tax).round(2);
}

bool IsCardPayment(std::string_view check_number) {
  const std::string n = clip(check_number);
  if (n.size() != 4) return false;
  std::string up;
  // toupper is undefined for negative values, which a plain char above 127 can be.
  for (char c : n) up.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return up == "CARD";
}

// Argument order is precedence; NewInvoice puts the file's own account first.
std::string FirstAccount(std::initializer_list<std::string_view> accounts) {
  for (std::string_view a : accounts)
    if (!clip(a).empty()) return clip(a);
  return "";
}

std::vector<Dec> TaxShares(const Dec& tax, const Dec& total, std::span<const Dec> amounts) {
  std::vector<Dec> shares(amounts.size());
  if (tax.is_zero() || total.is_zero() || amounts.empty()) return shares;
  Dec rest = tax;
  // Three equal lines sharing a tax of 1.00 get 0.33, 0.33 and 0.34.
  for (std::size_t k = 0; k + 1 < amounts.size(); ++k) {
    shares[k] = (tax * amounts[k] / total).round(2);
    rest -= shares[k];
  }
  shares.back() = rest;
  return shares;
}

std::string LineAccountDisplay(const LineAccountParts& p) {
  auto ten = [](const std::string& s) { return clip(s).substr(0, 10); };
  std::string text;
  // A cost code wins over an equipment id; a job without a cost code does not select the job form.
  if (!clip(p.CostCode).empty())
    text = "Job   " + clip(p.JobID) + "   " + ten(p.JobName) + "     " + clip(p.CostCode) + "   " + p.CostCodeDescription;
  else if (!clip(p.EquipmentID).empty())
    text = "Equipment   " + clip(p.EquipmentID) + "   " + ten(p.EquipmentDescription) + "     " + clip(p.CostCategory) +
           "   " + p.CategoryDescription;
  else
    text = "Account   " + clip(p.Account) + "   " + p.AccountDescription;
  if (text.size() > 100) text.resize(100);
  return text;
}

}  // namespace klvap::interchange
