#pragma once
// The picker of vendor catalogue rows (INVENDOR), each with its item's description.
// REPORTFILTER "Vendor <id>": that vendor's rows, by item; any other filter: every row,
// by item. GLOBALREQUEST SelectRecord: starts at INV:ItemID; the chosen row is left in
// the INVENDOR buffer with RequestCompleted; Close answers RequestCancelled.
// REPORTFILTER is left as it was (the caller clears it).
namespace klvin {
void BROWSEINVENDOR();
}
