#pragma once
// Which payees get their 1099 for the year: one rule for the paper forms (and so Form
// 1096's counts and totals), the electronic file and the portal's files, so that each of
// them reports the same payees. A payee gets its return when its amount for the year
// reaches the company's 1099 minimum (no minimum: every payee), or, whatever the amount,
// when federal income tax was withheld from it: the tax authority asks for a return for
// every person from whom any federal income tax was withheld under the backup withholding
// rules, regardless of the amount of the payment. A return with nothing to report (a
// history row of 0.00 and no withholding) reaches none of them.
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/rt/decimal.hpp"

namespace klvap::tax1099 {

// The federal income tax withheld that the payee's return reports in box 4 (the box of
// the 1099-NEC, 1099-MISC, 1099-INT and 1099-DIV that holds it) from the vendor `v` and
// its history row `h`: a 1099-NEC's box 4 as stored (its year's amount always goes to box
// 1); for the other forms the stored box 4 when the boxes were divided by hand (box code
// 99), the year's amount when box 4 is the vendor's box, else none (the year's amount goes
// to another box and box 4 is not reported).
klv::rt::Dec WithheldOnReturn(const klvdata::APVENDOR_Record& v, const klvdata::APHIST_Record& h);

// Whether the payee's return has anything to report: a year's amount, federal income tax
// withheld, or (boxes divided by hand, code 99) an amount in one of its boxes.
bool ReportsSomething1099(const klvdata::APVENDOR_Record& v, const klvdata::APHIST_Record& h);

// Whether the payee gets its return: something to report (ReportsSomething1099; a return
// of nothing but zeros goes nowhere, whatever the minimum), and its year's amount
// `h.Amount` at or above `minimum` (the minimum itself gets one; a zero minimum takes every
// payee with something to report) or federal income tax withheld (WithheldOnReturn not
// zero) whatever the amount.
bool GetsReturn1099(const klvdata::APVENDOR_Record& v, const klvdata::APHIST_Record& h, const klv::rt::Dec& minimum);

}  // namespace klvap::tax1099
