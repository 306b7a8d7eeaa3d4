#pragma once
// The invoice void module: the values "Voiding Options" keeps for the life of the library,
// and the rules the invoice void pick list and its posting share.
#include <string>
#include <vector>

#include "klvdata/files/APINV.hpp"
#include "platform/rt/types.hpp"

namespace klvap::checks::invoice_voids {

// The batch that receives unposted copies of the voided invoices; set on every opening of
// "Voiding Options" to the first batch of APBATCH in file order (0 when there is none).
extern klv::rt::UShort APBatchID;
// "Place an unposted copy of the invoice(s) in a current A/P Invoice Batch"; keeps the
// last choice.
extern klv::rt::Byte PlaceCopyInBatch;
// Cleared by the caller before "Voiding Options" opens; 1 after "Proceed".
extern klv::rt::Byte ProceedFlag;

// Whether the invoice has nothing paid, pending or billed against it: payments, pending
// payments, retention billings applied and retention to be posted all 0.
bool Untouched(const klvdata::APINV_Record& invoice);

// Why the invoice cannot be tagged for voiding: the message text with one bullet line per
// amount that stands in the way (payments, pending payments, retention billings applied,
// retention payments to be posted, in that order), under the singular or plural heading;
// empty when nothing does.
std::string TagRefusal(const klvdata::APINV_Record& invoice);

// "!" when the posting period (API:FPPosted) of at least one of the invoices exists in
// GLFISCAL and is not open; blank otherwise. Invoices not on file and periods not on file
// do not count. The scan ends at the first such invoice.
std::string ClosedPeriodFlag(const std::vector<klv::rt::Long>& invoice_ids);

}  // namespace klvap::checks::invoice_voids
