// Lien waivers on a user-designed form: the form's field dictionary and bindings, the
// report object with its two save areas over the nine record buffers, the sample mode's
// parked waivers and invented one, the amount paid to date, and the files opened for the
// run and closed whatever happens.
#include "klvap/liens/PrintAPLienReleaseFM.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "klvap/frame/DollarAmountInWords.hpp"
#include "klvap/liens/LienModule.hpp"
#include "klvap/pdf/PdfDocumentBase.hpp"
#include "klvap/pdf/DesignedFormHost.hpp"
#include "klvap/pdf/PdfReportGenerator.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APLIENP.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/access.hpp"
#include "platform/abc/file_scope.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/process_lock.hpp"
#include "platform/db/transaction.hpp"
#include "platform/db/view.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/PDFOPTIONS.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace klvap {

using namespace klvdata;
namespace FRB = klv::report::FRB;

namespace {

// Goes both into the dictionary's processed files and into the run's type, so the form engine is
// given one name in both places.
constexpr const char* LIEN_REPORT_TYPE = "PrintAPLienReleaseFM";

// Captions the form designer shows in place of the ones derived from field names. A key must match
// the field's dictionary name exactly, prefix included; the user-defined vendor and job fields get
// theirs from AddUserFieldCaptions.
std::map<std::string, std::string> lien_caption_exceptions() {
  std::map<std::string, std::string> m = {
      {"APLW:CoPayee", "Vendor Name"},
      {"APV:DBA", "Vendor is an individual Doing Business As a company name"},
      {"CompanyName", "Payer Name"},
      {"CompanyAddress1", "Payer Address 1"},
      {"CompanyAddress2", "Payer Address 2"},
      {"CompanyCity", "Payer City"},
      {"CompanyState", "Payer State"},
      {"CompanyZip", "Payer Zip"},
      {"CompanyPhone", "Payer Phone"},
      {"AmountInWords", "Payment Amount in Words"},
      {"AmountPaidToDate", "Amount Paid to Date"},
  };
  AddUserFieldCaptions(m, "APV:");
  AddUserFieldCaptions(m, "JCH:");
  return m;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// Pairs of field name and display picture, in the order they enter the dictionary.
// LienFormDictionary adds the list under the waiver file, and bind_fields later resolves the same
// names to record fields, so a misspelt name has nothing to bind to.
Fields lien_fields() {
  return {{"APLW:VendorID", "@n13"},     {"APLW:CheckNumber", "@s20"}, {"APLW:Amount", "@n-21.2"},
          {"APLW:CheckDate", "@d17"},    {"APLW:CutoffDate", "@d17"},  {"APLW:JobID", "@s10"},
          {"APLW:CostCode", "@s14"},     {"APLW:CurrentRun", "@n3"},   {"APLW:Print", "@n3"},
          {"APLW:CoPayee", "@s50"}};
}

Fields job_fields() {
  Fields f = {{"JCH:JobID", "@s10"},          {"JCH:JobName", "@s50"},        {"JCH:OriginalContract", "@n14.2"},
              {"JCH:CurrentContract", "@n14.2"}, {"JCH:BankName", "@s50"},   {"JCH:ArchitectName", "@s50"},
              {"JCH:Address", "@s50"},        {"JCH:Address2", "@s50"},       {"JCH:City", "@s30"},
              {"JCH:State", "@s2"},           {"JCH:Zip", "@s10"},            {"JCH:Province", "@s30"},
              {"JCH:Country", "@s30"},        {"JCH:ProjectManager", "@s30"}, {"JCH:Superintendent", "@s30"}};
  // Adds JCH:UD1 to JCH:UD15 here, between the job's own fields and the owner's, which is why the
  // owner block is appended afterwards instead of standing in the list above.
  for (int i = 1; i <= 15; ++i) f.emplace_back("JCH:UD" + std::to_string(i), "@s40");
  for (const auto& e : Fields{{"JCH:OwnerName", "@s50"},
                              {"JCH:OwnerAddress", "@s50"},
                              {"JCH:OwnerCity", "@s30"},
                              {"JCH:OwnerState", "@s2"},
                              {"JCH:OwnerZip", "@s10"},
                              {"JCH:OwnerPhone", "@s20"},
                              {"JCH:OwnerContact", "@s50"}})
    f.push_back(e);
  return f;
}

Fields vendor_fields() {
  Fields f = {{"APV:VendorID", "@n6_"},     {"APV:VendorName", "@s50"},    {"APV:Address", "@s50"},
              {"APV:Address2", "@s50"},     {"APV:City", "@s30"},          {"APV:State", "@s2"},
              {"APV:Zip", "@s10"},          {"APV:Phone", "@s20"},         {"APV:Fax", "@s20"},
              {"APV:Email", "@s60"},        {"APV:WebSite", "@s40"},       {"APV:Contact", "@s40"},
              {"APV:FloatDays", "@n3"},     {"APV:DBA", "@n3"},            {"APV:DBAName", "@s30"},
              {"APV:Type", "@s1"},          {"APV:PaidLastYear", "@n14.2"}, {"APV:PaidThisYear", "@n14.2"},
              {"APV:FederalID", "@s15"},    {"APV:WCompFile", "@n3"},      {"APV:WCompExpire", "@d1"},
              {"APV:WCompCarrier", "@s30"}, {"APV:WCompPolicy", "@s20"},   {"APV:WCompSurcharge", "@n5.2"},
              {"APV:LiabFile", "@n3"},      {"APV:LiabExpire", "@d1"},     {"APV:LiabSurcharge", "@n5.2"},
              {"APV:LiabCarrier", "@s30"},  {"APV:LiabPolicy", "@s20"},    {"APV:HoldPayment", "@n3"}};
  // Gives APV:UD1 to APV:UD10; the vendor has ten such fields where the job has fifteen.
  for (int i = 1; i <= 10; ++i) f.emplace_back("APV:UD" + std::to_string(i), "@s40");
  return f;
}

// The report object: the user's queued waivers with their waiver, job, owner and vendor;
// the current and previous buffers with the eleven "@Data" values (the payer's company,
// the waiver's own figures).
class LienFormReport
    : public SnapshotFormReport<APLIEN_Record, APVENDOR_Record, APINV_Record, JCHEADER_Record, JCCOST_Record,
                                ARCUST_Record, SYSTEMS_Record, USERFILE_Record, APLIENP_Record, Text<50>, Text<50>,
                                Text<50>, Text<50>, Text<2>, Text<10>, Text<20>, LienFormValues> {
 public:
  // The arguments after the style follow the template list position by position: nine record
  // buffers, seven payer texts (four of 50, then 2, 10 and 20 characters), then the computed
  // values. A value added to one list needs its place in the other.
  LienFormReport()
      : SnapshotFormReport("Lien Release Form", "CPCSRPTS.INI", PdfStyle::OnRequest, APLW, APV, API, JCH, JCC, ARC,
                           SYS, USR, APLP, LienModule().CompanyName, LienModule().CompanyAddress1,
                           LienModule().CompanyAddress2, LienModule().CompanyCity, LienModule().CompanyState,
                           LienModule().CompanyZip, LienModule().CompanyPhone, LienFormData()) {
    // Each button is tied to a global flag; PrintAPLienReleaseFM clears both flags before the run.
    preview_buttons = {{"Generate PDF file", "pdf.ico", &PdfRequested}, {"Email Waiver (pdf)", "eml.ico", &EMAILME}};
    source.primary = &APLIENP;
    // The chain starts at the queue row: its LienRecordID finds the waiver, the waiver finds job
    // and vendor, and the job finds the customer. The customer's join reads JCH:CustomerID, so it
    // has to come after the job's. The budget line is not joined; NextRecord looks it up.
    source.joins = {{&APLIEN, &APLIEN.KeyRecordID, {"APLP:LienRecordID"}},
                    {&JCHEADER, &JCHEADER.KeyJobID, {"APLW:JobID"}},
                    {&ARCUST, &ARCUST.KeyCustomerID, {"JCH:CustomerID"}},
                    {&APVENDOR, &APVENDOR.KeyVendorID, {"APLW:VendorID"}}};
    // The signed-in user's queue only: other users' queues are theirs to print (and of it
    // of it the rows another station queued are left to that station, NextRecord).
    source.range_field = "APLP:UserID";
    source.default_order = &APLIENP.KeyRowNumber;
  }

  // Everything that holds for the whole run is settled before the base class opens the view: the
  // currency wording, the user the queue is limited to, and the rows to leave alone.
  void OpenView() override {
    SYSTEMS.clear();
    // Only the first settings record is read. When there is none the buffer is cleared, so the
    // currency flag reads as zero and amounts are worded with dollars.
    if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) SYSTEMS.clear();
    in_words_with_dollars_ = SYS.NonDollarCurrency ? 0 : 1;
    source.range_value = klv::rt::Value(USERID.clipped());
    // NextRecord searches this list by bisection, so it must be in ascending row number order.
    other_stations_ = QueueRowsOfOtherStations();
    DesignedFormReport::OpenView();
  }

  // Moves to the next waiver this station prints, then fills in what the joins cannot supply. The
  // computed values are taken from the record buffers, so they come after the view has loaded the
  // waiver and its vendor.
  void NextRecord() override {
    // This station's queue: another station signed in as the same user prints its own.
    do {
      // At the end of the view it returns at once, leaving the computed values as the last waiver
      // set them.
      if (!NextViewRecord()) return;
    } while (std::binary_search(other_stations_.begin(), other_stations_.end(), APLP.RowNumber));
    // The waiver's budget line: the first of its job and cost code.
    const std::string job = APLW.JobID.clipped(), code = APLW.CostCode.clipped();
    // The cleared buffer leaves the rest of the key blank, so the read starts at the first line of
    // the job and cost code. If that pair has no line, the read lands on a later one: asking for
    // job 100, code 01-100 may return 01-200. The comparison catches this, and clearing prints a
    // blank budget, not another code's.
    JCCOST.clear();
    JCC.JobID = job;
    JCC.EntryMask = code;
    if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0 ||
        JCC.JobID.clipped() != job || JCC.EntryMask.clipped() != code)
      JCCOST.clear();
    LienFormValues& v = LienFormData();
    // A waiver without a vendor is a customer's, and there the company itself is the payee.
    v.PayeeName = APLW.VendorID != 0 ? APV.VendorName.clipped() : COMPANYNAME.clipped();
    v.AmountInWords = DollarAmountInWords(klv::rt::Dec(APLW.Amount), in_words_with_dollars_);
    v.AmountPaidToDate = LienAmountPaidToDate();
    v.IncludeNotary = LienModule().Notary;
  }

 private:
  klv::rt::Byte in_words_with_dollars_ = 1;
  std::vector<klv::rt::Long> other_stations_;  // the queue rows another station prints
};

// Connects each dictionary name to the variable it prints. The eleven names without a file prefix
// are bound by hand to the payer block and the computed values; other names are looked up as
// record fields. A new unprefixed field needs an entry both here and in LienFormDictionary.
void bind_fields() {
  LienModuleValues& m = LienModule();
  LienFormValues& v = LienFormData();
  using klv::rt::ref;
  const auto entries = klv::report::parse_dictionary(LienFormDictionary());
  klv::report::bind_dictionary(entries,
                               {{"CompanyName", ref(m.CompanyName)},
                                {"CompanyAddress1", ref(m.CompanyAddress1)},
                                {"CompanyAddress2", ref(m.CompanyAddress2)},
                                {"CompanyCity", ref(m.CompanyCity)},
                                {"CompanyState", ref(m.CompanyState)},
                                {"CompanyZip", ref(m.CompanyZip)},
                                {"CompanyPhone", ref(m.CompanyPhone)},
                                {"PayeeName", ref(v.PayeeName)},
                                {"AmountInWords", ref(v.AmountInWords)},
                                {"AmountPaidToDate", ref(v.AmountPaidToDate)},
                                {"IncludeNotary", ref(v.IncludeNotary)}},
                               [](std::string_view n) { return klv::db::field_ref(n); });
}

// The sample mode: the waivers marked for printing parked at 99 and one invented waiver
// marked 1, both in one transaction under the sample's process lock, so that another
// station tells them from the leftovers of a sample whose program ended. Only what it
// changed is put back.
struct SampleMode {
  // Only waivers whose change to 99 was saved are listed, so end() restores exactly those.
  std::vector<klv::rt::ULong> parked;
  klv::rt::ULong sample_id = 0;
  // True while the invented waiver exists and its lock is to be given back; end() deletes and
  // unlocks only then.
  bool added = false;
  klv::abc::FileScope files;

  void start() {
    // A file that cannot be used is named, and the run goes on.
    for (const auto& [file, label] : {std::pair<klv::db::File*, const char*>{&SYSTEMS, "Systems"},
                                      {&APLIEN, "APLien"},
                                      {&APVENDOR, "APVendor"},
                                      {&JCHEADER, "JCHeader"}})
      if (files.OpenRelated(*file) != klv::abc::Level::Benign) klv::ui::message(klv::db::error() + " Accessing " + label);
    CopyPayerBlock();
    klv::db::Transaction tx;
    (void)tx.begin(5, {&APLIEN});
    // Leftovers are settled before the waivers marked 1 are collected below, so the collection
    // sees the marks as they stand after that.
    SettleEndedLienSamples();
    // Takes the first vendor of type S. With none, the number stays 0 and the sample prints with
    // the company as payee, as a customer waiver would.
    klv::rt::ULong vendor = 0;
    APVENDOR.clear();
    if (APVENDOR.set() == 0)
      while (APVENDOR.next() == 0)
        if (APV.Type.clipped() == "S") {
          vendor = APV.VendorID;
          break;
        }
    std::string job;
    JCHEADER.clear();
    // Ten Z's fill the job number, so stepping back from there reaches the last job in key order.
    // With no job on file the sample's job stays blank.
    JCH.JobID = "ZZZZZZZZZZ";
    if (JCHEADER.set(JCHEADER.KeyJobID, JCHEADER.KeyJobID) == 0 && JCHEADER.previous() == 0) job = JCH.JobID.clipped();
    // The sample first: its lock names its id, and is held before anything is parked.
    APLIEN.clear();
    APLW.VendorID = vendor;
    APLW.CheckNumber = kLienSampleCheck;
    APLW.Amount = "99999.99";
    APLW.CheckDate = klv::rt::today();
    APLW.CutoffDate = klv::rt::today();
    APLW.JobID = job;
    APLW.CurrentRun = 0;
    APLW.Print = 1;
    // A failed insert is reported but does not stop the parking; added stays false, so end() has
    // no sample to delete.
    if (APLIEN.add() != 0) {
      klv::ui::message(klv::db::error() + " Inserting APLien");
    } else {
      added = true;
      // The id is read after the insert because the buffer was cleared before it and carried none.
      sample_id = APLW.RecordID;
      (void)klv::db::take_process_lock(LienSampleLock(sample_id), "");
    }
    // The ids are gathered before any record is changed: Print is the key being walked, so saving
    // 99 inside this loop would move records under it. The sample also carries 1 and is left out.
    std::vector<klv::rt::ULong> marked;
    for (const auto& w : klv::db::rows(APLIEN, APLIEN.KeyPrint, klv::rt::Byte{1}))
      if (!added || w.RecordID != sample_id) marked.push_back(w.RecordID);
    for (const klv::rt::ULong id : marked) {
      APLIEN.clear();
      APLW.RecordID = id;
      // Each waiver is read again by id, and one that is gone or no longer marked 1 is left as it
      // is.
      if (APLIEN.get(APLIEN.KeyRecordID) != 0 || APLW.Print != 1) continue;
      APLW.Print = 99;
      if (APLIEN.put() != 0)
        klv::ui::message(klv::db::error() + " Saving APLien");
      else
        parked.push_back(id);
    }
    if (tx.owns() && tx.commit() != 0) {
      // Nothing of it was written.
      klv::ui::message(klv::db::error() + " Saving APLien");
      // The lock is named after sample_id and released while added is still true; the lists are
      // then emptied so that end() neither deletes nor re-marks anything.
      if (added) klv::db::release_process_lock(LienSampleLock(sample_id));
      parked.clear();
      added = false;
    }
  }

  // Undoes start(): deletes the invented waiver and turns the parked ones from 99 back to 1 in one
  // transaction. The lock is kept until after the commit, so other stations see the sample as
  // running while its records still exist.
  void end() {
    // Switches the sample mode off, so the next print run does not take itself for a sample.
    DECIMALVARIABLE = "0";
    klv::db::Transaction tx;
    (void)tx.begin(5, {&APLIEN});
    if (added) {
      APLIEN.clear();
      APLW.RecordID = sample_id;
      // A sample that can no longer be found counts as deleted; only a failed removal is reported.
      if (APLIEN.get(APLIEN.KeyRecordID) == 0 && APLIEN.remove() != 0)
        klv::ui::message(klv::db::error() + " Deleting APLien");
    }
    RemarkWaivers(parked, 99, 1);
    if (tx.owns() && tx.commit() != 0) klv::ui::message(klv::db::error() + " Saving APLien");
    // What a failed commit left is settled as an ended sample's once the lock is gone.
    if (added) klv::db::release_process_lock(LienSampleLock(sample_id));
    files.Close();
  }
};

}  // namespace

// One instance for the whole program: NextRecord writes it, the report saves it with the record
// buffers, and bind_fields hands out references to its members, which stay valid because it is
// static.
LienFormValues& LienFormData() {
  static LienFormValues v;
  return v;
}

// Built on the first call and kept, so the pointer given to the run stays valid. The numbers are
// nesting depths: fields sit one level below their file, and the customer sits under the job at 4
// with its fields at 5.
const std::string& LienFormDictionary() {
  static const std::string text = [] {
    klv::report::DictionaryBuilder b(lien_caption_exceptions());
    b.processed_files(LIEN_REPORT_TYPE).primary("APLienP");
    b.lookup("APLien", 2);
    AddDictionaryFields(b, lien_fields(), 3);
    b.lookup("JCCost", 3);
    b.field("JCC:CurrentBudget", "@n14.2", 4).field("JCC:Description", "@s100", 4);
    b.lookup("JCHeader", 3);
    AddDictionaryFields(b, job_fields(), 4);
    b.child("ARCust", 4);
    AddDictionaryFields(b,
                        Fields{{"ARC:CustomerID", "@n_5"},
                               {"ARC:CustomerName", "@s50"},
                               {"ARC:Address", "@s50"},
                               {"ARC:Address2", "@s50"},
                               {"ARC:City", "@s30"},
                               {"ARC:State", "@s2"},
                               {"ARC:Zip", "@s10"}},
                        5);
    b.lookup("APVendor", 3);
    AddDictionaryFields(b, vendor_fields(), 4);
    b.others();
    AddDictionaryFields(b, Fields{{"CompanyName", "@s50"},
                                  {"CompanyAddress1", "@s50"},
                                  {"CompanyAddress2", "@s50"},
                                  {"CompanyCity", "@s50"},
                                  {"CompanyState", "@s2"},
                                  {"CompanyZip", "@s10"},
                                  {"CompanyPhone", "@s20"},
                                  {"PayeeName", "@s50"},
                                  {"AmountInWords", "@s200"},
                                  {"AmountPaidToDate", "@n19.2"},
                                  {"IncludeNotary", "@n1"}});
    return b.text();
  }();
  return text;
}

// Sums the payments on posted invoices of the waiver's vendor, job and cost code, leaving out its
// own check and anything paid after the check date. For check 1050 of March 15, 400 paid on March
// 1 by check 1040 counts; 250 on check 1050 and 100 paid on March 20 do not, giving 400. It reads
// the current waiver buffer, so a waiver must be loaded first.
klv::rt::Decimal<15, 2> LienAmountPaidToDate() {
  const std::string job = APLW.JobID.clipped(), code = APLW.CostCode.clipped(), check = APLW.CheckNumber.clipped();
  const klv::rt::ULong vendor = APLW.VendorID;
  const klv::rt::Long through = APLW.CheckDate;
  klv::rt::Decimal<15, 2> total;
  for (const auto& invoice : klv::db::rows(APINV, APINV.KeyJobCostCode, job, code)) {
    // A waiver with a blank check number likewise skips invoices that have no check number.
    if (static_cast<klv::rt::ULong>(invoice.VendorID) != vendor || invoice.Posted == 0 || invoice.CheckNo.clipped() == check)
      continue;
    // A waiver without a check date sets no limit, and payments of any date count.
    if (through != 0 && invoice.PaidDate > through) continue;
    total = klv::rt::Dec(total) + klv::rt::Dec(invoice.Payments);
  }
  return total;
}

// Prints the queued waivers on the designed form. The order matters: the sample has to be in place
// before the form runs and is removed after it, and the response is published last.
void PrintAPLienReleaseFM() {
  LienFormReport r;
  PDFFILENAME = klv::report::join_path(PDFPATH.clipped(), "Lien Release.pdf");
  // Both flags are globals, so a request left from an earlier run would otherwise carry over into
  // this one.
  PdfRequested = 0;
  EMAILME = 0;
  r.TakePreviewZoom();
  SampleMode sample;
  // DECIMALVARIABLE doubles as the mode switch: only this exact value starts a sample, and any
  // other prints the real waivers.
  const bool sample_mode = klv::rt::Dec(DECIMALVARIABLE) == klv::rt::Dec::from_parts(77777, 2);
  if (sample_mode) sample.start();
  const klv::rt::Long response =
      RunDesignedForm(r, {.type = LIEN_REPORT_TYPE,
                          .dictionary = &LienFormDictionary(),
                          .bind = bind_fields,
                          .files = {&APINV, &APLIEN, &APLIENP, &APVENDOR, &ARCUST, &JCCOST, &JCHEADER, &SYSTEMS,
                                    &USERFILE},
                          .counted = &APLIENP,
                          .before_run = [] {
                            // Loads the signed-in user's record, which is among the buffers the
                            // report saves. Clearing first keeps another user's data out when the
                            // fetch finds nothing.
                            USERFILE.clear();
                            USR.UserID = USERID;
                            klv::abc::access(USERFILE).TryFetch(USERFILE.KeyUserID);
                          }});
  if (sample_mode) sample.end();
  GLOBALRESPONSE = response;
}

// Asks for the waiver type, points the designer at that type's form and goes through the normal
// print run. The buttons are numbered from 1 in the order of kLienTypes, so Conditional Final
// answers 2 and picks index 1; the two orders must stay the same.
void DesignLienWaiverForm() {
  const int type = klv::ui::message("Which lien waiver form do you wish to design?", "Design a Lien Waiver Form",
                                    klv::ui::MessageIcon::Question,
                                    "Conditional &Progress|Conditional &Final|&Unconditional Progress|"
                                    "Unconditional F&inal|&Cancel",
                                    5);
  if (type < 1 || type > static_cast<int>(kLienTypes.size())) return;
  // No settings row yet: no type names a form.
  const std::string file = ReadLienSettings(false) ? FormFile(kLienTypes[static_cast<std::size_t>(type - 1)]) : "";
  // When the designer cannot be pointed at the form, nothing is run.
  if (PointDesignerAt(file)) PrintAPLienReleaseFM();
}

}  // namespace klvap
