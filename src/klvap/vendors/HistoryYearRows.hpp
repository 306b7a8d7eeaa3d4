#pragma once
// The checks of a vendor's 1099 history row for a year (APHIST) that every writer adding or
// changing one by hand makes: the 1099 history form's save and the vendor form's list of
// amounts paid, which adds and changes the rows in place. A vendor has one row a year;
// the row's writer holds the vendor's rows among stations (the *1099 history of vendor N*
// lock, every vendor's shared), as the recalculations and postings that write them do.
#include <string>

#include "klvdata/files/APHIST.hpp"

namespace klvap::tax1099 {

// An amount paid as the 1099 windows write it in their sentences ("1,500.00").
std::string AmountText(const klv::rt::Decimal<15, 2>& amount);

// Each check of the vendor-year row in APH answers the words to tell the clerk, or "" to go
// on.
//
// Before the save: a row on file for the vendor and year (an insert is refused, the row
// named, for the clerk to change that row instead).
std::string RowAlreadyOnFile();
// Inside the save's transaction, before the row is written: the lock of the vendor's rows,
// so that a recalculation or posting at another station that holds every vendor's rows runs
// wholly before or after the write.
std::string HoldVendorRows(klv::rt::ULong vendor);
// Inside the save's transaction, for an insert: the lock of the vendor's rows, then a row of
// the vendor and year that another station added since the look before the save.
std::string SecondRowMeanwhile();

}  // namespace klvap::tax1099
