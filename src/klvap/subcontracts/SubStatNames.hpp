#pragma once
// The names the two subcontract status reports (detail and summary) take from the report
// frame, the run-time and the reports' shared figures, brought in at once with
// `using namespace klvap::sub_stat_names;`.
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/subcontracts/SubStatFigures.hpp"
#include "klvap/subcontracts/SubStatFormats.hpp"
#include "klvap/subcontracts/SubStatRun.hpp"
#include "klvap/subcontracts/SubStatSummary.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/value.hpp"

namespace klvap::sub_stat_names {

using namespace klvdata;
using klv::report::line_control;
using klv::report::string_control;
using klv::report::text_control;
using klv::rt::clip;
using klv::rt::Dec;
using klv::rt::Long;
using klv::rt::ULong;
using klv::rt::Value;
using previewkit::ReportRun;
using subcontracts::ExportAmount;
using subcontracts::ExportCells;
using subcontracts::ExportLevelTotals;
using subcontracts::FetchJob;
using subcontracts::FetchVendor;
using subcontracts::FirstChars;
using subcontracts::InvoiceRow;
using subcontracts::SubStatLevel;
using subcontracts::SubStatRow;
using JobEntry = subcontracts::SubStatJob;
using SubEntry = subcontracts::SubStatSub;
using CostKey = subcontracts::SubStatCostKey;  // subcontractor (by subcontractor only), job, cost code
using JobKey = subcontracts::SubStatJobKey;

}  // namespace klvap::sub_stat_names
