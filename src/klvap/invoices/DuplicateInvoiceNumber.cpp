// The same vendor invoice number, posted or in an unposted batch, found by one comparison
// for the invoice forms and the invoice import.
#include "klvap/invoices/DuplicateInvoiceNumber.hpp"

#include <vector>

#include "platform/db/key_range.hpp"
#include "platform/rt/text.hpp"

namespace klvap::invoices {

using namespace klvdata;

namespace {

// The first row with the key values `fill` puts into a cleared record (one statement), the
// thread's buffer of the file kept as it was.
template <class R, class Fill>
std::optional<R> First(klv::db::FileOf<R>& file, klv::db::Key& key, Fill fill) {
  const R kept = file.record();
  file.clear();
  fill(file.record());
  std::optional<R> found;
  if (file.get(key) == 0) found = file.record();
  file.record() = kept;
  return found;
}

}  // namespace

// The key range of the vendor and the number's key: the invoices with that number, by the
// rule, in the order they were written.
std::optional<APINV_Record> PostedInvoiceNumbered(klv::rt::ULong vendor, std::string_view number,
                                                  klv::rt::Long other_than) {
  const std::string key = InvoiceNumberKey(number);
  if (key.empty()) return std::nullopt;
  if (auto first = First(APINV, APINV.KeyVendorNumber, [&](APINV_Record& r) {
        r.VendorID = static_cast<klv::rt::Long>(vendor);
        r.InvoiceNo = key;
      });
      !first || other_than == 0 || first->InvoiceID != other_than)
    return first;
  for (auto& a : klv::db::rows(APINV, APINV.KeyVendorNumber, static_cast<klv::rt::Long>(vendor), key))
    if (other_than == 0 || a.InvoiceID != other_than) return a;
  return std::nullopt;
}

std::optional<APINVB_Record> UnpostedInvoiceNumbered(klv::rt::ULong vendor, std::string_view number,
                                                     klv::rt::ULong other_than) {
  const std::string key = InvoiceNumberKey(number);
  if (key.empty()) return std::nullopt;
  if (auto first = First(APIBALIAS, APIBALIAS.KeyVendorNumber, [&](APINVB_Record& r) {
        r.VendorID = vendor;
        r.InvoiceNo = key;
      });
      !first || first->InvoiceID != other_than)
    return first;
  for (auto& b : klv::db::rows(APIBALIAS, APIBALIAS.KeyVendorNumber, vendor, key))
    if (b.InvoiceID != other_than) return b;
  return std::nullopt;
}

DuplicateLook LookForDuplicates(klv::rt::ULong vendor, std::string_view number, klv::rt::ULong invoice) {
  DuplicateLook look;
  look.vendor = vendor;
  look.key = InvoiceNumberKey(number);
  look.invoice = invoice;
  if (look.key.empty()) return look;
  // The batches first, as InvoiceNumbersOf: one posted between the reads is seen in one.
  for (const auto& b : klv::db::rows(APIBALIAS, APIBALIAS.KeyVendorNumber, vendor, look.key))
    if (b.InvoiceID != invoice) look.unposted.insert(b.InvoiceID);
  for (const auto& a : klv::db::rows(APINV, APINV.KeyVendorNumber, static_cast<klv::rt::Long>(vendor), look.key))
    look.posted.insert(a.InvoiceID);
  return look;
}

DuplicateSince DuplicateSinceLook(const DuplicateLook& seen, klv::rt::ULong vendor, std::string_view number,
                                  klv::rt::ULong invoice) {
  DuplicateSince found;
  const std::string key = InvoiceNumberKey(number);
  if (key.empty() || seen.key != key || seen.vendor != vendor || seen.invoice != invoice) return found;
  for (auto& a : klv::db::rows(APINV, APINV.KeyVendorNumber, static_cast<klv::rt::Long>(vendor), key))
    if (!seen.posted.contains(a.InvoiceID)) {
      found.posted = a;
      return found;
    }
  for (auto& b : klv::db::rows(APIBALIAS, APIBALIAS.KeyVendorNumber, vendor, key))
    if (b.InvoiceID != invoice && !seen.unposted.contains(b.InvoiceID)) {
      found.unposted = b;
      return found;
    }
  return found;
}

void SeenAlso(DuplicateLook& seen, const DuplicateSince& found) {
  if (found.posted) seen.posted.insert(found.posted->InvoiceID);
  if (found.unposted) seen.unposted.insert(found.unposted->InvoiceID);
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

namespace {

// Which of the numbers a folded key on (vendor, number) finds; one look-up each when the
// statements for all of them fail.
template <class R>
std::vector<bool> OnFile(klv::db::FileOf<R>& file, klv::db::Key& key, const std::vector<VendorNumber>& numbers) {
  std::vector<std::vector<klv::rt::Value>> values;
  values.reserve(numbers.size());
  for (const auto& [vendor, number] : numbers) values.push_back({klv::rt::Value(vendor), klv::rt::Value(number)});
  std::vector<bool> found;
  if (klv::db::keys_on_file(file, key, values, found) == 0) return found;
  found.assign(numbers.size(), false);
  for (std::size_t i = 0; i < numbers.size(); ++i)
    found[i] = !klv::db::rows(file, key, numbers[i].first, numbers[i].second).empty();
  return found;
}

}  // namespace

std::map<VendorNumber, NumberTaken> NumbersTaken(const std::set<VendorNumber>& numbers) {
  std::map<VendorNumber, NumberTaken> taken;
  std::vector<VendorNumber> asked;
  for (const auto& n : numbers)
    if (!n.second.empty()) asked.push_back(n);
  if (asked.empty()) return taken;
  // The batches first, as in InvoiceNumbersOf.
  const std::vector<bool> batched = OnFile(APIBALIAS, APIBALIAS.KeyVendorNumber, asked);
  std::vector<VendorNumber> rest;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    if (!batched[i]) {
      rest.push_back(asked[i]);
      continue;
    }
    if (const auto b = UnpostedInvoiceNumbered(asked[i].first, asked[i].second, 0))
      taken[asked[i]].batch = klv::rt::clip(b->BatchNo.view());
    else
      rest.push_back(asked[i]);  // posted meanwhile
  }
  const std::vector<bool> posted = OnFile(APINV, APINV.KeyVendorNumber, rest);
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (posted[i]) taken.emplace(rest[i], NumberTaken{});
  return taken;
}

}  // namespace klvap::invoices
