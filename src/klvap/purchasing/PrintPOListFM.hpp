#pragma once
// The purchase order listing on a layout the user designed (the report designer's run
// time, platform/report/designer_runtime.hpp), or the designer on that layout. No saved
// format: the layout chooses the fields, order, filter, groups and totals.
//
// The caller sets FRB::REPORTSEARCHPATH (the layouts' folder), FRB::REPORTFILENAME (the
// layout) and FRB::REPORTEDITACTION (0: run the layout; else design it), then calls
// PrintPOListFM(). The run reads the purchase orders with their lines, default job and
// vendor. Out: GLOBALRESPONSE (2 when nothing ran), the printout, the PDF PDFFILENAME
// ("Purchase Order Listing.pdf" in PDFPATH) and its e-mail to whom the user names (an
// earlier report's recipient is cleared first); FRB::REPORTEDITACTION is 0.
#include <string>

namespace klvap {

void PrintPOListFM();

// The menu entries: the layout FRB::REPORTFILENAME names, or when it names none the
// company's own "Purchase Order List.klf" in its forms folder, printed (`design` false, as
// FRB::REPORTEDITACTION says) or opened in the designer.
void POListFromMenu(bool design);

// The field dictionary handed to the run time: 53 fields of POMASTER, 43 of PODETAIL,
// 157 of JCHEADER, 64 of APVENDOR and the company name.
const std::string& POListDictionary();

// Binds the dictionary's 318 names in the current scope: each field to its record
// buffer's field, "CompanyName" to COMPANYNAME.
void BindPOListFields();

}  // namespace klvap
