#pragma once
// The built-in purchase order form. PrintPurchaseOrderStandard prints the current user's
// print work rows (POPRINT, filled by CreatePOPrint) one purchase order after the other,
// each on pages of its own numbered "n of m" within the order: the company heading and
// logo, the vendor and ship-to blocks, the order's terms, a line per purchase order line
// (text lines as text), the tax and shipping lines and the total, signature lines at the
// foot of every page.
//
// It runs in the report frame over POLIMITS (the "Generate POs" record's pass prints the
// whole work file): preview with "Email PO (pdf)", "Generate PDF File" and "Export this
// PO", printing with the printer's copies, the PDF (PDFOPTIONS), the e-mail to the
// vendor and its contacts (GatherPOEmailRecipients when one order is printed) and the
// tab-separated export. It leaves eSubject, PDFFILENAME and POEmailVendorID of the last
// order printed and GLOBALRESPONSE (1 output, 2 cancelled or nothing printed).
#include <string>

namespace klvap {

void PrintPurchaseOrderStandard();

namespace purchasing {

// The vendor's name as the form prints it: "Surname; Given" becomes "Given Surname" (the
// character after the semicolon is taken for a blank and skipped).
std::string POVendorPrintName(const std::string& name);

// The digits after the decimal point of a number written plainly ("3.125": 3, "10": 0).
int PlainDecimals(const std::string& number);

// The picture of a quantity or price column for that many decimals: brought into 2 to 5
// (below 2: 2; above 4: 5), "@n-15.<d>b".
std::string ColumnPicture(int decimals);

}  // namespace purchasing
}  // namespace klvap
