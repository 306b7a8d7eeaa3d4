#pragma once
// The invoice import's rules for what a file leaves out, as the batch writing applies them:
// due and discount dates from the vendor's terms, the discount from its rate, the prepaid
// and card payment's account, each line's share of the invoice tax, and the account text a
// line shows. They read no file: the writing hands in what it read.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::interchange {

// The vendor's terms (APV:DueType, DueDays, DueCutoff, DiscountType, DiscountDays,
// DiscountCutoff, DiscountRate).
struct VendorTerms {
  std::string DueType;        // "N": days after the invoice date; else a day of a month
  long DueDays = 0;
  long DueCutoff = 0;
  std::string DiscountType;   // "N": days after the invoice date; else a day of a month
  long DiscountDays = 0;
  long DiscountCutoff = 0;
  klv::rt::Dec DiscountRate;  // percent
};

// The due date of an invoice dated `invoice_date` by the vendor's terms. Days past the end of
// a month run into the next, as the date function carries them.
klv::rt::Date TermsDueDate(klv::rt::Date invoice_date, const VendorTerms& terms);
// The date the terms' discount expires.
klv::rt::Date TermsDiscountDate(klv::rt::Date invoice_date, const VendorTerms& terms);
// The terms' discount of a pre-tax amount, to the cent.
klv::rt::Dec TermsDiscount(const klv::rt::Dec& pre_tax, const VendorTerms& terms);

// A check number that reads "CARD" in any case: a card payment.
bool IsCardPayment(std::string_view check_number);
// The first of the accounts that is not blank ("" when all are).
std::string FirstAccount(std::initializer_list<std::string_view> accounts);

// Each line's share of the invoice's tax: tax times the line's amount over the invoice
// total, to the cent, the last line taking what remains, so the shares add up to the tax.
// All zero when the tax or the total is zero.
std::vector<klv::rt::Dec> TaxShares(const klv::rt::Dec& tax, const klv::rt::Dec& total,
                                    std::span<const klv::rt::Dec> amounts);

// The account text of a line (APDB:AccountDisplay, 100 characters): the job form when a
// cost code is given, else the equipment form when an equipment id is, else the account
// form. Names are cut to 10 characters; a missing record gives blank names.
struct LineAccountParts {
  std::string JobID, JobName, CostCode, CostCodeDescription;
  std::string EquipmentID, EquipmentDescription, CostCategory, CategoryDescription;
  std::string Account, AccountDescription;
};
std::string LineAccountDisplay(const LineAccountParts& parts);

}  // namespace klvap::interchange
