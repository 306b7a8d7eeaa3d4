/*
 * Builds the ordered table of window openings that the tests walk, where each entry pairs a name
 * and a request value with a lambda that opens one window. Data reaches a window through shared
 * globals: a lambda or helper searches the files, leaves the found record in its buffer, often
 * sets GLOBALREQUEST, and then calls the procedure. Because buffers, queues and module flags are
 * shared, what one row leaves behind can reach a later one, so several rows clear or reset them
 * around the call. Longer setups live in helper functions, two of them here and the rest in the
 * included window headers. Missing demo records are reported through googletest, so the lambdas
 * have to run inside a test.
 */
#pragma once
// The library's window procedures, each opened on the demo company's records the way its
// caller hands them over: the one table the smoke test and the help-page test walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check_print_windows.hpp"
#include "lien_windows.hpp"
#include "po_line_windows.hpp"
#include "po_windows.hpp"
#include "window_procedures.hpp"

#include "klvap/aging/CashRequirements.hpp"
#include "klvap/aging/AgingModule.hpp"
#include "klvap/aging/ListAPAgingHistory.hpp"
#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/checks/voids/BrowseAPInvoiceVoid.hpp"
#include "klvap/checks/voids/BrowseAPVoid.hpp"
#include "klvap/checks/voids/CheckVoidModule.hpp"
#include "klvap/checks/voids/GetBatchNumber2.hpp"
#include "klvap/checks/voids/UpdateAPVoid.hpp"
#include "klvap/interchange/Export.hpp"
#include "klvap/interchange/ImportAPInv.hpp"
#include "klvap/interchange/ImportLists.hpp"
#include "klvap/interchange/ImportSourceForms.hpp"
#include "klvap/interchange/ImportPOMaster.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/aging/AgingFormats.hpp"
#include "klvap/invoices/ChangeRemitToLocation.hpp"
#include "klvap/invoices/DateChangeLimits.hpp"
#include "klvap/invoices/LookupAPBatch.hpp"
#include "klvap/invoices/UpdateAPBatch.hpp"
#include "klvap/invoices/UpdateAPDetail.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvap/invoices/SelectTradeSub.hpp"
#include "klvap/invoices/ViewVendorInfo.hpp"
#include "klvap/liens/LimitLienDelete.hpp"
#include "klvap/liens/LookupAPLien.hpp"
#include "klvap/payments/APPaySelect.hpp"
#include "klvap/payments/GetHandcheckInfo.hpp"
#include "klvap/payments/PaymentDialogs.hpp"
#include "klvap/payments/PaymentDistribution.hpp"
#include "klvap/payments/UpdateAPInvPmt.hpp"
#include "klvap/payments/UpdateAPPaySelect.hpp"
#include "klvap/payments/UpdateAPPaymentLimits.hpp"
#include "klvap/purchasing/POListingFormats.hpp"
#include "klvap/purchasing/RecalcCommitted.hpp"
#include "klvap/tax1099/Export1099Dialog.hpp"
#include "klvap/tax1099/MagneticMediaDialog.hpp"
#include "klvap/tax1099/SoftwareMakerWindow.hpp"
#include "klvap/tax1099/RecalcYTD.hpp"
#include "klvap/tax1099/Preview1099.hpp"
#include "klvap/tax1099/Print1099Setup.hpp"
#include "klvap/tax1099/UpdateAPHist.hpp"
#include "klvap/purchasing/EnterShipToAddress.hpp"
#include "klvap/purchasing/ConfirmBlankPO.hpp"
#include "klvap/purchasing/DuplicatePO.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/SearchPOMaster.hpp"
#include "klvap/purchasing/BrowsePOReconcile.hpp"
#include "klvap/purchasing/PickPOMaster.hpp"
#include "klvap/purchasing/ReconcilePODetail1.hpp"
#include "klvap/purchasing/SelectPOType.hpp"
#include "klvap/purchasing/UpdatePOReconcile.hpp"
#include "klvap/purchasing/DuplicatePODetail.hpp"
#include "klvap/purchasing/UpdatePODetailCommitment.hpp"
#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "klvap/purchasing/UpdatePOMasterCommitment.hpp"
#include "klvap/reports/GSTPST.hpp"
#include "klvap/subcontracts/FixAPDetail.hpp"
#include "klvap/subcontracts/SubReview.hpp"
#include "klvap/reports/PrintVendorListFM.hpp"
#include "klvap/reports/ProofFormats.hpp"
#include "klvap/reports/TaxReport.hpp"
#include "klvap/reports/VendorLists.hpp"
#include "klvap/aging/AsOfFormats.hpp"
#include "klvap/subcontracts/SubStatFormats.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoice.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoiceCommitment.hpp"
#include "klvap/subcontracts/UpdatePODetailAPInvoice.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/BrowseAPVendorAlias.hpp"
#include "klvap/vendors/DeactivateVendors.hpp"
#include "klvap/vendors/HoldPayment.hpp"
#include "klvap/vendors/SearchAPVendor.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvap/vendors/UpdatePRDDepVendor.hpp"
#include "klvap/vendors/UpdateRemitTo.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/designer_runtime.hpp"
#include "siblings/klvmisc/OVVIEWAPINV.hpp"
#include "siblings/klvmisc/OVVIEWPO.hpp"

namespace klv::qt::test {

namespace tax1099_windows {
// A 1099 preview on the demo's first history row of a 1099 vendor, the vendor in APV as the
// vendor form holds it.
inline void preview(void (*procedure)()) {
  // Walks the history file until one row passes both tests below; the procedure is opened at most
  // once, and the return then ends the walk with that row still in APH and its vendor in APV.
  klvdata::APHIST.set();
  while (klvdata::APHIST.next() == 0) {
    // Clearing has to come before the key is assigned, since the other order would wipe the
    // VendorID that the lookup needs. It also keeps fields of the vendor tried before from staying
    // in APV.
    klvdata::APVENDOR.clear();
    klvdata::APV.VendorID = klvdata::APH.VendorID;
    // The lookup runs first, so Print1099 is tested only on a vendor that was really read. A
    // history row whose vendor is missing, or whose vendor has Print1099 at 0, is passed over and
    // the walk goes on.
    if (klvdata::APVENDOR.get(klvdata::APVENDOR.KeyVendorID) == 0 && klvdata::APV.Print1099 != 0) {
      klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
      procedure();
      return;
    }
  }
  // Reached only when the walk ends without a match; the procedure is then not called at all, so
  // the test fails here instead of showing a preview on empty buffers.
  ADD_FAILURE() << "the demo has no history row of a 1099 vendor";
}
}  // namespace tax1099_windows

namespace aging_windows {
// The analysis view as a standard format's list run leaves it: a history row per posted
// invoice of the demo, in vendor and date order, the run's format in REPORTFILTER.
inline void analysis_view() {
  // A reference to the module's own state, not a copy: rows pushed into HDQ through m are the rows
  // the module holds when the window opens.
  auto& m = klvap::aging::Aging();
  // Drops rows from an earlier run. RECORDID below is taken from the queue's size, so leftovers
  // would also shift the numbering.
  m.HDQ.clear();
  klvdata::APLIMITS.clear();
  klvdata::APL.Report = "Posted Invoice Analysis";
  klvdata::APL.ReportFormat = "St";
  klvdata::APL.PayStatusOpen = klvdata::APL.PayStatusReady = 1;
  // LimitID is not assigned anywhere here, so it is read only after a successful add, when the
  // stored record has its number. REPORTFILTER carries that number as text, for example 42 becomes
  // "42".
  if (klvdata::APLIMITS.add() == 0) klvdata::REPORTFILTER = std::to_string(klvdata::APL.LimitID);
  // The queue is emptied and its buffer blanked before the single description line is added, so no
  // line or field from another report's limits shows up beside it.
  klvdata::RPTLIMITQ.free();
  klvdata::RPTLIMITQ.buf = {};
  klvdata::RPTLIMITQ.buf.RPTLINE = "Pay Status: Open, Ready";
  klvdata::RPTLIMITQ.add();
  klvdata::APINV.clear();
  klvdata::APINV.set(klvdata::APINV.KeyInvoiceID);
  while (klvdata::APINV.next() == 0) {
    // A fresh row for each invoice. If the vendor lookup below fails, VENDORNAME keeps its initial
    // value instead of repeating the name of the invoice before.
    klvap::aging::HistoryRow r;
    r.VENDORID = static_cast<klv::rt::ULong>(klvdata::API.VendorID);
    // The vendor is looked up by the key in its own buffer, so the invoice's vendor number must be
    // in APV before the get.
    klvdata::APV.VendorID = r.VENDORID;
    if (klvdata::APVENDOR.get(klvdata::APVENDOR.KeyVendorID) == 0) r.VENDORNAME = klv::rt::clip(klvdata::APV.VendorName.str());
    r.INVOICENO = klv::rt::clip(klvdata::API.InvoiceNo.str());
    r.JOB = klv::rt::clip(klvdata::API.JobID.str());
    r.DATE = klvdata::API.InvoiceDate;
    r.AMOUNT = klvdata::API.ApprovedAmount;
    r.RETAINAGE = klvdata::API.Retention;
    // The due date is stored as display text, while DATE above keeps the date value itself,
    // because the sort below compares DATE.
    r.DUEDISPLAY = klv::rt::format(klv::rt::Value(klvdata::API.DueDate), "@d1b");
    // Only "T" becomes "Trade"; every other type, including a blank one, is shown as "Sub".
    r.TYPE = klv::rt::clip(klvdata::API.Type.str()) == "T" ? "Trade" : "Sub";
    r.REF = static_cast<klv::rt::ULong>(klvdata::API.InvoiceID);
    // Numbered from 1 in reading order, because the size is taken before the row is pushed: the
    // first invoice gets 1, the second 2. The sort comes later, so RECORDID does not give a row's
    // place in the finished list.
    r.RECORDID = static_cast<klv::rt::ULong>(m.HDQ.size() + 1);
    m.HDQ.push_back(r);
  }
  // Vendor decides first and the date counts only within one vendor: vendor 5 dated the 20th comes
  // before vendor 7 dated the 3rd. Rows with the same vendor and date keep the invoice order in
  // which they were read, because the sort is stable.
  std::stable_sort(m.HDQ.begin(), m.HDQ.end(), [](const auto& a, const auto& b) {
    return a.VENDORID != b.VENDORID ? a.VENDORID < b.VENDORID : a.DATE < b.DATE;
  });
  m.ListOnly = 1;
  // Opened last, since the rows, the limits record and the description line are all handed over
  // through shared state rather than as arguments.
  klvap::ListAPAgingHistory();
}
}  // namespace aging_windows

// Every window procedure of the library, in the order the tests open them. The company is
// the test's open demo company (DemoDesk); a procedure that needs records in its buffers
// finds them first and fails the test when the demo has none.
inline std::vector<WindowProcedure> library_window_procedures() {
  // The names are not unique: UpdateAPVendor appears twice, once to view and once to change, so a
  // name alone does not identify a row. The second member is the row's request; where a lambda
  // also sets GLOBALREQUEST, it sets the same value, and both need changing together.
  return {
      {"BrowseAPVendor", 0, [] { klvap::BrowseAPVendor(); }},
      {"BrowseAPVendorAlias", klvdata::SelectRecord, [] { klvap::BrowseAPVendorAlias(); }},
      {"SearchAPVendor", 0, [] { klvap::SearchAPVendor(); }},
      {"DeactivateVendors", 0, [] { klvap::DeactivateVendors(); }},
      {"BrowseAPProofLimits", 0, [] { klvap::BrowseAPProofLimits(); }},
      {"ListAPAgingHistory", 0, [] { aging_windows::analysis_view(); }},
      {"UpdateAPProofLimits", klvdata::InsertRecord, [] { klvap::UpdateAPProofLimits(); }},
      {"BrowseGSTPSTLimits", 0, [] { klvap::BrowseGSTPSTLimits(); }},
      {"BrowseAPTaxReportLimits", 0, [] { klvap::BrowseAPTaxReportLimits(); }},
      {"UpdateAPTaxReportLimits", klvdata::InsertRecord, [] { klvap::UpdateAPTaxReportLimits(); }},
      {"BrowseAPVendorListLimits", 0, [] { klvap::BrowseAPVendorListLimits(); }},
      {"UpdateAPVendorListLimits", klvdata::InsertRecord, [] { klvap::UpdateAPVendorListLimits(); }},
      {"UpdateGSTPSTLimits", klvdata::InsertRecord, [] { klvap::UpdateGSTPSTLimits(); }},
      {"BrowseAPSubLimits", 0, [] { klvap::BrowseAPSubLimits(); }},
      {"UpdateAPSubLimits", klvdata::InsertRecord, [] { klvap::UpdateAPSubLimits(); }},
      {"BrowseAPSubRev", 0, [] { klvap::BrowseAPSubRev(); }},
      {"UpdateAPSubRev", klvdata::ChangeRecord,
       [] {
         // The demo's first subcontract cost row with posted invoices, as the review browse
         // hands it over.
         klvdata::JCCOST.clear();
         // Starts at the beginning of the key, so the row chosen is the first match in key order
         // and not in the order the records were added.
         klvdata::JCCOST.set(klvdata::JCCOST.KeyJobCodeType);
         while (klvdata::JCCOST.next() == 0) {
           if (klvdata::JCC.CostType.str() != "S") continue;
           // Kept as a copy because JCC is a shared buffer and other files are read before the
           // window opens. The copy also supplies the job and cost code for the comparison below.
           const klvdata::JCCOST_Record row = klvdata::JCC;
           klvdata::APINV.clear();
           klvdata::API.JobID = row.JobID;
           klvdata::API.CostCode = row.EntryMask;
           // The two-argument set starts at the job and cost code just placed in API, but it does
           // not stop at their end. The next read may return an invoice of another job or code, so
           // both fields are compared again. They are compared clipped, so trailing blanks do not
           // cause a mismatch.
           const bool billed = klvdata::APINV.set(klvdata::APINV.KeyJobCostCode, klvdata::APINV.KeyJobCostCode) == 0 &&
                               klvdata::APINV.next() == 0 && klvdata::API.JobID.clipped() == row.JobID.clipped() &&
                               klvdata::API.CostCode.clipped() == row.EntryMask.clipped();
           // Put back before the billed test, so JCC holds the chosen cost row both when the
           // window opens and when the walk goes on to the next one.
           klvdata::JCC = row;
           if (!billed) continue;
           klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
           klvap::UpdateAPSubRev();
           return;
         }
         // The return above leaves the lambda once a window has opened, so this is reached only if
         // no cost row of type "S" had a matching posted invoice.
         ADD_FAILURE() << "the demo has no billed subcontract";
       }},
      {"FixAPDetail", 0, [] { klvap::FixAPDetail(); }},
      {"BrowseAPAgingLimits", 0, [] { klvap::BrowseAPAgingLimits(); }},
      {"UpdateAPAgingLimits", klvdata::InsertRecord, [] { klvap::UpdateAPAgingLimits(); }},
      {"BrowseAPTemp", 0, [] { klvap::BrowseAPTemp(); }},
      {"BrowseAPAsOfLimits", 0, [] { klvap::BrowseAPAsOfLimits(); }},
      {"UpdateAPAsOfLimits", klvdata::InsertRecord, [] { klvap::UpdateAPAsOfLimits(); }},
      {"UpdateAPPaymentLimits", 0, [] { klvap::UpdateAPPaymentLimits(); }},
      {"APPaySelect", 0, [] { klvap::APPaySelect(); }},
      {"UpdateAPPaySelect", klvdata::ChangeRecord,
       [] {
         // The first open posted invoice, as the payment selection hands it over.
         klvdata::APINV.clear();
         klvdata::APINV.set(klvdata::APINV.KeyInvoiceID);
         // The loop has no body because reading is its whole work: it ends as soon as an invoice
         // with flag "O" is in API. If the first two invoices have other flags and the third has
         // "O", it stops after three reads with the third still in the buffer.
         while (klvdata::APINV.next() == 0 && klv::rt::clip(klvdata::API.PayStatusFlag) != "O") {
         }
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdateAPPaySelect();
       }},
      {"UpdateAPInvPmt", klvdata::InsertRecord,
       [] {
         klvdata::APINV.clear();
         klvdata::APINV.set(klvdata::APINV.KeyInvoiceID);
         while (klvdata::APINV.next() == 0 && klv::rt::clip(klvdata::API.PayStatusFlag) != "O") {
         }
         // The request is an insert although API holds an existing invoice: the invoice found
         // above is what the window is opened on, and the request agrees with the row's second
         // member.
         klvdata::GLOBALREQUEST = klvdata::InsertRecord;
         klvap::UpdateAPInvPmt();
       }},
      {"UpdatePaymentDistribution", klvdata::ChangeRecord,
       [] {
         // The first line of the first open posted invoice, as the pending payment form's
         // "Pay Highlighted Item" hands it over.
         klvdata::APINV.clear();
         klvdata::APINV.set(klvdata::APINV.KeyInvoiceID);
         while (klvdata::APINV.next() == 0 && klv::rt::clip(klvdata::API.PayStatusFlag) != "O") {
         }
         klvdata::APDETAIL.clear();
         // Given after the clear, as the starting value for the keyed set below. It ties the line
         // search to the invoice that the loop above left in API.
         klvdata::APD.InvoiceID = klvdata::API.InvoiceID;
         // The three tests run in order and stop at the first that fails: the position must be
         // set, a line must be read, and that line must belong to this invoice. The last test is
         // needed because reading on from an invoice without lines gives the line of a later
         // invoice.
         if (klvdata::APDETAIL.set(klvdata::APDETAIL.KeyInvoiceID, klvdata::APDETAIL.KeyInvoiceID) != 0 ||
             klvdata::APDETAIL.next() != 0 || klvdata::APD.InvoiceID != klvdata::API.InvoiceID)
           ADD_FAILURE() << "the demo's open invoice has no line";
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdatePaymentDistribution();
       }},
      {"GetCoPayee", 0, [] { klvap::GetCoPayee(); }},
      {"GetHandcheckInfo", 0, [] { klvap::GetHandcheckInfo(); }},
      {"PlacePaymentHold", 0, [] { klvap::PlacePaymentHold(); }},
      {"VendorPreNotification", 0, [] { klvap::VendorPreNotification(); }},
      {"ViewPaymentIconLegend", 0, [] { klvap::ViewPaymentIconLegend(10, 20, 600); }},
      {"UpdateAPVendor", klvdata::ViewRecord, [] { klvap::UpdateAPVendor(); }},
      {"UpdateAPVendor", klvdata::ChangeRecord, [] { klvap::UpdateAPVendor(); }},
      {"UpdateAPSubInvoice", klvdata::ChangeRecord,
       [] {
         // A subcontract invoice of the demo's unposted batches, as the batch browse hands it over.
         klvdata::APINVB.clear();
         klvdata::APINVB.set(klvdata::APINVB.KeyBatchNo);
         while (klvdata::APINVB.next() == 0 && klv::rt::clip(klvdata::APIB.Type) != "S") {
         }
         klvdata::APBATCH.clear();
         // The invoice keeps its batch as text while the batch file is keyed by a number, so "12"
         // has to become 12 before the lookup. std::stoi throws if the text does not start with a
         // number, so BatchNo must be filled.
         klvdata::APB.BatchID = static_cast<klv::rt::UShort>(std::stoi(klvdata::APIB.BatchNo.clipped()));
         klvdata::APBATCH.get(klvdata::APBATCH.KeyBatchID);
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdateAPSubInvoice();
       }},
      {"UpdateAPSubInvoiceCommitment", klvdata::ChangeRecord,
       [] {
         // The demo's subcontract invoice billing a commitment, as the batch browse hands it over.
         klvdata::APINVB.clear();
         klvdata::APINVB.set(klvdata::APINVB.KeyBatchNo);
         // Goes on while either condition is unmet, so it stops only at an invoice that is of type
         // "S" and also has a nonzero POID. A subcontract invoice with POID 0 is passed over here,
         // though the row above would accept it.
         while (klvdata::APINVB.next() == 0 && (klv::rt::clip(klvdata::APIB.Type) != "S" || klvdata::APIB.POID == 0)) {
         }
         klvdata::APBATCH.clear();
         klvdata::APB.BatchID = static_cast<klv::rt::UShort>(std::stoi(klvdata::APIB.BatchNo.clipped()));
         klvdata::APBATCH.get(klvdata::APBATCH.KeyBatchID);
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdateAPSubInvoiceCommitment();
       }},
      {"UpdatePODetailAPInvoice", klvdata::ChangeRecord,
       [] {
         // A line of the first subcontract commitment, as the commitment invoice form hands it over.
         klvdata::POMASTER.clear();
         klvdata::POMASTER.set(klvdata::POMASTER.KeyPOID);
         while (klvdata::POMASTER.next() == 0 && klvdata::POM.SubCommitment != 1) {
         }
         klvdata::PODETAIL.clear();
         // The commitment found above supplies the key, so the keyed set starts at that
         // commitment's first line and the read after it brings the line into POD.
         klvdata::POD.POID = klvdata::POM.POID;
         klvdata::PODETAIL.set(klvdata::PODETAIL.KeyPOID, klvdata::PODETAIL.KeyPOID);
         klvdata::PODETAIL.next();
         // Bills the whole line on this invoice: a line of 5000 opens with 5000 as this invoice's
         // amount. The value is put only in the buffer and not written to the file here, so it
         // must follow the read, which would overwrite it.
         klvdata::POD.TotalThisInvoice = klvdata::POD.TotalAmount;
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdatePODetailAPInvoice();
       }},
      {"UpdateAPInv", klvdata::ChangeRecord,
       [] {
         // A trade invoice of the demo's first batch, as the batch browse hands it over.
         klvdata::APBATCH.clear();
         klvdata::APBATCH.set(klvdata::APBATCH.KeyBatchID);
         // On failure ASSERT_EQ returns from the lambda, so the window is not opened on an empty
         // batch buffer. It can be used here because the lambda returns nothing; it would not
         // compile directly in the surrounding function, which returns a vector.
         ASSERT_EQ(klvdata::APBATCH.next(), 0);
         klvdata::APINVB.clear();
         // The reverse of the conversion used for the subcontract invoices: the batch's number
         // becomes text, as the invoice file stores it, so that the keyed set starts at this
         // batch.
         klvdata::APIB.BatchNo = std::to_string(klvdata::APB.BatchID);
         klvdata::APINVB.set(klvdata::APINVB.KeyBatchNo, klvdata::APINVB.KeyBatchNo);
         while (klvdata::APINVB.next() == 0 && klv::rt::clip(klvdata::APIB.Type) != "T") {
         }
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdateAPInv();
       }},
      {"UpdateAPInvPurchaseOrder", klvdata::InsertRecord,
       [] {
         // A new trade invoice the clerk said a purchase order goes with, in the demo's first
         // batch: it opens on the order's number.
         klvdata::APBATCH.clear();
         klvdata::APBATCH.set(klvdata::APBATCH.KeyBatchID);
         ASSERT_EQ(klvdata::APBATCH.next(), 0);
         // A module flag that the window shares with the row before, which opens the same
         // procedure without setting it. It is raised just for this call and lowered afterwards,
         // so that later windows do not open as if an order had been announced.
         klvap::invoices::ReconcilePO = 1;
         klvdata::GLOBALREQUEST = klvdata::InsertRecord;
         klvap::UpdateAPInv();
         klvap::invoices::ReconcilePO = 0;
       }},
      {"UpdateAPRetInvoice", klvdata::ChangeRecord,
       [] {
         // A retention payment invoice of the demo's first batch releasing the retention
         // of a posted subcontract invoice, as the batch browse hands it over.
         using namespace klvdata;
         APBATCH.clear();
         APBATCH.set(APBATCH.KeyBatchID);
         ASSERT_EQ(APBATCH.next(), 0);
         APINV.clear();
         APINV.set(APINV.KeyInvoiceID);
         bool held = false;
         // Testing held first matters: once a match is found, no further read takes place and the
         // invoice stays in API. A match has more retention than has already been billed and names
         // a job; with 500 retained and 200 applied it qualifies, with 500 and 500 it does not.
         while (!held && APINV.next() == 0)
           held = API.Retention.units() > API.RetentionBillingsApplied.units() && !API.JobID.clipped().empty();
         ASSERT_TRUE(held);
         APINVB.clear();
         // From here a new invoice is built in the unposted file, with vendor, date, job and cost
         // code copied from the posted invoice in API. API must therefore stay untouched until the
         // detail line is written.
         APIB.BatchNo = std::to_string(APB.BatchID);
         APIB.Type = "R";
         APIB.VendorID = static_cast<klv::rt::ULong>(API.VendorID);
         APIB.InvoiceNo = "RET-SMOKE";
         APIB.InvoiceDate = API.InvoiceDate;
         APIB.JobID = API.JobID;
         APIB.CostCode = API.CostCode;
         APIB.PayStatusFlag = "O";
         APIB.BackChargeAccountType = "None";
         // Releases exactly what is still held: 500 retained with 200 already applied gives an
         // approved amount of 300. The search above ensures that this is more than zero.
         APIB.ApprovedAmount = API.Retention - API.RetentionBillingsApplied;
         // The invoice must be stored before its line is built, because the line takes its
         // InvoiceID from APIB and nothing here assigns that number by hand.
         ASSERT_EQ(APINVB.add(), 0);
         APDETB.clear();
         // The line joins two invoices: InvoiceID points to the new retention invoice and RecInvID
         // to the posted one whose retention is released. AmtRec equals the whole approved amount,
         // so this one line accounts for all of the invoice.
         APDB.InvoiceID = APIB.InvoiceID;
         APDB.RecInvID = static_cast<klv::rt::ULong>(API.InvoiceID);
         APDB.AmtRec = APIB.ApprovedAmount;
         ASSERT_EQ(APDETB.add(), 0);
         GLOBALREQUEST = ChangeRecord;
         klvap::UpdateAPRetInvoice();
       }},
      {"OVVIEWAPINV", 0,
       [] {
         // The first posted invoice, as the vendor form hands it over.
         klvdata::APINV.clear();
         klvdata::APINV.set(klvdata::APINV.KeyInvoiceID);
         ASSERT_EQ(klvdata::APINV.next(), 0);
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvdata::BADTYPE = "*";
         klvmisc::OVVIEWAPINV();
       }},
      {"OVVIEWPO", 0,
       [] {
         klvdata::POMASTER.clear();
         klvdata::POMASTER.set(klvdata::POMASTER.KeyPOID);
         ASSERT_EQ(klvdata::POMASTER.next(), 0);
         klvmisc::OVVIEWPO();
       }},
      {"UpdateAPDetail", klvdata::ChangeRecord,
       [] {
         // The first line of the first unposted invoice, with its invoice, batch and
         // vendor, as the invoice form hands them over.
         using namespace klvdata;
         // The records are found from the bottom up: the line gives the invoice, the invoice gives
         // the batch and the vendor. Each key is taken from the record read before it, so the
         // order of the lookups cannot be changed.
         APDETB.clear();
         APDETB.set(APDETB.KeyDetailID);
         ASSERT_EQ(APDETB.next(), 0);
         APINVB.clear();
         APIB.InvoiceID = APDB.InvoiceID;
         ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
         APBATCH.clear();
         // Text to number again, since APIB holds the batch as text and the batch key is numeric.
         APB.BatchID = static_cast<klv::rt::UShort>(std::stoi(APIB.BatchNo.clipped()));
         APBATCH.get(APBATCH.KeyBatchID);
         APVENDOR.clear();
         APV.VendorID = APIB.VendorID;
         APVENDOR.get(APVENDOR.KeyVendorID);
         GLOBALREQUEST = ChangeRecord;
         klvap::UpdateAPDetail();
       }},
      {"BrowseAPBatch", 0, [] { klvap::BrowseAPBatch(); }},
      {"UpdateAPBatch", klvdata::InsertRecord, [] { klvap::UpdateAPBatch(); }},
      {"DateChangeLimits", 0, [] { klvap::DateChangeLimits(); }},
      {"LookupAPBatch", klvdata::SelectRecord, [] { klvap::LookupAPBatch(); }},
      {"ChangeRemitToLocation", 0,
       [] {
         // An unposted invoice of the demo's first vendor, as the invoice form hands it over.
         klvdata::APVENDOR.clear();
         klvdata::APVENDOR.set(klvdata::APVENDOR.KeyVendorID);
         ASSERT_EQ(klvdata::APVENDOR.next(), 0);
         klvdata::APINVB.clear();
         // No invoice is read: the buffer is cleared and given only the vendor's number, which
         // stands for an invoice still being entered.
         klvdata::APIB.VendorID = klvdata::APV.VendorID;
         // A general-purpose global, set to zero so that a value left by an earlier window is not
         // handed to this one.
         klvdata::DECIMALVARIABLE = 0;
         klvap::ChangeRemitToLocation();
       }},
      {"ViewVendorInfo", 0,
       [] {
         klvdata::APVENDOR.clear();
         klvdata::APVENDOR.set(klvdata::APVENDOR.KeyVendorID);
         ASSERT_EQ(klvdata::APVENDOR.next(), 0);
         klvap::ViewVendorInfo();
       }},
      {"SwapPaperWindowAP", 0,
       [] {
         klvap::invoices::SwapPaperType = 'C';
         klvap::SwapPaperWindowAP();
       }},
      {"UpdatePRDDepVendor", klvdata::InsertRecord, [] { klvap::UpdatePRDDepVendor(); }},
      {"UpdateRemitTo", klvdata::InsertRecord, [] { klvap::UpdateRemitTo(); }},
      {"HoldPayment", klvdata::InsertRecord, [] { klvap::HoldPayment(); }},
      {"ReconcilePODetail", klvdata::ChangeRecord, [] { po_windows::reconcile_po_detail(); }},
      {"UpdatePODetailText", klvdata::ChangeRecord, [] { po_windows::update_po_detail_text(); }},
      {"EditSerialNo", 0, [] { klvap::EditSerialNo(); }},
      {"ReportDesigner", 0,
       [] {
         klv::report::FRB::REPORTEDITACTION = 1;
         klv::report::FRB::REPORTSEARCHPATH = "";
         klv::report::FRB::REPORTFILENAME = "";
         klvap::PrintVendorListFM();
       }},
      {"BrowsePOMaster", 0, [] { klvap::BrowsePOMaster(); }},
      {"BrowsePOMasterPicker", klvdata::SelectRecord, [] { po_windows::browse_po_master(); }},
      {"SelectPOType", 0, [] { klvap::SelectPOType(); }},
      {"SelectTradeSub", 0, [] { klvap::SelectTradeSub(); }},
      {"SearchPOMaster", 0,
       [] {
         // Search settings are kept in the purchasing module and outlast a window, so both are
         // given known values before opening; SearchPOID at 0 drops an order chosen in an earlier
         // search.
         klvap::purchasing::MOD::SearchShowReconciled = 1;
         klvap::purchasing::MOD::SearchPOID = 0;
         klvap::SearchPOMaster();
       }},
      {"DuplicatePO", 0,
       [] {
         // The first purchase order of the demo, with the browse's proposal for its copy.
         klvdata::POMASTER.clear();
         klvdata::POMASTER.set(klvdata::POMASTER.KeyPOID);
         // Passes over subcontract commitments and stops at the first record whose SubCommitment
         // is not 1. The commitment rows use the opposite test on the same file.
         while (klvdata::POMASTER.next() == 0 && klvdata::POM.SubCommitment == 1) {
         }
         // Called only once the order to copy is in POM. It pairs with GiveBackDuplicateNumber
         // after the window: the two calls belong together, and the second must stay behind
         // DuplicatePO.
         klvap::purchasing::ProposeDuplicate();
         // All three date flags are switched on, so the window opens with each of its optional
         // dates in play.
         klvap::purchasing::MOD::ShowAcceptDate = 1;
         klvap::purchasing::MOD::ShowDeliveryDate = 1;
         klvap::purchasing::MOD::ShowDeadlineDate = 1;
         // Cleared before the call so that a confirmation left by an earlier run is not taken for
         // this one.
         klvap::purchasing::MOD::DuplicateConfirmed = 0;
         klvap::DuplicatePO();
         (void)klvap::purchasing::GiveBackDuplicateNumber();  // no copy is written
       }},
      {"ConfirmBlankPO", 0,
       [] {
         // Both fields are module state that outlasts the window, so an answer or number from an
         // earlier opening is removed first.
         klvap::purchasing::MOD::AssignPONumber = 0;
         klvap::purchasing::MOD::AssignedPONumber = "";
         klvap::ConfirmBlankPO();
       }},
      {"UpdatePOMaster", klvdata::ChangeRecord,
       [] {
         // The first purchase order of the demo, as the purchase order browse hands it over.
         klvdata::POMASTER.clear();
         klvdata::POMASTER.set(klvdata::POMASTER.KeyPOID);
         while (klvdata::POMASTER.next() == 0 && klvdata::POM.SubCommitment == 1) {
         }
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdatePOMaster();
       }},
      {"UpdatePOMasterCommitment", klvdata::ChangeRecord,
       [] {
         // The first subcontract commitment of the demo, as the purchase order browse hands it over.
         klvdata::POMASTER.clear();
         klvdata::POMASTER.set(klvdata::POMASTER.KeyPOID);
         while (klvdata::POMASTER.next() == 0 && klvdata::POM.SubCommitment != 1) {
         }
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdatePOMasterCommitment();
       }},
      {"UpdatePODetailCommitment", klvdata::ChangeRecord,
       [] {
         // The first line of the first subcontract commitment, as the commitment form hands it over.
         klvdata::POMASTER.clear();
         klvdata::POMASTER.set(klvdata::POMASTER.KeyPOID);
         while (klvdata::POMASTER.next() == 0 && klvdata::POM.SubCommitment != 1) {
         }
         klvdata::PODETAIL.clear();
         klvdata::POD.POID = klvdata::POM.POID;
         // Starts at the commitment's own lines through the POID set above. The read that follows
         // brings the first of them into POD, while POM still holds the commitment itself.
         klvdata::PODETAIL.set(klvdata::PODETAIL.KeyPOID, klvdata::PODETAIL.KeyPOID);
         klvdata::PODETAIL.next();
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdatePODetailCommitment();
       }},
      {"DuplicatePODetail", 0, [] { klvap::DuplicatePODetail(); }},
      {"EnterShipToAddress", 0,
       [] {
         klvdata::POMASTER.clear();
         klvdata::POMASTER.set(klvdata::POMASTER.KeyPOID);
         while (klvdata::POMASTER.next() == 0 && klvdata::POM.SubCommitment == 1) {
         }
         // Called without a request; the order that the loop left in POM is the only thing
         // prepared for it.
         klvap::EnterShipToAddress();
       }},
      {"LimitLienWaivers", 0, [] { lien_windows::limit_lien_waivers(); }},
      {"UpdateAPLien", klvdata::ChangeRecord, [] { lien_windows::update_ap_lien(); }},
      {"UpdateLienDateAmount", klvdata::ChangeRecord, [] { lien_windows::update_lien_date_amount(); }},
      {"LimitLienDelete", 0, [] { klvap::LimitLienDelete(); }},
      {"LookupAPLien", 0, [] { klvap::LookupAPLien(); }},
      {"BrowseAPInvoiceVoid", 0, [] { klvap::BrowseAPInvoiceVoid(); }},
      {"GetBatchNumber2", 0, [] { klvap::checks::GetBatchNumber2(); }},
      {"BrowseAPVoid", 0, [] { klvap::BrowseAPVoid(); }},
      {"UpdateAPVoid", klvdata::InsertRecord, [] { klvap::UpdateAPVoid(); }},
      {"GetBatchNumber", 0, [] { klvap::checkvoids::GetBatchNumber(); }},
      {"CheckOptions", 0, [] { klvap::CheckOptions(); }},
      {"SwapPaperWindow", 0, [] { check_print_windows::swap_paper(); }},
      {"EFTPaperWindow", 0, [] { check_print_windows::eft_paper(); }},
      {"APCheckReprintWindow", 0, [] { check_print_windows::reprint(); }},
      {"POEmailSelect", 0, [] { po_windows::po_email_select(); }},
      {"LimitPrintPOs", 0, [] { klvap::LimitPrintPOs(); }},
      {"PickPOMaster", 0, [] { klvap::PickPOMaster(); }},
      {"BrowsePOReconcile", 0, [] { klvap::BrowsePOReconcile(); }},
      {"UpdatePOReconcile", klvdata::ChangeRecord,
       [] {
         // The helper reports whether it could place an order line in the buffers. If it could
         // not, the assertion leaves the lambda and the window is not opened.
         ASSERT_TRUE(po_windows::order_line_in_buffers(false));
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdatePOReconcile();
       }},
      {"ReconcilePODetail1", klvdata::ChangeRecord,
       [] {
         ASSERT_TRUE(po_windows::order_line_in_buffers(false));
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::ReconcilePODetail1();
       }},
      {"UpdatePODetail", klvdata::ChangeRecord, [] { po_line_windows::update_po_detail(); }},
      {"OverBudgetWarning", 0, [] { po_line_windows::over_budget_warning(); }},
      {"BrowsePriorityQ", 0, [] { po_line_windows::browse_priority_q(); }},
      {"RecalcCommitted", 0, [] { klvap::RecalcCommitted(); }},
      {"BrowsePOListLimits", 0, [] { klvap::BrowsePOListLimits(); }},
      {"UpdatePOListLimits", klvdata::InsertRecord, [] { klvap::UpdatePOListLimits(); }},
      {"MagneticMediaDialog", 0, [] { klvap::tax1099::MagneticMediaDialog(); }},
      {"SoftwareMakerWindow", 0, [] { klvap::tax1099::SoftwareMakerWindow(); }},
      {"RecalcYTD", 0, [] { klvap::tax1099::RecalcYTD(); }},
      {"Export1099Dialog", 0, [] { klvap::tax1099::Export1099Dialog(); }},
      {"ExportAPInv", 0,
       [] {
         // The demo's first batch, highlighted in the batch browse.
         klvdata::APBATCH.clear();
         klvdata::APBATCH.set(klvdata::APBATCH.KeyBatchID);
         ASSERT_EQ(klvdata::APBATCH.next(), 0);
         // Takes no argument: the batch to work on is the one left in the APB buffer, so the read
         // above must have succeeded.
         klvap::interchange::ExportAPInv();
       }},
      {"ExportPO", 0, [] { klvap::interchange::ExportPO(); }},
      // As the purchase order browse opens it: the demo's order sources.
      {"ImportPOMaster", 0,
       [] {
         // REPORTFILTER is shared by many windows, and the aging view earlier in the table leaves
         // a limit number in it. It is reset here so that the number is not carried into the
         // import.
         klvdata::REPORTFILTER = "";
         klvap::interchange::ImportPOMaster();
       }},
      {"ImportAPInv", 0,
       [] {
         // The demo's first batch, highlighted in the batch browse.
         klvdata::APBATCH.clear();
         klvdata::APBATCH.set(klvdata::APBATCH.KeyBatchID);
         ASSERT_EQ(klvdata::APBATCH.next(), 0);
         klvap::interchange::ImportAPInv();
       }},
      // The import's lists over a few rows such as an import leaves.
      {"BrowseErrQue", 0,
       [] {
         auto& q = klvap::interchange::ErrQue();
         // The queue belongs to the interchange module, so rows from an earlier import would still
         // be in it; freeing it leaves just the rows added below.
         q.free();
         // Each line fills the buffer and then adds it as one row; the comma operator runs from
         // left to right, so both fields are set before the add. The first message concerns a
         // whole invoice and has record 0, the second a single record, 12.
         q.buf.EQRecord = 0, q.buf.EQDescription = "Invoice ID 7 dropped: a line was rejected", q.add();
         q.buf.EQRecord = 12, q.buf.EQDescription = "Bad Date (Due Date): 02/30/2025", q.add();
         klvap::interchange::BrowseErrQue();
       }},
      {"BrowseErrQuePO", 0,
       [] {
         auto& q = klvap::interchange::ErrQuePO();
         q.free();
         q.buf.EQRecord = 4, q.buf.EQDescription = "Purchase Order Alredy Exists: P-100", q.add();
         klvap::interchange::BrowseErrQuePO();
       }},
      // The import source forms: a fixed-position two-file invoice source with columns in
      // both lists, a new purchase order source and a new line-import source.
      {"UpdateAPInvImport", klvdata::ChangeRecord,
       [] {
         klvdata::JCLIMITS.clear();
         // Comes after the clear, which would otherwise wipe what it prepares, and before the
         // fields are filled and the add writes the record. A failure ends the lambda before
         // anything is stored.
         ASSERT_EQ(klvdata::JCLIMITS.prime_number(klvdata::JCLIMITS.KeyLimitID), 0);
         klvdata::JCL.Report = "AP Invoice Import";
         klvdata::JCL.ReportTitle = "Bank Feed (fixed columns)";
         klvdata::JCL.PrintOrder = "F";
         klvdata::JCL.Skip = 0;
         klvdata::JCL.JobTo = "MM/DD/YYYY";
         klvdata::JCL.NameFrom = "/home/clerk/import/bank-feed-headers.txt";
         klvdata::JCL.NameTo = "/home/clerk/import/bank-feed-lines.txt";
         klvdata::JCL.TypeB = 1;
         klvdata::JCL.FieldMap = "I06V06#15D10U10N30A12###I06Q08U10A12J10C10D30";
         // The source is stored first because the form is opened to change a record, so it needs
         // one that already exists in the file as well as in the buffer.
         ASSERT_EQ(klvdata::JCLIMITS.add(), 0);
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::interchange::UpdateAPInvImport();
       }},
      {"UpdatePOMasterImport", klvdata::InsertRecord, [] { klvap::interchange::UpdatePOMasterImport(); }},
      {"UpdatePOMasterImportLines", klvdata::InsertRecord,
       [] {
         // Opens the same procedure as the row above; only this global differs, and it is how the
         // line import is asked for. It is reset after the window closes so that later rows do not
         // inherit it.
         klvdata::REPORTFILTER = "ImportDetail";
         klvap::interchange::UpdatePOMasterImport();
         klvdata::REPORTFILTER = "";
       }},
      // The column windows: a fixed-position column (its length shown) and a delimited one.
      {"UpdateAPInvImportItem", 0,
       [] {
         // A local list, made with its two columns already in place so they can be filled by
         // index. Unlike the queues above it is passed to the window as an argument and ends with
         // the lambda.
         klvap::interchange::ColumnList header(2);
         header[0].Field = "Vendor ID", header[0].Length = 6;
         header[1].Field = "Invoice Number", header[1].Length = 15;
         // Runs once both columns have their field and length, and before the window is given the
         // list.
         klvap::interchange::RenumberColumns(header);
         klvap::interchange::UpdateAPInvImportItem(header, {klvap::interchange::ColumnAction::Change, 2, true, 0, false});
       }},
      {"UpdatePODetailImportItem", 0,
       [] {
         // Left empty on purpose: the action is Add, so the window starts on a list without any
         // columns yet.
         klvap::interchange::ColumnList detail;
         klvap::interchange::UpdatePODetailImportItem(detail, {klvap::interchange::ColumnAction::Add, 0, false, 1, false});
       }},
      {"APViewOverBudgetQ", 0,
       [] {
         auto& q = klvap::interchange::OverBudgetQ();
         // Emptied first because the queue is module state, so that only the two sample rows are
         // shown.
         q.free();
         // Amounts are held as text. This job is within budget until the batch is counted:
         // 11850.75 plus 825 is 12675.75, which is 675.75 over the 12000 budget.
         q.buf.JobID = "900001", q.buf.JobName = "Shop Expansion", q.buf.CostCode = "01-100M", q.buf.CostCodeDesc = "Framing lumber";
         q.buf.CurrentBudget = "12000", q.buf.CostToDate = "11850.75", q.buf.TotalThisBatch = "825", q.add();
         // Every field is set again because the same buffer serves both rows. Here 47990 plus
         // 1250.5 is 49240.5, which is 1240.5 over the 48000 budget.
         q.buf.JobID = "900002", q.buf.JobName = "Riverside Clinic", q.buf.CostCode = "03-300S", q.buf.CostCodeDesc = "Concrete";
         q.buf.CurrentBudget = "48000", q.buf.CostToDate = "47990", q.buf.TotalThisBatch = "1250.5", q.add();
         klvap::interchange::APViewOverBudgetQ();
       }},
      {"Print1099Setup", 0, [] { klvap::tax1099::Print1099Setup(); }},
      {"UpdateAPHist", klvdata::InsertRecord, [] { klvap::tax1099::UpdateAPHist(); }},
      // The previews on the demo's first history row and its vendor, as the vendor form hands
      // them over.
      {"Preview1099Misc", klvdata::ChangeRecord, [] { tax1099_windows::preview(&klvap::tax1099::Preview1099Misc); }},
      {"Preview1099Int", klvdata::ChangeRecord, [] { tax1099_windows::preview(&klvap::tax1099::Preview1099Int); }},
      {"Preview1099Nec", klvdata::ChangeRecord, [] { tax1099_windows::preview(&klvap::tax1099::Preview1099Nec); }},
      {"Preview1099Div", klvdata::ChangeRecord, [] { tax1099_windows::preview(&klvap::tax1099::Preview1099Div); }},
  };
}

}  // namespace klv::qt::test
