#pragma once
// The window "Print Lien Waiver Forms": the waivers of the latest and of earlier check
// runs, tagged and printed in any of the four waiver types, their dates and amounts
// corrected, waivers made from earlier payments or deleted; and the tracking of the
// waivers sent and signed. GLOBALREPORTLIMIT, when not 0, is the one waiver shown (tagged).

namespace klvap {

void LimitLienWaivers();

}  // namespace klvap
