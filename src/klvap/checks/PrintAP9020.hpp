#pragma once
// The preprinted continuous forms: one form (8.5 x 7 in) per check record, the stub and
// the check, void or voucher face.
#include "klvap/checks/CheckLayoutRun.hpp"

namespace klvap::checks {

// Prints the run's APCPRINT rows on the 9020 forms into the pass's run PDF.
PassResult PrintAP9020();

}  // namespace klvap::checks
