#pragma once
// The purchase order windows of invoice entry, opened on the demo company's records the
// way the trade invoice form hands them over (shared by the smoke and help page tests).
#include <gtest/gtest.h>

#include "klvap/invoices/EditSerialNo.hpp"
#include "klvap/invoices/ReconcilePODetail.hpp"
#include "klvap/invoices/UpdatePODetailText.hpp"
#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"

namespace po_windows {

// The first order line (a text line when `text`), with its order and an unposted invoice.
inline bool order_line_in_buffers(bool text) {
  using namespace klvdata;
  PODETAIL.clear();
  if (PODETAIL.set(PODETAIL.KeyDetailID) != 0) return false;
  bool found = false;
  while (!found && PODETAIL.next() == 0) found = (POD.TextFlag == 1) == text;
  if (!found) return false;
  POMASTER.clear();
  POM.POID = POD.POID;
  POMASTER.get(POMASTER.KeyPOID);
  APINVB.clear();
  if (APINVB.set(APINVB.KeyInvoiceID) == 0 && APINVB.next() != 0) APINVB.clear();
  return true;
}

inline void reconcile_po_detail() {
  ASSERT_TRUE(order_line_in_buffers(false));
  klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
  klvap::ReconcilePODetail();
}

inline void update_po_detail_text() {
  if (!order_line_in_buffers(true)) {
    ASSERT_TRUE(order_line_in_buffers(false));
  }
  klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
  klvap::UpdatePODetailText();
}

inline void browse_po_master() {
  klvdata::GLOBALREQUEST = klvdata::SelectRecord;
  klvdata::REPORTFILTER = "PO";
  klvap::BrowsePOMaster();
  klvdata::REPORTFILTER = "";
}

}  // namespace po_windows
