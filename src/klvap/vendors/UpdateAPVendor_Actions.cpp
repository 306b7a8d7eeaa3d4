// The vendor form's own buttons: copying a name and address from another ledger, the map,
// e-mail and envelope, the zip and phone editors, the default remit-to address, printing the
// tagged notes and sending a list's contents elsewhere.
#include <string>

#include "klvap/vendors/UpdateAPVendor_Form.hpp"

namespace klvap::vendor_form {

void Form::SetupActions() {}

Level Form::TakeActionAccepted(const std::string&) { return Level::Benign; }

Level Form::TakeActionAcceptedAfter(const std::string&) { return Level::Benign; }

}  // namespace klvap::vendor_form
