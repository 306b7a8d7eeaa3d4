#pragma once
// What the two subcontract status reports share on the report frame: the hand-over from the
// dispatcher (or, for a report called directly, the managed jobs and parameter lines worked
// out by the report itself), the frame's options and the export's amount cells.
#include <string>

#include "klvap/subcontracts/SubStatSummary.hpp"
#include "platform/rt/decimal.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap::subcontracts {

// Readies the run's managed-jobs limit: the dispatcher's when it handed the format over,
// else the signed-in user's own (with its notice). False when that limit could not be read:
// the error is shown and the report prints nothing.
bool TakeHandOver();

// The frame both reports run on: the formats of APLIMITS driven by REPORTFILTER's id,
// progress by records under "Calculating Totals", the nothing-to-print notice counting the
// job cost lines, the user's font and the report colours, landscape, and the parameter
// lines in the footer.
previewkit::ReportDefinition SubStatDefinition(const char* procedure);

// The run's footer lines 1 to 12 from the parameter lines (worked out from the format in the
// APLIMITS buffer when the report was called directly).
void TakeParameterLines(previewkit::ReportRun& run);

// The export's closing rows: an empty row, "Report Parameters:" and the non-blank parameter
// lines 1 to 9.
void ExportParameterLines(previewkit::ReportRun& run);

// An amount as the export writes it: picture "n-18.2", left-aligned and clipped.
std::string ExportAmount(const klv::rt::Dec& amount);

// A level's totals as export rows: `heading`, the contract's original amount and change
// orders beside the billed and paid rows, the current contract, the pending change orders
// when `pending`, and an empty row.
void ExportLevelTotals(previewkit::ReportRun& run, const std::string& heading, const SubStatLevel& l, bool pending);

}  // namespace klvap::subcontracts
