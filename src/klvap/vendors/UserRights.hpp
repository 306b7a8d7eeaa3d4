#pragma once
// The signed-in user's row and the vendor right, read without disturbing the USR buffer.
#include <optional>

#include "klvdata/files/USERFILE.hpp"

namespace klvap {

// The row of the user signed in (`USERID`); none when no user is signed in or the row
// cannot be read.
std::optional<klvdata::USERFILE_Record> SignedInUser();
// Whether that user may change vendors (`USR:MayChangeVendors`).
bool UserMayChangeVendors();

}  // namespace klvap
