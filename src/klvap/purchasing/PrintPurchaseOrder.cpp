// The purchase order on a user-designed layout: the dictionary of the work file, vendor, job
// and line fields with the company heading, the report object over the user's work rows with
// the current and previous buffers, the sample's lines, the e-mail to the order's vendor and
// the numbers written once the run printed or made its PDF.
#include "klvap/purchasing/PrintPurchaseOrder.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "klvap/liens/LienModule.hpp"
#include "klvap/pdf/DesignedFormHost.hpp"
#include "klvap/purchasing/PODetailDictionaryFields.hpp"
#include "klvap/purchasing/CreatePOPrint.hpp"
#include "klvap/purchasing/POEmailRecipients.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/CONTACT.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/file_scope.hpp"
#include "platform/db/view.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace klvap {

using namespace klvdata;
using namespace klvap::purchasing;
namespace FRB = klv::report::FRB;

namespace {

// Prints purchase orders on a layout held by the report designer, or opens the designer on that
// layout. The tables of names and pictures feed one dictionary text, and the binding step ties the
// names in it to the global record buffers, so a layout reads whatever those buffers hold. The
// report object walks the work rows joined to vendor, job and lines, and passes over rows that
// belong to another user or station. PrintPurchaseOrder expects the work rows and the designer's
// path globals to be set beforehand; it runs the form, then settles which orders count as printed
// and hands back the response.
constexpr const char* PO_REPORT_TYPE = "PrintPurchaseOrder";

// The fields of each file in its record's order, with their default pictures.
constexpr std::pair<const char*, const char*> POPRINT_FIELDS[] = {
    {"POP:UserID", "@s3"}, {"POP:POID", "@n13"}, {"POP:BatchID", "@s5"}, {"POP:VendorID", "@n_6"},
    {"POP:ShipToType", "@s8"}, {"POP:ShipToJob", "@s10"}, {"POP:ShipToVendor", "@n_6"},
    {"POP:ShipToCustomer", "@n_6"}, {"POP:PreparedBy", "@s20"}, {"POP:PreparedDate", "@d1"},
    {"POP:CheckNo", "@s12"}, {"POP:PONumber", "@s15"}, {"POP:PrintFlag", "@s1"}, {"POP:IssueDate", "@d1"},
    {"POP:DeliverAfterDate", "@d1"}, {"POP:DeliveryDate", "@d1"}, {"POP:DeadlineDate", "@d1"},
    {"POP:PreTaxAmount", "@n-21.2"}, {"POP:POAmount", "@n-21.2"}, {"POP:InvoiceNumber", "@s15"},
    {"POP:InvoiceDate", "@d1"}, {"POP:DueDate", "@d1"}, {"POP:DiscountExpires", "@d1"}, {"POP:PaidDate", "@d1"},
    {"POP:DiscountAmount", "@n-21.2"}, {"POP:NotApproved", "@n-21.2"}, {"POP:TaxRate", "@n10.2"},
    {"POP:TaxAmount", "@n-21.2"}, {"POP:FreightAmount", "@n-21.2"}, {"POP:OtherCharges", "@n-21.2"},
    {"POP:DefaultJob", "@s10"}, {"POP:Taxable", "@n3"}, {"POP:ShipToName", "@s60"},
    {"POP:ShipToAddress1", "@s60"}, {"POP:ShipToAddress2", "@s60"}, {"POP:ShipToCity", "@s60"},
    {"POP:ShipToState", "@s2"}, {"POP:ShipToZip", "@s10"}, {"POP:ShipToContact", "@s40"},
    {"POP:ShipVia", "@s10"}, {"POP:ShipToInstructions", "@s50"}, {"POP:ApprovedName", "@s20"},
    {"POP:ApprovedDate", "@d1"}, {"POP:Reconciled", "@n3"}, {"POP:ApprovalUserID1", "@s3"},
    {"POP:ApprovalUserID2", "@s3"}, {"POP:QuantityReconciled", "@n-21.2"}, {"POP:AmountReconciled", "@n-21.2"},
    {"POP:SortVendorID", "@n6"}, {"POP:SortPONumber", "@s15"}, {"POP:FOB", "@s20"}, {"POP:Terms", "@s20"},
    {"POP:VendorLine1", "@s50"}, {"POP:VendorLine2", "@s50"}, {"POP:VendorLine3", "@s50"},
    {"POP:ShipToLine1", "@s50"}, {"POP:ShipToLine2", "@s50"}, {"POP:ShipToLine3", "@s50"},
};

// The "APV:" prefix keeps these names apart from same-named fields of other files, such as
// JCH:City or JCH:UD1. The pictures are the defaults a layout starts from. UD1 to UD10 say nothing
// to a user by themselves, which is why po_caption_exceptions asks for captions for this prefix.
constexpr std::pair<const char*, const char*> PO_APVENDOR_FIELDS[] = {
    {"APV:VendorID", "@n6_"}, {"APV:ExternalID", "@s20"}, {"APV:VendorName", "@s50"}, {"APV:Address", "@s50"},
    {"APV:Address2", "@s50"}, {"APV:City", "@s30"}, {"APV:State", "@s2"}, {"APV:Zip", "@s10"},
    {"APV:Phone", "@s20"}, {"APV:Fax", "@s20"}, {"APV:Email", "@s60"}, {"APV:UD1", "@s40"}, {"APV:UD2", "@s40"},
    {"APV:UD3", "@s40"}, {"APV:UD4", "@s40"}, {"APV:UD5", "@s40"}, {"APV:UD6", "@s40"}, {"APV:UD7", "@s40"},
    {"APV:UD8", "@s40"}, {"APV:UD9", "@s40"}, {"APV:UD10", "@s40"},
};

// The largest of the tables. A name put here reaches both the dictionary and the binding, because
// BindPurchaseOrderFields works from the finished dictionary text; a misspelled name would
// therefore be offered to layouts without a field of that name behind it.
constexpr std::pair<const char*, const char*> JCHEADER_FIELDS[] = {
    {"JCH:IncludeTaxInBilledToDate", "@n3"}, {"JCH:EightHourLaw", "@n3"}, {"JCH:DistOwner", "@n3"},
    {"JCH:DistArchitect", "@n3"}, {"JCH:DistContractor", "@n3"}, {"JCH:DistOther1", "@n3"},
    {"JCH:DistOther2", "@n3"}, {"JCH:PrintBonding", "@n3"}, {"JCH:Active", "@n3"}, {"JCH:Closed", "@n3"},
    {"JCH:CertifiedJob", "@n3"}, {"JCH:FBPaidToPlan", "@n3"}, {"JCH:FBPaidInCash", "@n3"}, {"JCH:AIA", "@n3"},
    {"JCH:AIAPrintArchitect", "@n3"}, {"JCH:BillingDay", "@n3"}, {"JCH:UPB", "@n3"}, {"JCH:TagForClose", "@n3"},
    {"JCH:TargetFringes", "@n3"}, {"JCH:AIAExtraColumns", "@n3"}, {"JCH:NoInsurance", "@n3"},
    {"JCH:AddFringe", "@n3"}, {"JCH:BillingFrequency", "@n3"}, {"JCH:RoundCertFigures", "@n3"},
    {"JCH:AIAReadabilityBars", "@n3"}, {"JCH:JobID", "@s10"}, {"JCH:BankZip", "@s10"},
    {"JCH:ArchitectZip", "@s10"}, {"JCH:Zip", "@s10"}, {"JCH:Latitude", "@s10"}, {"JCH:Longitude", "@s10"},
    {"JCH:Lot", "@s10"}, {"JCH:ConstructionClass", "@s10"}, {"JCH:GeneralZip", "@s10"}, {"JCH:TaxCode", "@s10"},
    {"JCH:CertZip", "@s10"}, {"JCH:JobName", "@s50"}, {"JCH:BankName", "@s50"}, {"JCH:BankAddress", "@s50"},
    {"JCH:BankAddress2", "@s50"}, {"JCH:ArchitectName", "@s50"}, {"JCH:ArchitectAddress", "@s50"},
    {"JCH:ArchitectAddress2", "@s50"}, {"JCH:Address", "@s50"}, {"JCH:Address2", "@s50"},
    {"JCH:BuildingDescription", "@s50"}, {"JCH:OriginalContract", "@n14.2"},
    {"JCH:OriginalContract2", "@n14.2"}, {"JCH:CurrentContract", "@n14.2"}, {"JCH:CurrentContract2", "@n14.2"},
    {"JCH:Billed", "@n14.2"}, {"JCH:Billed2", "@n14.2"}, {"JCH:Received", "@n14.2"},
    {"JCH:Received2", "@n14.2"}, {"JCH:Retained", "@n14.2"}, {"JCH:Retained2", "@n14.2"},
    {"JCH:EstimatedSalesPrice", "@n14.2"}, {"JCH:PriorBilled", "@n14.2"}, {"JCH:PriorStoredMaterial", "@n14.2"},
    {"JCH:PriorRetainage", "@n14.2"}, {"JCH:CurrentBilled", "@n14.2"}, {"JCH:CurrentStoredMaterial", "@n14.2"},
    {"JCH:CurrentRetainage", "@n14.2"}, {"JCH:PendingBilled", "@n14.2"},
    {"JCH:PendingStoredMaterial", "@n14.2"}, {"JCH:PendingRetainage", "@n14.2"},
    {"JCH:PriorMonthContract", "@n-21.2"}, {"JCH:LoanAmount", "@n-21.2"}, {"JCH:PriorYearsCost", "@n-21.2"},
    {"JCH:PriorYearsProfit", "@n-21.2"}, {"JCH:PriorYearsBillings", "@n-21.2"},
    {"JCH:EstimatedTotalCost", "@n-21.2"}, {"JCH:RetentionReconciled", "@n-21.2"},
    {"JCH:TotalCostToDate", "@n-21.2"}, {"JCH:SalesTaxAccrued", "@n-21.2"}, {"JCH:SalesTaxpaid", "@n-21.2"},
    {"JCH:BankCity", "@s30"}, {"JCH:ArchitectCity", "@s30"}, {"JCH:City", "@s30"}, {"JCH:Country", "@s30"},
    {"JCH:ProjectManager", "@s30"}, {"JCH:Superintendent", "@s30"}, {"JCH:Foreman", "@s30"},
    {"JCH:Salesman", "@s30"}, {"JCH:Estimator", "@s30"}, {"JCH:ContractNo", "@s30"},
    {"JCH:WageDecisionNo", "@s30"}, {"JCH:GeneralCity", "@s30"}, {"JCH:SubmitterTitle", "@s30"},
    {"JCH:BankState", "@s2"}, {"JCH:ArchitectState", "@s2"}, {"JCH:State", "@s2"}, {"JCH:GeneralState", "@s2"},
    {"JCH:TaxState", "@s2"}, {"JCH:UnempState", "@s2"}, {"JCH:WCState", "@s2"}, {"JCH:LBState", "@s2"},
    {"JCH:CertState", "@s2"}, {"JCH:BankPhone", "@s20"}, {"JCH:BankContact", "@s20"}, {"JCH:LoanNo", "@s20"},
    {"JCH:ArchitectPhone", "@s20"}, {"JCH:ArchitectContact", "@s20"}, {"JCH:ArchitectJobNo", "@s20"},
    {"JCH:DistOther1Desc", "@s20"}, {"JCH:DistOther2Desc", "@s20"}, {"JCH:Phone", "@s20"}, {"JCH:Fax", "@s20"},
    {"JCH:CustomerContact", "@s20"}, {"JCH:Subdivision", "@s20"}, {"JCH:PlanNo", "@s20"},
    {"JCH:LotSize", "@s20"}, {"JCH:GeneralPhone", "@s20"}, {"JCH:GoverningRegion", "@s20"},
    {"JCH:County", "@s20"}, {"JCH:TaxID", "@s20"}, {"JCH:Classification", "@s20"},
    {"JCH:AIAArchitectTitle", "@s20"}, {"JCH:ClaimNumber", "@s20"}, {"JCH:CertCity", "@s20"},
    {"JCH:LoanDate", "@d17"}, {"JCH:LoanDueDate", "@d17"}, {"JCH:BeginConstDate", "@d17"},
    {"JCH:EstimatedCompletionDate", "@d17"}, {"JCH:PeakEmploymentDate", "@d17"},
    {"JCH:AIANotaryExpires", "@d17"}, {"JCH:ContractDate", "@d17"}, {"JCH:DateClosed", "@d17"},
    {"JCH:InterestRate", "@n-7.2"}, {"JCH:ArchitectContractDate", "@d1"}, {"JCH:LastAppDate", "@d1"},
    {"JCH:PrevAppDate", "@d1"}, {"JCH:SubstantialCompletionDate", "@d1"}, {"JCH:CompletionDate", "@d1"},
    {"JCH:AIAStartDate", "@d1"}, {"JCH:AIAEndDate", "@d1"}, {"JCH:AppNo", "@s6"}, {"JCH:Type", "@s1"},
    {"JCH:GeneralSub", "@s1"}, {"JCH:LaborFlag", "@s1"}, {"JCH:MaterialFlag", "@s1"},
    {"JCH:SubcontractFlag", "@s1"}, {"JCH:EquipmentFlag", "@s1"}, {"JCH:GeneralFlag", "@s1"},
    {"JCH:BurdenFlag", "@s1"}, {"JCH:CompletionStatus", "@s1"}, {"JCH:TempCompStatus", "@s1"},
    {"JCH:BillingType", "@s1"}, {"JCH:Category", "@s1"}, {"JCH:CustomerID", "@n13"},
    {"JCH:CustomerID2", "@n13"}, {"JCH:IncomeControl", "@s12"}, {"JCH:ARAccount", "@s12"},
    {"JCH:SquareFootage1", "@n12.2"}, {"JCH:SquareFootage2", "@n12.2"}, {"JCH:SquareFootage3", "@n12.2"},
    {"JCH:GeneralContractorName", "@s40"}, {"JCH:GeneralAddress", "@s40"}, {"JCH:SubmitterName", "@s40"},
    {"JCH:AIANotary", "@s40"}, {"JCH:UD1", "@s40"}, {"JCH:UD2", "@s40"}, {"JCH:UD3", "@s40"},
    {"JCH:UD4", "@s40"}, {"JCH:UD5", "@s40"}, {"JCH:UD6", "@s40"}, {"JCH:UD7", "@s40"}, {"JCH:UD8", "@s40"},
    {"JCH:UD9", "@s40"}, {"JCH:UD10", "@s40"}, {"JCH:UD11", "@s40"}, {"JCH:UD12", "@s40"}, {"JCH:UD13", "@s40"},
    {"JCH:UD14", "@s40"}, {"JCH:UD15", "@s40"}, {"JCH:ConstMgrCompanyName", "@s40"},
    {"JCH:CertCompany", "@s40"}, {"JCH:CertAddress1", "@s40"}, {"JCH:CertAddress2", "@s40"},
    {"JCH:PayrollNumber", "@n6"}, {"JCH:NextPhase", "@n6"}, {"JCH:FPClosed", "@n6"},
    {"JCH:CertifiedRemarks", "@s120"}, {"JCH:TaxLocality", "@s5"}, {"JCH:TaxLocality2", "@s5"},
    {"JCH:BillingTypes", "@s5"}, {"JCH:UnitForQuantityCalc", "@s5"}, {"JCH:DepartmentID", "@s5"},
    {"JCH:ShiftDifferential", "@s5"}, {"JCH:PeakEmploymentCount", "@n3"}, {"JCH:LaborMarkup", "@n-11.4"},
    {"JCH:MaterialMarkup", "@n-11.4"}, {"JCH:SubcontractMarkup", "@n-11.4"}, {"JCH:EquipmentMarkup", "@n-11.4"},
    {"JCH:GeneralMarkup", "@n-11.4"}, {"JCH:BurdenMarkup", "@n-11.4"}, {"JCH:DefaultAIARetainage", "@n4~%~"},
    {"JCH:AIAState", "@s15"}, {"JCH:AIACounty", "@s15"}, {"JCH:DefaultPONumber", "@s15"},
    {"JCH:APTaxRate", "@n-9.4"}, {"JCH:LastBillingDate", "@d1b"}, {"JCH:CreationDate", "@d1b"},
    {"JCH:AIAReadabilityBarColor", "@n-14"}, {"JCH:LotDescription", "@s255"},
};

// Captions that replace the ones the dictionary would otherwise give, keyed by the full prefixed
// field name. PurchaseOrderDictionary hands the map to its builder before any field is added. A
// key has to match a table entry letter for letter, or it applies to no field.
std::map<std::string, std::string> po_caption_exceptions() {
  std::map<std::string, std::string> m = {
      {"JCH:Closed", "Job is Closed"},
      {"JCH:DefaultAIARetainage", "Default AIA Retainage"},
      // Its three lines joined as the designer's captions join lines (CR LF).
      {"POP:Reconciled", "0=Unreconciled\r\n1=Partially Reconciled\r\n2=Fully Reconciled"},
  };
  // The user-defined fields of vendor and job are added to the same map, after the fixed entries.
  // The prefix selects the file, so a further file with such fields needs its own call here.
  AddUserFieldCaptions(m, "APV:");
  AddUserFieldCaptions(m, "JCH:");
  return m;
}

// The "@Data" figures the form offers besides the files and the company heading. They are
// offered to the layouts but nothing fills them (the built-in form prints its own).
struct FormFigures {
  // A fresh FormFigures holds zero amounts and empty labels. The dictionary gives both amounts a
  // picture ending in b, which leaves a zero blank, so a layout using them shows an empty place
  // and not 0.00.
  klv::rt::Decimal<15, 2> PreTaxAmount, TaxAmount;
  klv::rt::Text<15> TaxAmountLabel, PreTaxAmountLabel;
};
// Lives at file scope because BindPurchaseOrderFields hands out references to its members.
// PrintPurchaseOrder resets it by assignment, which keeps the addresses and so keeps those
// references good.
FormFigures form_values;  // as bound

// The e-mail of the PDF: one order's vendor and contacts (the sample and a blank order only
// the placeholder), a batch's queue as it stands; sent when the user did not give up.
void EmailPurchaseOrder() {
  // A nonzero DECIMALVARIABLE means one order was asked for, so its recipients are worked out now
  // from the order in the POP buffer. With zero this step is passed over and the queue is used as
  // it was filled earlier.
  if (DECIMALVARIABLE != 0) {
    if (POP.POID == SamplePOID || POP.POID == BlankPOID) OfferPlaceholderRecipient();
    else GatherPOEmailRecipients();
  }
  // Tested after the recipients step and not before it, so that a change of EMAILME made while the
  // recipients are chosen still stops the mail.
  if (EMAILME != 1) return;
  std::vector<previewkit::EmailRecipient> to;
  // Queue positions start at 1, and get(i) loads the entry into buf before it is read. Untagged
  // entries are passed on too, with a false third value, so the mailer receives the whole list and
  // the tags show which addresses were picked.
  for (long i = 1; i <= POEmailQueue.records(); ++i) {
    POEmailQueue.get(i);
    to.push_back({klv::rt::clip(POEmailQueue.buf.PEQAddress), klv::rt::clip(POEmailQueue.buf.PEQName),
                  POEmailQueue.buf.PEQTag == 1});
  }
  previewkit::CPCSPDFEmailer(2, PDFFILENAME.clipped(), klv::rt::clip(eSubject), klv::rt::clip(MOD::SignatureBlock), to);
}

// The report object: the view over the user's work rows with their vendor, default job and
// lines, the current and previous buffers.
class PurchaseOrderDesignerReport
    : public SnapshotFormReport<APVENDOR_Record, JCHEADER_Record, CONTACT_Record, POPRINT_Record, PODETAIL_Record,
                                klv::rt::Text<50>, klv::rt::Text<50>, klv::rt::Text<50>, klv::rt::Text<50>,
                                klv::rt::Text<50>, FormFigures, klv::rt::Text<3>> {
 public:
  // Whether the preview ended with the print answer. It starts false, so a run that never reaches
  // the preview leaves it so, and PrintPurchaseOrder then relies on pdf_written alone.
  bool printed = false;

  // The buffers listed here are the ones kept as current and previous copies. The two preview
  // buttons work by setting the PdfRequested and EMAILME switches, which is why PrintPurchaseOrder
  // zeroes both before the run.
  PurchaseOrderDesignerReport()
      : SnapshotFormReport("Purchase Order", "~KLVPO.TXT", PdfStyle::OnRequest, APV, JCH, CON, POP, POD, CompanyName,
                           CompanyLine1, CompanyLine2, CompanyLine3, CompanyLine4, form_values, USERID) {
    preview_buttons = {{"Generate PDF File", "pdf.ico", &PdfRequested}, {"Email PO (pdf)", "eml.ico", &EMAILME}};
    email = EmailPurchaseOrder;
    source.primary = &POPRINT;
    // Vendor and job are found by the ids stored in the work row, while PODETAIL is matched on the
    // order id and so can give several view rows for one order. CONTACT has a buffer in the
    // snapshot but no join, so a view row brings no contact with it.
    source.joins = {{&APVENDOR, &APVENDOR.KeyVendorID, {"POP:VendorID"}},
                    {&JCHEADER, &JCHEADER.KeyJobID, {"POP:DefaultJob"}},
                    {&PODETAIL, &PODETAIL.KeyPOID, {"POP:POID"}}};
  }

  // The next row of this station's work rows (another user's are never printed, nor those
  // another station of the same user wrote); the sample's lines, kept with the work rows,
  // one row each.
  void NextRecord() override {
    // Sample lines still waiting are handed out before the view moves on. Just POD is replaced, so
    // the order, vendor and job buffers keep the values of the sample's row. No view read happens
    // on this path, so FETCHERRORCODE is set to 0 here to report a good fetch.
    if (sample_next_ < sample_lines_.size()) {
      POD = sample_lines_[sample_next_++];
      FETCHERRORCODE = 0;
      return;
    }
    // Rejected rows are skipped inside the loop, so the caller sees just accepted rows. When the
    // view runs out the loop ends and FETCHERRORCODE stays as the last read left it, which is how
    // the end is told.
    while (NextViewRecord()) {
      if (POP.UserID != USERID) continue;
      // A binary search needs other_stations_ in ascending order; with an unsorted list another
      // station's row could slip through. RecordID is compared because both stations' rows carry
      // the same UserID.
      if (std::binary_search(other_stations_.begin(), other_stations_.end(), POP.RecordID)) continue;
      if (POP.POID == SamplePOID) {
        sample_lines_ = PrintLines(SamplePOID);
        sample_next_ = 0;
        if (!sample_lines_.empty()) POD = sample_lines_[sample_next_++];
      }
      return;
    }
  }

  void OpenView() override {
    // Read before the view opens, so that NextRecord has the list from its first row on. It is
    // taken once per opening; rows another station adds later are not in it.
    other_stations_ = PrintRowsOfOtherStations();
    DesignedFormReport::OpenView();
  }

  void PreviewReport() override {
    DesignedFormReport::PreviewReport();
    // GLOBALRESPONSE is shared by many steps, so the answer is kept right after the preview
    // returns and before the PDF or e-mail work can change it.
    printed = GLOBALRESPONSE == 1;
  }

 private:
  std::vector<PODETAIL_Record> sample_lines_;
  // Index of the next sample line to give out. It equals the size of sample_lines_ when none is
  // waiting, which holds at the start too (0 and an empty list).
  std::size_t sample_next_ = 0;
  std::vector<klv::rt::Long> other_stations_;  // the work rows another station prints
};

}  // namespace

const std::string& PurchaseOrderDictionary() {
  // Built on the first call and kept for the life of the program. RunDesignedForm is given the
  // address of this string, so it must not be a temporary. Captions are fixed at that first call
  // as well.
  static const std::string text = [] {
    klv::report::DictionaryBuilder b(po_caption_exceptions());
    b.processed_files(PO_REPORT_TYPE).primary("POPrint");
    AddDictionaryFields(b, POPRINT_FIELDS);
    // The numbers are nesting levels: a related file sits at level 2 and its fields at level 3.
    // The order of the calls matters, because fields are placed under the file named just before
    // them.
    b.lookup("APVendor", 2);
    AddDictionaryFields(b, PO_APVENDOR_FIELDS, 3);
    b.lookup("JCHeader", 2);
    AddDictionaryFields(b, JCHEADER_FIELDS, 3);
    b.child("PODetail", 2);
    AddDictionaryFields(b, PODETAIL_DICTIONARY_FIELDS, 3);
    // These two are added by hand since the line table in the shared header does not supply them
    // to this dictionary.
    b.field("POD:SequenceNo", "@n13", 3).field("POD:Text", "@s255", 3);
    b.others();
    // From here on the names carry no file prefix. Each must also stand in the list of
    // BindPurchaseOrderFields, spelled alike, because a prefix is what leads the other names to a
    // record buffer.
    for (const char* name : {"CompanyName", "CompanyLine1", "CompanyLine2", "CompanyLine3", "CompanyLine4"})
      b.field(name, "@s50");
    b.field("PreTaxAmount", "@n-12.2b").field("TaxAmount", "@n-12.2b");
    b.field("TaxAmountLabel", "@s15").field("PreTaxAmountLabel", "@s15");
    b.field("UserID", "@s3");
    return b.text();
  }();
  return text;
}

void BindPurchaseOrderFields() {
  // Names with a file prefix are resolved from the dictionary text itself; the ten unprefixed ones
  // need the pairs given here. They are bound by reference, so a layout prints the value at the
  // time of printing and not at the time of binding.
  BindDictionaryNames(PurchaseOrderDictionary(), {{"CompanyName", klv::rt::ref(CompanyName)},
                                                  {"CompanyLine1", klv::rt::ref(CompanyLine1)},
                                                  {"CompanyLine2", klv::rt::ref(CompanyLine2)},
                                                  {"CompanyLine3", klv::rt::ref(CompanyLine3)},
                                                  {"CompanyLine4", klv::rt::ref(CompanyLine4)},
                                                  {"PreTaxAmount", klv::rt::ref(form_values.PreTaxAmount)},
                                                  {"TaxAmount", klv::rt::ref(form_values.TaxAmount)},
                                                  {"TaxAmountLabel", klv::rt::ref(form_values.TaxAmountLabel)},
                                                  {"PreTaxAmountLabel", klv::rt::ref(form_values.PreTaxAmountLabel)},
                                                  {"UserID", klv::rt::ref(USERID)}});
}

void PrintPurchaseOrder() {
  PurchaseOrderDesignerReport r;
  form_values = FormFigures{};
  r.TakePreviewZoom();
  // A stored zoom below 2 is no usable percentage, so 50 is used instead. This has to follow
  // TakePreviewZoom, or that call would replace the 50.
  if (klvdata::GLO::PreviewZoom < 2) r.preview_zoom = 50;
  // The print dispatcher clears these switches too, but DesignPOForm comes here without it, and a
  // switch left from an earlier run would start a PDF or an e-mail unasked.
  PdfRequested = 0;
  EMAILME = 0;
  bool designed = false;
  // The response is held in a local because WritePrintedPOs runs before it is handed back. The
  // designed flag is filled by the call and keeps a designer session from marking orders as
  // printed, even if something was printed from within it.
  const klv::rt::Long response = RunDesignedForm(r,
                                                 {.type = PO_REPORT_TYPE,
                                                  .dictionary = &PurchaseOrderDictionary(),
                                                  .bind = BindPurchaseOrderFields,
                                                  .files = {&APVENDOR, &CONTACT, &JCHEADER, &PODETAIL, &POPRINT},
                                                  .counted = &PODETAIL},
                                                 &designed);
  // The orders' numbers and printed marks stand only when they reached paper or a PDF.
  WritePrintedPOs(!designed && (r.printed || r.pdf_written));
  // Put back last, so that callers see the outcome of the run and not a value left by writing the
  // numbers.
  GLOBALRESPONSE = response;
}

void DesignPOForm() {
  SYSTEMS.clear();
  // set() without a key goes to the start of the file and next() reads the first record. If either
  // fails the buffer is cleared, which leaves the form file blank and leads to a new layout, not
  // to a leftover path.
  if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) SYSTEMS.clear();
  // The designer's globals have to be set before the run, so PrintPurchaseOrder is called just
  // when the path was accepted. The work rows are not rebuilt here; the designer sees those
  // already on file.
  if (PointDesignerAt(SYS.POFormFile.clipped())) PrintPurchaseOrder();
}

}  // namespace klvap
