#include "siblings/klvmisc/GETPOSTINGCLEARANCE.hpp"

#include <string>

#include "klvdata/files/NETUSER.hpp"
#include "klvdata/globals.hpp"
#include "siblings/klvmisc/posting_claim.hpp"

namespace klvmisc {

using namespace klvdata;

void GETPOSTINGCLEARANCE() {
  PERMISSIONGRANTED = 0;
  // The activity the caller announced; a row without one claims as a posting.
  NETUSER.clear();
  NET.UserID = USERID;
  NET.CompanyID = COMPANYID;
  std::string activity;
  if (NETUSER.get(NETUSER.KeyUserCompany) == 0) activity = NET.Activity.clipped();
  if (activity.empty()) activity = "posting";
  if (ClaimPostingOrTell(activity, "You may post when they are finished.")) PERMISSIONGRANTED = 1;
}

}  // namespace klvmisc
