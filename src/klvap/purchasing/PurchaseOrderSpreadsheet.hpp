#pragma once
// The purchase order worksheet: every purchase order of the current user's print work
// file (POPRINT, in the order its rows were written) on a worksheet of its own, laid out
// like the printed form (heading, company, vendor and ship-to blocks, terms, the lines and
// the totals), saved as "Purchase Orders.xlsx" in the user's own folder under the temporary
// folder (GLO:TempPath; UsersOwnFolder) and opened with its program (OpenWithShell). A
// progress window "Creating Purchase Order Spreadsheets" shows while the workbook is built
// and closes by itself.
//
// The workbook writer is part of the program, so the workbook can always be made; a
// workbook that cannot be saved (the folder refuses it) shows "Unable to create Microsoft
// Excel spreadsheet." titled "Error" and nothing is opened.
#include <array>
#include <string>

namespace klvap {

void PurchaseOrderSpreadsheet();

// The user's own folder under the temporary folder `temp`: "klvap-<user id>", made with
// mode 0700 when missing, so two users of one machine never share the workbook and no
// other user can plant a file or link under its name. Empty when the name is taken by a
// link, a file, another user's folder or one others may write in (the workbook is then
// refused).
std::string UsersOwnFolder(const std::string& temp);

// The worksheet's company lines from the SYSTEMS buffer: address 1 and 2; city, state and
// ZIP ("Springfield, IL  62704"); "Phone: ..." and "  Fax:..." (or "Fax:..." alone);
// blank lines closed up. The worksheet leaves them in purchasing::CompanyLine1-4.
std::array<std::string, 4> WorksheetCompanyLines();

}  // namespace klvap
