#pragma once
// The multi-user sequence around every posting of the library: invoice batches, check
// voids, invoice voids (the check run uses its pieces, siblings/klvmisc/posting_claim.hpp).
#include <functional>
#include <string_view>

namespace klvap {

// The second line of the busy message of the batch and void postings.
inline constexpr std::string_view PostBusyLine = "You may post when they are finished.";

// Claims the posting for the signed-in user with `activity` (the busy test and the own
// activity in one step; a busy user is named in "Right now ...|You may post when they are
// finished." and nothing is written), writes "Posting Alert" = "0" to NetNotify.ini, backs
// the data up when `backup_wanted` and else checks the company's database alone
// (klvmisc::PrepareToPost: a failed backup or a damaged company stops here), sets POSTTYPE to
// `posting_type` and runs `posting_control` (the posting controller; when none is given,
// the suite's POSTINGCONTROL). When POSTTYPE is 99 afterwards the posting took place: POSTTYPE := 0 and `completed` runs. Whatever
// happened after the claim, the own activity is cleared at the end. Answers whether the
// posting took place.
bool PostingGuard(std::string_view activity, int posting_type, bool backup_wanted,
                  const std::function<void()>& posting_control = {}, const std::function<void()>& completed = {});

}  // namespace klvap
