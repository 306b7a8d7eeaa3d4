#pragma once
// The signed-in user's row and the vendor right, read without disturbing the USR buffer.
#include <optional>
#include <string>

#include "klvdata/files/USERFILE.hpp"

namespace klvap {

// The row of the user signed in (`USERID`); none when no user is signed in or the row
// cannot be read.
std::optional<klvdata::USERFILE_Record> SignedInUser();
// Whether that user may change vendors (`USR:MayChangeVendors`).
bool UserMayChangeVendors();
// Whether that user may print checks (`USR:PrintChecks`).
bool UserMayPrintChecks();
// The vendor form's tabs that user may see: one character per tab, '0' hides it. Empty
// when there is no user's row (every tab shows).
std::string UserVendorTabRights();

}  // namespace klvap
