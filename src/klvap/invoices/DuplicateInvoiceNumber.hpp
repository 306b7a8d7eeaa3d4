#pragma once
// When two invoices of one vendor carry the same number: the one rule behind the invoice
// forms' "Duplicate Invoice Warning" and the invoice import's refusals. Blanks at either end
// and letter case do not count, so " inv-7" is the posted "INV-7" (the entry's text case
// may store a number as typed, capitalised or in upper case). The look-ups read the
// vendor's own invoices only, by the keys that begin with the vendor: the posted ones by
// API:KeyVendorInvoiceNo, the unposted ones by APIB:KeyVendorID. Record buffers are kept.
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "platform/rt/types.hpp"

namespace klvap::invoices {

// An invoice number as duplicates are found: without its blanks at either end, in upper
// case. Two numbers are the same number when their keys are equal. (Inline: the import's
// reading, built alone for fuzzing, uses it without the data files.)
inline std::string InvoiceNumberKey(std::string_view number) {
  const std::size_t first = number.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  number = number.substr(first, number.find_last_not_of(' ') - first + 1);
  std::string key(number);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// The posted invoice of `vendor` with the number (the first in key order), leaving out the
// invoice `other_than` (0: none left out). None when there is none.
std::optional<klvdata::APINV_Record> PostedInvoiceNumbered(klv::rt::ULong vendor, std::string_view number,
                                                           klv::rt::Long other_than = 0);

// An invoice of an unposted batch of `vendor` with the number, other than the invoice
// `other_than` (the one being entered). None when there is none.
std::optional<klvdata::APINVB_Record> UnpostedInvoiceNumbered(klv::rt::ULong vendor, std::string_view number,
                                                              klv::rt::ULong other_than);

// All the numbers of one vendor by InvoiceNumberKey, for checking many numbers at once:
// the posted ones, and the unposted ones with the batch of the first invoice holding each.
struct VendorInvoiceNumbers {
  std::set<std::string, std::less<>> posted;
  std::map<std::string, std::string, std::less<>> batched;
};
VendorInvoiceNumbers InvoiceNumbersOf(klv::rt::ULong vendor);

}  // namespace klvap::invoices
