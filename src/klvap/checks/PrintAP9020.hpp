#pragma once
// The preprinted continuous forms: one form (8.5 x 7 in) per check record, the stub and
// the check, void or voucher face.
#include "klvap/checks/CheckLayoutRun.hpp"

namespace klvap::checks {

// Each prints the run's APCPRINT rows on its forms into the pass's run PDF.
PassResult PrintAP9020();
PassResult PrintAP9021();
PassResult PrintAP9022();
PassResult PrintAP9022W();
PassResult PrintAP9024();
PassResult PrintAP9025();

}  // namespace klvap::checks
