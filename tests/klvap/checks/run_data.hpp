#pragma once
// Vendors, invoices and pending payments written straight into the company, for the
// check run's tests.
#include <gtest/gtest.h>

#include <string>

#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "platform/rt/date.hpp"

namespace run_data {

// Removes every row of the file.
inline void wipe(klv::db::File& f) {
  for (;;) {
    f.clear();
    if (f.set() != 0 || f.next() != 0) return;
    ASSERT_EQ(f.remove(), 0) << f.error();
  }
}

inline void wipe_payables() {
  using namespace klvdata;
  wipe(APINVPMT);
  wipe(APINV);
  wipe(APVENDOR);
  wipe(ARSHIPTO);
}

inline void vendor(klv::rt::ULong id, const std::string& name, bool separate = false) {
  using namespace klvdata;
  APVENDOR.clear();
  APV.VendorID = id;
  APV.VendorName = name;
  APV.Address = "PO Box " + std::to_string(id);
  APV.City = "Golden";
  APV.State = "CO";
  APV.Zip = "80401";
  APV.SeparateChecks = separate ? 1 : 0;
  ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
}

struct Invoice {
  klv::rt::Long id = 0;
  klv::rt::ULong vendor = 0;
  std::string type = "T";
  std::string amount = "100.00";  // approved, and pending as its payments
  std::string job{}, cost_code{};
  bool one_check = false;
  klv::rt::ULong remit_to = 0;
  klv::rt::Long date = klv::rt::date(3, 1, 2026);
  std::string not_approved = "0";
  std::string description{};
  bool prepaid = false;
};

inline void invoice(const Invoice& i) {
  using namespace klvdata;
  APINV.clear();
  API.InvoiceID = i.id;
  API.VendorID = static_cast<klv::rt::Long>(i.vendor);
  API.Type = i.type;
  API.InvoiceNo = "INV-" + std::to_string(i.id);
  API.InvoiceDate = i.date;
  API.JobID = i.job;
  API.CostCode = i.cost_code;
  API.ApprovedAmount = i.amount;
  API.PendingPayments = i.amount;
  API.NotApproved = i.not_approved;
  API.OneCheck = i.one_check ? 1 : 0;
  API.RemitToID = i.remit_to;
  API.Description = i.description;
  API.PrePaid = i.prepaid ? 1 : 0;
  API.PayStatusFlag = "O";
  ASSERT_EQ(APINV.add(), 0) << APINV.error();
}

struct Payment {
  klv::rt::Long invoice = 0;
  std::string amount = "100.00";
  klv::rt::Byte kind = 0;  // APIP:HandCheck
  std::string check_no{};
  klv::rt::Long co_payee = 0;
  std::string job{};
  std::string retention = "0";
  klv::rt::Long posted = 0;
};

// Adds the payment; answers its record id.
inline klv::rt::Long payment(const Payment& p) {
  using namespace klvdata;
  APINV.clear();
  API.InvoiceID = p.invoice;
  EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  APINVPMT.clear();
  APIP.InvoiceID = p.invoice;
  APIP.VendorID = API.VendorID;
  APIP.AmountPaid = p.amount;
  APIP.RetentionPaid = p.retention;
  APIP.HandCheck = p.kind;
  APIP.CheckNo = p.check_no;
  APIP.CoPayee = p.co_payee;
  APIP.JobID = p.job.empty() ? std::string(API.JobID.view()) : p.job;
  APIP.Posted = p.posted;
  APIP.PaidDate = klv::rt::date(3, 10, 2026);
  APIP.CheckingAccount = "1000";
  EXPECT_EQ(APINVPMT.add(), 0) << APINVPMT.error();
  return APIP.RecordID;
}

inline klv::rt::Long posted_of(klv::rt::Long payment_id) {
  using namespace klvdata;
  APINVPMT.clear();
  APIP.RecordID = payment_id;
  EXPECT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
  return APIP.Posted;
}

inline klv::rt::ULong remit_to(klv::rt::ULong vendor_id, const std::string& name) {
  using namespace klvdata;
  ARSHIPTO.clear();
  ARS.VendorID = vendor_id;
  ARS.Name = name;
  ARS.Address1 = "1 Remit Way";
  ARS.City = "Denver";
  ARS.State = "CO";
  ARS.Zip = "80202";
  EXPECT_EQ(ARSHIPTO.add(), 0) << ARSHIPTO.error();
  return ARS.RecordID;
}

}  // namespace run_data
