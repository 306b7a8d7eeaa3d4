#pragma once
// The payment selection right: every command of payment selection that writes reads the
// signed-in user's row again and needs USR:MaySelectPayments.
namespace klvap {
// Whether the signed-in user may select payments; when not, says so ("User <name> is not
// allowed to access |Invoice Payment Selection.", "Insufficient Access Level").
bool MaySelectPayments();
}  // namespace klvap
