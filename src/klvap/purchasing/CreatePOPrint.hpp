#pragma once
// The purchase order print work file. CreatePOPrint removes this station's POPRINT rows
// and writes one row per purchase order to print: a copy of the POMASTER header with
// ready-made vendor and ship-to address lines. What it prints depends on DECIMALVARIABLE:
//
//   999999999   the sample purchase order (made-up header, six sample lines kept with the
//               work rows, never written to PODETAIL)
//   0.99        a blank purchase order form (MOD::AssignPONumber, MOD::AssignedPONumber);
//               DECIMALVARIABLE becomes 3333333333, the blank order's id
//   0 or less   a batch under the company's "Generate POs" limits (POLIMITS), with the
//               module's PrintCondition, AssignPONumber, SetPrintedFlag and PONumber
//   else        the one purchase order whose POM:POID it is
//
// It also leaves the company heading (CompanyName, CompanyLine1-4), eSubject,
// POEmailVendorID (or an emptied POEmailQueue for a batch), PDFFILENAME and PONumber in
// the purchasing module. The work rows carry the numbers and printed flags the batch's
// options give; the purchase orders, the "Generate POs" record's next number and the
// company's SYS:NextPONumber are written with them, in one transaction before anything
// prints, so that a station ending while its orders print leaves no printed number that is
// given again. When the form printed nothing (WritePrintedPOs(false)) they are given back,
// so that a cancelled preview numbers and marks nothing. Writes that fail leave no rows to
// print.
//
// The work file is one table of the company database shared by every user and station; the
// rows are the signed-in user's, each held by the program that wrote it (a reservation
// noting the station and process, HeldPrintRows), so that two stations signed in as one user
// each print their own. A run removes, in one transaction with the rows it writes and holds
// when it is had within 5 seconds, this program's earlier rows of the user, the user's rows
// no program holds (written before rows were held) and the rows of any program that has
// ended (a station killed or lost while its orders printed: its orders stay numbered and
// marked). Another station's rows stay; the whole file is never dropped.
#include <string>
#include <vector>

#include "klvdata/files/PODETAIL.hpp"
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

// The work rows (POP:RecordID) another program wrote and holds, ascending: the forms and the
// worksheet leave them to that station, even of this user.
std::vector<klv::rt::Long> PrintRowsOfOtherStations();

// The lines a work row prints: the sample's from the work kept by CreatePOPrint, any other
// order's from PODETAIL by POD:KeyPOID.
std::vector<klvdata::PODETAIL_Record> PrintLines(klv::rt::Long poid);

// The end of a print run: `output` tells whether the form printed the work rows or made
// their PDF. The numbers and printed flags the last CreatePOPrint gave its orders, the
// batch's next number (POL:RefFrom) and the blank order's (SYS:NextPONumber) were written
// before the rows printed. With output they stand. Without it they are given back in one
// transaction (waiting at most 5 seconds for it; without it one by one) where they still
// stand as written (a number or flag changed at another station since, a next number moved
// on by another order, stay), and PONumber goes back to where the run started. Either way
// the run's writes are done: a second call writes nothing.
void WritePrintedPOs(bool output);

// Keeps the company's one "Generate POs" limits record: the first of that name stays, the
// others go; without one, one is added. Leaves it in POL. With `clear_range` the kept
// record's order range (SelectedPONumbers, POFrom, POTo) is cleared and saved first, and
// the record is read again by its id.
void KeepGeneratePOsRecord(bool clear_range);

}  // namespace purchasing
}  // namespace klvap
