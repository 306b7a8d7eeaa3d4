#pragma once
// The body the seven aging printouts share on the report frame: the saved format found by
// REPORTFILTER in APLIMITS, the production (the bucket dates stored, the footer, the filter,
// the gathering) and the hand-off to the printout's own print loop, with what differs
// between the printouts in one policy table.
#include <functional>
#include <string>

#include "klvap/aging/selection/AgingFilter.hpp"
#include "klvap/aging/selection/GatherAgingQueue.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap::aging {

enum class AgingPrintout { StandardMultiJob, Standard, Detail, Aged, Summary, Totals, CoPay };

// What one printout does differently.
struct AgingPolicy {
  const char* procedure;       // the error reporter's procedure name, the default title
  AgingFilterPolicy filter;    // its job limits and last clause
  bool vendorWithId;           // "(id) name" (else the name)
  bool correctDiscount;        // corrects the stored discount taken (the standard printouts)
  bool listRows;               // fills the list view's rows in list mode (HDQ or ADQ)
  bool universal;              // honours UNIVERSALREPORT (the aged printout does not)
  bool neverFullyPaid;         // selects no fully paid invoice, whatever the format says
  const char* pdfName = "Aging Report.pdf";  // the default PDF file's name; none: not set
  bool clearSwitches = true;   // clears the e-mail, PDF and export requests at the start
  // Selects its rows itself (the co-payee report): no bucket dates, filter, footer or
  // queue of the shared body; its progress counts the formats' own bytes.
  bool ownSelection = false;
  bool lineJobs = true;        // gathers the job and invoice pairs of the lines (DJQ)
};
const AgingPolicy& PolicyOf(AgingPrintout printout);

// The printout's own part.
struct AgingHooks {
  std::function<void(previewkit::ReportRun&)> layout;
  std::function<void(previewkit::ReportRun&)> start;
  // Prints the gathered queue (the module's PQ, CQ, DJQ and JBQ in `gathered`).
  std::function<void(previewkit::ReportRun&, Gathered&)> print;
  // Or prints the queue a vendor block at a time as the reader gives it (set in place of
  // `print`): the queue is never held whole.
  std::function<void(previewkit::ReportRun&, AgingQueueReader&)> print_blocks;
  // A printout that selects its rows itself: its whole production of the format.
  std::function<void(previewkit::ReportRun&)> produce;
  std::vector<std::string> export_headings;
  // The printout writes every export row itself (its heading rows per job, its trailer).
  bool own_export = false;
  std::vector<std::string> shaded_bands;  // the bands the readability bars shade
};

// Runs one aging printout. Refused while another aging run is on (the module is one per
// process); a managed-jobs limit that cannot be read prints nothing and says why.
void RunAgingReport(AgingPrintout printout, const AgingHooks& hooks);

// The due-date bucket's dates stored into the format when they changed (only those two
// fields, the rest of the record as stored); the buffer takes them. A failed store shows
// the error text and " Saving APLimits" and the run goes on.
void StoreBucketDates(klv::rt::Long today);

}  // namespace klvap::aging
