#pragma once
// One 1099 history row (APHIST) per vendor and year: the key allows more, and an earlier
// build's 1099 desk added a second row for a vendor and year on file, of which every reader
// takes only one. merge_duplicate_history() puts such rows together: the amount and every
// amount box summed into the row of the lowest id, a text box taken from the first row that
// has it, the other rows deleted. It runs when a company is opened (prepare_company_data)
// and at the start of the 1099 recalculation, each time inside the caller's transaction.
#include <cstdint>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvdata {

struct MergedHistoryRow {
  klv::rt::ULong vendorId = 0;
  int year = 0;
  int rows = 0;         // rows found for the vendor and year
  klv::rt::Dec amount;  // the summed amount
};

// 0, or the file error of the first read or write that failed (the caller rolls back).
// `merged` (when given) gets the vendor-years put together.
int merge_duplicate_history(std::vector<MergedHistoryRow>* merged = nullptr);

// The repair at opening: merge_duplicate_history() in a transaction of its own over APHIST
// (5 seconds; when another station holds the files, the next opening repairs). The rows
// merged.
std::vector<MergedHistoryRow> repair_duplicate_history();

}  // namespace klvdata
