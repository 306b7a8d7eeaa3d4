#pragma once
// The check number forms and the MICR line of a check print record. In the MICR face
// "A" is the transit symbol and "C" the on-us symbol of E-13B.
#include <string>
#include <string_view>

namespace klvap::checks {

// The check number padded on the left with "0" to 6 characters when its clipped text is
// shorter (1001 gives 001001); six characters or more stay as they are.
std::string LongCheckNumber(std::string_view check_number);

// "C", the clipped long check number, "C A", the clipped routing, "A", the clipped account
// right-aligned in 14 characters (no blanks when it has 14 or more), "C"; cut to the
// record's 100 characters.
std::string MicrLine(std::string_view long_check_number, std::string_view routing, std::string_view account);

// Fills APCP:LongCheckNumber from APCP:CheckNumber and APCP:MICRLine from it, the routing
// and the account of the current APCPRINT record buffer (WriteCheckRecord's steps).
void SetCheckNumberAndMicrLine();

}  // namespace klvap::checks
