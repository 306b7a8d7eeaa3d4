#pragma once
// The provinces and territories of Canada as a vendor's State holds them: the two-letter
// postal codes that make an address Canadian, for the invoice form's provincial sales tax
// and the 1099 files' addresses in Canada.
#include <string_view>

namespace klvap {

// The thirteen codes, two letters each, one after the other.
inline constexpr std::string_view CanadianProvinceCodes = "ABBCMBNBNLNTNSNUONPEQCSKYT";

// `code` is one of the codes, exactly (upper case, two letters, no blanks): "ON" and "NS"
// are, "BN" (the end of one code and the start of the next) is not.
inline bool CanadianProvince(std::string_view code) {
  if (code.size() != 2) return false;
  for (std::size_t i = 0; i + 1 < CanadianProvinceCodes.size(); i += 2)
    if (CanadianProvinceCodes.substr(i, 2) == code) return true;
  return false;
}

}  // namespace klvap
