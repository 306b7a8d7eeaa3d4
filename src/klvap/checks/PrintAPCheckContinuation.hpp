#pragma once
// The stub lines that did not fit their checks, printed as "Stub Continuation Sheet"
// pages: each check on new pages under its heading, the vendor's name and address; all
// pages in "Continuation.pdf" in the run folder RunPdfFolder(), and the first
// page of each check's sheets in ContinuationPageQueue.
#include <string>

#include "klvap/checks/CheckLayoutRun.hpp"

namespace klvap::checks {

// GLOBALRESPONSE is 1 at the end, whatever happened; the result says what did.
PassResult PrintAPCheckContinuation();

// The three address lines of the sheet's heading from the vendor's two address lines,
// city, state and ZIP code.
struct AddressLines {
  std::string one, two, three;
};
AddressLines ContinuationAddress(const std::string& address1, const std::string& address2, const std::string& city,
                                 const std::string& state, const std::string& zip);

}  // namespace klvap::checks
