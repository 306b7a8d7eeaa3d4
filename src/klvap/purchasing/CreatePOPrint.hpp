#pragma once
// The purchase order print work file. CreatePOPrint removes the current user's POPRINT
// rows and writes one row per purchase order to print: a copy of the POMASTER header with
// ready-made vendor and ship-to address lines. What it prints depends on DECIMALVARIABLE:
//
//   999999999   the sample purchase order (made-up header, six sample lines in PODETAIL)
//   0.99        a blank purchase order form (MOD::AssignPONumber, MOD::AssignedPONumber);
//               DECIMALVARIABLE becomes 3333333333, the blank order's id
//   0 or less   a batch under the company's "Generate POs" limits (POLIMITS), with the
//               module's PrintCondition, AssignPONumber, SetPrintedFlag and PONumber
//   else        the one purchase order whose POM:POID it is
//
// It also leaves the company heading (CompanyName, CompanyLine1-4), eSubject,
// POEmailVendorID (or an emptied POEmailQueue for a batch), PDFFILENAME and PONumber in
// the purchasing module, and may number purchase orders, mark them printed and keep the
// next number in the "Generate POs" record and the company's SYS:NextPONumber.
//
// The work file is one table of the company database shared by every user; a run removes
// only its user's rows (the whole file is never dropped under another user).
#include <string>

#include "platform/rt/types.hpp"

namespace klvap {

void CreatePOPrint();

namespace purchasing {

// The ids of the blank and the sample purchase order (their 32-bit patterns are the
// unsigned 3,333,333,333 and 2,222,222,222).
inline constexpr klv::rt::Long BlankPOID = static_cast<klv::rt::Long>(3333333333u);
inline constexpr klv::rt::Long SamplePOID = static_cast<klv::rt::Long>(2222222222u);

// Three address lines from two street lines and a city line: the street lines that are
// not blank, then the city line, then blanks; each cut to 40 characters.
struct AddressLines {
  std::string line1, line2, line3;
};
AddressLines BuildAddressLines(const std::string& address1, const std::string& address2, const std::string& city_line);

// The purchase order PDF's name for a purchase order number: PDFPATH/"Purchase Order <n>
// from <company>.pdf", the name made safe for a file (no folder separators).
std::string PurchaseOrderPdfName(const std::string& po_number);

}  // namespace purchasing
}  // namespace klvap
