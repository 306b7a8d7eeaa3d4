#pragma once
// The picker of the cost categories of the equipment in EQUIPFIELD (EQCOST by
// equipment and category), each with its EQCODE description. GLOBALREQUEST
// SelectRecord: starts at EQC:CostCategory; the chosen row is left in the EQCOST buffer
// with RequestCompleted; Close answers RequestCancelled.
namespace klveq {
void BROWSEEQCOST();
}
