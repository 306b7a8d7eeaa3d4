#pragma once
// The purchase order windows of invoice entry, opened on the demo company's records the
// way the trade invoice form hands them over (shared by the smoke and help page tests).
#include <gtest/gtest.h>

#include "klvap/invoices/EditSerialNo.hpp"
#include "klvap/invoices/ReconcilePODetail.hpp"
#include "klvap/invoices/UpdatePODetailText.hpp"
#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvap/purchasing/LimitPrintPOs.hpp"
#include "klvap/purchasing/POEmailRecipients.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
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

// The recipient choice of a purchase order's e-mail over three addresses, the first tagged
// (the window opens compact, the subject and the message hidden).
inline void po_email_select() {
  namespace pm = klvap::purchasing;
  pm::POEmailQueue.free();
  const char* names[] = {"Order Desk", "Kim Lee", "Ann Ortiz"};
  const char* addresses[] = {"orders@able.example", "kim@able.example", "ann@able.example"};
  for (int i = 0; i < 3; ++i) {
    pm::POEmailQueue.clear();
    pm::POEmailQueue.buf.PEQTag = i == 0 ? 1 : 0;
    pm::POEmailQueue.buf.PEQTagIcon = i == 0 ? 2 : 1;
    pm::POEmailQueue.buf.PEQName = names[i];
    pm::POEmailQueue.buf.PEQAddress = addresses[i];
    pm::POEmailQueue.add();
  }
  pm::eSubject = "Purchase Order #P-100 from Test Builders";
  pm::MOD::SignatureBlock = "Please see attached Purchase Order.";
  klvap::POEmailSelect();
  pm::POEmailQueue.free();
}

}  // namespace po_windows
