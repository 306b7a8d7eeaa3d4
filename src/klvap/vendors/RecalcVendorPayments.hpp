#pragma once
// The payment history of vendors rebuilt from what was actually paid: posted invoice
// payments (APINVPMT) and the general journal's instant checks (GLTRANS).
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

// What one vendor was paid, by calendar year: instant checks (credit lines add, others
// subtract) and posted payments (amount paid plus retention paid) of invoices with
// payments. Reads through the thread's buffers of GLTRANS, APINV and APINVPMT.
std::map<int, klv::rt::Dec> VendorPaymentsByYear(klv::rt::ULong vendorId);

// The same figures for many vendors at once, added into `years` by vendor and year: the
// instant checks of every vendor id (0 for a line without one), and the posted payments of
// the invoices with payments, each under its invoice's vendor when that vendor is one of
// `invoiceVendors`. One pass over the journal's general-journal lines and one over the
// posted payments joined to their invoices, so its memory is that of the vendor-years,
// whatever the number of invoices. 0, or the read error.
int PaymentsByVendorYear(std::map<std::pair<klv::rt::ULong, int>, klv::rt::Dec>& years,
                         const std::set<klv::rt::ULong>& invoiceVendors);

// The vendor form's "Recalculate Amount Paid" for the vendor in the APV buffer: asks
// first; rebuilds the vendor's APHIST rows of every year and APV:PaidThisYear and
// APV:PaidLastYear; writes only those two totals to the stored vendor row (the form's
// other edits stay unsaved in the buffer); calls `reloadHistory` to refresh the form's
// history list; ends with "Figures have been recalculated.". For a vendor whose 1099 box
// amounts are divided by hand (APV:Print1099Box 99) the box amounts of the years that
// keep a history row are kept. Needs USR:MayChangeVendors; refused in view mode
// (`viewOnly`). In its transaction it takes the lock of the vendor's history rows before it
// reads the books (klvmisc/write_locks.hpp); one not had is told and nothing is written.
void RecalcVendorPayments(const std::function<void()>& reloadHistory = {}, bool viewOnly = false);

// The vendor list's refresh at open: APV:PaidThisYear of every vendor made equal to its
// APHIST amount of the current year (the first such row in record order; 0 when there is
// none). One set update in a short transaction that writes only the vendors whose figure
// differs. The APV buffer is left on the vendor it held (read again), or as it was when it
// held none.
void RefreshPaidThisYear();

// The vendor browse's "Recalculate Balances" over all vendors, without the questions and
// messages (the browse asks before and tells after): for each vendor in file order
// APV:CurrentBalance = currentBalance(vendor id), APV:PaidThisYear and the APHIST row of
// the current year rebuilt from this year's payments, the vendor written; `progress` gets
// the bar's whole percentage each time it grows. One transaction over APVENDOR and APHIST
// (5 seconds) when it can be had, which first takes the lock of every vendor's history rows
// (one not had is told, nothing written, false). The caller checks the user's right to
// change vendors.
// `currentBalance` answers 0 with the balance, or the error of a read that failed: the
// recalculation then stops, tells the error (" Reading APInv") and keeps nothing of what
// it wrote when it had its transaction (a read error is never written as a balance);
// false then.
bool RecalcAllVendorBalances(const std::function<int(klv::rt::ULong, klv::rt::Decimal<15, 2>&)>& currentBalance,
                             const std::function<void(int)>& progress = {});

}  // namespace klvap
