#pragma once
// "EFT Settings": the vendor's bank data for electronic payments, one row of PRDDEP with
// PRDD:VendorID = the vendor in the APV buffer. GLOBALREQUEST: InsertRecord, ChangeRecord
// or ViewRecord (the row in the PRDD buffer for a change). Answers through GLOBALRESPONSE.
// A change needs USR:MayChangeVendors (else the form opens to view); a saved change
// writes a vendor note. Account and routing numbers are shown masked except while the
// user edits them; the auto-entry aid offers bank names and routing numbers, never
// account numbers.
#include <string>
#include <string_view>

namespace klvap {
void UpdatePRDDepVendor();

// The ABA check sum of a nine-digit routing number: the digits weighted 3, 7, 1, 3, 7, 1,
// 3, 7, 1 and added; -1 when the text (trailing blanks aside) is not exactly nine digits.
int ABARoutingSum(std::string_view routing);
// A bank number as shown outside editing: every character but the last four as "*";
// blank stays blank.
std::string MaskBankNumber(std::string_view number);
}  // namespace klvap
