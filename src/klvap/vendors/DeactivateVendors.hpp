#pragma once
// Lists the active vendors without invoice activity since a chosen date, lets the user tag
// them and marks the tagged vendors inactive, with a dated note on each when the company
// keeps vendor change notes.
namespace klvap {

void DeactivateVendors();

}  // namespace klvap
