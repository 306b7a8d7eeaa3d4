// The subcontract status reports' shared run: the hand-over taken from the dispatcher or
// worked out for a direct call, the frame's options, the footer's parameter lines and the
// export's amounts and closing rows.
#include "klvap/subcontracts/SubStatRun.hpp"

#include <string>

#include "klvap/subcontracts/SubStatFormats.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvjc/DISPLAYFORCEMANAGERMESSAGE.hpp"

namespace klvap::subcontracts {

namespace {
bool g_direct = false;  // the running report was not started by the dispatcher
}  // namespace

bool TakeHandOver() {
  auto& module = SubStatModule();
  g_direct = !module.HandedOver;
  if (!g_direct) return true;
  module.SubStatManagerID = 0;
  const SubStatManager manager = SubStatManagerOf();
  if (!manager.error.empty()) {
    // The limit could not be read: nothing is printed rather than every job.
    klv::ui::message(manager.error);
    klvdata::GLOBALRESPONSE = 2;
    return false;
  }
  module.SubStatManagerID = manager.employee;
  if (module.SubStatManagerID != 0 && manager.notice) klvjc::DISPLAYFORCEMANAGERMESSAGE();
  return true;
}

previewkit::ReportDefinition SubStatDefinition(const char* procedure) {
  using namespace klvdata;
  previewkit::ReportDefinition d;
  d.procedure = procedure;
  d.primary = &APLIMITS;
  d.primary_name = "APLimits";
  d.drive = previewkit::Drive::Format;
  d.format_source = previewkit::FormatId::ReportFilter;
  d.record_id = [] { return static_cast<unsigned long long>(APL.LimitID); };
  d.progress_title = "Calculating Totals";
  d.preview_by = previewkit::PreviewBy::Setting;
  d.pdf = previewkit::PdfStyle::Asking;
  d.pdf_name = "Subcontract Status Report.pdf";
  d.notice = previewkit::Notice::CountedPreview;  // printing: the plain "Nothing to Print."
  d.counted = &JCCOST;  // nothing to print counts the job cost lines the formats choose from
  d.footer = previewkit::Footer::Own;
  d.own_export = true;
  d.landscape = true;
  return d;
}

void TakeParameterLines(previewkit::ReportRun& run) {
  auto& module = SubStatModule();
  if (g_direct) {
    module.SubStatParameterLines.fill(std::string());
    const auto lines = SubStatParameterQueue(module.SubStatManagerID);
    for (std::size_t i = 0; i < module.SubStatParameterLines.size() && i < lines.size(); ++i)
      module.SubStatParameterLines[i] = lines[i];
  }
  for (std::size_t i = 0; i < run.limits.size(); ++i) run.limits[i] = i < 12 ? module.SubStatParameterLines[i] : "";
}

void ExportParameterLines(previewkit::ReportRun& run) {
  run.export_row("");
  run.export_row("Report Parameters:");
  const auto& lines = SubStatModule().SubStatParameterLines;
  for (std::size_t i = 0; i < 9; ++i)
    if (!klv::rt::clip(lines[i]).empty()) run.export_row(klv::rt::clip(lines[i]));
}

std::string ExportAmount(const klv::rt::Dec& amount) {
  return klv::rt::trim(klv::rt::format(klv::rt::Value(amount), "@n-18.2"));
}

void ExportLevelTotals(previewkit::ReportRun& run, const std::string& heading, const SubStatLevel& l, bool pending) {
  run.export_row(heading);
  run.export_row("Original Contract:\t" + ExportAmount(l.original) + "\t\tBilled:" + ExportCells(l.billed));
  run.export_row("Change Orders:\t" + ExportAmount(l.changes) + "\t\tPaid:" + ExportCells(l.paid));
  run.export_row("Current Contract:\t" + ExportAmount(l.current));
  if (pending) run.export_row("Pending COs:\t" + ExportAmount(l.pending));
  run.export_row("");
}

}  // namespace klvap::subcontracts
