#pragma once
// The on-screen 1099 previews: one vendor's year shown as its 1099-MISC, 1099-INT,
// 1099-NEC or 1099-DIV form, with the year's amount given to one box or divided over the
// boxes by hand (the vendor's box code 99). Opened by the vendor form for the highlighted
// year, the vendor in APV and the row in APH.
#include <array>
#include <string>
#include <vector>

#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"

namespace klvap::tax1099 {

enum class PreviewForm { Misc, Int, Nec, Div };

// The recipient lines as the forms show them: the name that goes with the TIN ("Smith;John"
// as "John Smith"), then "dba " and the DBA name (blank without one); the two address
// lines; city, state and ZIP.
std::array<std::string, 5> RecipientLines(const klvdata::APHIST_Record&, const klvdata::APVENDOR_Record& v);

// The box codes the form's list offers.
std::vector<int> AllocationCodes(PreviewForm form);
// Every amount box of the form's table set to 0, then the box of `code` given the row's
// amount (a code without a box gives it to none).
void ResetAllocation(PreviewForm form, klvdata::APHIST_Record& row, int code);
// Whether the boxes a by-hand allocation sums add up to the row's amount.
bool AllocationBalances(PreviewForm form, const klvdata::APHIST_Record& row);

// GLOBALREQUEST ChangeRecord (ViewRecord shows only); the answer in GLOBALRESPONSE. OK
// saves the row and, on the vendor in APV, the box code chosen (not for 1099-NEC). OK needs
// the right to change vendors: without it the preview only shows.
void Preview1099Misc();
void Preview1099Int();
void Preview1099Nec();
void Preview1099Div();

}  // namespace klvap::tax1099
