#pragma once
// The 1099 printing options window ("1099 Printing Options"), the year-end desk: the tax
// year, every vendor with a 1099 history row for it, tagging, the company's 1099 options
// row ("1099 Limits" in APLIMITS), printing the forms for the tagged vendors, alignment
// samples, the recalculation and the export of the portal files.
#include <string>

#include "klvdata/files/APLIMITS.hpp"
#include "platform/rt/date.hpp"

namespace klvap::tax1099 {

// The tax year the desk opens on: this year from March, last year in January and
// February.
int DeskYear(klv::rt::Date today);

// Fetches the company's 1099 options row into APL, creating it when there is none.
// Empty when done, else the error to show.
std::string Fetch1099Options();

void Print1099Setup();

}  // namespace klvap::tax1099
