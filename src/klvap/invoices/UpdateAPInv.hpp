#pragma once
#include <string>

#include "klvdata/company.hpp"
// The trade invoice form: one unposted trade invoice of a batch added, changed, viewed or
// deleted. The caller sets GLOBALREQUEST and leaves the batch in APBATCH and, for all but an
// insert, the invoice in APINVB; the answer is in GLOBALRESPONSE.

namespace klvap {

void UpdateAPInv();

namespace invoices {
// The copies of the unposted invoice and line files refreshed after each OK of an invoice
// form ("APInvBBak" and "APDetBBak", klv::db::copy_table): tables of the company database,
// apart from the batch browse's dated backups of the same files, which they never push
// out. Both copies are of one moment. Answers an empty text when they are made, else the
// text that tells why not (the invoice forms show it or not, as each says).
inline constexpr const char* InvoiceCopyName = klvdata::UnpostedInvoicesCopy;
inline constexpr const char* LineCopyName = klvdata::UnpostedLinesCopy;
std::string CopyUnpostedInvoiceFiles();
}  // namespace invoices

}  // namespace klvap
