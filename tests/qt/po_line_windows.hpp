#pragma once
// The purchase order line form and its two small windows, opened on the demo company's
// records the way the purchase order form hands them over (shared by the smoke and help
// page tests).
#include <gtest/gtest.h>

#include "klvap/purchasing/BrowsePriorityQ.hpp"
#include "klvap/purchasing/OverBudgetWarning.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/UpdatePODetail.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"

namespace po_line_windows {

// The first priced order line with its order and the order's vendor in the buffers.
inline bool priced_line_in_buffers() {
  using namespace klvdata;
  PODETAIL.clear();
  if (PODETAIL.set(PODETAIL.KeyDetailID) != 0) return false;
  bool found = false;
  while (!found && PODETAIL.next() == 0) found = POD.TextFlag == 0;
  if (!found) return false;
  POMASTER.clear();
  POM.POID = POD.POID;
  if (POMASTER.get(POMASTER.KeyPOID) != 0) return false;
  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
  APVENDOR.get(APVENDOR.KeyVendorID);
  return true;
}

inline void update_po_detail() {
  ASSERT_TRUE(priced_line_in_buffers());
  klvap::purchasing::MOD::ViewOnly = 0;
  klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
  klvap::UpdatePODetail();
}

inline void over_budget_warning() {
  using namespace klvdata;
  JCCOST.clear();
  ASSERT_EQ(JCCOST.set(JCCOST.KeyJobCodeType), 0);
  ASSERT_EQ(JCCOST.next(), 0);
  POD.TotalAmount = JCC.CurrentBudget;
  klvap::purchasing::CurrentCommitted = JCC.CommittedCost;
  klvap::purchasing::OverBudgetAnswer = 1;
  klvap::OverBudgetWarning();
}

inline void browse_priority_q() {
  namespace pm = klvap::purchasing;
  pm::PriorityQ.free();
  const char* names[] = {"Able Supply", "Harbor Lumber", "Ridge Fasteners"};
  const char* prices[] = {"$12.5 per BOX", "$11 per BOX", "$0.11 per EA"};
  for (int i = 0; i < 3; ++i) {
    pm::PriorityQ.clear();
    pm::PriorityQ.buf.PQPriority = i + 1;
    pm::PriorityQ.buf.PQVendorID = 100 + i;
    pm::PriorityQ.buf.PQVendorName = names[i];
    pm::PriorityQ.buf.PQPrice = prices[i];
    pm::PriorityQ.buf.PQMinimum = 10 * (i + 1);
    pm::PriorityQ.add();
  }
  klvap::BrowsePriorityQ();
}

}  // namespace po_line_windows
