#pragma once
// When two invoices of one vendor carry the same number: the one rule behind the invoice
// forms' "Duplicate Invoice Warning" and the invoice import's refusals. Blanks at either end
// and letter case do not count, so " inv-7" is the posted "INV-7" (the entry's text case
// may store a number as typed, capitalised or in upper case). The look-ups go straight to
// the number through the files' folded keys on the vendor and the number
// (KeyVendorNumber: the index holds each number as InvoiceNumberKey gives it, kept by the
// engine on every write). Record buffers are kept.
#include <cstdint>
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
// case (the letters a-z; every other character as it is). Two numbers are the same number
// when their keys are equal. The same as klv::db::fold_key, which the folded keys' indexes
// hold (inline: the import's reading, built alone for fuzzing, uses it without the data
// files).
inline std::string InvoiceNumberKey(std::string_view number) {
  const std::size_t first = number.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  number = number.substr(first, number.find_last_not_of(' ') - first + 1);
  std::string key(number);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// The posted invoice of `vendor` with the number (the first written), leaving out the
// invoice `other_than` (0: none left out). None when there is none.
std::optional<klvdata::APINV_Record> PostedInvoiceNumbered(klv::rt::ULong vendor, std::string_view number,
                                                           klv::rt::Long other_than = 0);

// An invoice of an unposted batch of `vendor` with the number, other than the invoice
// `other_than` (the one being entered). None when there is none.
std::optional<klvdata::APINVB_Record> UnpostedInvoiceNumbered(klv::rt::ULong vendor, std::string_view number,
                                                              klv::rt::ULong other_than);

// What one look for an invoice's number among the vendor's other invoices saw: the ids of
// those holding it then, posted and unposted. A save looks again and asks about one the
// look did not see (written at another station since); a look of another vendor, number or
// invoice sees nothing, and the save then asks nothing.
struct DuplicateLook {
  klv::rt::ULong vendor = 0;
  std::string key;
  klv::rt::ULong invoice = 0;
  std::set<klv::rt::Long> posted;
  std::set<klv::rt::ULong> unposted;
};
DuplicateLook LookForDuplicates(klv::rt::ULong vendor, std::string_view number, klv::rt::ULong invoice);

// An invoice holding the number now that `seen` did not find: a posted one first, else an
// unposted one; neither when `seen` was not a look for this vendor, number and invoice.
struct DuplicateSince {
  std::optional<klvdata::APINV_Record> posted;
  std::optional<klvdata::APINVB_Record> unposted;
  explicit operator bool() const { return posted || unposted; }
};
DuplicateSince DuplicateSinceLook(const DuplicateLook& seen, klv::rt::ULong vendor, std::string_view number,
                                  klv::rt::ULong invoice);
// The clerk kept the number knowing of `found`: the look counts it as seen.
void SeenAlso(DuplicateLook& seen, const DuplicateSince& found);

// All the numbers of one vendor by InvoiceNumberKey, for an import's reading that checks
// many numbers of few vendors: the posted ones, and the unposted ones with the batch of
// the first invoice holding each. (Reads the vendor's every invoice.)
struct VendorInvoiceNumbers {
  std::set<std::string, std::less<>> posted;
  std::map<std::string, std::string, std::less<>> batched;
};
VendorInvoiceNumbers InvoiceNumbersOf(klv::rt::ULong vendor);

// Many numbers looked for at once through the folded keys (a few statements for all of
// them): for each (vendor, InvoiceNumberKey) asked, whether an unposted invoice holds it
// (with the batch of the first that does) or else a posted one. Numbers taken by neither
// are left out of the answer.
struct NumberTaken {
  std::optional<std::string> batch;  // an unposted invoice's batch; none: a posted invoice
};
using VendorNumber = std::pair<std::uint32_t, std::string>;
std::map<VendorNumber, NumberTaken> NumbersTaken(const std::set<VendorNumber>& numbers);

}  // namespace klvap::invoices
