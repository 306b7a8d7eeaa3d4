// The PDF generator opened for a user-designed form on the layout's paper, with the
// document settings every designed form uses.
#include "klvap/pdf/DesignedFormPdf.hpp"

#include "klvap/pdf/PdfDocumentBase.hpp"

namespace klvap {

void OpenDesignedFormPdf(PdfReportGenerator& pdf, const klv::report::Report& report,
                         const klv::report::ReportPaperInfo& p, std::string_view file, std::string_view title) {
  pdf.Open(report, file);
  const std::int32_t units = p.unit == klv::report::PaperUnit::Millimetres ? PDF_UNITS_MM
                             : p.unit == klv::report::PaperUnit::Points    ? PDF_UNITS_POINTS
                                                                           : PDF_UNITS_THOUSANDTHS;
  pdf.SetPaper(static_cast<std::int16_t>(p.code), units, p.landscape ? 1u : 0u, p.width, p.height);
  pdf.SetCompression(1, 1, 0, 0xFFFF, 75, 0xFFFF, 0xFFFF);
  pdf.SetAuthor();
  pdf.SetTitle(title);
  pdf.SetSubject();
  pdf.SetCreator("Brintacor Kelvora");
  pdf.SetKeywords();
  pdf.SetEnableLinks(1);
  pdf.SetPdfVersion(21, 1);
  pdf.SetPageLayout(0);
  pdf.SetPageMode(0);
  pdf.SetViewerPreferences(32);
  pdf.SetRunApp(1);
}

}  // namespace klvap
