#pragma once
// The bill export of the posted invoice analysis view: the invoices of the list shown
// written to "QBAPInvoices.csv" in the company's folder in QuickBooks' bill-import layout
// (a header line, then one line of 13 columns per distribution line of a trade invoice and
// one per other invoice), then opened with the desktop's program for the user to check.
// A line's amount is before tax, its tax beside it. A subcontract or retention invoice
// without a job takes the account of its own distribution line. Each invoice is one bill,
// written once; a bill whose number is that of the bill before it is written under its
// number and reference ("01008-457"), since the other program joins consecutive lines of
// one number into one bill. Credits are left out and named; lines without an account and
// renumbered bills are named. Nothing in the data files changes.
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"
#include "platform/ui/window.hpp"

namespace klvap::aging {

// The export's file name in the company's folder.
inline constexpr const char* QuickBooksBillsFile = "QBAPInvoices.csv";

// The header line, and the lines of the invoice in the APINV buffer (its vendor read into
// APV when it is another), with the numbers (from 1) of the lines whose account is blank:
// an unknown detail type, a row that cannot be read, or a row whose account is blank. The
// total is what the lines add up to (a trade invoice's lines, another's approved amount);
// below zero the invoice is a credit, which the bill layout has no place for.
struct QuickBooksBill {
  std::vector<std::string> lines;
  std::vector<int> without_account;
  klv::rt::Dec total;
};
std::string QuickBooksHeader();
QuickBooksBill QuickBooksLines();
// The same under the bill number `bill_no` (blank: the column left empty).
QuickBooksBill QuickBooksLines(const std::string& bill_no);

// The export button: `list_tab` is false when the limits tab is in front; `refs` are the
// listed invoices' ids in the order the list shows them. Messages as the window's own;
// `window` owns the message boxes and the opening of the file.
void ExportQuickBooksBills(bool list_tab, const std::vector<klv::rt::ULong>& refs, klv::ui::Window* window);

}  // namespace klvap::aging
