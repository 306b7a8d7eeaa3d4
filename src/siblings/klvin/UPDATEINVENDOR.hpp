#pragma once
// The vendor catalogue row form (INVENDOR): one row per item and vendor for the item in
// the INMASTER buffer. The vendor is typed or picked (its button lists the vendors) and
// must exist; then the priority, the vendor's catalogue number, the unit (a new row
// starts with the item's), the price and unit price, and the minimum order.
// GLOBALREQUEST InsertRecord (the INVENDOR buffer cleared by the caller) or ChangeRecord
// (the row in the buffer); answers in GLOBALRESPONSE. A second row for the same item and
// vendor is refused with "This vendor is already in the item's catalog." and the form
// stays open.
namespace klvin {
void UPDATEINVENDOR();
}
