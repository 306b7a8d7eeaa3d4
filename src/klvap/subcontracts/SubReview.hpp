#pragma once
// The subcontract status review: the browse "Subcontract Status Review" of every job's
// subcontract cost rows (a project manager's or superintendent's own jobs by default),
// the read-only review form of one cost row, and the figures the form shows: the
// contract, pending change orders, billings, retention, back charges and the posted
// invoices that touch the cost row.
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

// Exported: the browse (GLOBALREQUEST in, GLOBALRESPONSE out).
void BrowseAPSubRev();
// Exported: the review form of the cost row in the JCCOST buffer (GLOBALREQUEST
// ChangeRecord or ViewRecord; insert and delete are refused). OK writes nothing.
void UpdateAPSubRev();

namespace subcontracts {

using ReviewAmount = klv::rt::Decimal<15, 2>;

// One row of the review form's invoice list.
struct ReviewInvoice {
  klv::rt::Long LDQRecord = 0;
  klv::rt::Text<20> LDQInvoice{};
  klv::rt::Long LDQDate = 0;
  ReviewAmount LDQQuantity{};  // never filled
  ReviewAmount LDQGross{};
  ReviewAmount LDQRetention{};
  ReviewAmount LDQBackcharge{};
  ReviewAmount LDQNet{};
  ReviewAmount LDQPayments{};
  ReviewAmount LDQRetRec{};
  KLV_QUEUE_FIELDS(&ReviewInvoice::LDQRecord, &ReviewInvoice::LDQInvoice, &ReviewInvoice::LDQDate,
                   &ReviewInvoice::LDQQuantity, &ReviewInvoice::LDQGross, &ReviewInvoice::LDQRetention,
                   &ReviewInvoice::LDQBackcharge, &ReviewInvoice::LDQNet, &ReviewInvoice::LDQPayments,
                   &ReviewInvoice::LDQRetRec)
};

// What the review form shows of one cost row.
struct ReviewFigures {
  klv::rt::Text<35> VendorName{};
  ReviewAmount PendingChangeOrders{};
  ReviewAmount WithheldRet{}, BilledRet{}, RemainingRet{};
  ReviewAmount GrossBilled{}, GrossRemaining{};
  ReviewAmount GTUnpaid{}, GTScheduled{}, GTPaid{}, GTTotal{};
  ReviewAmount UnpaidRetention{}, ScheduledRetention{}, PaidRetention{}, TotalRetention{};
  ReviewAmount Backcharges{};
  ReviewAmount UnpaidNet{}, ScheduledNet{}, PaidNet{}, TotalNet{};
  ReviewAmount UnpaidRet{}, ScheduledRet{}, PaidRet{}, TotalRet{};
  std::vector<ReviewInvoice> Invoices;  // by invoice id
};

// The figures of the cost row in the JCCOST buffer, from its posted invoices (by their
// headers), its distribution lines with their payment shares and its change-order lines.
// The buffers of the files read are left as they were.
ReviewFigures ReviewFiguresOf();

// "n Records", or "1 Record".
std::string ReviewCountText(std::size_t count);

// The browse's order (1 project manager, 2 superintendent, 3 both, 4 all) for the check
// box, the employee code ("*12*" or blank) and the employee's two flags.
int ReviewOrder(bool filterByManager, const std::string& empCode, bool projectManager, bool superintendent);

}  // namespace subcontracts

}  // namespace klvap
