#pragma once
// The listings on a user-designed layout that the menus run (the vendor list, the purchase
// order listing): the preview's buttons and the menu's run or design of the layout.
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/designer_runtime.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace klvap {

// The listing's preview buttons: "Email Report (pdf)" and "Generate PDF File".
inline std::vector<previewkit::PreviewButton> ListingPreviewButtons() {
  return {{"Email Report (pdf)", "eml.ico", &klvdata::EMAILME},
          {"Generate PDF File", "pdf.ico", &klvdata::PdfRequested}};
}

// The menu's run of a listing (`print`), or with `design` the design of its layout: a layout
// the caller named (the robot's script) stays; else the company's own, `layout` in the
// company's folder of layouts.
inline void ListingFromMenu(const char* layout, bool design, void (*print)()) {
  namespace FRB = klv::report::FRB;
  if (FRB::REPORTFILENAME.clipped().empty()) {
    FRB::REPORTSEARCHPATH = klvdata::CompanyFormsName;
    FRB::REPORTFILENAME = layout;
  }
  if (design) FRB::REPORTEDITACTION = 1;
  print();
}

}  // namespace klvap
