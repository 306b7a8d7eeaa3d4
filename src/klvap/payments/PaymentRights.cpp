// The payment selection right, read again from the signed-in user's row before every
// command that writes.
#include "klvap/payments/PaymentRights.hpp"

#include <string>

#include "klvap/shared/UserRights.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

bool MaySelectPayments() {
  const auto user = SignedInUser().value_or(klvdata::USERFILE_Record{});
  if (user.MaySelectPayments != 0) return true;
  klv::ui::message("User " + klv::rt::clip(user.UserName) + " is not allowed to access |Invoice Payment Selection.",
                   "Insufficient Access Level", klv::ui::MessageIcon::Information);
  return false;
}

}  // namespace klvap
