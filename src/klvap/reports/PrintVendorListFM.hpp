#pragma once
// The vendor list on a layout the user designed (the report designer's run time,
// platform/report/designer_runtime.hpp), or the designer on that layout.
//
// The caller sets FRB::REPORTSEARCHPATH (the layouts' folder), FRB::REPORTFILENAME (the
// layout) and FRB::REPORTEDITACTION (0: run the layout; else design it), then calls
// PrintVendorListFM(). Out: GLOBALRESPONSE (2 when nothing ran), the printout, the PDF
// PDFFILENAME ("Vendor List.pdf" in PDFPATH) and its e-mail; FRB::REPORTEDITACTION is 0.
#include <string>

namespace klvap {

void PrintVendorListFM();

// The menu entries: the layout FRB::REPORTFILENAME names, or when it names none the
// company's own "Vendor List.klf" in its forms folder, printed (`design` false, as
// FRB::REPORTEDITACTION says) or opened in the designer.
void VendorListFromMenu(bool design);

// The field dictionary handed to the run time: the vendor file's 88 fields and the
// company name.
const std::string& VendorListDictionary();

// Binds the dictionary's names in the current scope: each vendor field to the vendor
// record buffer's field, "CompanyName" to COMPANYNAME.
void BindVendorListFields();

}  // namespace klvap
