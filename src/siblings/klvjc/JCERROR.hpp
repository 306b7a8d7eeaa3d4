#pragma once
// Tells the user why JCCALC could not give its figures: called with result 2 and result 1
// of the failed call (result 1 holds the reason code). A message box, then it returns.
#include <string>

namespace klvjc {
void JCERROR(double r2, double r1);
// The reason's words ("The job does not exist.").
std::string JcErrorText(int code);
}
