#pragma once
// The PDF a user-designed form writes beside its pages: opened for the form's report on the
// layout's paper, with the document settings every designed form uses (its title aside).
#include <string_view>

#include "klvap/pdf/PdfReportGenerator.hpp"
#include "platform/report/designer_runtime.hpp"

namespace klvap {

void OpenDesignedFormPdf(PdfReportGenerator& pdf, const klv::report::Report& report,
                         const klv::report::ReportPaperInfo& paper, std::string_view file, std::string_view title);

}  // namespace klvap
