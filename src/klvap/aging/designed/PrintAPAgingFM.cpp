// The posted invoice analysis on a user-designed layout: the dictionary of vendor, posted
// invoice, invoice line and job cost fields with the company name, the report object over
// the vendors' invoices with the current and previous buffers and the managed-jobs limit,
// and the menu's run or design of the company's layout.
#include "klvap/aging/designed/PrintAPAgingFM.hpp"

#include <map>
#include <memory>
#include <set>
#include <utility>

#include "klvap/pdf/DesignedFormHost.hpp"
#include "klvap/reports/PrintAPProof.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCMANAGER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/access.hpp"
#include "platform/db/view.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using namespace klvdata;
namespace FRB = klv::report::FRB;

namespace {

constexpr const char* REPORT_TYPE = "PrintAPAgingFM";

// The fields of each file in the dictionary's order, with their default pictures (the
// names without their prefix: the view reads only these).
constexpr std::pair<const char*, const char*> APVENDOR_FIELDS[] = {
    {"VendorID", "@n6_"},        {"VendorName", "@s50"},       {"Address", "@s50"},        {"Address2", "@s50"},
    {"City", "@s30"},            {"State", "@s2"},             {"Zip", "@s10"},            {"Phone", "@s20"},
    {"Fax", "@s20"},             {"Email", "@s60"},            {"WebSite", "@s40"},        {"Contact", "@s40"},
    {"FloatDays", "@n3"},        {"DBA", "@n3"},               {"DBAName", "@s30"},        {"Type", "@s1"},
    {"Active", "@n3"},           {"Print1099", "@s1"},         {"PaidLastYear", "@n14.2"}, {"PaidThisYear", "@n14.2"},
    {"FederalID", "@s15"},       {"RetentionRate", "@n6.2"},   {"DueTerms", "@s15"},       {"DueType", "@s1"},
    {"DueDays", "@n3"},          {"DiscountTerms", "@s15"},    {"DiscountType", "@s1"},    {"DiscountDays", "@n3"},
    {"DiscountRate", "@n5.2"},   {"DefaultAccount", "@s12"},   {"CustomerAccount", "@s30"}, {"WCompFile", "@n3"},
    {"WCompExpire", "@d1"},      {"WCompCarrier", "@s30"},     {"WCompPolicy", "@s20"},    {"WCompSurcharge", "@n5.2"},
    {"WCompCoverage", "@n-21.2"}, {"LiabFile", "@n3"},         {"LiabExpire", "@d1"},      {"LiabSurcharge", "@n5.2"},
    {"LiabCarrier", "@s30"},     {"LiabPolicy", "@s20"},       {"LiabCoverage", "@n-21.2"}, {"WarnInvoice", "@n3"},
    {"WarnAdvance", "@n3"},      {"PurchaseStatus", "@s1"},    {"CoPayeeRequired", "@n3"}, {"CoPayeeVendorID", "@n13"},
    {"PrintLienWaiver", "@n3"},  {"HoldPayment", "@n3"},       {"DefaultTax", "@n10.3"},   {"Aging0", "@n3"},
    {"Aging30", "@n3"},          {"Aging60", "@n3"},           {"Aging90", "@n3"},         {"Aging120", "@n3"},
    {"UD1", "@s40"},             {"UD2", "@s40"},              {"UD3", "@s40"},            {"UD4", "@s40"},
    {"UD5", "@s40"},             {"UD6", "@s40"},              {"UD7", "@s40"},            {"UD8", "@s40"},
    {"UD9", "@s40"},             {"UD10", "@s40"},
};

constexpr std::pair<const char*, const char*> APINV_FIELDS[] = {
    {"InvoiceID", "@n_6"}, {"BatchNo", "@s10"}, {"Posted", "@n3"}, {"FPPosted", "@n6"}, {"FPPostedLabel", "@s5"},
    {"PostedJournalNo", "@n-14"}, {"VendorID", "@n_5"}, {"EnterDate", "@d17"}, {"Type", "@s1"},
    {"InvoiceNo", "@s30"}, {"InvoiceDate", "@d17"}, {"PayStatusFlag", "@s1"}, {"PrePaid", "@n3"},
    {"PaidDate", "@d17"}, {"CheckNo", "@s15"}, {"CheckingAccount", "@s12"}, {"DiscountTaken", "@n-21.2"},
    {"PartialPayment", "@n3"}, {"DueDate", "@d17"}, {"JobID", "@s10"}, {"CostCode", "@s14"},
    {"NonDiscountable", "@n14.2"}, {"NotApproved", "@n14.2"}, {"BackChargeAccountType", "@s11"},
    {"BackChargeAccount", "@s24"}, {"BackCharged", "@n14.2"}, {"WCSurchargeAccount", "@s12"},
    {"WCSurchargeAmount", "@n-21.2"}, {"Quantity", "@n10.2"}, {"Tax", "@n14.2"}, {"Discount", "@n-21.2"},
    {"Retention", "@n-21.2"}, {"DiscountExpires", "@d17"}, {"Description", "@s50"}, {"PurchaseOrderID", "@s15"},
    {"POID", "@n13"}, {"ApprovedAmount", "@n-21.2"}, {"RetentionBillingsApplied", "@n14.2"},
    {"RetentionToBePosted", "@n14.2"}, {"DiscountToBePosted", "@n-21.2"}, {"PreTaxAmount", "@n-21.2"},
    {"Payments", "@n-21.2"}, {"PendingPayments", "@n-21.2"}, {"PendingCoPayee", "@n13"},
    {"PendingHandCheck", "@s12"}, {"PendingHandCheckDate", "@d17"}, {"PendingCheckingAccount", "@s12"},
    {"HoldPayment", "@n3"}, {"OneCheck", "@n3"}, {"ApprovalUserID1", "@s3"}, {"ApprovalUserID2", "@s3"},
    {"UPBInvoiceID", "@n13"}, {"HoldReason", "@s30"}, {"Terms", "@s15"},
};

constexpr std::pair<const char*, const char*> APDETAIL_FIELDS[] = {
    {"DetailID", "@n13"}, {"InvoiceID", "@n10"}, {"ControlAccount", "@s12"}, {"DetailType", "@s11"},
    {"JobID", "@s10"}, {"CostCode", "@s14"}, {"EquipmentID", "@s10"}, {"CostCategory", "@s10"},
    {"AccountDisplay", "@s100"}, {"Amount", "@n-21.2"}, {"UnitCost", "@n10.3"}, {"Taxable", "@n3"},
    {"TaxAmount", "@n14.2"}, {"TotalAmount", "@n-21.2"}, {"Quantity", "@n-20.4"}, {"RecInvID", "@n10"},
    {"AmtRec", "@n-21.2"}, {"PayAmount", "@n-21.2"}, {"CoPayee", "@n13"}, {"Payments", "@n-21.2"},
    {"PendingPayments", "@n-21.2"}, {"LocationID", "@s10"}, {"BinID", "@s10"}, {"SerialID", "@n13"},
    {"ItemID", "@s25"}, {"GLTID", "@n13"}, {"Description", "@s100"}, {"ConversionID", "@n13"},
    {"INVQuantity", "@n-21.2"}, {"UnitName", "@s8"},
};

constexpr std::pair<const char*, const char*> JCCOST_FIELDS[] = {
    {"EntryMask", "@s14"}, {"JobID", "@s10"}, {"CostCode", "@s10"}, {"CostType", "@s1"},
    {"OriginalBudget", "@n14.2"}, {"ChangeOrders", "@n-21.2"}, {"CurrentBudget", "@n14.2"},
    {"CostToDate", "@n-14.2"}, {"UnitName", "@s8"}, {"OriginalUnitBudget", "@n-20.4"},
    {"ChangeOrderUnits", "@n-20.4"}, {"CurrentUnitBudget", "@n-20.4"}, {"UnitsToDate", "@n-20.4"},
    {"Description", "@s100"},
};

std::map<std::string, std::string> caption_exceptions() {
  std::map<std::string, std::string> m = {
      {"APV:DBA", "Vendor is an individual Doing Business As a company name"},
      {"APV:WarnInvoice", "Warn when Invoice Date exceeds Expiration Date"},
      {"APV:WarnAdvance", "Warn 30 Days in Advance of Expiration"},
      {"API:PrePaid", "Type"},
      {"API:CheckingAccount", "Checking Account number for Paid Invoices"},
      {"APD:ItemID", "Item ID Number"},
      {"JCC:ChangeOrders", "Change Order Total"},
  };
  AddUserFieldCaptions(m, "APV:");
  return m;
}

template <std::size_t N>
std::vector<std::string> names_of(const std::pair<const char*, const char*> (&fields)[N]) {
  std::vector<std::string> names;
  for (auto [name, picture] : fields) names.emplace_back(name);
  return names;
}

// The jobs the signed-in user may see when he is limited to the jobs he manages, read
// before anything runs. Answers false (the reason told) when a read failed: nothing may
// print then.
bool ReadManagedJobs(reports::ManagedJobs& limit, std::set<std::string>& jobs) {
  limit = reports::ManagedJobsEmployee();
  if (!limit.failed() && limit.employee != 0) {
    klv::db::View view(JCMANAGER);
    view.range("JCM:EmployeeID", klv::rt::Value(static_cast<klv::rt::Long>(limit.employee)),
               klv::rt::Value(static_cast<klv::rt::Long>(limit.employee)));
    int rc = view.open();
    while (rc == 0 && (rc = view.next()) == 0) {
      const std::string job = klv::rt::clip(JCM.JobID.str());
      if (!job.empty()) jobs.insert(job);
    }
    view.close();
    if (rc != klv::db::RecordNotAvailable) limit.error = klv::db::error() + " Reading JCManager";
  }
  if (!limit.failed()) return true;
  klv::ui::message(limit.error, "", klv::ui::MessageIcon::None);
  return false;
}

// The report object: the view over the vendors, their posted invoices, the invoices' lines
// and the lines' job cost rows, the current and previous buffers.
class APAgingDesignerReport
    : public SnapshotFormReport<APVENDOR_Record, APINV_Record, APDETAIL_Record, JCCOST_Record, USERFILE_Record,
                                klv::rt::Text<40>> {
 public:
  // With a manager limit: the employee and the jobs he manages.
  long manager = 0;
  std::set<std::string> managed_jobs;

  APAgingDesignerReport()
      : SnapshotFormReport("AP Posted Invoice Analysis", "CPCSRPTS.INI", PdfStyle::OnRequest, APV, API, APD, JCC, USR,
                           COMPANYNAME) {
    preview_buttons = {{"Generate PDF File", "pdf.ico", &PdfRequested}, {"Email Report (pdf)", "eml.ico", &EMAILME}};
    source.primary = &APVENDOR;
    source.joins = {{&APINV, &APINV.KeyVendorID, {"APV:VendorID"}},
                    {&APDETAIL, &APDETAIL.KeyInvoiceID, {"API:InvoiceID"}},
                    {&JCCOST, &JCCOST.KeyJobCodeType, {"APD:JobID", "APD:CostCode"}}};
    source.projections = {{&APVENDOR, names_of(APVENDOR_FIELDS)},
                          {&APINV, names_of(APINV_FIELDS)},
                          {&APDETAIL, names_of(APDETAIL_FIELDS)},
                          {&JCCOST, names_of(JCCOST_FIELDS)}};
  }

  // A row of a job the limited manager does not manage is passed over; a row without a
  // job (its line's, else its invoice's) stays, as in the aging printouts.
  void NextRecord() override {
    while (NextViewRecord() && manager != 0) {
      std::string job = klv::rt::clip(APD.JobID.str());
      if (job.empty()) job = klv::rt::clip(API.JobID.str());
      if (job.empty() || managed_jobs.count(job)) break;
    }
  }
};

}  // namespace

const std::string& APAgingFMDictionary() {
  static const std::string text = [] {
    klv::report::DictionaryBuilder b(caption_exceptions());
    b.processed_files(REPORT_TYPE).primary("APVendor");
    AddDictionaryFields(b, APVENDOR_FIELDS, 2, "APV:");
    b.child("APInv", 2);
    AddDictionaryFields(b, APINV_FIELDS, 3, "API:");
    b.child("APDetail", 3);
    AddDictionaryFields(b, APDETAIL_FIELDS, 4, "APD:");
    b.lookup("JCCost", 3);
    AddDictionaryFields(b, JCCOST_FIELDS, 4, "JCC:");
    b.others().field("CompanyName", "@s50");
    return b.text();
  }();
  return text;
}

void BindAPAgingFMFields() { BindDictionaryNames(APAgingFMDictionary(), {{"CompanyName", klv::rt::ref(COMPANYNAME)}}); }

void PrintAPAgingFM() {
  APAgingDesignerReport r;
  PrepareListingRun(r, "AP Posted Invoice Analysis.pdf");
  if (FRB::REPORTEDITACTION == 0) {
    // The jobs of a user limited to those he manages; a failed read prints nothing.
    reports::ManagedJobs limit;
    if (!ReadManagedJobs(limit, r.managed_jobs)) {
      GLOBALRESPONSE = klv::report::RUNTIME_CANCELLED;
      return;
    }
    r.manager = limit.employee;
  }
  GLOBALRESPONSE = RunDesignedForm(r, {.type = REPORT_TYPE,
                                       .dictionary = &APAgingFMDictionary(),
                                       .bind = BindAPAgingFMFields,
                                       .files = {&APDETAIL, &APINV, &APVENDOR, &JCCOST, &USERFILE},
                                       .counted = &APDETAIL});
}

void APAgingFMFromMenu(bool design) {
  // A layout the caller named (the robot's script) stays; else the company's own.
  if (FRB::REPORTFILENAME.clipped().empty()) {
    FRB::REPORTSEARCHPATH = CompanyFormsName;  // a folder of the company's
    FRB::REPORTFILENAME = "Posted Invoices by Vendor.klf";
  }
  if (design) FRB::REPORTEDITACTION = 1;
  PrintAPAgingFM();
}

}  // namespace klvap
