// The posting guard's sequence: the posting claim taken (or the user told who posts), the
// posting alert written, the backup when wanted, the posting controller run, the completion
// step when it posted, and the claim given up.
#include "klvap/posting/PostingGuard.hpp"

#include "klvdata/globals.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"
#include "siblings/klvmisc/posting_claim.hpp"

namespace klvap {

using namespace klvdata;

bool PostingGuard(std::string_view activity, int posting_type, bool backup_wanted,
                  const std::function<void()>& posting_control, const std::function<void()>& completed) {
  klvmisc::AwaitOpeningCheck();
  if (!klvmisc::ClaimPostingOrTell(activity, PostBusyLine)) return false;
  klvmisc::WritePostingAlert("0");
  bool posted = false;
  if (klvmisc::PrepareToPost(backup_wanted) == 0) {
    POSTTYPE = posting_type;
    if (posting_control) posting_control();
    else klvmisc::POSTINGCONTROL();
    if (POSTTYPE == 99) {
      posted = true;
      POSTTYPE = 0;
      if (completed) completed();
    }
  }
  klvmisc::ReleasePosting();
  return posted;
}

}  // namespace klvap
