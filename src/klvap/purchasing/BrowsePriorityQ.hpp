#pragma once
// "Higher Priority Vendors": shows the vendors the caller put into PriorityQ
// (PurchasingModule.hpp) as a green-bar list with a "Close" button; changes nothing.

namespace klvap {

void BrowsePriorityQ();

}  // namespace klvap
