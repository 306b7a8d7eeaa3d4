// The table of windows of other subsystems opened by name: linking one, finding it, and
// opening it (or saying plainly that it is not available yet).
#include "klvap/linked.hpp"

#include <map>
#include <mutex>
#include <string>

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
#include "klvap/checks/run/PrintAPChecks.hpp"
#include "klvap/payments/PaymentDialogs.hpp"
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
#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace {

struct Links {
  std::mutex lock;
  std::map<std::string, LinkedProcedure, std::less<>> procedures;
};

Links& links() {
  // Each subsystem adds its windows to this table as they are built.
  static Links l;
  static const bool built = [] {
    l.procedures["UpdateAPRetInvoice"] = [] { UpdateAPRetInvoice(); };
    // The batch browse's and the purchase order browse's exports.
    l.procedures["ExportAPInv"] = &interchange::ExportAPInv;
    l.procedures["ExportPO"] = &interchange::ExportPO;
    // The import windows' source forms: the request in GLOBALREQUEST, the source in the
    // JCLIMITS buffer (REPORTFILTER "ImportDetail" for a purchase order line-import
    // source), the answer in GLOBALRESPONSE.
    l.procedures["UpdateAPInvImport"] = &interchange::UpdateAPInvImport;
    l.procedures["UpdatePOMasterImport"] = &interchange::UpdatePOMasterImport;
    // The purchase order browse's import of orders and the order form's import of lines.
    l.procedures["ImportPOMaster"] = &interchange::ImportPOMaster;
    // The batch browse's invoice import.
    l.procedures["ImportAPInv"] = &interchange::ImportAPInv;
    // The vendor form's 1099 previews, by the vendor's 1099 type.
    l.procedures["Preview1099Misc"] = &tax1099::Preview1099Misc;
    l.procedures["Preview1099Int"] = &tax1099::Preview1099Int;
    l.procedures["Preview1099Nec"] = &tax1099::Preview1099Nec;
    l.procedures["Preview1099Div"] = &tax1099::Preview1099Div;
    l.procedures["UpdateAPSubInvoice"] = &UpdateAPSubInvoice;
    l.procedures["UpdateAPSubInvoiceCommitment"] = &UpdateAPSubInvoiceCommitment;
    l.procedures["BrowseAPProofLimits"] = [] { BrowseAPProofLimits(); };
    // The open-as-of report, started by its formats and by the analysis view's Print.
    l.procedures["PrintAPOpenAsOf"] = [] { PrintAPOpenAsOf(); };
    l.procedures["BrowseAPInvoiceVoid"] = &BrowseAPInvoiceVoid;
    // The invoice forms' instant checks: the check printing (its globals set by the form)
    // and the co-payee dialog.
    l.procedures["PrintAPChecks"] = [] { checks::PrintAPChecks(); };
    l.procedures["PrintAlignmentAPCheck"] = [] { checks::PrintAlignmentAPCheck(); };
    l.procedures["GetCoPayee"] = &GetCoPayee;
    // The purchase order form's line form.
    l.procedures["UpdatePODetail"] = &UpdatePODetail;
    // The purchase order form, opened by the purchase order browse.
    l.procedures["UpdatePOMaster"] = &UpdatePOMaster;
    // The purchase order browse's actions and windows.
    l.procedures["ReconcilePOMaster"] = &ReconcilePOMaster;
    l.procedures["DeletePOMaster"] = &DeletePOMaster;
    l.procedures["DuplicatePO"] = &DuplicateHighlightedPO;
    l.procedures["SearchPOMaster"] = &SearchPOMaster;
    l.procedures["ConfirmBlankPO"] = &ConfirmBlankPO;
    // The subcontract commitment form and its line form, opened by the purchase order
    // browse; the picking of purchase order lines to copy.
    l.procedures["UpdatePOMasterCommitment"] = &UpdatePOMasterCommitment;
    l.procedures["UpdatePODetailCommitment"] = &UpdatePODetailCommitment;
    l.procedures["DuplicatePODetail"] = &DuplicatePODetail;
    // The 1099 form reports and Form 1096, opened by the 1099 print dispatcher.
    l.procedures["Print1099NEC"] = &tax1099::Print1099NEC;
    l.procedures["Print1099Misc"] = &tax1099::Print1099Misc;
    l.procedures["Print1099MiscPre2020"] = &tax1099::Print1099MiscPre2020;
    l.procedures["Print1099IntLaser"] = &tax1099::Print1099IntLaser;
    l.procedures["Print1099Div"] = &tax1099::Print1099Div;
    l.procedures["Print1096"] = &tax1099::Print1096;
    // The aging printouts, opened by the aging dispatcher, and the dispatcher itself, which
    // payment selection opens for its ready-to-pay listing.
    l.procedures["PrintAPAgingStandardMultiJob"] = [] { PrintAPAgingStandardMultiJob(); };
    l.procedures["PrintAPAgingDetail"] = [] { PrintAPAgingDetail(); };
    l.procedures["PrintAPAgingSummary"] = [] { PrintAPAgingSummary(); };
    l.procedures["PrintAPAgingTotals"] = [] { PrintAPAgingTotals(); };
    l.procedures["PrintAPAged"] = [] { PrintAPAged(); };
    l.procedures["PrintAPCoPay"] = [] { PrintAPCoPay(); };
    l.procedures["PrintAPAgingServer"] = [] { PrintAPAgingServer(); };
    // The cash requirements projection the aging dispatcher prints after a printed run of a
    // format that asks for it: the projection built, then "Payables Projection".
    l.procedures["PrintCashReq"] = &aging::ProjectCashRequirements;
    // The subcontract status reports, opened by the subcontract report dispatcher.
    l.procedures["PrintAPSubStatDetail"] = &PrintAPSubStatDetail;
    l.procedures["PrintAPSubStatSummary"] = &PrintAPSubStatSummary;
    // The posted invoice analysis view, opened by the aging printouts after a list run (its
    // Print runs the printouts above again).
    l.procedures["ListAPAgingHistory"] = &ListAPAgingHistory;
    return true;
  }();
  (void)built;
  return l;
}

}  // namespace

LinkedProcedure Linked(std::string_view name) {
  auto& l = links();
  std::lock_guard g(l.lock);
  auto it = l.procedures.find(name);
  return it == l.procedures.end() ? LinkedProcedure{} : it->second;
}

bool IsLinked(std::string_view name) { return static_cast<bool>(Linked(name)); }

void Link(std::string_view name, LinkedProcedure procedure) {
  auto& l = links();
  std::lock_guard g(l.lock);
  if (procedure)
    l.procedures[std::string(name)] = std::move(procedure);
  else if (auto it = l.procedures.find(name); it != l.procedures.end())
    l.procedures.erase(it);
}

bool OpenLinked(std::string_view name, std::string_view what, std::string_view title) {
  if (auto procedure = Linked(name)) {
    procedure();
    return true;
  }
  klv::ui::message(std::string(what) + " is not available in this version.", std::string(title),
                   klv::ui::MessageIcon::Information);
  return false;
}

}  // namespace klvap
