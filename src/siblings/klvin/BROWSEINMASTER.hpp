#pragma once
// The picker of inventory items (INMASTER), by item id. GLOBALREQUEST SelectRecord:
// starts at INM:ItemID; the chosen item is left in the buffer with RequestCompleted;
// Close answers RequestCancelled.
namespace klvin {
void BROWSEINMASTER();
}
