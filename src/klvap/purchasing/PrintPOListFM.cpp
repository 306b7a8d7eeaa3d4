// The purchase order listing on a user-designed layout: the dictionary of order, line, job
// and vendor fields with the company name, the report object over the orders with the
// current and previous buffers, and the run or design of the layout.
#include "klvap/purchasing/PrintPOListFM.hpp"

#include <map>
#include <memory>

#include "klvap/pdf/DesignedFormHost.hpp"
#include "klvap/shared/DesignedListing.hpp"
#include "klvap/purchasing/PODetailDictionaryFields.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/access.hpp"
#include "platform/abc/file_scope.hpp"
#include "platform/db/view.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using namespace klvdata;

namespace {

// Names this report both in the dictionary's processed files and in the run's type, so the two
// uses stay equal by sharing the constant.
constexpr const char* REPORT_TYPE = "PrintPOListFM";

// The fields of each file in the dictionary's order, with their default pictures.
constexpr std::pair<const char*, const char*> POMASTER_FIELDS[] = {
    {"POM:POID", "@n13"}, {"POM:BatchID", "@s5"}, {"POM:VendorID", "@n_6"}, {"POM:ShipToType", "@s10"},
    {"POM:ShipToJob", "@s10"}, {"POM:ShipToVendor", "@n_6"}, {"POM:ShipToCustomer", "@n_6"},
    {"POM:PreparedBy", "@s20"}, {"POM:PreparedDate", "@d1"}, {"POM:CheckNo", "@s12"}, {"POM:PONumber", "@s15"},
    {"POM:PrintFlag", "@s1"}, {"POM:IssueDate", "@d1"}, {"POM:DeliverAfterDate", "@d1"},
    {"POM:DeliveryDate", "@d1"}, {"POM:DeadlineDate", "@d1"}, {"POM:PreTaxAmount", "@n-21.2"},
    {"POM:POAmount", "@n-21.2"}, {"POM:InvoiceNumber", "@s15"}, {"POM:InvoiceDate", "@d1"},
    {"POM:DueDate", "@d1"}, {"POM:DiscountExpires", "@d1"}, {"POM:PaidDate", "@d1"},
    {"POM:DiscountAmount", "@n-21.2"}, {"POM:NotApproved", "@n-21.2"}, {"POM:TaxRate", "@n10.2"},
    {"POM:TaxAmount", "@n-21.2"}, {"POM:FreightAmount", "@n-21.2"}, {"POM:OtherCharges", "@n-21.2"},
    {"POM:DefaultJob", "@s10"}, {"POM:Taxable", "@n3"}, {"POM:ShipToName", "@s50"},
    {"POM:ShipToAddress1", "@s50"}, {"POM:ShipToAddress2", "@s50"}, {"POM:ShipToCity", "@s30"},
    {"POM:ShipToState", "@s2"}, {"POM:ShipToZip", "@s10"}, {"POM:ShipToContact", "@s40"},
    {"POM:ShipVia", "@s20"}, {"POM:ShipToInstructions", "@s50"}, {"POM:ApprovedName", "@s20"},
    {"POM:ApprovedDate", "@d1"}, {"POM:Reconciled", "@n3"}, {"POM:ApprovalUserID1", "@s3"},
    {"POM:ApprovalUserID2", "@s3"}, {"POM:QuantityReconciled", "@n-21.2"}, {"POM:AmountReconciled", "@n-21.2"},
    {"POM:SortVendorID", "@n13"}, {"POM:SortPONumber", "@s15"}, {"POM:FOB", "@s20"}, {"POM:Terms", "@s20"},
    {"POM:Active", "@n3"}, {"POM:SubCommitment", "@n3"},
};

// Each pair is a field name and the picture it prints with unless the layout says otherwise:
// "@s10" is text of 10 characters, "@n14.2" a number 14 wide with two decimals, and a minus as in
// "@n-21.2" leaves room for a sign. "@n4~%~" prints a percent sign after the number. The order of
// the pairs is the order in which the fields enter the dictionary, so a new field changes the text
// at that place.
constexpr std::pair<const char*, const char*> JCHEADER_FIELDS[] = {
    {"JCH:LotDescription", "@s255"}, {"JCH:JobID", "@s10"}, {"JCH:JobName", "@s50"},
    {"JCH:OriginalContract", "@n14.2"}, {"JCH:CurrentContract", "@n14.2"},
    {"JCH:PriorMonthContract", "@n-21.2"}, {"JCH:Billed", "@n14.2"}, {"JCH:Received", "@n14.2"},
    {"JCH:Retained", "@n14.2"}, {"JCH:EightHourLaw", "@n3"}, {"JCH:BankName", "@s50"},
    {"JCH:BankAddress", "@s50"}, {"JCH:BankAddress2", "@s50"}, {"JCH:BankCity", "@s30"},
    {"JCH:BankState", "@s2"}, {"JCH:BankZip", "@s10"}, {"JCH:BankPhone", "@s20"}, {"JCH:BankContact", "@s20"},
    {"JCH:LoanNo", "@s20"}, {"JCH:LoanDate", "@d17"}, {"JCH:LoanDueDate", "@d17"},
    {"JCH:LoanAmount", "@n-21.2"}, {"JCH:InterestRate", "@n-7.2"}, {"JCH:ArchitectName", "@s50"},
    {"JCH:ArchitectAddress", "@s50"}, {"JCH:ArchitectAddress2", "@s50"}, {"JCH:ArchitectCity", "@s30"},
    {"JCH:ArchitectState", "@s2"}, {"JCH:ArchitectZip", "@s10"}, {"JCH:ArchitectPhone", "@s20"},
    {"JCH:ArchitectContact", "@s20"}, {"JCH:ArchitectJobNo", "@s20"}, {"JCH:ArchitectContractDate", "@d1"},
    {"JCH:LastAppDate", "@d1"}, {"JCH:PrevAppDate", "@d1"}, {"JCH:AppNo", "@s6"}, {"JCH:DistOwner", "@n3"},
    {"JCH:DistArchitect", "@n3"}, {"JCH:DistContractor", "@n3"}, {"JCH:DistOther1", "@n3"},
    {"JCH:DistOther2", "@n3"}, {"JCH:DistOther1Desc", "@s20"}, {"JCH:DistOther2Desc", "@s20"},
    {"JCH:PrintBonding", "@n3"}, {"JCH:Active", "@n3"}, {"JCH:Closed", "@n3"}, {"JCH:Type", "@s1"},
    {"JCH:CustomerID", "@n13"}, {"JCH:IncomeControl", "@s12"}, {"JCH:Address", "@s50"},
    {"JCH:Address2", "@s50"}, {"JCH:City", "@s30"}, {"JCH:State", "@s2"}, {"JCH:Zip", "@s10"},
    {"JCH:ProjectManager", "@s30"}, {"JCH:Superintendent", "@s30"}, {"JCH:Foreman", "@s30"},
    {"JCH:Salesman", "@s30"}, {"JCH:Phone", "@s20"}, {"JCH:Fax", "@s20"}, {"JCH:BeginConstDate", "@d17"},
    {"JCH:EstimatedCompletionDate", "@d17"}, {"JCH:SubstantialCompletionDate", "@d1"},
    {"JCH:CompletionDate", "@d1"}, {"JCH:CustomerContact", "@s20"}, {"JCH:Subdivision", "@s20"},
    {"JCH:Lot", "@s10"}, {"JCH:PlanNo", "@s20"}, {"JCH:BuildingDescription", "@s50"},
    {"JCH:ConstructionClass", "@s10"}, {"JCH:LotSize", "@s20"}, {"JCH:SquareFootage1", "@n12.2"},
    {"JCH:SquareFootage2", "@n12.2"}, {"JCH:SquareFootage3", "@n12.2"}, {"JCH:EstimatedSalesPrice", "@n14.2"},
    {"JCH:CertifiedJob", "@n3"}, {"JCH:ContractNo", "@s30"}, {"JCH:WageDecisionNo", "@s30"},
    {"JCH:GeneralSub", "@s1"}, {"JCH:GeneralContractorName", "@s40"}, {"JCH:GeneralAddress", "@s40"},
    {"JCH:GeneralCity", "@s30"}, {"JCH:GeneralState", "@s2"}, {"JCH:GeneralZip", "@s10"},
    {"JCH:GeneralPhone", "@s20"}, {"JCH:PayrollNumber", "@n6"}, {"JCH:SubmitterName", "@s40"},
    {"JCH:SubmitterTitle", "@s30"}, {"JCH:FBPaidToPlan", "@n3"}, {"JCH:FBPaidInCash", "@n3"},
    {"JCH:CertifiedRemarks", "@s120"}, {"JCH:TaxState", "@s2"}, {"JCH:UnempState", "@s2"},
    {"JCH:WCState", "@s2"}, {"JCH:LBState", "@s2"}, {"JCH:TaxLocality", "@s5"}, {"JCH:TaxLocality2", "@s5"},
    {"JCH:GoverningRegion", "@s20"}, {"JCH:County", "@s20"}, {"JCH:TaxID", "@s20"},
    {"JCH:PeakEmploymentCount", "@n3"}, {"JCH:PeakEmploymentDate", "@d17"}, {"JCH:BillingTypes", "@s5"},
    {"JCH:LaborMarkup", "@n-11.4"}, {"JCH:MaterialMarkup", "@n-11.4"}, {"JCH:SubcontractMarkup", "@n-11.4"},
    {"JCH:EquipmentMarkup", "@n-11.4"}, {"JCH:GeneralMarkup", "@n-11.4"}, {"JCH:BurdenMarkup", "@n-11.4"},
    {"JCH:LaborFlag", "@s1"}, {"JCH:MaterialFlag", "@s1"}, {"JCH:SubcontractFlag", "@s1"},
    {"JCH:EquipmentFlag", "@s1"}, {"JCH:GeneralFlag", "@s1"}, {"JCH:BurdenFlag", "@s1"},
    {"JCH:NextPhase", "@n6"}, {"JCH:UnitForQuantityCalc", "@s5"}, {"JCH:AIA", "@n3"},
    {"JCH:PriorBilled", "@n14.2"}, {"JCH:PriorStoredMaterial", "@n14.2"}, {"JCH:PriorRetainage", "@n14.2"},
    {"JCH:CurrentBilled", "@n14.2"}, {"JCH:CurrentStoredMaterial", "@n14.2"},
    {"JCH:CurrentRetainage", "@n14.2"}, {"JCH:PendingBilled", "@n14.2"},
    {"JCH:PendingStoredMaterial", "@n14.2"}, {"JCH:PendingRetainage", "@n14.2"},
    {"JCH:DefaultAIARetainage", "@n4~%~"}, {"JCH:AIAState", "@s15"}, {"JCH:AIACounty", "@s15"},
    {"JCH:AIAPrintArchitect", "@n3"}, {"JCH:AIAStartDate", "@d1"}, {"JCH:AIAEndDate", "@d1"},
    {"JCH:AIANotary", "@s40"}, {"JCH:AIANotaryExpires", "@d17"}, {"JCH:BillingDay", "@n3"},
    {"JCH:PriorYearsCost", "@n-21.2"}, {"JCH:PriorYearsProfit", "@n-21.2"},
    {"JCH:PriorYearsBillings", "@n-21.2"}, {"JCH:EstimatedTotalCost", "@n-21.2"},
    {"JCH:CompletionStatus", "@s1"}, {"JCH:TempCompStatus", "@s1"}, {"JCH:DepartmentID", "@s5"},
    {"JCH:UD1", "@s40"}, {"JCH:UD2", "@s40"}, {"JCH:UD3", "@s40"}, {"JCH:UD4", "@s40"}, {"JCH:UD5", "@s40"},
    {"JCH:UD6", "@s40"}, {"JCH:UD7", "@s40"}, {"JCH:UD8", "@s40"}, {"JCH:UD9", "@s40"}, {"JCH:UD10", "@s40"},
    {"JCH:Classification", "@s20"}, {"JCH:RetentionReconciled", "@n-21.2"}, {"JCH:TotalCostToDate", "@n-21.2"},
    {"JCH:UPB", "@n3"},
};

// The vendor's fields, read the same way as the job's. UD1 to UD10 appear in both tables under
// their own prefix, and their captions come from AddUserFieldCaptions rather than from a fixed
// text.
constexpr std::pair<const char*, const char*> APVENDOR_FIELDS[] = {
    {"APV:VendorID", "@n6_"}, {"APV:VendorName", "@s50"}, {"APV:Address", "@s50"}, {"APV:Address2", "@s50"},
    {"APV:City", "@s30"}, {"APV:State", "@s2"}, {"APV:Zip", "@s10"}, {"APV:Phone", "@s20"}, {"APV:Fax", "@s20"},
    {"APV:Email", "@s60"}, {"APV:WebSite", "@s40"}, {"APV:Contact", "@s40"}, {"APV:FloatDays", "@n3"},
    {"APV:DBA", "@n3"}, {"APV:DBAName", "@s30"}, {"APV:Type", "@s1"}, {"APV:Active", "@n3"},
    {"APV:Print1099", "@s1"}, {"APV:PaidLastYear", "@n14.2"}, {"APV:PaidThisYear", "@n14.2"},
    {"APV:FederalID", "@s15"}, {"APV:RetentionRate", "@n6.2"}, {"APV:DueTerms", "@s15"}, {"APV:DueType", "@s1"},
    {"APV:DueDays", "@n3"}, {"APV:DiscountTerms", "@s15"}, {"APV:DiscountType", "@s1"},
    {"APV:DiscountDays", "@n3"}, {"APV:DiscountRate", "@n5.2"}, {"APV:DefaultAccount", "@s12"},
    {"APV:CustomerAccount", "@s30"}, {"APV:WCompFile", "@n3"}, {"APV:WCompExpire", "@d1"},
    {"APV:WCompCarrier", "@s30"}, {"APV:WCompPolicy", "@s20"}, {"APV:WCompSurcharge", "@n5.2"},
    {"APV:LiabFile", "@n3"}, {"APV:LiabExpire", "@d1"}, {"APV:LiabSurcharge", "@n5.2"},
    {"APV:LiabCarrier", "@s30"}, {"APV:LiabPolicy", "@s20"}, {"APV:WarnInvoice", "@n3"},
    {"APV:WarnAdvance", "@n3"}, {"APV:PurchaseStatus", "@s1"}, {"APV:CoPayeeRequired", "@n3"},
    {"APV:CoPayeeVendorID", "@n13"}, {"APV:PrintLienWaiver", "@n3"}, {"APV:HoldPayment", "@n3"},
    {"APV:DefaultTax", "@n10.3"}, {"APV:Aging0", "@n3"}, {"APV:Aging30", "@n3"}, {"APV:Aging60", "@n3"},
    {"APV:Aging90", "@n3"}, {"APV:Aging120", "@n3"}, {"APV:UD1", "@s40"}, {"APV:UD2", "@s40"},
    {"APV:UD3", "@s40"}, {"APV:UD4", "@s40"}, {"APV:UD5", "@s40"}, {"APV:UD6", "@s40"}, {"APV:UD7", "@s40"},
    {"APV:UD8", "@s40"}, {"APV:UD9", "@s40"}, {"APV:UD10", "@s40"},
};

// Captions for the fields that need one of their own, keyed by the full name with its prefix. A
// key must match the name in the field tables exactly, or the caption reaches no field. The map is
// built afresh on each call, and POListDictionary calls it once.
std::map<std::string, std::string> caption_exceptions() {
  std::map<std::string, std::string> m = {
      {"POM:ShipToCity", "City"},
      {"POM:ShipToContact", "Contact"},
      // The three states on three lines (CR LF), as the purchase order form's dictionary has
      // them: the listing's stated length holds only so.
      {"POM:Reconciled", "0=Unreconciled\r\n1=Partially Reconciled\r\n2=Fully Reconciled"},
      {"JCH:DistOther1Desc", "Dist Other 1 Desc"},
      {"JCH:DistOther2Desc", "Dist Other 2 Desc"},
      {"JCH:Closed", "Job is Closed"},
      {"JCH:DefaultAIARetainage", "Default AIA Retainage"},
      {"APV:DBA", "Vendor is an individual Doing Business As a company name"},
      {"APV:WarnInvoice", "Warn when Invoice Date exceeds Expiration Date"},
      {"APV:WarnAdvance", "Warn 30 Days in Advance of Expiration"},
  };
  // Adds to the same map, one call for each prefix that has user fields. The order table has no UD
  // fields, so there is no call for "POM:".
  AddUserFieldCaptions(m, "JCH:");
  AddUserFieldCaptions(m, "APV:");
  return m;
}

// The report object: the view over the purchase orders with their lines, default job and
// vendor, the current and previous buffers.
class POListDesignerReport
    : public SnapshotFormReport<POMASTER_Record, APVENDOR_Record, JCHEADER_Record, PODETAIL_Record, USERFILE_Record,
                                klv::rt::Text<40>> {
 public:
  // The buffers are passed in the order of the template arguments: order, vendor, job, line, user
  // file, then the company name as the text item. Adding or moving one means changing both lists
  // together, since each buffer is matched to its record type by position.
  POListDesignerReport()
      : SnapshotFormReport("Purchase Order Listing", "~KLVPO.TXT", PdfStyle::OnRequest, POM, APV, JCH, POD, USR,
                           COMPANYNAME) {
    preview_buttons = ListingPreviewButtons();
    // The orders drive the report, and the joined files are reached from the order in hand.
    // USERFILE has a buffer in the report but no join, so moving through the orders does not
    // select its record.
    source.primary = &POMASTER;
    // Each join gives the file, the key to read it by and the order field that supplies the key's
    // value. An order can have several lines under KeyPOID, so one with three lines comes as three
    // rows that repeat the same order, job and vendor.
    source.joins = {{&PODETAIL, &PODETAIL.KeyPOID, {"POM:POID"}},
                    {&JCHEADER, &JCHEADER.KeyJobID, {"POM:DefaultJob"}},
                    {&APVENDOR, &APVENDOR.KeyVendorID, {"POM:VendorID"}}};
  }
};

}  // namespace

const std::string& POListDictionary() {
  // Built on the first call and kept for the rest of the run, so later calls cost nothing and the
  // reference returned stays valid. PrintPOListFM depends on that when it passes the address. The
  // user field captions are likewise those found at the first call.
  static const std::string text = [] {
    klv::report::DictionaryBuilder b(caption_exceptions());
    // The calls build the text from top to bottom, so their order is the order of the dictionary.
    // The order's fields come directly under the primary file; each further file is entered at
    // depth 2 with its fields at depth 3, and those numbers must stay one apart for the fields to
    // sit under their file.
    b.processed_files(REPORT_TYPE).primary("POMaster");
    AddDictionaryFields(b, POMASTER_FIELDS);
    b.child("PODetail", 2);
    // Entered by itself so that it stands ahead of the line fields taken from the shared
    // PODETAIL_DICTIONARY_FIELDS table. A change to that table also changes this listing's
    // dictionary.
    b.field("POD:Text", "@s255", 3);
    AddDictionaryFields(b, PODETAIL_DICTIONARY_FIELDS, 3);
    b.lookup("JCHeader", 2);
    AddDictionaryFields(b, JCHEADER_FIELDS, 3);
    b.child("APVendor", 2);
    AddDictionaryFields(b, APVENDOR_FIELDS, 3);
    // The company name belongs to none of the files, so it goes under the others, and
    // BindPOListFields has to supply its variable by hand.
    b.others().field("CompanyName", "@s50");
    return b.text();
  }();
  return text;
}

// Takes the names to bind from the dictionary text itself, so a field added to a table above needs
// no second entry here. "CompanyName" must be spelled as in the dictionary. It is bound by
// reference to COMPANYNAME, not to a copy made here.
void BindPOListFields() { BindDictionaryNames(POListDictionary(), {{"CompanyName", klv::rt::ref(COMPANYNAME)}}); }

void PrintPOListFM() {
  // The listing is e-mailed to whom the user names, never to an earlier report's recipient.
  MM::ToAddress = "";
  MM::ToName = "";
  MM::Subject = "";
  // The report is local and must outlive the run, which works on it until RunDesignedForm returns.
  // It is prepared first, with the file name for the PDF, and only then run.
  POListDesignerReport r;
  PrepareListingRun(r, "Purchase Order Listing.pdf");
  // The run's result goes to GLOBALRESPONSE for the caller. The five files are those whose buffers
  // the report object holds, so a file added to the report belongs in this list too. The lines are
  // the counted file, not the orders, which fits a view that gives a row for each line: two orders
  // with three lines each are six.
  GLOBALRESPONSE = RunDesignedForm(r, {.type = REPORT_TYPE,
                                       .dictionary = &POListDictionary(),
                                       .bind = BindPOListFields,
                                       .files = {&APVENDOR, &JCHEADER, &PODETAIL, &POMASTER, &USERFILE},
                                       .counted = &PODETAIL});
}

// Hands over the layout's file name, whether it is to be designed, and PrintPOListFM as the
// procedure to run, so the menu uses the same run as a direct call and gets the same clearing of
// the mail recipient.
void POListFromMenu(bool design) { ListingFromMenu("Purchase Order List.klf", design, PrintPOListFM); }

}  // namespace klvap
