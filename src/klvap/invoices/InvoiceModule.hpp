#pragma once
// Module values of invoice entry: they live as long as the library is loaded and are shared
// by the batch browse, the invoice forms and their line forms. The batch browse sets the
// values of an entry session (which form opens, the batch it marked in use, the values that
// are remembered from one new invoice to the next); the invoice form and its line form raise
// the deferred-work flags that the form's event handling clears.
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap::invoices::MOD {

// Which invoice form the batch browse opens: 'T' trade, 'S' subcontract, 'R' retention.
inline klv::rt::Text<1> InvoiceType{};
// The type the browse chose for a new invoice of the highlighted batch.
inline klv::rt::Text<1> BatchInvoiceType{};
// The batch this process marked in use for an invoice entry; 0 when released.
inline klv::rt::UShort InUseBatchID{};

// Carried from one new invoice to the next while an entry session lasts.
inline klv::rt::Byte RememberJob{};
inline klv::rt::Byte RememberPayType{};
inline klv::rt::ULong LastVendorID{};
inline klv::rt::Text<10> LastJobID{};
inline klv::rt::Text<40> LastJobName{};
inline klv::rt::Byte LastPayType{};
inline klv::rt::Long LastInvoiceDate{};  // a date; 0 = today

// 1 when the batch browse has asked its delete question, before its transaction began; the
// trade form then deletes without asking again.
inline klv::rt::Byte DeleteConfirmed{};
// 1 once the user accepted an inactive job for the invoice being entered.
inline klv::rt::Byte InactiveJobOK{};
// Add of a line repeats (the batch's repetitive insert).
inline klv::rt::Byte RepeatAdd{};
// Deferred work, raised by commands and child forms, cleared by the form's event handling.
inline klv::rt::Byte RecalcPending{};
inline klv::rt::Byte TaxPending{};
inline klv::rt::Byte ShippingPending{};
inline klv::rt::Byte FocusTaxPending{};
inline klv::rt::Byte LineSaved{};
// Purchase order tax still to spread while an invoice reconciles a purchase order.
inline klv::rt::Decimal<15, 2> RemainingPOTax{};
// The co-payee of an instant check written from invoice entry.
inline klv::rt::ULong InstantCheckCoPayee{};

}  // namespace klvap::invoices::MOD

namespace klvap::invoices {
// 1 while the open invoice reconciles a purchase order or a commitment.
inline klv::rt::Byte ReconcilePO{};
}  // namespace klvap::invoices
