#pragma once
// Deletes lien waivers in bulk: the waivers tagged in the lien waiver window (TAGQUE, which
// is empty afterwards), or the vendor waivers of earlier check runs inside optional limits
// on check or cutoff date, vendor and job. Waivers of the latest run and customer waivers
// are never deleted by the limits.

namespace klvap {

void LimitLienDelete();

}  // namespace klvap
