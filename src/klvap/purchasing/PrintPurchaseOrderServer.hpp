#pragma once
// The one entry for printing purchase orders. The caller puts into DECIMALVARIABLE what to
// print (a purchase order's POM:POID, 0 for a "Generate POs" batch, 0.99 for a blank
// purchase order, 999999999 for the sample) and calls it. It names the PDF
// (PDFPATH/"Purchase Order.pdf" until CreatePOPrint names it after the order), clears the
// e-mail and PDF switches, sets the e-mail's message (MOD::SignatureBlock: "Please see
// attached Purchase Order." and the user's signature after two carriage returns), builds
// the print work file (CreatePOPrint) and runs the company's purchase order form.
//
// SYS:POForm "FormMaker" names a user-designed layout (SYS:POFormFile), whose folder and
// file name go to FRB::REPORTSEARCHPATH and FRB::REPORTFILENAME (a path longer than they
// hold is refused, nothing printed); PrintPurchaseOrder runs it. Any other form setting
// prints on the built-in form (PrintPurchaseOrderStandard).
#include <string>

namespace klvap {

void PrintPurchaseOrderServer();

namespace purchasing {

// A layout path split at its last backslash (or slash): the folder with its separator,
// and the file name; a path without one is all file name.
struct LayoutPath {
  std::string folder, file;
};
LayoutPath SplitLayoutPath(const std::string& path);

}  // namespace purchasing
}  // namespace klvap
