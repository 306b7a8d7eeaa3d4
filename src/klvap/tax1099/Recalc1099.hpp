#pragma once
// The 1099 printing options window's "&Recalculate Amount Column": every vendor's yearly
// paid amounts (APHIST) rebuilt from the books for all vendors and years at once, with
// each vendor's paid-this-year and paid-last-year totals, in one transaction.
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::tax1099 {

// A history row the recalculation kept although the books give another figure: a row
// whose boxes were divided by hand (the vendor's box code 99) and whose amount changed
// (its amount now the books', its boxes as they were), or a row of a year the books have
// no payment for (kept as it was); or the rows of one vendor and year summed into one.
struct KeptHistoryRow {
  klv::rt::ULong vendorId = 0;
  int year = 0;
  klv::rt::Dec stored;  // the amount the row held before the run
  klv::rt::Dec books;   // the books' figure (0 when the books lack the year)
  bool booksLack = false;
  int rowsSummed = 0;   // not 0: the vendor had that many rows of the year, summed into one
                        // (`stored` their sum) before the row was compared with the books
};

struct Recalc1099Outcome {
  bool done = false;          // committed; false: nothing was written
  std::string error;          // why not, for the message
  std::vector<KeptHistoryRow> kept;
};

// The recalculation without its questions and messages. Amounts: those of the books as
// `klvap::VendorPaymentsByYear` gives them for every vendor on file, and the general
// journal's instant checks of vendors not on file (vendor 0 for a line without a vendor).
// A row is written only when its figure changes; a row the books lack is kept (listed in
// the outcome), a changed row of a by-hand allocation keeps its boxes (listed), every
// other changed row comes back with its boxes at zero, and a missing row is added. The
// vendors' two totals are written where they change. Everything is one transaction over
// APHIST and APVENDOR (5 seconds) that first takes the lock of every vendor's history rows,
// so a history form's save at another station comes wholly before or after the run:
// without them nothing is written, and a failed write rolls everything back. `progress` gets the whole percentage of vendors read each time it grows.
Recalc1099Outcome RecalcAll1099History(const std::function<void(int)>& progress = {});

// The window's button: asks "Recalculate Balances?", runs the recalculation with the wait
// cursor, then tells "Figures have been recalculated." and lists the rows kept, or tells
// why nothing was changed. Open to every user. True when the figures were recalculated.
bool Recalculate1099Amounts(const std::function<void(int)>& progress = {});

}  // namespace klvap::tax1099
