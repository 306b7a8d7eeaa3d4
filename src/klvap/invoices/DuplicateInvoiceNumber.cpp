// The same vendor invoice number, posted or in an unposted batch, found by one comparison
// for the invoice forms and the invoice import.
#include "klvap/invoices/DuplicateInvoiceNumber.hpp"

#include "platform/db/key_range.hpp"
#include "platform/rt/text.hpp"

namespace klvap::invoices {

using namespace klvdata;

// The keys hold the numbers as stored, in their letter case: the vendor's whole range is
// read and each number compared by its key.
std::optional<APINV_Record> PostedInvoiceNumbered(klv::rt::ULong vendor, std::string_view number,
                                                  klv::rt::Long other_than) {
  const std::string key = InvoiceNumberKey(number);
  if (key.empty()) return std::nullopt;
  for (auto& a : klv::db::rows(APINV, APINV.KeyVendorInvoiceNo, static_cast<klv::rt::Long>(vendor)))
    if ((other_than == 0 || a.InvoiceID != other_than) && InvoiceNumberKey(a.InvoiceNo.view()) == key) return a;
  return std::nullopt;
}

std::optional<APINVB_Record> UnpostedInvoiceNumbered(klv::rt::ULong vendor, std::string_view number,
                                                     klv::rt::ULong other_than) {
  const std::string key = InvoiceNumberKey(number);
  if (key.empty()) return std::nullopt;
  for (auto& b : klv::db::rows(APIBALIAS, APIBALIAS.KeyVendorID, vendor))
    if (b.InvoiceID != other_than && InvoiceNumberKey(b.InvoiceNo.view()) == key) return b;
  return std::nullopt;
}

VendorInvoiceNumbers InvoiceNumbersOf(klv::rt::ULong vendor) {
  VendorInvoiceNumbers n;
  // The batches first: an invoice another station posts between the two reads leaves its
  // batch and reaches the posted invoices in one commit, so it is found in one or the other.
  for (const auto& b : klv::db::rows(APIBALIAS, APIBALIAS.KeyVendorID, vendor))
    n.batched.emplace(InvoiceNumberKey(b.InvoiceNo.view()), klv::rt::clip(b.BatchNo.view()));
  for (const auto& a : klv::db::rows(APINV, APINV.KeyVendorInvoiceNo, static_cast<klv::rt::Long>(vendor)))
    n.posted.insert(InvoiceNumberKey(a.InvoiceNo.view()));
  return n;
}

}  // namespace klvap::invoices
