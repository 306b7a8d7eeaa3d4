#pragma once
// The small windows of payment selection. They answer through the module values
// (PaySelectModule()) and write no file.
//
// GetCoPayee ("Assign Co-Payee"): the co-payee of the check of the vendor in the APV
// buffer (the primary vendor). In: CoPayee, SelectedVendorName. Out: CoPayee (0 none)
// and SelectedVendorName. The co-payee is read through APVENDORALIAS; the APV buffer is
// left as it was.
// PlacePaymentHold ("Placing a Payment Hold"): In/out HoldReason; out HoldPlaced.
// VendorPreNotification ("Pre Notification Message"): out PreNoteChoice (1, 2, 0).
// ViewPaymentIconLegend ("Legend of Payment Type Icons"): shown at the lower left corner
// of the caller's window (its x, y and height).
#include "platform/rt/types.hpp"

namespace klvap {
void GetCoPayee();
void PlacePaymentHold();
void VendorPreNotification();
void ViewPaymentIconLegend(klv::rt::Long x, klv::rt::Long y, klv::rt::Long height);
}  // namespace klvap
