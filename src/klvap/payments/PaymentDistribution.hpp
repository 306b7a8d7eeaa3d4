#pragma once
// A pending payment of a trade invoice spread over the invoice's lines: each line's share
// (APD:PendingPayments) and co-payee (APD:CoPayee), and the payment's line share rows
// (APDETPMT) rebuilt from them.
//
// The spreading rules work on the lines as loaded (LoadPaymentLines) and answer the new
// shares; the last qualifying line takes what is left, so the shares add up to the payment:
//   SpreadOpening     every line with something unpaid gets its unpaid amount (the payment
//                     in full as the pending payment form opens)
//   SpreadPayInFull   the same over the lines with a positive unpaid amount
//   SpreadEntered     a line whose unpaid amount is the payment takes it all; else pro rata
//   SpreadProRata     pro rata to the unpaid amounts, never more than a line has unpaid
// A single line takes the whole payment.
#include <vector>

#include "klvap/payments/PaySelectList.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

struct PaymentLine {
  klv::rt::Long DetailID = 0;
  PayAmount Total{};
  PayAmount Unpaid{};
  PayAmount Share{};
  klv::rt::Long CoPayee = 0;
};

void SpreadOpening(std::vector<PaymentLine>& lines, const PayAmount& amount);
void SpreadPayInFull(std::vector<PaymentLine>& lines, const PayAmount& amount);
void SpreadEntered(std::vector<PaymentLine>& lines, const PayAmount& amount);
void SpreadProRata(std::vector<PaymentLine>& lines, const PayAmount& amount);

// The lines of the invoice in API (APD:KeyInvoiceID order), and their shares and
// co-payees written back (" Writing APDetail" on an error).
std::vector<PaymentLine> LoadPaymentLines(klv::rt::Long invoiceId);
void SavePaymentLines(const std::vector<PaymentLine>& lines);

// Rebuilds the line share rows of the payment in APIP from the lines' shares: its
// unposted rows go, a line with a share gets one.
void LineShareRows();
// Removes the unposted line share rows of a payment.
void DeleteLineShareRows(klv::rt::Long paymentId);

// "Distributing Payment Detail": one line's share and co-payee (the line in APD).
// GLOBALREQUEST ChangeRecord or ViewRecord; GLOBALRESPONSE RequestCompleted when saved.
void UpdatePaymentDistribution();

}  // namespace klvap
