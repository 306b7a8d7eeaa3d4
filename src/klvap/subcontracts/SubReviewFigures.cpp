// The review form's figures of one subcontract cost row: the summary by the headers of its
// subcontract and retention payment invoices, the invoice list with the distribution
// lines on the cost row and their payment shares, and the pending change orders.
#include <algorithm>
#include <string>

#include "klvap/subcontracts/SubReview.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/browse.hpp"
#include "platform/db/key_range.hpp"

namespace klvap::subcontracts {

namespace {

using namespace klvdata;
using klv::rt::Dec;

void add(ReviewAmount& to, const Dec& amount) { to = to.dec() + amount; }

// A list row from the invoice in the APINV buffer: its number, date and header amounts.
ReviewInvoice row_of_invoice() {
  ReviewInvoice r;
  r.LDQRecord = API.InvoiceID;
  r.LDQInvoice = API.InvoiceNo.str();
  r.LDQDate = API.InvoiceDate;
  const Dec backcharge = API.BackCharged.dec() + API.WCSurchargeAmount.dec();
  r.LDQGross = API.ApprovedAmount.dec() + backcharge;
  r.LDQRetention = API.Retention;
  r.LDQBackcharge = backcharge;
  r.LDQRetRec = API.RetentionBillingsApplied;
  return r;
}

}  // namespace

ReviewFigures ReviewFiguresOf() {
  const klv::abc::BufferGuard keepInvoice(API);
  const klv::abc::BufferGuard keepLine(APD);
  const klv::abc::BufferGuard keepVendor(APV);
  const klv::abc::BufferGuard keepChangeOrder(JCCOH);
  ReviewFigures f;
  const std::string job = JCC.JobID.str(), code = JCC.EntryMask.str();

  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(JCC.VendorNo);
  if (JCC.VendorNo != 0 && APVENDOR.get(APVENDOR.KeyVendorID) == 0)
    f.VendorName = APV.VendorName.str();
  else
    f.VendorName = "Not yet assigned";

  // The cost row's invoices by their headers; trade invoices count by their lines below.
  for (const auto& inv : klv::db::rows(APINV, APINV.KeyJobCostCode, job, code)) {
    API = inv;
    const std::string type = API.Type.str();
    if (type == "T") continue;
    const Dec approved = API.ApprovedAmount.dec(), retention = API.Retention.dec(),
              applied = API.RetentionBillingsApplied.dec(), payments = API.Payments.dec(),
              pending = API.PendingPayments.dec();
    if (type == "S") {
      const Dec backcharge = API.BackCharged.dec() + API.WCSurchargeAmount.dec();
      add(f.UnpaidNet, approved - retention - payments - pending);
      add(f.UnpaidRetention, retention - applied);
      add(f.ScheduledRetention, API.RetentionToBePosted.dec());
      add(f.PaidRetention, applied);
      add(f.TotalRetention, retention);
      add(f.ScheduledNet, pending);
      add(f.PaidNet, payments);
      add(f.TotalNet, approved - retention);
      add(f.WithheldRet, retention);
      add(f.BilledRet, applied);
      add(f.RemainingRet, retention - applied);
      add(f.GrossBilled, approved + backcharge);
      add(f.Backcharges, backcharge);
    } else if (type == "R") {
      add(f.UnpaidRet, approved - payments - pending);
      add(f.ScheduledRet, pending);
      add(f.PaidRet, payments);
      add(f.TotalRet, approved);
    }
    ReviewInvoice r = row_of_invoice();
    r.LDQNet = API.ApprovedAmount;
    r.LDQPayments = API.Payments;
    f.Invoices.push_back(r);
  }

  // The distribution lines on the cost row: their amounts and payment shares on the row
  // of their invoice (a new row for an invoice not listed yet; no summary figure).
  for (const auto& line : klv::db::rows(APDETAIL, APDETAIL.KeyJobCodeType, job, code)) {
    auto at = std::find_if(f.Invoices.begin(), f.Invoices.end(),
                           [&](const ReviewInvoice& r) { return r.LDQRecord == line.InvoiceID; });
    if (at == f.Invoices.end()) {
      APINV.clear();
      API.InvoiceID = line.InvoiceID;
      ReviewInvoice r;
      if (APINV.get(APINV.KeyInvoiceID) == 0) {
        r = row_of_invoice();
      } else {
        r.LDQRecord = line.InvoiceID;  // an invoice not on file: its header columns stay blank
      }
      f.Invoices.push_back(r);
      at = std::prev(f.Invoices.end());
    }
    add(at->LDQNet, line.Amount.dec());
    for (const auto& share : klv::db::rows(APDETPMT, APDETPMT.KeyDetailID, line.DetailID))
      add(at->LDQPayments, share.AmountPaid.dec());
  }

  // Change orders still pending.
  for (const auto& co : klv::db::rows(JCCOD_FILE, JCCOD_FILE.KeyJobCostCode, job, code)) {
    JCCOH_FILE.clear();
    JCCOH.COID = co.COID;
    if (JCCOH_FILE.get(JCCOH_FILE.KeyCOID) == 0 && klv::rt::clip(JCCOH.Status.str()) == "Pending")
      add(f.PendingChangeOrders, co.BudgetRevisionAmt.dec());
  }

  f.GrossRemaining = JCC.CurrentBudget.dec() - f.GrossBilled.dec();
  f.GTUnpaid = f.UnpaidNet.dec() + f.UnpaidRetention.dec() + f.Backcharges.dec();
  f.GTScheduled = f.ScheduledNet.dec() + f.ScheduledRetention.dec();
  f.GTPaid = f.PaidNet.dec() + f.PaidRetention.dec();
  f.GTTotal = f.TotalNet.dec() + f.TotalRetention.dec() + f.Backcharges.dec();
  std::stable_sort(f.Invoices.begin(), f.Invoices.end(),
                   [](const ReviewInvoice& a, const ReviewInvoice& b) { return a.LDQRecord < b.LDQRecord; });
  return f;
}

std::string ReviewCountText(std::size_t count) {
  return klv::abc::RecordCountText(static_cast<std::int64_t>(count), "@n_10");
}

int ReviewOrder(bool filterByManager, const std::string& empCode, bool projectManager, bool superintendent) {
  if (!filterByManager || empCode.find_first_not_of(' ') == std::string::npos) return 4;
  if (projectManager && !superintendent) return 1;
  if (superintendent && !projectManager) return 2;
  if (projectManager && superintendent) return 3;
  return 4;
}

}  // namespace klvap::subcontracts
