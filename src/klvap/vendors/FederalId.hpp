#pragma once
// A payee's federal identification number as the 1099 windows show it: masked on every
// screen, note, message and log (only its last four digits readable), whole only in its
// own entry while it is edited, on the forms unless the options row asks for the mask,
// and in the files for the tax authority.
#include <string>
#include <string_view>

namespace klvap::tax1099 {

// Every digit but the last four replaced by "X"; dashes and other characters stay
// (12-3456789 gives XX-XXX6789, 123-45-6789 gives XXX-XX-6789). An id of four digits or
// fewer is unchanged. Trailing blanks are removed.
std::string MaskFederalId(std::string_view id);

// An id written as a social security number, 999-99-9999 (a dash fourth and seventh);
// any other is taken as an employer identification number.
bool SocialSecurityForm(std::string_view id);

}  // namespace klvap::tax1099
