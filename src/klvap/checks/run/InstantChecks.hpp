#pragma once
// The single checks printed through the check print record besides the check run: the
// instant check of an invoice being entered (mode 3), the instant check of a group of
// unposted general-ledger entries (mode 2) and the alignment sample (mode 1). Each builds
// one record: CheckWork and StubLineQueue, then CheckAmountInWords and WriteCheckRecord.
// Nothing is written back to the invoice, the group or the payment files.
#include "platform/rt/types.hpp"

namespace klvap::checks {

// The invoice instant check prints the subcontract summary on its stub ("2051.1"): set
// by the layout dispatch from the caller's REPORTFILTER before the check is built.
extern bool InstantSubcontractSummary;

void BuildSampleCheck(klv::rt::Long unused_id);
void BuildGLGroupInstantCheck(klv::rt::Long group_id);
void BuildInvoiceInstantCheck(klv::rt::Long invoice_id);

// Hands the three builders to CreateAPCPrint (modes 1, 2 and 3).
void RegisterInstantCheckBuilders();

}  // namespace klvap::checks
