#pragma once
// The books of an unposted invoice batch agree, as the posting's ledger invariants ask of
// posted invoices: each invoice's amount paid is what its payment rows pay, each payment is
// what its shares on the invoice's lines pay, each line's paid amount is its shares, and an
// invoice with lines is the sum of them. The import tests check it after every import.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"

namespace interchange_test {

inline void ExpectBatchAgrees() {
  using namespace klvdata;
  using Cents = long long;
  std::map<unsigned long, Cents> paid_by_invoice, shares_by_payment, shares_by_line, lines_by_invoice;
  std::map<unsigned long, unsigned long> invoice_of_payment;
  std::map<unsigned long, Cents> payment_amount;
  APINVPMB.clear();
  ASSERT_EQ(APINVPMB.set(), 0);
  while (APINVPMB.next() == 0) {
    paid_by_invoice[APIPB.InvoiceID] += APIPB.AmountPaid.units();
    payment_amount[APIPB.RecordID] = APIPB.AmountPaid.units();
  }
  APDETPMB.clear();
  ASSERT_EQ(APDETPMB.set(), 0);
  while (APDETPMB.next() == 0) {
    shares_by_payment[APDPB.APIPID] += APDPB.AmountPaid.units();
    shares_by_line[APDPB.DetailID] += APDPB.AmountPaid.units();
  }
  std::vector<APDETB_Record> lines;
  APDETB.clear();
  ASSERT_EQ(APDETB.set(), 0);
  while (APDETB.next() == 0) lines.push_back(APDB);
  for (const APDETB_Record& l : lines) {
    EXPECT_EQ(l.Payments.units(), shares_by_line[l.DetailID]) << "line " << l.DetailID;
    lines_by_invoice[l.InvoiceID] += l.TotalAmount.units();
  }
  for (const auto& [payment, amount] : payment_amount)
    EXPECT_EQ(amount, shares_by_payment[payment]) << "payment " << payment;
  APINVB.clear();
  ASSERT_EQ(APINVB.set(), 0);
  while (APINVB.next() == 0) {
    EXPECT_EQ(APIB.Payments.units(), paid_by_invoice[APIB.InvoiceID]) << "invoice " << APIB.InvoiceID;
    if (lines_by_invoice.contains(APIB.InvoiceID)) {
      EXPECT_EQ(APIB.ApprovedAmount.units(), lines_by_invoice[APIB.InvoiceID]) << "lines of invoice " << APIB.InvoiceID;
    }
  }
}

}  // namespace interchange_test
