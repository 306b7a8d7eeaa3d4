#pragma once
// The library's report runs: the report frame (siblings/previewkit/report_frame.hpp) with
// the library's own services in place: the display strings of "CPCSRPTS.INI"
// (LoadReportDisplayStrings, the nothing-to-print notice written back into them), the
// standard warnings 35 and 36, MakeTempPageFileName as the page namer once a PDF is
// requested, and the PdfReportGenerator for the PDF.
//
//   previewkit::ReportDefinition definition = ...;      // the report's options as data
//   klvap::RunReport(definition);                 // GLOBALRESPONSE: 1 output, 2 cancelled or empty
#include "siblings/previewkit/report_frame.hpp"

namespace klvap {

// Puts the library's services into the frame (KLVAP_INIT does it once for the process,
// so the siblings' reports run with them too).
void InstallReportFrameServices();

// Runs a report of the library through the frame.
void RunReport(const previewkit::ReportDefinition& definition);

}  // namespace klvap
