// The library's own windows put in the table of windows opened by name: the table is below
// every subsystem, and this file, above them all, fills it when it is first used.
#include "klvap/linked.hpp"

#include "klvap/aging/ListAPAgingHistory.hpp"
#include "klvap/aging/PrintAPAgingServer.hpp"
#include "klvap/aging/printouts/PrintAPAged.hpp"
#include "klvap/aging/printouts/PrintAPAgingDetail.hpp"
#include "klvap/aging/printouts/PrintAPAgingStandard.hpp"
#include "klvap/aging/printouts/PrintAPAgingSummary.hpp"
#include "klvap/aging/printouts/PrintAPAgingTotals.hpp"
#include "klvap/aging/printouts/PrintAPCoPay.hpp"
#include "klvap/aging/CashRequirements.hpp"
#include "klvap/aging/printouts/PrintAPOpenAsOf.hpp"
#include "klvap/interchange/Export.hpp"
#include "klvap/interchange/ImportSourceForms.hpp"
#include "klvap/interchange/ImportPOMaster.hpp"
#include "klvap/interchange/ImportAPInv.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoice.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoiceCommitment.hpp"
#include "klvap/subcontracts/SubStatDetail.hpp"
#include "klvap/subcontracts/SubStatSummary.hpp"
#include "klvap/reports/ProofFormats.hpp"
#include "klvap/checks/voids/BrowseAPInvoiceVoid.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/checks/run/PrintAPChecks.hpp"
#include "klvap/payments/PaymentDialogs.hpp"
#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvap/purchasing/ConfirmBlankPO.hpp"
#include "klvap/purchasing/DeletePOMaster.hpp"
#include "klvap/purchasing/DuplicatePO.hpp"
#include "klvap/purchasing/ReconcilePOMaster.hpp"
#include "klvap/purchasing/SearchPOMaster.hpp"
#include "klvap/purchasing/DuplicatePODetail.hpp"
#include "klvap/purchasing/UpdatePODetail.hpp"
#include "klvap/purchasing/UpdatePODetailCommitment.hpp"
#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "klvap/purchasing/UpdatePOMasterCommitment.hpp"
#include "klvap/tax1099/Forms1099.hpp"
#include "klvap/tax1099/Preview1099.hpp"

namespace klvap {

void LinkLibraryWindows(LinkedTable& table) {
  table["UpdateAPRetInvoice"] = [] { UpdateAPRetInvoice(); };
  // The batch browse's and the purchase order browse's exports.
  table["ExportAPInv"] = &interchange::ExportAPInv;
  table["ExportPO"] = &interchange::ExportPO;
  // The import windows' source forms: the request in GLOBALREQUEST, the source in the
  // JCLIMITS buffer (REPORTFILTER "ImportDetail" for a purchase order line-import
  // source), the answer in GLOBALRESPONSE.
  table["UpdateAPInvImport"] = &interchange::UpdateAPInvImport;
  table["UpdatePOMasterImport"] = &interchange::UpdatePOMasterImport;
  // The purchase order browse's import of orders and the order form's import of lines.
  table["ImportPOMaster"] = &interchange::ImportPOMaster;
  // The batch browse's invoice import.
  table["ImportAPInv"] = &interchange::ImportAPInv;
  // The vendor form's 1099 previews, by the vendor's 1099 type.
  table["Preview1099Misc"] = &tax1099::Preview1099Misc;
  table["Preview1099Int"] = &tax1099::Preview1099Int;
  table["Preview1099Nec"] = &tax1099::Preview1099Nec;
  table["Preview1099Div"] = &tax1099::Preview1099Div;
  table["UpdateAPSubInvoice"] = &UpdateAPSubInvoice;
  table["UpdateAPSubInvoiceCommitment"] = &UpdateAPSubInvoiceCommitment;
  table["BrowseAPProofLimits"] = [] { BrowseAPProofLimits(); };
  // The open-as-of report, started by its formats and by the analysis view's Print.
  table["PrintAPOpenAsOf"] = [] { PrintAPOpenAsOf(); };
  table["BrowseAPInvoiceVoid"] = &BrowseAPInvoiceVoid;
  // The invoice forms' instant checks: the check printing (its globals set by the form)
  // and the co-payee dialog.
  table["PrintAPChecks"] = [] { checks::PrintAPChecks(); };
  table["PrintAlignmentAPCheck"] = [] { checks::PrintAlignmentAPCheck(); };
  // The print rows and print run of an instant check's last copy, given back as it ends.
  table["EndAPCPrintRun"] = [] { checks::EndAPCPrintRun(); };
  table["GetCoPayee"] = &GetCoPayee;
  // The purchase order form's line form.
  table["UpdatePODetail"] = &UpdatePODetail;
  // The purchase order browse, opened by the invoice form's purchase order lookup to pick one.
  table["BrowsePOMaster"] = [] { BrowsePOMaster(); };
  // The purchase order form, opened by the purchase order browse.
  table["UpdatePOMaster"] = &UpdatePOMaster;
  // The purchase order browse's actions and windows.
  table["ReconcilePOMaster"] = &ReconcilePOMaster;
  table["DeletePOMaster"] = &DeletePOMaster;
  table["DuplicatePO"] = &DuplicateHighlightedPO;
  table["SearchPOMaster"] = &SearchPOMaster;
  table["ConfirmBlankPO"] = &ConfirmBlankPO;
  // The subcontract commitment form and its line form, opened by the purchase order
  // browse; the picking of purchase order lines to copy.
  table["UpdatePOMasterCommitment"] = &UpdatePOMasterCommitment;
  table["UpdatePODetailCommitment"] = &UpdatePODetailCommitment;
  table["DuplicatePODetail"] = &DuplicatePODetail;
  // The 1099 form reports and Form 1096, opened by the 1099 print dispatcher.
  table["Print1099NEC"] = &tax1099::Print1099NEC;
  table["Print1099Misc"] = &tax1099::Print1099Misc;
  table["Print1099MiscPre2020"] = &tax1099::Print1099MiscPre2020;
  table["Print1099IntLaser"] = &tax1099::Print1099IntLaser;
  table["Print1099Div"] = &tax1099::Print1099Div;
  table["Print1096"] = &tax1099::Print1096;
  // The aging printouts, opened by the aging dispatcher, and the dispatcher itself, which
  // payment selection opens for its ready-to-pay listing.
  table["PrintAPAgingStandardMultiJob"] = [] { PrintAPAgingStandardMultiJob(); };
  table["PrintAPAgingDetail"] = [] { PrintAPAgingDetail(); };
  table["PrintAPAgingSummary"] = [] { PrintAPAgingSummary(); };
  table["PrintAPAgingTotals"] = [] { PrintAPAgingTotals(); };
  table["PrintAPAged"] = [] { PrintAPAged(); };
  table["PrintAPCoPay"] = [] { PrintAPCoPay(); };
  table["PrintAPAgingServer"] = [] { PrintAPAgingServer(); };
  // The cash requirements projection the aging dispatcher prints after a printed run of a
  // format that asks for it: the projection built, then "Payables Projection".
  table["PrintCashReq"] = &aging::ProjectCashRequirements;
  // The subcontract status reports, opened by the subcontract report dispatcher.
  table["PrintAPSubStatDetail"] = &PrintAPSubStatDetail;
  table["PrintAPSubStatSummary"] = &PrintAPSubStatSummary;
  // The posted invoice analysis view, opened by the aging printouts after a list run (its
  // Print runs the printouts above again).
  table["ListAPAgingHistory"] = &ListAPAgingHistory;
}

}  // namespace klvap
