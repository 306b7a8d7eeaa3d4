#pragma once
// The trade invoice form: one unposted trade invoice of a batch added, changed, viewed or
// deleted. The caller sets GLOBALREQUEST and leaves the batch in APBATCH and, for all but an
// insert, the invoice in APINVB; the answer is in GLOBALRESPONSE.

namespace klvap {

void UpdateAPInv();

namespace invoices {
// The copies of the unposted invoice and line files refreshed after each OK of an invoice
// form ("APInvBBak" and "APDetBBak", klv::db::copy_table): tables of the company database,
// apart from the batch browse's dated backups of the same files, which they never push
// out. A copy that cannot be made is not reported.
inline constexpr const char* InvoiceCopyName = "APInvBBak";
inline constexpr const char* LineCopyName = "APDetBBak";
void CopyUnpostedInvoiceFiles();
}  // namespace invoices

}  // namespace klvap
