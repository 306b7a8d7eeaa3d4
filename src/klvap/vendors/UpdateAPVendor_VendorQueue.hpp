#pragma once
// Keeps the library's vendor list (VendorQueue) current after the vendor form saves.
#include "klvdata/files/APVENDOR.hpp"

namespace klvap::vendor_form {

// When the list holds rows: a vendor not in it is added (name, id, active flag); a vendor
// in it takes only its active flag (the lists show an inactive one in green), its name
// stays. Then the list is sorted by name.
void KeepVendorQueueCurrent(const klvdata::APVENDOR_Record& vendor);

}  // namespace klvap::vendor_form
