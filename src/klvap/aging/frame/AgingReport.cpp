// The aging printouts' shared body on the report frame: the policy table, the run claim and
// the managed jobs read first, the frame's options, the production of the matching format
// and the hand-off to the list view in list mode.
#include "klvap/aging/frame/AgingReport.hpp"

#include <optional>

#include "klvap/aging/AgingModule.hpp"
#include "klvap/linked.hpp"
#include "klvap/reports/PrintAPProof.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/put_afresh.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::aging {

namespace {

using namespace klvdata;

const AgingPolicy kPolicies[] = {
    // procedure, filter {jobsPerRow, activeVendors}, "(id) name", discount correction, list rows,
    // UNIVERSALREPORT, never fully paid; then (where not the defaults) the PDF file's name,
    // clearing the requests, its own selection, the lines' jobs.
    {"PrintAPAgingStandardMultiJob", {true, false}, true, true, true, true, false},
    {"PrintAPAgingStandard", {false, false}, true, true, true, true, false},
    {"PrintAPAgingDetail", {false, true}, false, false, false, false, false, "", false, false, false},
    {"PrintAPAged", {false, true}, false, false, true, false, true, "Aging Report.pdf", true, false, false},
    {"PrintAPAgingSummary", {false, true}, false, false, false, false, false},
    {"PrintAPAgingTotals", {false, true}, false, false, false, false, false},
    {"PrintAPCoPay", {false, false}, true, false, false, false, false, "Co-Payee Report.pdf", false, true},
};

}  // namespace

const AgingPolicy& PolicyOf(AgingPrintout printout) { return kPolicies[static_cast<int>(printout)]; }

void StoreBucketDates(klv::rt::Long today) {
  if (APL.DateLimitType.str() != "D") return;
  klv::rt::Long from = APL.DateFrom, to = APL.DateTo;
  if (!AgingBucketDates(APL.LabelFormat.str(), today, from, to)) return;
  if (from == APL.DateFrom && to == APL.DateTo) return;
  const int rc = klv::db::put_afresh(APLIMITS, [from, to] {
    APL.DateFrom = from;
    APL.DateTo = to;
  });
  if (rc != 0) {
    klv::ui::message(APLIMITS.error() + " Saving APLimits", "", klv::ui::MessageIcon::None);
    APL.DateFrom = from;  // the run goes on with the bucket's dates
    APL.DateTo = to;
  }
}

void RunAgingReport(AgingPrintout printout, const AgingHooks& hooks) {
  const AgingPolicy& policy = PolicyOf(printout);
  std::optional<AgingRun> claim(std::in_place);
  if (!claim->claimed()) {
    klv::ui::message("Another aging report is being produced. Try again when it is done.", "Aging Report",
                     klv::ui::MessageIcon::Exclamation);
    GLOBALRESPONSE = 2;
    return;
  }
  AgingModule& m = Aging();
  // The managed jobs of whoever is signed in now.
  reports::ManagedJobs managed = reports::ManagedJobsEmployee();
  if (managed.failed()) {
    klv::ui::message(managed.error, "", klv::ui::MessageIcon::None);
    GLOBALRESPONSE = 2;
    return;
  }
  m.AgingManagerID = static_cast<klv::rt::Long>(managed.employee);
  m.AgingManagerName = managed.name;

  previewkit::ReportDefinition d;
  d.procedure = policy.procedure;
  d.primary = &APLIMITS;
  d.primary_name = "APLimits";
  d.progress_by_bytes = true;
  d.bytes_expected = policy.ownSelection ? 0 : 100000;
  d.drive = previewkit::Drive::Format;
  d.record_id = [] { return static_cast<unsigned long long>(APL.LimitID); };
  d.preview_by = previewkit::PreviewBy::Setting;
  d.pdf = policy.universal ? previewkit::PdfStyle::Universal : previewkit::PdfStyle::Asking;
  d.pdf_name = policy.pdfName;
  d.clear_switches = policy.clearSwitches;
  // Previewing counts the posted invoices; printing says only "Nothing to Print.". Both
  // with the information icon.
  d.notice = previewkit::Notice::CountedPreview;
  d.notice_icon = klv::ui::MessageIcon::Information;
  d.counted = &APINV;
  d.export_headings = hooks.export_headings;
  d.own_export = hooks.own_export;
  d.footer = previewkit::Footer::Own;
  d.bars = true;
  d.shaded_bands = hooks.shaded_bands;
  d.landscape = true;
  d.layout = hooks.layout;
  d.start = hooks.start;
  if (m.ListOnly != 0 && policy.listRows)
    d.list_view = [&claim] {
      // The run is over: the view's Print starts the printout again.
      claim.reset();
      OpenLinked("ListAPAgingHistory", "The posted invoice analysis view");
    };
  d.record = [&](previewkit::ReportRun& run) {
    m.ResetProduction();
    if (policy.ownSelection) {
      if (hooks.produce) hooks.produce(run);
      return;
    }
    if (hooks.own_export) RXQUEUE.free();
    if (m.ListOnly != 0) {
      m.HDQ.clear();
      m.ADQ.clear();
    }
    StoreBucketDates(klv::rt::today());
    if (policy.neverFullyPaid) APL.PayStatusPaid = 0;  // in the buffer only: never stored
    run.limits = LoadAgingLimitFooter(policy.filter, m.AgingManagerID != 0 ? m.AgingManagerName : "");
    const AgingFilter filter = BuildAgingFilter(policy.filter, klv::rt::today());
    m.AgingFilterText = filter.text;
    m.AgingFilterValues = filter.values;
    m.LVQ = filter.vendors;
    klv::rt::Bindings::Scope scope;
    BindAgingFilter(filter);
    GatherOptions options;
    options.jobsPerRow = policy.filter.jobsPerRow;
    options.vendorWithId = policy.vendorWithId;
    options.correctDiscount = policy.correctDiscount;
    options.lineJobs = policy.lineJobs;
    options.vendorTests = m.AgingHasVendorTests != 0;
    options.jobTests = m.AgingHasJobTests != 0;
    if (hooks.print_blocks) {
      AgingQueueReader reader(filter, options, managed);
      hooks.print_blocks(run, reader);
      if (!reader.error().empty()) klv::ui::message(reader.error(), "", klv::ui::MessageIcon::None);
      return;
    }
    Gathered gathered = GatherAgingQueue(filter, options, managed);
    if (!gathered.error.empty()) {
      klv::ui::message(gathered.error, "", klv::ui::MessageIcon::None);
      return;
    }
    if (hooks.print) hooks.print(run, gathered);
  };
  klvap::RunReport(d);
}

}  // namespace klvap::aging
