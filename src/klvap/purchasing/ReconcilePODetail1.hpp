#pragma once
// "Reconciling Purchase Order Detail": one purchase order line received on the packing
// slip being entered: its quantity on this slip, the location and bin it goes to and the
// serial numbers of its units. OK checks the quantity, then writes the serial units, the
// stock moved by the change made here times the factor, the receipt rows and the line in
// one transaction. The caller leaves the line in PODETAIL; GLOBALREQUEST is ChangeRecord
// or ViewRecord, the answer is in GLOBALRESPONSE.

namespace klvap {

void ReconcilePODetail1();

}  // namespace klvap
