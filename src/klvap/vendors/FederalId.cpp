// The masked form of a payee's federal identification number.
#include "klvap/vendors/FederalId.hpp"

namespace klvap::tax1099 {

std::string MaskFederalId(std::string_view id) {
  std::string s(id);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  int keep = 4;
  for (auto i = s.size(); i-- > 0;) {
    if (s[i] < '0' || s[i] > '9') continue;
    if (keep > 0) --keep;
    else s[i] = 'X';
  }
  return s;
}

bool SocialSecurityForm(std::string_view id) { return id.size() >= 7 && id[3] == '-' && id[6] == '-'; }

}  // namespace klvap::tax1099
