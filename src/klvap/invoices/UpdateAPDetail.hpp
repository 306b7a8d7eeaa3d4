#pragma once
// The distribution line form "Invoice Line Item Detail": one line (APDETB) of the unposted
// trade invoice in APINVB added, changed or viewed. The caller sets GLOBALREQUEST; the
// answer is in GLOBALRESPONSE. The line form raises the invoice form's deferred-work flags
// (InvoiceModule.hpp) for the form to act on when it closes.

namespace klvap {

void UpdateAPDetail();

}  // namespace klvap
