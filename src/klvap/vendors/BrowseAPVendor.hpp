#pragma once
// The vendor list and the vendor picker of the whole library.
//
// Opened with GLOBALREQUEST = SelectRecord it is a picker: the caller presets APV:VendorID,
// and on RequestCompleted in GLOBALRESPONSE the chosen vendor is in APV. ViewRecord makes
// it a look-only list; any other request (normally 0) the vendor master's list, whose
// Add, Change and Delete run the vendor form. REPORTFILTER is blank when it returns.
#include <functional>

namespace klvap {

void BrowseAPVendor();

// The vendor form the list runs for insert, change and delete: called with GLOBALREQUEST
// set and the vendor in APV; it leaves its answer in GLOBALRESPONSE. UpdateAPVendor
// unless replaced (tests replace it).
extern std::function<void()> BrowseAPVendorUpdateProcedure;

}  // namespace klvap
