// The vendor list on a user-designed layout: the dictionary of vendor fields and its
// bindings, the report object over the vendor file with the current and previous buffers,
// the files opened for the run and closed whatever happens, and the menu's run or design of
// the company's layout.
#include "klvap/reports/PrintVendorListFM.hpp"

#include <filesystem>
#include <memory>
#include <optional>

#include "klvap/pdf/FileNameParts.hpp"
#include "klvap/pdf/PdfDocumentBase.hpp"
#include "klvap/pdf/DesignedFormHost.hpp"
#include "klvap/shared/DesignedListing.hpp"
#include "klvap/pdf/PdfReportGenerator.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/access.hpp"
#include "platform/abc/file_scope.hpp"
#include "platform/db/view.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/PDFOPTIONS.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace klvap {

using namespace klvdata;

namespace {

// VendorListFromMenu hands the layout's name, the mode and PrintVendorListFM to ListingFromMenu.
// PrintVendorListFM builds a report object for the run, prepares it with the PDF's name and passes
// it to RunDesignedForm together with the dictionary text, the binding function and the files to
// use. The dictionary text and the bindings both start from VENDOR_FIELDS, so a field added to
// that table reaches the two of them. The parts meet in the global buffers APV and USR and in
// COMPANYNAME, and the result of a run replaces GLOBALRESPONSE.
constexpr const char* REPORT_TYPE = "PrintVendorListFM";

// The vendor fields in the dictionary's order, with their default pictures.
constexpr std::pair<const char*, const char*> VENDOR_FIELDS[] = {
    {"VendorID", "@n6_"},        {"VendorName", "@s50"},       {"Address", "@s50"},
    {"Address2", "@s50"},        {"City", "@s30"},             {"State", "@s2"},
    {"Zip", "@s10"},             {"Country", "@s30"},          {"Phone", "@s20"},
    {"Extension", "@s6"},        {"Fax", "@s20"},              {"Email", "@s60"},
    {"WebSite", "@s40"},         {"Contact", "@s40"},          {"FloatDays", "@n3"},
    {"DBA", "@n3"},              {"DBAName", "@s30"},          {"Type", "@s1"},
    {"Category", "@s30"},        {"Active", "@n3"},            {"Print1099", "@s1"},
    {"Print1099Box", "@n3"},     {"PaidLastYear", "@n14.2"},   {"PaidThisYear", "@n14.2"},
    {"FederalID", "@s15"},       {"RetentionRate", "@n6.2"},   {"DueTerms", "@s15"},
    {"DueType", "@s1"},          {"DueDays", "@n3"},           {"DiscountTerms", "@s15"},
    {"DiscountType", "@s1"},     {"DiscountDays", "@n3"},      {"DiscountRate", "@n5.2"},
    {"DefaultAccount", "@s12"},  {"CustomerAccount", "@s30"},  {"WCompFile", "@n3"},
    {"WCompExpire", "@d1"},      {"WCompCarrier", "@s30"},     {"WCompPolicy", "@s20"},
    {"WCompSurcharge", "@n5.2"}, {"WCompCoverage", "@n-21.2"}, {"LiabFile", "@n3"},
    {"LiabExpire", "@d1"},       {"LiabSurcharge", "@n5.2"},   {"LiabCarrier", "@s30"},
    {"LiabPolicy", "@s20"},      {"LiabCoverage", "@n-21.2"},  {"ExLiabFile", "@n3"},
    {"ExLiabExpire", "@d1"},     {"ExLiabSurcharge", "@n5.2"}, {"ExLiabCarrier", "@s30"},
    {"ExLiabPolicy", "@s20"},    {"ExLiabCoverage", "@n-21.2"}, {"AutoFile", "@n3"},
    {"AutoExpire", "@d1"},       {"AutoSurcharge", "@n5.2"},   {"AutoCarrier", "@s30"},
    {"AutoPolicy", "@s20"},      {"AutoCoverage", "@n-21.2"},  {"WarnInvoice", "@n3"},
    {"WarnAdvance", "@n3"},      {"PurchaseStatus", "@s1"},    {"CoPayeeRequired", "@n3"},
    {"CoPayeeVendorID", "@n13"}, {"PrintLienWaiver", "@n3"},   {"HoldPayment", "@n3"},
    {"DefaultTax", "@n10.3"},    {"SeparateChecks", "@n3"},    {"UD1", "@s40"},
    {"UD2", "@s40"},             {"UD3", "@s40"},              {"UD4", "@s40"},
    {"UD5", "@s40"},             {"UD6", "@s40"},              {"UD7", "@s40"},
    {"UD8", "@s40"},             {"UD9", "@s40"},              {"UD10", "@s40"},
    {"MailingList", "@n3"},      {"EFTBankName", "@s40"},      {"EFTRouting", "@s10"},
    {"EFTAccount", "@s20"},      {"EFTType", "@s1"},           {"CreditLimit", "@n-21.2"},
    {"DefaultInvoiceType", "@n3"}, {"DefaultCreditCard", "@s12"}, {"LineItemCheckStub", "@n3"},
    {"ExemptFromWC", "@n3"},
};

// The keys carry the same "APV:" prefix that VendorListDictionary passes to AddDictionaryFields,
// so a change of prefix has to be made in both places.
std::map<std::string, std::string> caption_exceptions() {
  std::map<std::string, std::string> m = {
      {"APV:DBA", "Vendor is an individual Doing Business As a company name"},
      {"APV:WarnInvoice", "Warn when Invoice Date exceeds Expiration Date"},
      {"APV:WarnAdvance", "Warn 30 Days in Advance of Expiration"},
      {"APV:DefaultInvoiceType", "0=No Preference\r\n1=Trade Invoices\r\n2=Subcontract Invoices"},
  };
  // The user field captions join the map only when the dictionary is first built.
  // VendorListDictionary keeps its text after that, so captions changed later do not appear in it
  // until the program restarts.
  AddUserFieldCaptions(m, "APV:");
  return m;
}

// The report object: the view over the vendor file, the current and previous buffers.
class VendorListDesignerReport : public SnapshotFormReport<APVENDOR_Record, USERFILE_Record, klv::rt::Text<40>> {
 public:
  // The buffers go to the base in the order of its template arguments: the vendor record, the user
  // record, then the company name. Adding a buffer means extending both lists in step.
  VendorListDesignerReport()
      : SnapshotFormReport("Vendor List", "~KLVAP.TXT", PdfStyle::OnRequest, APV, USR, COMPANYNAME) {
    preview_buttons = ListingPreviewButtons();
    // The view reads the global vendor file, the same one PrintVendorListFM gives as the counted
    // file.
    source.primary = &APVENDOR;
  }
};

}  // namespace

// The text is built on the first call and then kept for the life of the program. The reference
// therefore stays valid, which lets PrintVendorListFM hand out its address.
const std::string& VendorListDictionary() {
  static const std::string text = [] {
    klv::report::DictionaryBuilder b(caption_exceptions());
    b.processed_files(REPORT_TYPE).primary("APVendor");
    AddDictionaryFields(b, VENDOR_FIELDS, 2, "APV:");
    // The company name comes from a global and not from the vendor record, so it stands apart from
    // the "APV:" fields. The spelling must match the name given in BindVendorListFields.
    b.others().field("CompanyName", "@s50");
    return b.text();
  }();
  return text;
}

// The vendor names are taken from the dictionary text itself. Only a name that is no vendor field
// needs an entry in the extra map, so another such field would be added here and in
// VendorListDictionary.
void BindVendorListFields() { BindDictionaryNames(VendorListDictionary(), {{"CompanyName", klv::rt::ref(COMPANYNAME)}}); }

// The report object is local, so nothing held in it carries over from one run to the next.
// USERFILE is listed beside the vendor file because the report also works with the USR buffer.
void PrintVendorListFM() {
  VendorListDesignerReport r;
  PrepareListingRun(r, "Vendor List.pdf");
  // A named layout that does not exist yet is designed new and saved under its name.
  GLOBALRESPONSE = RunDesignedForm(r, {.type = REPORT_TYPE,
                                       .dictionary = &VendorListDictionary(),
                                       .bind = BindVendorListFields,
                                       .files = {&APVENDOR, &USERFILE},
                                       .counted = &APVENDOR,
                                       .new_when_missing = true});
}

// PrintVendorListFM takes no parameters, so the layout and the mode must already be in the FRB
// fields when the menu helper calls it.
void VendorListFromMenu(bool design) { ListingFromMenu("Vendor List.klf", design, PrintVendorListFM); }

}  // namespace klvap
