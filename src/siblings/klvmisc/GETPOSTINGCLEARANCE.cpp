// Clearance to post for a user who announced an activity: the posting claim taken under
// that activity, or the user told who posts now.
#include "siblings/klvmisc/GETPOSTINGCLEARANCE.hpp"

#include <string>

#include "klvdata/files/NETUSER.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/netuser_process.hpp"
#include "siblings/klvmisc/posting_claim.hpp"

namespace klvmisc {

using namespace klvdata;

void GETPOSTINGCLEARANCE() {
  PERMISSIONGRANTED = 0;
  // The activity the caller announced; a row without one claims as a posting.
  std::string activity;
  if (get_own_netuser_row() == 0) activity = NET.Activity.clipped();
  if (activity.empty()) activity = "posting";
  if (ClaimPostingOrTell(activity, "You may post when they are finished.")) PERMISSIONGRANTED = 1;
}

}  // namespace klvmisc
