#pragma once
// The purchase order pick list "Purchase Orders": the orders with vendor, number, issue date,
// job and amount, by number or by vendor, the fully reconciled ones only when asked (shown
// greyed). A caller picks one with GLOBALREQUEST SelectRecord (the order is then in POM and
// its vendor in APV); Add, Change and Delete go through the purchase order form. A delete
// gives back what the order still holds open (its lines' open commitment, change orders'
// too, and the quantity still on order) and removes it in one transaction under the
// order's lock, the stored files of its attachments once that has committed. DECIMALVARIABLE
// is 99.99 while the window is open and 0 once it closes. Rebuilds VendorQueue on opening.
#include <string>

namespace klvap {

void PickPOMaster();

namespace purchasing {
// What the lines of the order `poid` hold, given back as every delete of an order gives it
// back (ReleaseOrderLine): each Job line's open commitment off its budget line (and
// change-order line), each Inventory line's quantity still on order off its item and its
// stock received and not invoiced off the item's stock. Writes inside the caller's
// transaction; "" or the failure.
std::string GiveBackOpenAmounts(long poid);
}  // namespace purchasing

}  // namespace klvap
