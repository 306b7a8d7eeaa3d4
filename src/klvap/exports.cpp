// The list of the library's exported menu procedures, each with its name, menu group and
// caption, as the hosts offer them.
#include "klvap/exports.hpp"

#include "klvap/checks/voids/BrowseAPVoid.hpp"
#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvap/invoices/LookupAPBatch.hpp"
#include "klvap/invoices/EditSerialNo.hpp"
#include "klvap/aging/AgingFormats.hpp"
#include "klvap/aging/AsOfFormats.hpp"
#include "klvap/reports/BrowseAPCheckRegisterLimits.hpp"
#include "klvap/liens/LimitLienWaivers.hpp"
#include "klvap/liens/PrintAPLienReleaseFM.hpp"
#include "klvap/checks/PrintAPCheckFM.hpp"
#include "klvap/reports/PrintVendorListFM.hpp"
#include "klvap/aging/designed/PrintAPAgingFM.hpp"
#include "klvap/reports/GSTPST.hpp"
#include "klvap/reports/ProofFormats.hpp"
#include "klvap/reports/TaxReport.hpp"
#include "klvap/reports/VendorLists.hpp"
#include "klvap/liens/LimitLienDelete.hpp"
#include "klvap/liens/LimitLienWaivers.hpp"
#include "klvap/liens/LookupAPLien.hpp"
#include "klvap/payments/APPaySelect.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/DeactivateVendors.hpp"
#include "klvap/checks/voids/BrowseAPInvoiceVoid.hpp"
#include "klvap/checks/run/PrintAPChecks.hpp"
#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvap/purchasing/BrowsePOReconcile.hpp"
#include "klvap/purchasing/LimitPrintPOs.hpp"
#include "klvap/purchasing/PrintPOListFM.hpp"
#include "klvap/purchasing/PrintPurchaseOrder.hpp"
#include "klvap/purchasing/POListingFormats.hpp"
#include "klvap/purchasing/PurchaseOrderSpreadsheet.hpp"
#include "klvap/purchasing/RecalcCommitted.hpp"
#include "klvap/subcontracts/FixAPDetail.hpp"
#include "klvap/subcontracts/SubReview.hpp"
#include "klvap/subcontracts/SubStatFormats.hpp"
#include "klvap/purchasing/RenumberPODetail.hpp"
#include "klvap/tax1099/MagneticMediaDialog.hpp"
#include "klvap/tax1099/Print1099Setup.hpp"

namespace klvap {

// Builds one fixed table that ties each menu procedure's name, group and caption to a small
// function that starts it. The table is made on the first call and shared by later ones, and
// making it runs none of the procedures. Most functions simply call the procedure of the same
// name, while the designed vendor, aging and purchase order lists each have a print and a design
// entry that share one function, told apart by false or true. The ampersand in a caption marks its
// access key; no key repeats within a group, so a new entry needs a letter its group has not used.
const std::vector<ExportedProcedure>& ExportedProcedures() {
  // Each subsystem adds its menu procedures here as they are built.
  static const std::vector<ExportedProcedure> list = {
      {"BrowseAPVendor", "Vendors", "&Vendors", [] { BrowseAPVendor(); }},
      {"DeactivateVendors", "Vendors", "&Deactivate Vendors", [] { DeactivateVendors(); }},
      {"BrowseAPBatch", "Invoices", "&Invoice Batches", [] { BrowseAPBatch(); }},
      {"LookupAPBatch", "Invoices", "Invoice Batch &Lookup", [] { LookupAPBatch(); }},
      {"EditSerialNo", "Invoices", "&Serial Number Entry", [] { EditSerialNo(); }},
      {"FixAPDetail", "Invoices", "Subcontract Invoice &Utility", [] { FixAPDetail(); }},
      {"BrowseAPCheckRegisterLimits", "Reports", "&Check Register", [] { BrowseAPCheckRegisterLimits(); }},
      {"LimitLienWaivers", "Checks", "&Lien Waivers", [] { LimitLienWaivers(); }},
      {"BrowseAPVendorListLimits", "Vendors", "Vendor Lis&tings", [] { BrowseAPVendorListLimits(); }},
      {"PrintVendorListFM", "Vendors", "Vendor List (De&signed)", [] { VendorListFromMenu(false); }},
      {"DesignVendorListFM", "Vendors", "Design the Vendor &List", [] { VendorListFromMenu(true); }},
      {"BrowseAPProofLimits", "Reports", "Invoice &Proof Listing", [] { BrowseAPProofLimits(); }},
      {"BrowseAPTaxReportLimits", "Reports", "Sales &Tax Report", [] { BrowseAPTaxReportLimits(); }},
      {"BrowseGSTPSTLimits", "Reports", "&GST / PST Reporting", [] { BrowseGSTPSTLimits(); }},
      {"BrowseAPSubLimits", "Reports", "S&ubcontract Report", [] { BrowseAPSubLimits(); }},
      {"BrowseAPSubRev", "Reports", "Subcontract Status &Review", [] { BrowseAPSubRev(); }},
      {"BrowseAPAgingLimits", "Reports", "Posted &Invoice Analysis", [] { BrowseAPAgingLimits(); }},
      {"BrowseAPAsOfLimits", "Reports", "&Open As Of Listing", [] { BrowseAPAsOfLimits(); }},
      {"PrintAPAgingFM", "Reports", "Posted Invoice Analysis (De&signed)", [] { APAgingFMFromMenu(false); }},
      {"DesignAPAgingFM", "Reports", "Design the Posted Invoice Anal&ysis", [] { APAgingFMFromMenu(true); }},
      {"LimitLienDelete", "Checks", "&Delete Lien Waivers", [] { LimitLienDelete(); }},
      {"LookupAPLien", "Checks", "Lien &Waiver from a Previous Payment", [] { LookupAPLien(); }},
      {"APPaySelect", "Payments", "Invoice &Payment Selection", [] { APPaySelect(); }},
      {"BrowseAPInvoiceVoid", "Checks", "Automatic &Invoice Voiding", [] { BrowseAPInvoiceVoid(); }},
      {"BrowseAPVoid", "Checks", "Automatic Check &Voiding", [] { BrowseAPVoid(); }},
      {"CheckOptions", "Checks", "&Print Checks / Post Hand Payments", [] { CheckOptions(); }},
      {"PrintAlignmentAPCheck", "Checks", "Print &Alignment Check", [] { checks::PrintAlignmentAPCheck(); }},
      {"DesignCheckForm", "Checks", "Design the &Check Form", [] { checks::DesignCheckForm(); }},
      {"DesignLienWaiverForm", "Checks", "Design a Lien Waiver &Form", [] { DesignLienWaiverForm(); }},
      {"BrowsePOMaster", "Purchasing", "&Purchase Orders", [] { BrowsePOMaster(); }},
      {"LimitPrintPOs", "Purchasing", "&Generate Purchase Orders", [] { LimitPrintPOs(); }},
      {"BrowsePOReconcile", "Purchasing", "&Receive Against Packing Slips", [] { BrowsePOReconcile(); }},
      {"BrowsePOListLimits", "Purchasing", "Purchase Order &Listing", [] { BrowsePOListLimits(); }},
      {"PrintPOListFM", "Purchasing", "Purchase Order List (De&signed)", [] { POListFromMenu(false); }},
      {"DesignPOListFM", "Purchasing", "Design the Purchase Order L&ist", [] { POListFromMenu(true); }},
      {"DesignPOForm", "Purchasing", "Design the Purchase Order &Form", [] { DesignPOForm(); }},
      {"PurchaseOrderSpreadsheet", "Purchasing", "Purchase Order &Worksheet", [] { PurchaseOrderSpreadsheet(); }},
      {"RenumberPODetail", "Purchasing", "Re&number Purchase Order Lines", [] { RenumberPODetail(); }},
      {"RecalcCommitted", "Purchasing", "Recalculate &Committed Costs", [] { RecalcCommitted(); }},
      {"Print1099Setup", "1099", "1099 &Printing Options", [] { tax1099::Print1099Setup(); }},
      {"MagneticMediaDialog", "1099", "&Electronic 1099 File", [] { tax1099::MagneticMediaDialog(); }},
  };
  // The list is a function-local static, so the reference stays valid after the return and its
  // initialisation is thread-safe. Entries of one group are not all adjacent: the vendor listings,
  // for example, follow invoice, report and check entries. A caller that wants whole groups must
  // therefore collect them by the group text, which has to be spelled the same in each entry.
  return list;
}

}  // namespace klvap
