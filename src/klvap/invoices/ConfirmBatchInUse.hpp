#pragma once
// The batch-in-use question of the invoice commands, for the batch in APB.
#include <string>

namespace klvap {

enum class BatchInUseAnswer {
  Stop,      // another signed-in user has the batch and the user chose Cancel
  Continue,  // free, this user's own, tagged here, or held by a user who is not signed in
  Proceed,   // the question was asked and answered "&Proceed"
};

// A batch held by a user who is not signed in is taken over without a question; the
// takeover is written to USERLOG naming that user.
BatchInUseAnswer ConfirmBatchInUse();

// The question alone ("Batch In Use", "&Cancel|&Proceed"): true for "&Proceed".
bool AskBatchInUse(const std::string& user);

}  // namespace klvap
