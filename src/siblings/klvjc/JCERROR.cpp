// The message that tells why JCCALC could not give its figures, by reason code.
#include "siblings/klvjc/JCERROR.hpp"

#include <cmath>

#include "siblings/klvjc/JCCALC.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvjc {

// Turns the reason code of a failed JCCALC call into a sentence and shows it in a message box; a
// code outside the enum still gets a text that carries its number.
std::string JcErrorText(int code) {
  switch (code) {
    case JcNoAccrualSettings: return "The Custom Accrual settings could not be found.";
    case JcNoJob: return "The job does not exist.";
    case JcNoCostLine: return "The cost code does not exist on the job.";
    case JcUnknownKind: return "The job cost calculation was asked for figures it does not know.";
    default: return "The job cost calculation failed (code " + std::to_string(code) + ").";
  }
}

void JCERROR(double r2, double r1) {
  (void)r2;
  // The code arrives as a double because it shares an array with money figures, so it is rounded
  // to a whole number for the switch.
  klv::ui::message(JcErrorText(static_cast<int>(std::lround(r1))), "Job Cost Calculation",
                   klv::ui::MessageIcon::Exclamation);
}

}  // namespace klvjc
