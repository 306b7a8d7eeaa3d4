#pragma once
// The posted invoice analysis on a layout the user designed (the report designer's run
// time, platform/report/designer_runtime.hpp), or the designer on that layout.
//
// The caller sets FRB::REPORTSEARCHPATH (the layouts' folder), FRB::REPORTFILENAME (the
// layout) and FRB::REPORTEDITACTION (0: run the layout; else design it), then calls
// PrintAPAgingFM(). A run reads the vendors with their posted invoices, the invoices' lines
// and the lines' job cost rows, as the layout selects and orders them; what a user limited
// to the jobs he manages may see is limited as in the aging printouts. Out: GLOBALRESPONSE
// (2 when nothing ran), the printout, the PDF PDFFILENAME ("AP Posted Invoice
// Analysis.pdf" in PDFPATH) and its e-mail; FRB::REPORTEDITACTION is 0.
#include <string>

namespace klvap {

void PrintAPAgingFM();

// The menu entries: the layout FRB::REPORTFILENAME names, or when it names none the
// company's own "Posted Invoices by Vendor.klf" in its forms folder, printed (`design`
// false, as FRB::REPORTEDITACTION says) or opened in the designer.
void APAgingFMFromMenu(bool design);

// The field dictionary handed to the run time: the vendor, posted invoice, invoice line
// and job cost fields and the company name.
const std::string& APAgingFMDictionary();

// Binds the dictionary's names in the current scope: each field to its record buffer's
// field, "CompanyName" to COMPANYNAME.
void BindAPAgingFMFields();

}  // namespace klvap
